#pragma once
// CExMessageScreenObject: what the message window and the balloon window
// share as screens. It owns the message progression and implements its host
// over the engine: the clock, the settings, the document flags, the system
// menu, sounds, voice channel 1, the read record, the captures, the local
// dialog and the screens behind the menu's commands. A derived screen adds
// its window (ShowWindow, HideWindow, IsShown), how text reaches its text
// areas (ShowText) and how a voice is played (PlayVoice).
//
// The screens behind the commands are the template manager's cells, run as
// the template manager runs them for a script: the backlog and the
// configuration through their module's entry (which pushes the screen), the
// save/load screen through its sub-command 0 with the manager's capture
// record ready (EnsureCapture) as the source of a save. A cell left empty is
// passed over.
//
// Main thread only; the screen reaches the script machine through the
// running document at each use.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/string_utf8.h"
#include "gamemode/play/message_progression.h"
#include "gamemode/play/play_screen_common.h"

namespace gamemode {

class CExMessageScreenObject : public CExPlayScreenObject, public ProgressionHost {
 public:
  CExMessageScreenObject(TemplateContext& context, CStylePackage* package,
                         const ProgressionPolicy& policy);
  ~CExMessageScreenObject() override;

  MessageProgression& Progression() { return m_progression; }
  const MessageProgression& Progression() const { return m_progression; }

  // ---- The input model's handlers ----
  void OnIdle() override;
  void OnDecide(uint8_t pressed) override;
  void OnTap(int32_t x, int32_t y, uint8_t pressed) override;
  void OnCancel(uint8_t pressed) override;
  void OnBackKey(uint8_t pressed) override;
  void OnSkipKey(uint8_t pressed) override;
  void OnMouseWheel(int32_t notches) override;

  // The element under a logical point the decide button reaches.
  virtual std::string ElementAt(int32_t x, int32_t y) const;

  // ---- ProgressionHost over the engine ----
  uint32_t Now() override;
  int32_t GetSetting(const char* key) override;
  void SetSetting(const char* key, int32_t value) override;
  uint32_t SystemFlags() override;
  void SetSystemFlags(uint32_t bits) override;
  void ClearSystemFlags(uint32_t bits) override;
  void RequestRedraw() override;
  bool IsRunning() override { return CRunObject::IsRunning(); }
  bool MenuSkip() override;
  bool MenuAuto() override;
  bool MenuVoice() override;
  bool MenuHistory() override;
  bool IsSkipAllowed() override;
  bool HasPreviousPoint() override;
  bool HasNextPoint() override;
  void SyncSkip() override;
  void SyncAuto() override;
  void SetAuto(bool on) override;
  void SetSkip(bool on) override;
  bool IsChildMenuOpen() override;
  void CloseChildMenu() override;
  std::string MenuElementUnderPointer() override;
  void MenuButtonEvent(const std::string& name, int32_t state) override;
  bool RunMenuCommand(const std::string& name, bool sync_after_config) override;
  bool IsShown() override { return CExPlayScreenObject::IsShown(); }
  void CaptureScreen() override;
  void PlayDecideSound() override;
  void PlayCancelSound() override;
  void SetSkipLatch(bool on) override;
  void ResetWheel() override;
  bool IsVoicePlaying() override;
  CStringUTF8 QueuedVoiceName() override;
  int32_t TakeVoiceQueue() override;
  bool PlayQueuedVoice(int32_t index, bool lower_music) override;
  void ClearVoiceQueue() override;
  void StopVoice() override;
  void MarkRead(int32_t message_number) override;
  void RunBacklog() override;
  int32_t AskDialog(int32_t kind) override;
  void Finish(int32_t result) override;

 protected:
  // The start's common steps before the text is placed: running, the input
  // cycle reset, flag 0x400 clear, the wheel and the capture reset.
  void BeginStart();
  // The timing fields of the template context, read at every message.
  MessageProgression::Timing ContextTiming() const;
  // Nothing while Ctrl-skip is active; else voice channel 1's queue cleared,
  // the voice played when named and, when asked, the music lowered under it.
  void PlayMessageVoice(const CStringUTF8& name, bool lower_music);
  // Runs a screen cell's entry and waits for its screen.
  void RunCellScreen(GameModeCell cell, bool save_load);

  MessageProgression m_progression;
  // The comic presentation's copy of voice channel 1's queue.
  std::vector<CStringUTF8> m_voice_queue;
};

}  // namespace gamemode

#pragma once
// MessageProgression: the run of one message shared by the message window,
// the balloon window and the comic page screen. It types the text out, decides
// when auto and skip advance, turns clicks, keys and the wheel into advances,
// window toggles and system-menu commands, and leaves the message's result.
//
// The screens differ in a handful of rules; each is one field of
// ProgressionPolicy, so a screen states its differences as data and the steps
// stay written once. Everything the steps touch outside the core (the system
// menu's state, the window, text areas, sounds, voices, captures, dialogs and
// other screens) goes through ProgressionHost, which each screen implements
// over its own objects.
//
// Time: every reading is a 32-bit millisecond clock that may wrap; a wait has
// passed when uint32_t(now - start) >= wait, so a clock crossing 2^32 during
// a message neither ends the wait at once nor holds it for weeks.
//
// Main thread only. The host outlives the progression.
#include <cstdint>
#include <string>

#include "core/base/string_utf8.h"
#include "gamemode/play/document_flags.h"

namespace gamemode {

// Results left on the script's value stack.
inline constexpr int32_t kResultGoOn = 0;
inline constexpr int32_t kResultNext = -2;
inline constexpr int32_t kResultCancelled = -3;

// Dialog kind asked by the cancel button while kFlagNoReadMark is set.
inline constexpr int32_t kCancelDialogKind = 15;

// The element name the auto and skip advances hand to HandleButton.
inline constexpr const char* kSkipElement = "skip";

struct ProgressionPolicy {
  // Which release on nothing turns skip mode off.
  enum class EmptyReleaseStopsSkip {
    kIfAllowed,  // only while skip applies (skip on and allowed)
    kAlways,     // whenever the menu's skip state is on
  };
  // What the wheel turned up does.
  enum class WheelUp {
    kBacklogOrShow,  // shown with history: the backlog; hidden: show
    kBacklog,        // shown with history: the backlog; hidden: nothing
    kNothing,
  };

  // After the configuration screen returns, skip and auto are synced again.
  bool sync_after_config = true;
  EmptyReleaseStopsSkip empty_release_stops_skip = EmptyReleaseStopsSkip::kIfAllowed;
  // The voice lowers the music (arms the music-under-voice task).
  bool music_lowered_under_voice = true;
  // The text is typed character by character (off: the screen shows no text).
  bool typewriter = true;
  // Voices come from a copy of the voice queue, played one after another.
  bool voice_queue = false;
  // The cancel release on a shown window asks kCancelDialogKind while
  // kFlagNoReadMark is set (off: it always hides the window).
  bool cancel_asks_under_no_record = true;
  WheelUp wheel_up = WheelUp::kBacklogOrShow;
  // A click that interrupts auto or skip turns auto off when
  // "Text:AutoCancel" is 1.
  bool interruption_cancels_auto = true;
  // An advance closes an open child menu.
  bool advance_closes_child_menu = false;
  // When "Text:TextColor" 1 gives the read colour.
  enum class ReadColour {
    kReadOnly,     // the message is read
    kSkipAllowed,  // skip is allowed (read, or "Text:TextAllSkip" on)
  };
  ReadColour read_colour = ReadColour::kReadOnly;
};

// The text colour (0xAARRGGBB) under the policy's rule: the read colour at
// full opacity, else opaque white.
uint32_t TextColour(ProgressionPolicy::ReadColour rule, int32_t text_color_setting, bool read,
                    bool skip_allowed, uint32_t read_colour);
// The window opacity for "Text:WndAlpha" (held to 0-100): 0 is opaque (255),
// 100 transparent; single precision, truncated, as the settings screen shows
// the same figure.
uint8_t WindowOpacity(int32_t wnd_alpha_percent);

// What the progression needs of its screen. Show/Hide/RunBacklog/AskDialog
// run their animations or screens to the end before they return.
class ProgressionHost {
 public:
  virtual ~ProgressionHost() = default;

  virtual uint32_t Now() = 0;
  virtual void SleepOneMs() {}
  // A settings value as the settings object reads it (percentages 0-100 by
  // contract, but read from a file a player may edit).
  virtual int32_t GetSetting(const char* key) = 0;
  virtual void SetSetting(const char* key, int32_t value) = 0;
  // The document's system flag word and its edits.
  virtual uint32_t SystemFlags() = 0;
  virtual void SetSystemFlags(uint32_t bits) = 0;
  virtual void ClearSystemFlags(uint32_t bits) = 0;
  virtual void RequestRedraw() = 0;
  virtual bool IsRunning() = 0;

  // The system menu's state and operations.
  virtual bool MenuSkip() = 0;
  virtual bool MenuAuto() = 0;
  virtual bool MenuVoice() = 0;
  virtual bool MenuHistory() = 0;
  virtual bool IsSkipAllowed() = 0;
  virtual bool HasPreviousPoint() = 0;
  virtual bool HasNextPoint() = 0;
  virtual void SyncSkip() = 0;
  virtual void SyncAuto() = 0;
  virtual void SetAuto(bool on) = 0;
  virtual void SetSkip(bool on) = 0;
  virtual bool IsChildMenuOpen() = 0;
  virtual void CloseChildMenu() = 0;
  // The menu element under the pointer ("" for none) and its face events
  // (0 normal, 1 hover, 2 pressed).
  virtual std::string MenuElementUnderPointer() = 0;
  virtual void MenuButtonEvent(const std::string& name, int32_t state) = 0;
  // Runs the system-menu command the element names; false when it names
  // none. `sync_after_config` is the policy's.
  virtual bool RunMenuCommand(const std::string& name, bool sync_after_config) = 0;

  // The window (or the balloons) and its text.
  virtual bool IsShown() = 0;
  virtual void ShowWindow() = 0;
  virtual void HideWindow() = 0;
  // Extends the shown text (append) or replaces it.
  virtual void ShowText(const CStringUTF8& text, bool append) = 0;

  virtual void CaptureScreen() = 0;
  virtual void PlayDecideSound() = 0;
  virtual void PlayCancelSound() = 0;
  // The input devices' skip latch (set while skipping) and its clearing.
  virtual void SetSkipLatch(bool on) = 0;
  virtual void ResetWheel() = 0;

  // Voice channel 1.
  virtual bool IsVoicePlaying() = 0;
  virtual CStringUTF8 QueuedVoiceName() = 0;
  // Plays the voice unless Ctrl-skip is active; lowers the music when asked.
  virtual void PlayVoice(const CStringUTF8& name, bool lower_music) = 0;
  virtual int32_t TakeVoiceQueue() = 0;  // copies the queue, gives its size
  virtual bool PlayQueuedVoice(int32_t index, bool lower_music) = 0;
  virtual void ClearVoiceQueue() = 0;
  virtual void StopVoice() = 0;
  virtual void MarkRead(int32_t message_number) = 0;

  virtual void RunBacklog() = 0;
  virtual int32_t AskDialog(int32_t kind) = 0;
  // Pushes the result on the script's value stack and clears running.
  virtual void Finish(int32_t result) = 0;
};

// The typing interval for a "Text:TextSpeed" (held to 0-100) and a
// per-character time: (100 - speed) * per_char / 100, never below 0.
int32_t TypingInterval(int32_t text_speed, int32_t per_char_ms);
// The auto wait for n added characters: max(min_ms, per_char * speed * n /
// 100), the product in 64 bits and held to 0..UINT32_MAX first.
uint32_t AutoWait(int32_t per_char_ms, int32_t auto_speed, int32_t chars, int32_t min_ms);
// uint32_t(now - start) >= wait.
bool WaitPassed(uint32_t now, uint32_t start, uint32_t wait);
// A settings percentage held to 0-100.
int32_t HoldPercent(int32_t value);

class MessageProgression {
 public:
  struct Timing {
    int32_t type_interval_ms = 0;   // per character at "Text:TextSpeed" 0
    int32_t auto_per_char_ms = 0;   // per character at "Text:AutoSpeed" 100
    int32_t auto_min_ms = 0;
  };

  MessageProgression(ProgressionHost& host, const ProgressionPolicy& policy, Timing timing);

  const ProgressionPolicy& Policy() const { return m_policy; }
  // The screens read the timing afresh at each message (a restart may change it).
  void SetTiming(Timing timing) { m_timing = timing; }
  void SetPolicy(const ProgressionPolicy& policy) { m_policy = policy; }

  // --- the page's text, set by the screen while it places a message ---
  // Starts a fresh page: text and shown count empty.
  void ClearPage();
  // Adds the message's text to the page; typing goes on after what is shown.
  void AppendPage(const CStringUTF8& text);
  const CStringUTF8& PageText() const { return m_text; }
  int32_t ShownCount() const { return m_shown; }
  bool TypingFinished() const { return m_shown >= m_text.GetLength(); }
  void SetMessageNumber(int32_t number) { m_message_number = number; }
  int32_t MessageNumber() const { return m_message_number; }
  const CStringUTF8& VoiceName() const { return m_voice; }
  uint32_t AutoWaitMs() const { return m_auto_wait; }
  const std::string& ElementName() const { return m_element; }
  bool Held() const { return m_held; }

  // The typing interval now (settings read afresh).
  int32_t CurrentTypingInterval();
  // The auto wait for n characters with the settings now.
  uint32_t ComputeAutoWait(int32_t chars);
  // Skip on and allowed.
  bool SkipApplies();

  // The start's steps after the text is placed: the skip branch or the
  // typing branch, then the redraw and the input state reset.
  void StartMessage();
  // Queue clear, voice stop with "Sound:VoiceCancel", the read mark.
  void EndMessage();

  void TypeStep();
  void FinishTyping();
  // The menu's voice button: the message's voice again ("adv"), or the
  // queue from its first voice (comic).
  void ReplayVoice();

  // Handlers, as the screen's input model calls them.
  void OnIdle();
  void OnDecide(const std::string& name, bool pressed);
  void OnCancel(bool pressed);
  void OnBackKey(bool pressed);
  void OnSkipKey();
  void OnMouseWheel(int32_t count);

  bool InterruptAutoSkip(bool pressed, const std::string& name);
  void HandleButton(const std::string& name, bool pressed);
  void HandleCancel(bool pressed);

 private:
  bool AutoCancelApplies();
  void OpenBacklog();

  ProgressionHost& m_host;
  ProgressionPolicy m_policy;
  Timing m_timing;

  CStringUTF8 m_text;
  int32_t m_shown = 0;
  int32_t m_message_number = -1;
  CStringUTF8 m_voice;
  int32_t m_next_voice = 0;
  uint32_t m_auto_wait = 0;
  int32_t m_interval = 0;
  uint32_t m_auto_start = 0;
  uint32_t m_last_step = 0;
  std::string m_element;
  bool m_held = false;
};

}  // namespace gamemode

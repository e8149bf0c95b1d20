#pragma once
// CAdvComicAudioManager: the one place where the game mode turns the player's
// sound options into channel volumes and starts music, effects and voices. It
// sits between the "Sound" settings and the channels of modules 29-31 (on
// temporary CFuncMusic, CFuncEffect and CFuncVoice objects) and the movie
// stream. It also keeps the music list (IDs to files and heard flags) and the
// optional sound data (music base names to heard flags).
//
// Volumes: with M "MasterVolume" and V the key of the kind and channel, each
// held to 0-1, the channel volume is trunc(float(float(M x V) x 100)), or -1
// under "MasterMute" (the movie also under "MovieMute"). Kind mutes act only
// through the channel's on flag (SetMode). Settings are read at every call.
//
// Channel roles: effect 0 system sounds ("SystemVolume"), effect 1 background
// effects ("BGEffectVolume"), any other effect "EffectVolume"; voice 0 the
// background voice ("BGVoice..."), any other "Voice...".
//
// Script interface (template sub-command 14), the command number first, then
// its arguments top first: 0-37, 50 and 51 as the template's scripts know
// them; 38-49, 52 and above and negative numbers pop nothing more. A loop or
// mute argument is true only when it equals 1. Command 28 mutes a voice
// channel exactly as command 22 does (scripts rely on it).
//
// Music by ID (with the music list): an ID no row holds plays nothing, adds
// nothing and sets no flag; it is reported with the script trace and the
// script goes on. A heard-flag number outside the Global bank writes nothing.
//
// The channels are reached through the running document's machine at each
// call; without a document every operation does nothing (and a query answers
// its neutral value).
//
// Ownership: created and owned by the template manager, which also owns the
// audio wait it hands over; the manager owns the music list reader until the
// document's CSV registry takes it. Main thread only.
#include <cstdint>
#include <memory>

#include "core/base/string_utf8.h"
#include "extension/gamemode/gamemode_view.h"
#include "extension/gamemode/music_list.h"
#include "extension/gamemode/waits.h"
#include "core/app/ex_context.h"

namespace gamemode {

class CAdvComicAudioManager final : public ExModule {
 public:
  // `view` outlives the manager.
  explicit CAdvComicAudioManager(GameModeView& view);
  // Over the template manager's context, which outlives the manager.
  explicit CAdvComicAudioManager(TemplateContext& context);
  ~CAdvComicAudioManager() override;

  // Pops the command number and the command's arguments.
  void Execute(CScriptVM& vm, CScript& script) override;

  void PlayMusic(const CStringUTF8& file, bool loop, int32_t channel);
  void PlayMusicFadeIn(const CStringUTF8& file, bool loop, uint32_t time, int32_t channel);
  void UpdateMusicVolume(int32_t channel);
  int32_t GetMusicVolume(int32_t channel = 0);
  void SetMusicMute(bool mute, int32_t channel);
  void PlayEffect(const CStringUTF8& file, bool loop, int32_t channel);
  void PlayEffectFadeIn(const CStringUTF8& file, bool loop, uint32_t time, int32_t channel);
  int32_t GetEffectVolume(int32_t channel);
  void SetEffectMute(bool mute, int32_t channel);
  bool GetEffectMute(int32_t channel);
  void PlayVoice(const CStringUTF8& file, bool loop, int32_t channel);
  void PlayVoiceFadeIn(const CStringUTF8& file, bool loop, uint32_t time, int32_t channel);
  int32_t GetVoiceVolume(int32_t channel);
  void SetVoiceMute(bool mute, int32_t channel);
  bool GetVoiceMute(int32_t channel);
  int32_t GetMovieVolume();
  void SetMovieMute(bool mute);
  // Sets the movie stream to the movie volume.
  void ApplyMovieVolume();
  int32_t GetVoiceMusicVolume(int32_t channel = 0);
  void PlayPresetEffect1();
  void PlayPresetEffect2();
  void PlayPresetEffect3();
  // Time 0 stops every channel with its queue; otherwise fades (or stops a
  // muted channel). Music, then effects, then voices.
  void StopAll(uint32_t time);
  // The lower-case base name of the last music started while sound data was
  // loaded, while music channel 0 plays; else "".
  CStringUTF8 GetCurrentMusicName();

  // The template start's sound steps: on the first start the channels of
  // modules 29-31 are made; then every channel gets its stored mute (voice 0
  // "BGVoiceMute") and its volume (music, effects, voices), and the movie
  // stream its volume.
  void ApplyMusicStart(bool first_start);
  void ApplyEffectStart(bool first_start);
  void ApplyVoiceStart(bool first_start);
  void ApplyStartSettings(bool first_start) {
    ApplyMusicStart(first_start);
    ApplyEffectStart(first_start);
    ApplyVoiceStart(first_start);
    ApplyMovieVolume();
  }

  // Reads the list from the data archive and registers it as a CSV table
  // under its base name; throws CExecException (with the trace) on a reader
  // error.
  void LoadMusicTable(const CStringUTF8& file);
  // Fills the music table from the loaded list; throws CExecException on a
  // missing field (the earlier rows stay).
  void ParseMusicTable(const CStringUTF8& file);
  const MusicTable& GetMusicTable() const { return m_music_table; }
  // The entry of `id`, or null.
  const MusicEntry* FindMusic(int32_t id) const;

  // Loads the sound data (command 50); a parse error shows a box and keeps
  // no data.
  void LoadSoundData(const CStringUTF8& file);

  // The wait command 37 pushes; not owned. Without one the command pushes
  // nothing and the script goes on.
  void SetAudioWait(CAudioWait* wait) { m_audio_wait = wait; }
  CAudioWait* GetAudioWait() { return m_audio_wait; }

 private:
  enum Kind { kMusicKind, kEffectKind, kVoiceKind };
  int32_t KindVolume(const char* key);
  void SetAndApply(Kind kind, int32_t volume, int32_t channel);
  void StopKind(Kind kind, uint32_t time);
  void PlayPreset(int index);
  void MarkHeard(const CStringUTF8& file);
  void SetGlobalFlag(uint32_t index, bool set_type);
  void PlayListed(int32_t id, bool loop, bool fade, uint32_t time, int32_t channel);

  std::unique_ptr<GameModeView> m_own_view;
  GameModeView& m_view;
  CAudioWait* m_audio_wait = nullptr;
  // Held until the CSV registry takes it; one the registry refused stays here.
  std::unique_ptr<CDocumentObject> m_reader_owned;
  const csv::Table* m_reader = nullptr;
  MusicTable m_music_table;
  CStringUTF8 m_current_music;
};

}  // namespace gamemode

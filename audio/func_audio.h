#pragma once
// The music (29), effect (30) and voice (31) script modules: the family
// CFuncAudio, the same numbered functions over the sound channels of one kind,
// which CreateChannels makes from the settings and the document keeps.
//
// Script functions (arguments in script order):
//   0 CreateChannels            1 name, loop, ch: play with the volume applied
//   2 ch, clear: stop           3 name, loop, ch: enqueue
//   4 ch: play next             5 ch: the front name (pushes a string)
//   6 ch: clear the queue       7 steps, ch: fade out (muted: stop at once)
//   8 steps, ch: play the queued sound fading in from silence
//   9 ch: apply the volume      10 percent, ch: store the volume
//   11 on (1 on), ch: mode      12-17 ch: playing, has queue, looping playing,
//   fade state, play time (ms), length (ms) (each pushes an integer)
// Fade durations count steps of 15 ms.
//
// Errors: a missing sound or a bad channel number (negative or past the end)
// is shown with the script trace and the script goes on; a query then pushes
// 0 (function 5 ""), so the value stack stays balanced. A "format" other than
// "ogg", "mp3" and "pcm" throws CExecException, which ends the game.
//
// The game-mode layer builds a module object of its own and calls the public
// operations directly. Every call of CreateChannels appends "cnt" more
// channels; the earlier ones stay. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/wave_manager.h"
#include "script/func.h"
#include "script/script_vm.h"

class CVUMAWinDoc;

namespace audio {

// The flag-word bit that lets voices play.
constexpr uint32_t kFlagVoiceOn = 0x800;
// The script libraries a voice passes through: 6 may rewrite its name, 7 is
// told of it.
constexpr int32_t kVoiceNameLibrary = 6;
constexpr int32_t kVoiceNoticeLibrary = 7;

// What differs between the three kinds.
struct AudioKind {
  const char* settings_key;   // "music", "effect", "voice"
  const char* format_error;   // the CExecException of a bad "format"
  const char* channel_error;  // the CString of a bad channel number (%d)
  std::vector<std::unique_ptr<IAudioChannel>>& (CVUMAWinDoc::*channels)();
};
extern const AudioKind kMusicKind;
extern const AudioKind kEffectKind;
extern const AudioKind kVoiceKind;

class CFuncAudio : public CFunc {
 public:
  CFuncAudio(CScriptVM& vm, const AudioKind& kind) : CFunc(vm), m_kind(kind) {}
  virtual ~CFuncAudio() = default;

  void Execute(CScript& script) override;

  virtual void Play(const CStringUTF8& name, uint8_t loop_flag, int32_t channel, bool apply_volume);
  virtual void Stop(int32_t channel, bool clear_queue);
  virtual void Enqueue(const CStringUTF8& name, uint8_t flag, int32_t channel);
  virtual void PlayNext(int32_t channel);
  CStringUTF8 GetPlayingName(int32_t channel);
  std::vector<IWaveManager::QueueEntry> GetQueue(int32_t channel);
  void ClearQueue(int32_t channel);
  void FadeOutOrStop(uint32_t duration, int32_t channel);
  void Resume(uint32_t duration, int32_t channel);
  void ApplyVolume(int32_t channel);
  void SetVolume(int32_t percent, int32_t channel);
  void SetMode(uint8_t on, int32_t channel);
  bool IsPlaying(int32_t channel);
  bool HasQueue(int32_t channel);
  bool IsPlayingCheck(int32_t channel);
  int32_t ChannelQuery16(int32_t channel);  // the fade state
  int32_t ChannelQuery17(int32_t channel);  // the play time in ms
  int32_t ChannelQuery18(int32_t channel);  // the length in ms

  virtual void CreateChannels();
  // The channel of that number; throws CString (the kind's text) when there
  // is none.
  virtual IWaveManager& GetChannel(int32_t index);

  const AudioKind& kind() const { return m_kind; }

 protected:
  // Runs `op`; a CString it throws is shown with the script trace and `fallback`
  // is answered.
  template <class T, class Op>
  T Guard(T fallback, Op op);
  template <class Op>
  void Guard(Op op);
  void ShowError(const CStringUTF8& message);
  std::vector<std::unique_ptr<IAudioChannel>>* Channels();

  const AudioKind& m_kind;
};

class CFuncMusic final : public CFuncAudio {
 public:
  explicit CFuncMusic(CScriptVM& vm) : CFuncAudio(vm, kMusicKind) {}
};

class CFuncEffect final : public CFuncAudio {
 public:
  explicit CFuncEffect(CScriptVM& vm) : CFuncAudio(vm, kEffectKind) {}
};

class CFuncVoice final : public CFuncAudio {
 public:
  explicit CFuncVoice(CScriptVM& vm) : CFuncAudio(vm, kVoiceKind) {}

  // Nothing while the voice bit is clear; the name passes libraries 6 and 7;
  // the volume is always applied.
  void Play(const CStringUTF8& name, uint8_t loop_flag, int32_t channel,
            bool apply_volume) override;
  // Silences a playing voice, waits 10 ms, then stops it.
  void Stop(int32_t channel, bool clear_queue) override;
  // Marks the newest backlog entry as voiced, then enqueues.
  void Enqueue(const CStringUTF8& name, uint8_t flag, int32_t channel) override;
  void PlayNext(int32_t channel) override { PlayQueued(channel); }
  // Plays the front entry (which stays in the queue) like Play.
  void PlayQueued(int32_t channel);

 private:
  // The name after library 6 (the name itself when none is registered).
  CStringUTF8 RewriteName(const CStringUTF8& name);
  void NotifyVoice(const CStringUTF8& name);
  bool VoiceOn() const;
};

// Registers modules 29, 30 and 31.
void RegisterAudioModules(script::ModuleTable& table);

}  // namespace audio

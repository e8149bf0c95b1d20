/*
 * Turns the stored sound options into channel levels and runs the scripts' music, effect, voice
 * and movie commands. Execute pops a command number and its arguments, then calls the playback,
 * volume, mute or stop methods, which build a short-lived audio module on the document's machine.
 * Starting music also runs MarkHeard, which needs the data from LoadSoundData to record the track
 * name and set a flag. Playing by ID needs LoadMusicTable and then ParseMusicTable beforehand. On
 * a first start the Apply methods make the channels before they set mutes and levels on them.
 */
#include "extension/gamemode/audio_manager.h"

#include <string>
#include <vector>

#include "audio/func_audio.h"
#include "audio/movie/media_stream.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "modules/base_name.h"
#include "modules/module_args.h"

namespace gamemode {

namespace {

constexpr const char kSound[] = "Sound";
constexpr const char kUnknownId[] = "ID %d が %s にありません。";
constexpr const char kUnknownKind[] = "サウンドの種類 %d は不正です。";

// The running document's machine, or null.
CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document ? document->GetVM() : nullptr;
}

// The module of a kind, for one call.
template <class Op>
void OnModule(CScriptVM& vm, int kind, Op op) {
  // The numbers must keep the order of the Kind enum: 0 music, 1 effect, anything else voice. The
  // module is a local of its branch, so op must not keep a reference to it.
  if (kind == 0) {
    audio::CFuncMusic module(vm);
    op(module);
  } else if (kind == 1) {
    audio::CFuncEffect module(vm);
    op(module);
  } else {
    audio::CFuncVoice module(vm);
    op(module);
  }
}

// Channel 2 and up, and negative numbers, share the last key. EffectMuteKey splits the channels
// the same way; change both together, or a channel's mute and level would come from different
// roles.
const char* EffectVolumeKey(int32_t channel) {
  return channel == 0 ? "SystemVolume" : channel == 1 ? "BGEffectVolume" : "EffectVolume";
}
const char* EffectMuteKey(int32_t channel) {
  return channel == 0 ? "SystemMute" : channel == 1 ? "BGEffectMute" : "EffectMute";
}
const char* VoiceVolumeKey(int32_t channel) {
  return channel == 0 ? "BGVoiceVolume" : "VoiceVolume";
}
const char* VoiceMuteKey(int32_t channel) { return channel == 0 ? "BGVoiceMute" : "VoiceMute"; }

}  // namespace

CAdvComicAudioManager::CAdvComicAudioManager(GameModeView& view) : m_view(view) {}

// m_own_view is declared before m_view in the class, so it is built first and the reference binds
// to a live view. Swapping the two fields would dereference an empty pointer here.
CAdvComicAudioManager::CAdvComicAudioManager(TemplateContext& context)
    : m_own_view(std::make_unique<TemplateView>(context)), m_view(*m_own_view) {}

CAdvComicAudioManager::~CAdvComicAudioManager() = default;

// ---- Volumes ----

int32_t CAdvComicAudioManager::KindVolume(const char* key) {
  // The mute gives -1, which stays distinct from the 0 that a level of zero produces.
  if (ReadSettingBool(m_view, kSound, "MasterMute")) return -1;
  const float master = ReadSettingVolume(m_view, kSound, "MasterVolume");
  const float volume = ReadSettingVolume(m_view, kSound, key);
  // Each step is held in a float because the final cast cuts off the fraction. Master 1 and volume
  // 0.29 multiply to about 28.9999992, which rounds to 29 as a float, while double arithmetic
  // would end at 28. Master 0.5 and volume 0.25 give 12.5, so 12.
  const float product = master * volume;
  const float percent = product * 100.0f;
  return static_cast<int32_t>(percent);
}

int32_t CAdvComicAudioManager::GetMusicVolume(int32_t) { return KindVolume("MusicVolume"); }
int32_t CAdvComicAudioManager::GetEffectVolume(int32_t channel) {
  return KindVolume(EffectVolumeKey(channel));
}
int32_t CAdvComicAudioManager::GetVoiceVolume(int32_t channel) {
  return KindVolume(VoiceVolumeKey(channel));
}
// A second level for music channels: command 30 puts it on a channel through SetAndApply, and
// UpdateMusicVolume puts the usual "MusicVolume" level back.
int32_t CAdvComicAudioManager::GetVoiceMusicVolume(int32_t) {
  return KindVolume("VoiceMusicVolume");
}
int32_t CAdvComicAudioManager::GetMovieVolume() {
  if (ReadSettingBool(m_view, kSound, "MovieMute")) return -1;
  return KindVolume("MovieVolume");
}

void CAdvComicAudioManager::SetAndApply(Kind kind, int32_t volume, int32_t channel) {
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  OnModule(*vm, kind, [&](audio::CFuncAudio& module) {
    module.SetVolume(volume, channel);
    // ApplyVolume is given only the channel and no level, so SetVolume has to come first.
    module.ApplyVolume(channel);
  });
}

void CAdvComicAudioManager::UpdateMusicVolume(int32_t channel) {
  SetAndApply(kMusicKind, GetMusicVolume(channel), channel);
}

// ---- Mutes ----

void CAdvComicAudioManager::SetMusicMute(bool mute, int32_t channel) {
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  // Reached only with a machine, so without a document neither the channel nor the setting
  // changes. SetMode touches the given channel alone, while "MusicMute" is one key for all music
  // channels.
  audio::CFuncMusic(*vm).SetMode(mute ? 0 : 1, channel);
  WriteSettingBool(m_view, kSound, "MusicMute", mute);
}

void CAdvComicAudioManager::SetEffectMute(bool mute, int32_t channel) {
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  audio::CFuncEffect(*vm).SetMode(mute ? 0 : 1, channel);
  // Channels can share a key: muting channel 3 writes "EffectMute", which channel 2 reads too.
  // Channel 2 itself keeps its mode until its own mute is set or ApplyEffectStart runs.
  WriteSettingBool(m_view, kSound, EffectMuteKey(channel), mute);
}

bool CAdvComicAudioManager::GetEffectMute(int32_t channel) {
  return ReadSettingBool(m_view, kSound, EffectMuteKey(channel));
}

void CAdvComicAudioManager::SetVoiceMute(bool mute, int32_t channel) {
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  audio::CFuncVoice(*vm).SetMode(mute ? 0 : 1, channel);
  WriteSettingBool(m_view, kSound, VoiceMuteKey(channel), mute);
}

bool CAdvComicAudioManager::GetVoiceMute(int32_t channel) {
  return ReadSettingBool(m_view, kSound, VoiceMuteKey(channel));
}

void CAdvComicAudioManager::ApplyMovieVolume() {
  auto* document = GetDocument();
  // The result is null without a document, without a stream, or when the stream is of another
  // type; the volume is then left alone.
  auto* stream = document ? dynamic_cast<audio::CMediaStream*>(document->GetMediaStream()) : nullptr;
  if (stream) stream->SetVolume(GetMovieVolume());
}

void CAdvComicAudioManager::SetMovieMute(bool mute) {
  auto* document = GetDocument();
  if (auto* stream = document ? dynamic_cast<audio::CMediaStream*>(document->GetMediaStream()) : nullptr) {
    stream->SetVolume(mute ? -1 : GetMovieVolume());
  }
  WriteSettingBool(m_view, kSound, "MovieMute", mute);
}

// ---- Playback ----

void CAdvComicAudioManager::PlayMusic(const CStringUTF8& file, bool loop, int32_t channel) {
  // Tested before Stop, so an empty name leaves the current track playing instead of silencing the
  // channel.
  if (file.str().empty()) return;
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  audio::CFuncMusic music(*vm);
  music.Stop(channel, true);
  // The level is worked out again at each start, so a changed option reaches the next track even
  // if UpdateMusicVolume was not called.
  music.SetVolume(GetMusicVolume(channel), channel);
  music.Play(file, loop ? 1 : 0, channel, true);
  MarkHeard(file);
}

void CAdvComicAudioManager::PlayMusicFadeIn(const CStringUTF8& file, bool loop, uint32_t time,
                                            int32_t channel) {
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  audio::CFuncMusic music(*vm);
  music.SetVolume(GetMusicVolume(channel), channel);
  // Resume is the call that receives the fade time, so the file has to be in the queue before it.
  // ClearQueue comes last; earlier it would take away the file just added.
  music.Enqueue(file, loop ? 1 : 0, channel);
  music.Resume(time, channel);
  music.ClearQueue(channel);
  MarkHeard(file);
}

void CAdvComicAudioManager::PlayEffect(const CStringUTF8& file, bool loop, int32_t channel) {
  // As in PlayMusic, an empty name returns before Stop and leaves the channel as it is.
  if (file.str().empty()) return;
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  audio::CFuncEffect effect(*vm);
  effect.SetVolume(GetEffectVolume(channel), channel);
  effect.Stop(channel, true);
  effect.Play(file, loop ? 1 : 0, channel, true);
}

// Runs the queue steps of PlayMusicFadeIn in the same order on an effect channel, but touches
// neither the heard flags nor the current music name.
void CAdvComicAudioManager::PlayEffectFadeIn(const CStringUTF8& file, bool loop, uint32_t time,
                                             int32_t channel) {
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  audio::CFuncEffect effect(*vm);
  effect.SetVolume(GetEffectVolume(channel), channel);
  effect.Enqueue(file, loop ? 1 : 0, channel);
  effect.Resume(time, channel);
  effect.ClearQueue(channel);
}

void CAdvComicAudioManager::PlayVoice(const CStringUTF8& file, bool loop, int32_t channel) {
  if (file.str().empty()) return;
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  audio::CFuncVoice voice(*vm);
  voice.SetVolume(GetVoiceVolume(channel), channel);
  voice.Stop(channel, true);
  voice.Play(file, loop ? 1 : 0, channel, true);
}

// Follows the same enqueue, resume and clear order as PlayMusicFadeIn. The channel also picks the
// level, so channel 0 starts at "BGVoiceVolume" and the others at "VoiceVolume".
void CAdvComicAudioManager::PlayVoiceFadeIn(const CStringUTF8& file, bool loop, uint32_t time,
                                            int32_t channel) {
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  audio::CFuncVoice voice(*vm);
  voice.SetVolume(GetVoiceVolume(channel), channel);
  voice.Enqueue(file, loop ? 1 : 0, channel);
  voice.Resume(time, channel);
  voice.ClearQueue(channel);
}

// Plays a preset once on effect channel 0, and only while the view's mode is "adv". No level is
// set here, so the sound uses the one the channel already has from the template start or command
// 11.
void CAdvComicAudioManager::PlayPreset(int index) {
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  if (!(m_view.GetModeName() == "adv")) return;
  // A game that names no sound for this preset hears nothing (and is told nothing).
  const CStringUTF8 sound = m_view.GetSystemSound(index);
  if (sound.IsEmpty()) return;
  audio::CFuncEffect(*vm).Play(sound, 0, 0, true);
}

// Preset numbers in the method names count from 1, the view's index from 0. Commands 34, 35 and 36
// therefore ask for system sounds 0, 1 and 2.
void CAdvComicAudioManager::PlayPresetEffect1() { PlayPreset(0); }
void CAdvComicAudioManager::PlayPresetEffect2() { PlayPreset(1); }
void CAdvComicAudioManager::PlayPresetEffect3() { PlayPreset(2); }

void CAdvComicAudioManager::StopKind(Kind kind, uint32_t time) {
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  auto* document = GetDocument();
  if (document == nullptr) return;
  auto& channels = kind == kMusicKind    ? document->GetMusicChannels()
                   : kind == kEffectKind ? document->GetEffectChannels()
                                         : document->GetVoiceChannels();
  // Taken from the channel list of the same kind as the module, so each index passed below names
  // an existing channel. With no channels the loop does nothing.
  const int32_t count = static_cast<int32_t>(channels.size());
  OnModule(*vm, kind, [&](audio::CFuncAudio& module) {
    for (int32_t i = 0; i < count; ++i) {
      if (time == 0) {
        module.Stop(i, true);
      } else {
        module.FadeOutOrStop(time, i);
      }
    }
  });
}

void CAdvComicAudioManager::StopAll(uint32_t time) {
  StopKind(kMusicKind, time);
  StopKind(kEffectKind, time);
  StopKind(kVoiceKind, time);
}

CStringUTF8 CAdvComicAudioManager::GetCurrentMusicName() {
  CScriptVM* vm = Machine();
  if (vm == nullptr) return {};
  auto* document = GetDocument();
  // Makes sure channel 0 exists before IsPlaying is asked about it.
  if (document == nullptr || document->GetMusicChannels().empty()) return {};
  // Stopping music does not clear m_current_music, so the playing test is what keeps an old name
  // from being returned.
  return audio::CFuncMusic(*vm).IsPlaying(0) ? m_current_music : CStringUTF8();
}

// ---- The template start ----

void CAdvComicAudioManager::ApplyMusicStart(bool first_start) {
  CVUMAWinDoc* document = GetDocument();
  CScriptVM* vm = Machine();
  if (document == nullptr || vm == nullptr) return;
  audio::CFuncMusic music(*vm);
  // Must run before the count below is taken, or the new channels would be missed and start
  // without their mute and level.
  if (first_start) music.CreateChannels();
  const int32_t count = static_cast<int32_t>(document->GetMusicChannels().size());
  for (int32_t i = 0; i < count; ++i) {
    // One key serves all music channels, so each round reads and writes the same value. The mode
    // still has to be set channel by channel.
    const bool mute = ReadSettingBool(m_view, kSound, "MusicMute");
    music.SetMode(mute ? 0 : 1, i);
    WriteSettingBool(m_view, kSound, "MusicMute", mute);
    music.SetVolume(GetMusicVolume(i), i);
    music.ApplyVolume(i);
  }
}

void CAdvComicAudioManager::ApplyEffectStart(bool first_start) {
  CVUMAWinDoc* document = GetDocument();
  CScriptVM* vm = Machine();
  if (document == nullptr || vm == nullptr) return;
  audio::CFuncEffect effect(*vm);
  if (first_start) effect.CreateChannels();
  const int32_t count = static_cast<int32_t>(document->GetEffectChannels().size());
  for (int32_t i = 0; i < count; ++i) {
    // Reads the stored mute and passes it through the setter, which switches the channel and
    // writes the same value back.
    SetEffectMute(GetEffectMute(i), i);
    effect.SetVolume(GetEffectVolume(i), i);
    effect.ApplyVolume(i);
  }
}

void CAdvComicAudioManager::ApplyVoiceStart(bool first_start) {
  CVUMAWinDoc* document = GetDocument();
  CScriptVM* vm = Machine();
  if (document == nullptr || vm == nullptr) return;
  audio::CFuncVoice voice(*vm);
  if (first_start) voice.CreateChannels();
  const int32_t count = static_cast<int32_t>(document->GetVoiceChannels().size());
  for (int32_t i = 0; i < count; ++i) {
    // The key depends on the channel: of three voice channels, 0 uses "BGVoiceMute", while 1 and 2
    // both use "VoiceMute".
    const bool mute = ReadSettingBool(m_view, kSound, VoiceMuteKey(i));
    voice.SetMode(mute ? 0 : 1, i);
    WriteSettingBool(m_view, kSound, VoiceMuteKey(i), mute);
    voice.SetVolume(GetVoiceVolume(i), i);
    voice.ApplyVolume(i);
  }
}

// ---- Heard flags ----

void CAdvComicAudioManager::SetGlobalFlag(uint32_t index, bool set_type) {
  CVUMAWinDoc* document = GetDocument();
  CVariableTable* variables = document ? document->GetVariableTable() : nullptr;
  // The index must lie below the bank's size: in a bank of 1000 variables, 999 is written and 1000
  // is ignored.
  if (variables == nullptr || index >= variables->bank1.size()) return;
  CScriptValue& value = variables->bank1[index];
  // The type is set before the value. PlayListed asks for this step, while MarkHeard skips it.
  if (set_type) value.SetType(CScriptValue::kTypeInt);
  value.SetInt(1);
}

void CAdvComicAudioManager::MarkHeard(const CStringUTF8& file) {
  // Without sound data the method returns before recording the name, so m_current_music keeps its
  // earlier value.
  CProfileJsonDocument* data = m_view.GetSoundDataSlot().get();
  if (data == nullptr || data->GetRoot() == nullptr) return;
  CStringUTF8 base = modules::RegistryBaseName(file);
  base.MakeLower();
  // Recorded before the search, so a track with no entry in the sound data still has a name for
  // GetCurrentMusicName.
  m_current_music = base;
  for (IProfileJson* member : data->GetRoot()->GetChildren()) {
    // Only the file's name was lower-cased, not the member's, so entries in the sound data must be
    // written in lower case to match. The first match ends the search; later duplicates are not
    // looked at.
    if (!(member->GetName() == base)) continue;
    if (IProfileJson* flag = member->GetMember("flag")) SetGlobalFlag(flag->GetUInt(), false);
    return;
  }
}

// ---- The music list ----

void CAdvComicAudioManager::LoadMusicTable(const CStringUTF8& file) {
  CVUMAWinDoc* document = GetDocument();
  if (document == nullptr) return;
  std::vector<uint8_t> bytes;
  document->ReadArchiveFile(file, bytes);  // a missing file is shown there; it reads empty
  std::unique_ptr<csv::Table> reader;
  try {
    reader = ReadMusicList(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file);
  } catch (const MusicListError& error) {
    // Thrown before the members below change, so a list that cannot be read leaves the earlier
    // reader in place.
    throw CExecException(document->FormatScriptError(error.GetText()));
  }
  // The raw pointer is taken before the move empties the local. ParseMusicTable reads through it
  // whether the registry or the manager ends up owning the table.
  m_reader = reader.get();
  m_reader_owned = std::move(reader);
  // A refused reader (a table of that name exists) stays with the manager.
  document->AddCsvTable(m_reader_owned, modules::RegistryBaseName(file));
}

void CAdvComicAudioManager::ParseMusicTable(const CStringUTF8& file) {
  // Without a loaded list this does nothing, so LoadMusicTable has to run first.
  if (m_reader == nullptr) return;
  try {
    ParseMusicList(*m_reader, file, m_music_table);
  } catch (const MusicListError& error) {
    CVUMAWinDoc* document = GetDocument();
    // The trace can be added only with a document; without one the bare error text is thrown.
    throw CExecException(document ? document->FormatScriptError(error.GetText()) : error.GetText());
  }
}

// The pointer leads into m_music_table, so don't hold it while the table is being changed.
const MusicEntry* CAdvComicAudioManager::FindMusic(int32_t id) const {
  auto found = m_music_table.find(id);
  return found == m_music_table.end() ? nullptr : &found->second;
}

void CAdvComicAudioManager::PlayListed(int32_t id, bool loop, bool fade, uint32_t time,
                                       int32_t channel) {
  const MusicEntry* entry = FindMusic(id);
  if (entry == nullptr) {
    if (CVUMAWinDoc* document = GetDocument()) {
      modules::ShowScriptError(*document, FormatString(kUnknownId, id, m_view.GetMusicListFile()));
    }
    return;
  }
  // File and flag are copied out of the entry, so the playback below does not depend on the table.
  const CStringUTF8 file = entry->file;
  const int32_t flag = entry->flag;
  if (fade) {
    PlayMusicFadeIn(file, loop, time, channel);
  } else {
    PlayMusic(file, loop, channel);
  }
  // A negative number in the row means no flag. This flag is separate from the one MarkHeard sets
  // from the sound data, so one start can set both.
  if (flag >= 0) SetGlobalFlag(static_cast<uint32_t>(flag), true);
}

// ---- Sound data ----

void CAdvComicAudioManager::LoadSoundData(const CStringUTF8& file) {
  std::unique_ptr<CProfileJsonDocument>& slot = m_view.GetSoundDataSlot();
  // Emptied first, so each early return below leaves no data rather than that of the previous
  // file. The slot belongs to the view, not to this manager.
  slot.reset();
  CVUMAWinDoc* document = GetDocument();
  if (document == nullptr) return;
  std::vector<uint8_t> bytes;
  document->ReadArchiveFile(file, bytes);
  std::string text(bytes.begin(), bytes.end());
  // Keeps the text up to the first zero byte. Without one, find returns npos and substr keeps
  // everything.
  text = text.substr(0, text.find('\0'));
  // Drops a UTF-8 byte order mark, so that the bytes EF BB BF 7B 7D reach the parser as "{}".
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  auto data = std::make_unique<CProfileJsonDocument>(CStringUTF8(std::move(text)));
  if (data->HasError()) {
    const CStringUTF8 message = FormatString("%s\n%s", data->GetErrorText(), file);
    document->ShowMessageBox(document->FormatScriptError(message), 0);
    return;
  }
  slot = std::move(data);
}

// ---- Script interface ----

void CAdvComicAudioManager::Execute(CScriptVM& vm, CScript& /*script*/) {
  auto PopInt = [&vm] { return vm.PopInt(); };
  auto PopText = [&vm] { return vm.PopText(); };
  auto PopValue = [&vm] { return vm.Pop(); };
  auto PushInt = [&vm](int32_t value) { vm.PushInt(value); };
  const int32_t command = PopInt();
  auto pop_flag = [&] { return modules::IsFlag(PopInt()); };
  // A negative script value wraps around: -1 becomes 4294967295, a very long time rather than an
  // immediate stop.
  auto pop_time = [&] { return static_cast<uint32_t>(PopInt()); };
  switch (command) {
    case 0:
      StopAll(pop_time());
      return;
    case 1:
    case 2: {
      // Popped as an untyped value because it is an ID when the view uses the music list and a
      // file name otherwise.
      const CScriptValue music = PopValue();
      const bool loop = pop_flag();
      // Only command 2 has a time, lying between the loop flag and the channel. Popping it for
      // command 1 would take the channel instead.
      const uint32_t time = command == 2 ? pop_time() : 0;
      const int32_t channel = PopInt();
      if (m_view.UsesMusicList()) {
        PlayListed(music.GetIntDeref(), loop, command == 2, time, channel);
      } else if (command == 1) {
        PlayMusic(music.GetText(), loop, channel);
      } else {
        PlayMusicFadeIn(music.GetText(), loop, time, channel);
      }
      return;
    }
    case 3:
      UpdateMusicVolume(PopInt());
      return;
    case 4:
      // The channel is popped and dropped because the music level is the same for all channels;
      // leaving it would put the stack out of step.
      PopInt();
      PushInt(GetMusicVolume());
      return;
    case 5: {
      // The flag is popped in a statement of its own because C++ does not fix the order in which
      // call arguments are evaluated. Two pops inside one call could swap mute and channel.
      const bool mute = pop_flag();
      SetMusicMute(mute, PopInt());
      return;
    }
    case 6:
      PushInt(ReadSettingBool(m_view, kSound, "MusicMute") ? 1 : 0);
      return;
    case 7:
      StopKind(kMusicKind, 0);
      return;
    case 8:
      StopKind(kMusicKind, pop_time());
      return;
    case 9:
    case 17: {
      const CStringUTF8 name = PopText();
      const bool loop = pop_flag();
      const int32_t channel = PopInt();
      if (command == 9) {
        PlayEffect(name, loop, channel);
      } else {
        PlayVoice(name, loop, channel);
      }
      return;
    }
    case 10:
    case 19: {
      const CStringUTF8 name = PopText();
      const bool loop = pop_flag();
      const uint32_t time = pop_time();
      const int32_t channel = PopInt();
      if (command == 10) {
        PlayEffectFadeIn(name, loop, time, channel);
      } else {
        PlayVoiceFadeIn(name, loop, time, channel);
      }
      return;
    }
    case 11: {
      // Held in a local because the channel is needed twice, to choose the level and to address
      // the channel, but may be popped only once.
      const int32_t channel = PopInt();
      SetAndApply(kEffectKind, GetEffectVolume(channel), channel);
      return;
    }
    case 12:
      PushInt(GetEffectVolume(PopInt()));
      return;
    case 13: {
      const bool mute = pop_flag();
      SetEffectMute(mute, PopInt());
      return;
    }
    case 14:
      PushInt(GetEffectMute(PopInt()) ? 1 : 0);
      return;
    case 15:
      StopKind(kEffectKind, 0);
      return;
    case 16:
      StopKind(kEffectKind, pop_time());
      return;
    case 18: {
      const int32_t channel = PopInt();
      // Uses the machine passed in, not the document's. The level is set before the queued voice
      // starts, and the current voice is stopped with false, unlike the true passed by PlayVoice.
      audio::CFuncVoice voice(vm);
      voice.SetVolume(GetVoiceVolume(channel), channel);
      voice.ApplyVolume(channel);
      voice.Stop(channel, false);
      voice.PlayQueued(channel);
      return;
    }
    case 20: {
      const int32_t channel = PopInt();
      SetAndApply(kVoiceKind, GetVoiceVolume(channel), channel);
      return;
    }
    case 21:
      PushInt(GetVoiceVolume(PopInt()));
      return;
    case 22:
    case 28: {  // 28 acts as 22 on the voice mute, as the scripts know it
      const bool mute = pop_flag();
      SetVoiceMute(mute, PopInt());
      return;
    }
    case 23:
      PushInt(GetVoiceMute(PopInt()) ? 1 : 0);
      return;
    case 24:
      StopKind(kVoiceKind, 0);
      return;
    case 25:
      StopKind(kVoiceKind, pop_time());
      return;
    case 26:
      ApplyMovieVolume();
      return;
    case 27:
      PushInt(GetMovieVolume());
      return;
    case 29:
      PushInt(ReadSettingBool(m_view, kSound, "MovieMute") ? 1 : 0);
      return;
    case 30: {
      const int32_t channel = PopInt();
      SetAndApply(kMusicKind, GetVoiceMusicVolume(channel), channel);
      return;
    }
    case 31:
      PopInt();
      PushInt(GetVoiceMusicVolume());
      return;
    case 32:
      // The argument is taken off the stack and has no effect.
      PopValue();
      return;
    case 33:
      PushInt(0);
      return;
    case 34:
      PlayPresetEffect1();
      return;
    case 35:
      PlayPresetEffect2();
      return;
    case 36:
      PlayPresetEffect3();
      return;
    case 37: {
      const int32_t kind = PopInt();
      // Both arguments are popped before the checks, so each early return below leaves the stack
      // the same.
      const int32_t channel = PopInt();
      CVUMAWinDoc* document = GetDocument();
      if (document == nullptr) return;
      if (kind < CAudioWait::kMusic || kind > CAudioWait::kVoice) {
        modules::ShowScriptError(*document, FormatString(kUnknownKind, kind));
        return;
      }
      if (m_audio_wait == nullptr) return;
      // One wait object serves all calls, so it must be set to this kind and channel before it is
      // pushed.
      m_audio_wait->Set(kind, channel);
      document->PushRunObject(m_audio_wait);
      return;
    }
    case 50:
      LoadSoundData(PopText());
      return;
    case 51:
      vm.PushText(GetCurrentMusicName());
      return;
    default:
      return;
  }
}

}  // namespace gamemode

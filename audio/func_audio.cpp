#include "audio/func_audio.h"

#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/system_info.h"

namespace audio {

const AudioKind kMusicKind{"music", "Invalid Music format",
                           "ミュージックチャンネル (%d)はありません",
                           &CVUMAWinDoc::GetMusicChannels};
const AudioKind kEffectKind{"effect", "Invalid effect format", "ＳＥチャンネル (%d)はありません",
                            &CVUMAWinDoc::GetEffectChannels};
const AudioKind kVoiceKind{"voice", "Invalid voice format", "音声チャンネル (%d)はありません",
                           &CVUMAWinDoc::GetVoiceChannels};

// ---- Script entry ----

void CFuncAudio::Execute(CScript&) {
  switch (PopInt()) {
    case 0:
      CreateChannels();
      break;
    case 1: {
      const CStringUTF8 name = PopText();
      const uint8_t loop = PopInt() != 0 ? 1 : 0;
      Play(name, loop, PopInt(), true);
      break;
    }
    case 2: {
      const int32_t channel = PopInt();
      Stop(channel, PopInt() == 1);
      break;
    }
    case 3: {
      const CStringUTF8 name = PopText();
      const uint8_t loop = PopInt() != 0 ? 1 : 0;
      Enqueue(name, loop, PopInt());
      break;
    }
    case 4:
      PlayNext(PopInt());
      break;
    case 5:
      PushResult(GetPlayingName(PopInt()));
      break;
    case 6:
      ClearQueue(PopInt());
      break;
    case 7: {
      const int32_t duration = PopInt();
      FadeOutOrStop(static_cast<uint32_t>(duration), PopInt());
      break;
    }
    case 8: {
      const int32_t duration = PopInt();
      Resume(static_cast<uint32_t>(duration), PopInt());
      break;
    }
    case 9:
      ApplyVolume(PopInt());
      break;
    case 10: {
      const int32_t percent = PopInt();
      SetVolume(percent, PopInt());
      break;
    }
    case 11: {
      const uint8_t on = PopInt() == 1 ? 1 : 0;
      SetMode(on, PopInt());
      break;
    }
    case 12:
      PushResult(IsPlaying(PopInt()) ? 1 : 0);
      break;
    case 13:
      PushResult(HasQueue(PopInt()) ? 1 : 0);
      break;
    case 14:
      PushResult(IsPlayingCheck(PopInt()) ? 1 : 0);
      break;
    case 15:
      PushResult(ChannelQuery16(PopInt()));
      break;
    case 16:
      PushResult(ChannelQuery17(PopInt()));
      break;
    case 17:
      PushResult(ChannelQuery18(PopInt()));
      break;
    default:
      break;
  }
}

// ---- Errors and channels ----

void CFuncAudio::ShowError(const CStringUTF8& message) {
  m_document.ShowMessageBox(m_document.FormatScriptError(message), 0);
}

template <class T, class Op>
T CFuncAudio::Guard(T fallback, Op op) {
  try {
    return op();
  } catch (const CString& message) {
    ShowError(message);
    return fallback;
  }
}

template <class Op>
void CFuncAudio::Guard(Op op) {
  try {
    op();
  } catch (const CString& message) {
    ShowError(message);
  }
}

std::vector<std::unique_ptr<IAudioChannel>>* CFuncAudio::Channels() {
  CVUMAWinDoc* document = GetDocument();
  return document ? &(document->*m_kind.channels)() : nullptr;
}

IWaveManager& CFuncAudio::GetChannel(int32_t index) {
  auto* channels = Channels();
  if (channels == nullptr || index < 0 || static_cast<size_t>(index) >= channels->size())
    throw CString(FormatString(m_kind.channel_error, index));
  return static_cast<IWaveManager&>(*(*channels)[static_cast<size_t>(index)]);
}

void CFuncAudio::CreateChannels() {
  CSystemInfo& settings = CSystemInfo::Instance();
  const CStringUTF8 format = settings.GetAudioFormat(m_kind.settings_key);
  const uint32_t count = settings.GetAudioCount(m_kind.settings_key);
  WaveFormat master;
  master.format_tag = 1;
  master.channels = static_cast<uint16_t>(settings.GetAudioMaster("channel"));
  master.samples_per_sec = settings.GetAudioMaster("sample");
  master.bits_per_sample = static_cast<uint16_t>(settings.GetAudioMaster("bits"));
  master.Recompute();
  const CStringUTF8 archive = settings.GetArchiveName(m_kind.settings_key);
  const bool encoded = settings.GetArchiveEncode(m_kind.settings_key);
  const bool enabled = settings.GetArchiveEnable(m_kind.settings_key);
  auto* channels = Channels();
  if (channels == nullptr) return;
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<IWaveManager> channel;
    uint32_t staging = 0;
    if (format.str() == "ogg") {
      channel = std::make_unique<CWaveOggManager>();
    } else if (format.str() == "mp3") {
      channel = std::make_unique<CWaveMp3Manager>();
    } else if (format.str() == "pcm") {
      channel = std::make_unique<CWavePcmManager>();
      staging = kPcmStagingSize;
    } else {
      throw CExecException(m_kind.format_error);
    }
    channel->CreatePlayer(archive, encoded, enabled);
    channel->StartPlayer(master, staging);
    channels->push_back(std::move(channel));
  }
}

// ---- Operations ----

void CFuncAudio::Play(const CStringUTF8& name, uint8_t loop_flag, int32_t channel,
                      bool apply_volume) {
  Guard([&] {
    IWaveManager& c = GetChannel(channel);
    if (apply_volume) c.ApplyVolume();
    c.Play(name, loop_flag);
  });
}

void CFuncAudio::Stop(int32_t channel, bool clear_queue) {
  Guard([&] { GetChannel(channel).Stop(clear_queue); });
}

void CFuncAudio::Enqueue(const CStringUTF8& name, uint8_t flag, int32_t channel) {
  Guard([&] { GetChannel(channel).Enqueue(name, flag); });
}

void CFuncAudio::PlayNext(int32_t channel) {
  Guard([&] {
    IWaveManager& c = GetChannel(channel);
    c.ApplyVolume();
    c.PlayNext();
  });
}

CStringUTF8 CFuncAudio::GetPlayingName(int32_t channel) {
  return Guard(CStringUTF8(), [&] { return GetChannel(channel).GetQueueFrontName(); });
}

std::vector<IWaveManager::QueueEntry> CFuncAudio::GetQueue(int32_t channel) {
  return Guard(std::vector<IWaveManager::QueueEntry>(),
               [&] { return GetChannel(channel).GetQueue(); });
}

void CFuncAudio::ClearQueue(int32_t channel) {
  Guard([&] { GetChannel(channel).ClearQueue(); });
}

void CFuncAudio::FadeOutOrStop(uint32_t duration, int32_t channel) {
  Guard([&] {
    IWaveManager& c = GetChannel(channel);
    if (c.GetMode()[0] != 0) {
      c.Fade(duration, kSilentVolume, 1);
    } else {
      c.Stop(true);
    }
  });
}

void CFuncAudio::Resume(uint32_t duration, int32_t channel) {
  Guard([&] {
    IWaveManager& c = GetChannel(channel);
    const bool on = c.GetMode()[0] == 1;
    if (c.HasQueue()) {
      if (on) c.SetPlayerVolume(kSilentVolume);
      c.PlayNext();
    }
    if (on) {
      c.Fade(duration, c.ComputeAttenuation(), 0);
    } else {
      c.SetPlayerVolume(c.ComputeAttenuation());
    }
  });
}

void CFuncAudio::ApplyVolume(int32_t channel) {
  Guard([&] { GetChannel(channel).ApplyVolume(); });
}

void CFuncAudio::SetVolume(int32_t percent, int32_t channel) {
  Guard([&] { GetChannel(channel).SetVolume(percent); });
}

void CFuncAudio::SetMode(uint8_t on, int32_t channel) {
  Guard([&] { GetChannel(channel).GetMode()[0] = on; });
}

bool CFuncAudio::IsPlaying(int32_t channel) {
  return Guard(false, [&] { return GetChannel(channel).IsPlaying(); });
}

bool CFuncAudio::HasQueue(int32_t channel) {
  return Guard(false, [&] { return GetChannel(channel).HasQueue(); });
}

bool CFuncAudio::IsPlayingCheck(int32_t channel) {
  return Guard(false, [&] { return GetChannel(channel).IsPlayingCheck(); });
}

int32_t CFuncAudio::ChannelQuery16(int32_t channel) {
  return Guard(0, [&] { return GetChannel(channel).GetFadeState(); });
}

int32_t CFuncAudio::ChannelQuery17(int32_t channel) {
  return Guard(0, [&] { return static_cast<int32_t>(GetChannel(channel).GetPlayTime()); });
}

int32_t CFuncAudio::ChannelQuery18(int32_t channel) {
  return Guard(0, [&] { return GetChannel(channel).GetLength(); });
}

// ---- Voices ----

bool CFuncVoice::VoiceOn() const {
  return m_variables != nullptr && (m_variables->flag_word & kFlagVoiceOn) != 0;
}

CStringUTF8 CFuncVoice::RewriteName(const CStringUTF8& name) {
  ExContext* context = GetExContext();
  if (context == nullptr || !context->HasLibrary(kVoiceNameLibrary)) return name;
  const size_t base = m_vm.GetValueStack().size();
  m_vm.PushText(name);
  context->UnloadLibrary(kVoiceNameLibrary);
  // The value the library leaves is the name; a library that leaves nothing
  // leaves no voice.
  CStringUTF8 result;
  if (m_vm.GetValueStack().size() > base) result = m_vm.PopText();
  while (m_vm.GetValueStack().size() > base) m_vm.Pop();
  return result;
}

void CFuncVoice::NotifyVoice(const CStringUTF8& name) {
  ExContext* context = GetExContext();
  if (context == nullptr || !context->HasLibrary(kVoiceNoticeLibrary)) return;
  const size_t base = m_vm.GetValueStack().size();
  m_vm.PushText(name);
  context->UnloadLibrary(kVoiceNoticeLibrary);
  while (m_vm.GetValueStack().size() > base) m_vm.Pop();
}

void CFuncVoice::Play(const CStringUTF8& name, uint8_t loop_flag, int32_t channel, bool) {
  if (!VoiceOn()) return;
  const CStringUTF8 shown = RewriteName(name);
  if (shown.IsEmpty()) return;
  NotifyVoice(shown);
  Guard([&] {
    IWaveManager& c = GetChannel(channel);
    c.ApplyVolume();
    c.Play(shown, loop_flag);
  });
}

void CFuncVoice::PlayQueued(int32_t channel) {
  Guard([&] {
    IWaveManager& c = GetChannel(channel);
    if (!c.HasQueue() || !VoiceOn()) return;
    const IWaveManager::QueueEntry front = c.GetQueueFront();
    const CStringUTF8 shown = RewriteName(front.name);
    if (shown.IsEmpty()) return;
    NotifyVoice(shown);
    c.ApplyVolume();
    c.Play(shown, front.loop);
  });
}

void CFuncVoice::Enqueue(const CStringUTF8& name, uint8_t flag, int32_t channel) {
  if (CVUMAWinDoc* document = GetDocument(); document && document->GetVariableTable())
    document->GetBacklog().MarkVoice(document->GetVariableTable()->flag_word);
  CFuncAudio::Enqueue(name, flag, channel);
}

void CFuncVoice::Stop(int32_t channel, bool clear_queue) {
  Guard([&] {
    IWaveManager& c = GetChannel(channel);
    if (c.IsPlaying()) {
      c.SetPlayerVolume(kSilentVolume);
      m_document.Sleep(10);
    }
    c.Stop(clear_queue);
  });
}

void RegisterAudioModules(script::ModuleTable& table) {
  table.Set(29, &script::RunModule<CFuncMusic>);
  table.Set(30, &script::RunModule<CFuncEffect>);
  table.Set(31, &script::RunModule<CFuncVoice>);
}

}  // namespace audio

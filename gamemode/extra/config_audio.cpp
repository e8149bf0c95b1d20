// The configuration screen's previews: the slider arithmetic, the typed
// text-speed sample, the window alpha, the sound groups' mutes and volumes
// with their sample sounds, and the closing fade.
#include <algorithm>
#include <string>

#include "audio/func_audio.h"
#include "audio/movie/media_stream.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/template_context.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/extra/config.h"
#include "modules/sprite_anime_sync.h"
#include "render/container_sprite.h"
#include "render/sprite_anime_step.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_widgets.h"
#include "ui/text_area.h"

namespace gamemode {

namespace {

using G = ConfigSoundGroup;

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

// The manager is looked up again at each call and may be null when no template manager is current,
// so callers test the result before use.
CAdvComicAudioManager* AudioManager() {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetAudioManager() : nullptr;
}

// The cast gives null both for a document without a stream and for a stream of another type, so
// IsMovieOpen() reads either case as no movie.
audio::CMediaStream* MovieStream() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? dynamic_cast<audio::CMediaStream*>(document->GetMediaStream()) : nullptr;
}

bool IsMovieOpen() {
  audio::CMediaStream* stream = MovieStream();
  return stream != nullptr && stream->HasGraph();
}

// Keeps the two calls together for one channel, in the order set, then apply.
void SetChannelVolume(audio::CFuncAudio& module, int32_t volume, int32_t channel) {
  module.SetVolume(volume, channel);
  module.ApplyVolume(channel);
}

// `count` is the exclusive end of the range, not a length: from 2 with count 5 tests channels 2, 3
// and 4. When `from` is not below `count` nothing is tested and the answer is false.
bool AnyPlaying(audio::CFuncAudio& module, int32_t from, int32_t count) {
  for (int32_t ch = from; ch < count; ++ch) {
    if (module.IsPlaying(ch)) return true;
  }
  return false;
}

}  // namespace

// Turns a pointer x into the slider's percentage; a path that finds no element gives 0.
int32_t CExConfigObject::GetSliderPercent(const CStringUTF8& path, int32_t x) const {
  CStyleObject* slider = Find(path);
  if (slider == nullptr) return 0;
  render::SpriteRect rect = slider->GetRect();
  // An element's rectangle is relative to its group, while x is a screen position, so the group's
  // offset is added to both edges first. With edges 10 and 110 in a group at x 200, the range
  // measured is 210 to 310.
  if (const CGroupStyleObject* group = slider->GetGroup()) {
    const render::SpritePoint at = group->GetPosition();
    rect.left += at.x;
    rect.right += at.x;
  }
  return ConfigSliderPercent(rect.left, rect.right, x);
}

// Changes only the interval between sample steps; the text already typed and its length stay, so a
// slider drag does not restart the sample.
void CExConfigObject::UpdateTextSpeed() {
  m_sample_interval = ConfigSampleInterval(m_context.TypeInterval, ReadPercent("Text:TextSpeed"));
}

// Advances the typed sample by one step. NextConfigSampleStep decides from the speed and the
// length reached so far; this method only carries the decision out and stores the length for the
// next call.
void CExConfigObject::ShowTextSpeedSample() {
  const ConfigSampleStep step = NextConfigSampleStep(ReadPercent("Text:TextSpeed"), m_sample_length);
  switch (step.show) {
    case ConfigSampleStep::kWhole:
      SetSampleText(CStringUTF8(kConfigSampleText));
      break;
    case ConfigSampleStep::kPrefix:
      SetSampleText(CStringUTF8(std::string(Utf8Prefix(kConfigSampleText, step.chars))));
      break;
    case ConfigSampleStep::kEmpty:
      SetSampleText(CStringUTF8());
      break;
    // The text on show stays, but the interval and length below are still updated.
    case ConfigSampleStep::kNothing:
      break;
  }
  if (step.hold) m_sample_interval = kConfigSampleHoldMs;
  // Comes after the hold, so a step that asked for both would end with the typing interval, not
  // the hold time.
  if (step.retime) UpdateTextSpeed();
  m_sample_length = step.next_length;
}

void CExConfigObject::ApplyWindowAlpha() {
  const int32_t alpha = ConfigWindowAlpha(ReadPercent("Text:WndAlpha"));
  if (CStyleObject* base = Find(CStringUTF8("adv_wnd:base"))) base->SetAlpha(alpha);
  // The message window, the balloon window and the comic pages follow the
  // same key (each derives its own opacity).
  for (const auto& [name, apply] : LiveWindowAlpha()) {
    // A name can be registered with an empty function, and calling one would throw.
    if (apply) apply();
  }
}

// Pushes the mute flags and resulting volumes of one sound group to its channels. The group
// decides the channel range: voice 0 is the background voice and 1 upward the others; effect 0 is
// the system sound, 1 the background effect and 2 upward the rest.
void CExConfigObject::ApplyAudioMutes(const CStringUTF8& group_name) {
  CScriptVM* vm = Machine();
  CAdvComicAudioManager* manager = AudioManager();
  if (vm == nullptr || manager == nullptr) return;
  audio::CFuncMusic music(*vm);
  audio::CFuncEffect effect(*vm);
  audio::CFuncVoice voice(*vm);
  const int32_t music_count = m_context.MusicChannelCount;
  const int32_t effect_count = m_context.EffectChannelCount;
  const int32_t voice_count = m_context.VoiceChannelCount;
  auto voices = [&](int32_t from, int32_t to, const char* mute_key) {
    const bool muted = ReadFlag(mute_key);
    // The range is half open and cut to the channels that exist, so a game with no voice channels
    // runs no pass. The mute goes to the manager before the volume is read back, so the channel
    // gets the volume that holds under the new flag.
    for (int32_t ch = from; ch < std::min(to, voice_count); ++ch) {
      manager->SetVoiceMute(muted, ch);
      SetChannelVolume(voice, manager->GetVoiceVolume(ch), ch);
    }
  };
  auto effects = [&](int32_t from, int32_t to, const char* mute_key) {
    const bool muted = ReadFlag(mute_key);
    for (int32_t ch = from; ch < std::min(to, effect_count); ++ch) {
      manager->SetEffectMute(muted, ch);
      SetChannelVolume(effect, manager->GetEffectVolume(ch), ch);
    }
  };
  switch (ConfigSoundGroupOf(group_name.str())) {
    // Every channel takes its volume again from the manager; of the mute flags only the movie's is
    // set here.
    case G::kMaster:
      for (int32_t ch = 0; ch < music_count; ++ch) SetChannelVolume(music, manager->GetMusicVolume(ch), ch);
      for (int32_t ch = 0; ch < effect_count; ++ch) SetChannelVolume(effect, manager->GetEffectVolume(ch), ch);
      for (int32_t ch = 0; ch < voice_count; ++ch) SetChannelVolume(voice, manager->GetVoiceVolume(ch), ch);
      manager->SetMovieMute(ReadFlag("Sound:MovieMute"));
      manager->ApplyMovieVolume();
      break;
    case G::kVoice: voices(1, voice_count, "Sound:VoiceMute"); break;
    case G::kBgVoice: voices(0, 1, "Sound:BGVoiceMute"); break;
    case G::kMusic: {
      const bool muted = ReadFlag("Sound:MusicMute");
      for (int32_t ch = 0; ch < music_count; ++ch) {
        manager->SetMusicMute(muted, ch);
        SetChannelVolume(music, manager->GetMusicVolume(ch), ch);
      }
      break;
    }
    case G::kMusicVoice:
      for (int32_t ch = 0; ch < music_count; ++ch) SetChannelVolume(music, manager->GetVoiceMusicVolume(ch), ch);
      break;
    case G::kMovie:
      manager->SetMovieMute(ReadFlag("Sound:MovieMute"));
      manager->ApplyMovieVolume();
      // With no movie open, music channel 0 stands in and takes the movie volume. ReleaseControl
      // then applies "adv_music" to give the music its own volume back.
      if (!IsMovieOpen() && music_count > 0) SetChannelVolume(music, manager->GetMovieVolume(), 0);
      break;
    case G::kEffect: effects(2, effect_count, "Sound:EffectMute"); break;
    case G::kBgEffect: effects(1, 2, "Sound:BGEffectMute"); break;
    case G::kSystem: effects(0, 1, "Sound:SystemMute"); break;
    case G::kNone: break;
  }
}

// A group name starts that group's preview (a press) and an empty name ends the one running (a
// release).
void CExConfigObject::ApplyAudioVolumes(const CStringUTF8& group_name) {
  CScriptVM* vm = Machine();
  CAdvComicAudioManager* manager = AudioManager();
  if (vm == nullptr || manager == nullptr) return;
  audio::CFuncMusic music(*vm);
  audio::CFuncEffect effect(*vm);
  audio::CFuncVoice voice(*vm);
  const int32_t music_count = m_context.MusicChannelCount;
  const int32_t effect_count = m_context.EffectChannelCount;
  const int32_t voice_count = m_context.VoiceChannelCount;
  auto music_volumes = [&] {
    for (int32_t ch = 0; ch < music_count; ++ch) SetChannelVolume(music, manager->GetMusicVolume(ch), ch);
  };

  if (group_name.str().empty()) {
    // Sound that was already playing before the press never became a preview, so it is left
    // running.
    if (!m_preview_active) return;
    switch (ConfigSoundGroupOf(m_preview_group.str())) {
      case G::kMaster:
      case G::kMusic:
        if (music_count > 0) music.Stop(0, true);
        break;
      case G::kVoice:
        if (voice_count > 1) voice.Stop(1, true);
        break;
      case G::kBgVoice:
        if (voice_count > 0) voice.Stop(0, true);
        break;
      case G::kMusicVoice:
        if (m_music_preview && music_count > 0) music.Stop(0, true);
        // Stopped without a test of who started it, because the start below also plays this voice
        // without one.
        if (voice_count > 1) voice.Stop(1, true);
        // Puts back the plain music volumes that the press replaced with the lowered-under-voice
        // ones.
        music_volumes();
        break;
      case G::kMovie:
        if (m_music_preview) {
          music_volumes();
          if (music_count > 0) music.Stop(0, true);
        }
        break;
      case G::kEffect:
        if (effect_count > 2) effect.Stop(2, true);
        break;
      case G::kBgEffect:
        if (effect_count > 1) effect.Stop(1, true);
        break;
      case G::kSystem:
        if (effect_count > 0) effect.Stop(0, true);
        break;
      case G::kNone:
        break;
    }
    m_preview_group = CStringUTF8();
    m_preview_active = false;
    return;
  }

  // A second press before the release keeps the first preview and its group, so the release stops
  // the right channel.
  if (m_preview_active) return;
  m_preview_group = group_name;
  m_preview_active = false;
  bool sounding = false;
  switch (ConfigSoundGroupOf(group_name.str())) {
    case G::kMaster:
    case G::kMusic:
      sounding = AnyPlaying(music, 0, music_count);
      if (!sounding && music_count > 0) manager->PlayMusic(m_context.MusicSampleSound, true, 0);
      break;
    case G::kVoice:
      // Starts at channel 1, so a background voice on channel 0 does not hold back the sample.
      sounding = AnyPlaying(voice, 1, voice_count);
      if (!sounding && voice_count > 1) manager->PlayVoice(m_context.VoiceSampleSound, true, 1);
      break;
    case G::kBgVoice:
      sounding = voice_count > 0 && voice.IsPlaying(0);
      if (!sounding && voice_count > 0) manager->PlayVoice(m_context.VoiceSampleSound, true, 0);
      break;
    case G::kMusicVoice:
      // `sounding` is left false even when music is already playing, so the release always runs
      // this group's ending and restores the volumes.
      if (!AnyPlaying(music, 0, music_count) && music_count > 0) {
        manager->PlayMusic(m_context.MusicSampleSound, true, 0);
        m_music_preview = true;
      }
      for (int32_t ch = 0; ch < music_count; ++ch) SetChannelVolume(music, manager->GetVoiceMusicVolume(ch), ch);
      if (voice_count > 1) manager->PlayVoice(m_context.VoiceSampleSound, true, 1);
      break;
    case G::kMovie:
      if (IsMovieOpen()) break;
      {
        int32_t playing = -1;
        // Stops at the first playing channel; only that one takes the movie volume.
        for (int32_t ch = 0; ch < music_count && playing < 0; ++ch) {
          if (music.IsPlaying(ch)) playing = ch;
        }
        if (playing >= 0) {
          SetChannelVolume(music, manager->GetMovieVolume(), playing);
        } else if (music_count > 0) {
          // The play sets the music's own volume: the movie's goes on after it.
          manager->PlayMusic(m_context.MusicSampleSound, true, 0);
          SetChannelVolume(music, manager->GetMovieVolume(), 0);
          m_music_preview = true;
        }
      }
      break;
    case G::kEffect:
      sounding = AnyPlaying(effect, 2, effect_count);
      if (!sounding && effect_count > 2) manager->PlayEffect(m_context.EffectSampleSound, true, 2);
      break;
    case G::kBgEffect:
      sounding = effect_count > 1 && effect.IsPlaying(1);
      if (!sounding && effect_count > 1) manager->PlayEffect(m_context.EffectSampleSound, true, 1);
      break;
    case G::kSystem:
      if (effect_count > 0) {
        // The channel is stopped first, so each new press plays the system sample from its start.
        effect.Stop(0, true);
        sounding = effect.IsPlaying(0);
        if (!sounding) manager->PlayEffect(m_context.SystemSampleSound, true, 0);
      }
      break;
    case G::kNone:
      break;
  }
  // Only a preview that found its channels silent is marked active, which is what lets the release
  // stop it.
  m_preview_active = !sounding;
}

void CExConfigObject::PlayCloseAnime() {
  render::CContainerSprite* backdrop = Backdrop();
  if (backdrop == nullptr) return;
  // A negative time counts as 0; cast directly, -1 would become 4294967295.
  const uint32_t t = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  using render::SpriteAnimeStep;
  // The hiding step starts and ends at t, just as the fade below reaches 0, so the backdrop stays
  // visible for the whole fade.
  backdrop->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, t, t, SpriteAnimeStep::Visible{0}));
  backdrop->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, t, SpriteAnimeStep::Alpha{1.0f, 0.0f}));
  m_sync->AddSprite(backdrop);
  RunSync();
}

}  // namespace gamemode

#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace platform::sdl {
namespace {

// Whether the machine has anything a real audio driver could open: a sound
// server's socket or a sound card. Without either, probing the drivers only
// loads their libraries (which then complain on standard error).
bool HasAudioDevice() {
  std::error_code ec;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    const std::filesystem::path dir(runtime);
    for (const char* socket : {"pulse/native", "pipewire-0"})
      if (std::filesystem::exists(dir / socket, ec)) return true;
  }
  if (std::getenv("PULSE_SERVER")) return true;
  return std::filesystem::exists("/dev/snd", ec);
}

}  // namespace

SdlAudioOutput::~SdlAudioOutput() { stop(); }

void SdlAudioOutput::callback(void* self, uint8_t* stream, int length) {
  SdlAudioOutput& out = *static_cast<SdlAudioOutput*>(self);
  if (out.m_format.bits != 24) {
    out.m_device->Mix(stream, static_cast<uint32_t>(length) / out.m_format.block_align());
    return;
  }
  const uint32_t samples = static_cast<uint32_t>(length) / 4;
  out.m_wide.resize(size_t{samples} * 3);
  out.m_device->Mix(out.m_wide.data(), samples / out.m_format.channels);
  for (uint32_t i = 0; i < samples; ++i) {
    const uint8_t* p = out.m_wide.data() + 3 * i;
    const uint32_t v = uint32_t{p[0]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 24;
    std::memcpy(stream + 4 * i, &v, 4);
  }
}

bool SdlAudioOutput::open(const SoundFormat& format, std::string* error) {
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(format.rate);
  want.channels = static_cast<uint8_t>(format.channels);
  want.format = format.bits == 8 ? AUDIO_U8 : format.bits == 16 ? AUDIO_S16LSB : AUDIO_S32LSB;
  want.samples = 1024;
  want.callback = &SdlAudioOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // SDL converts to what the hardware takes: the mix is made in the master format.
  m_device_id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m_device_id == 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  if (m_device) m_device->set_chunk_frames(have.samples);
  return true;
}

bool SdlAudioOutput::start(SoundDevice& device, const SoundFormat& format, std::string* error) {
  stop();
  m_device = &device;
  m_format = format;
  std::string reason;
  // A driver named by the player (SDL_AUDIODRIVER) is always tried.
  if (!std::getenv("SDL_AUDIODRIVER") && !HasAudioDevice()) {
    std::fputs("vuma: no audio device; the game plays silently\n", stderr);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    m_device = nullptr;
    return false;
  }
  m_subsystem = true;
  if (open(format, &reason)) {
    m_driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    SDL_PauseAudioDevice(m_device_id, 0);
    return true;
  }
  // No device: the dummy driver keeps the sound threads going, silently. Only
  // the driver changes; the audio subsystem (and the events it shares with the
  // window) stays up.
  std::fprintf(stderr, "vuma: no audio device (%s); the game plays silently\n", reason.c_str());
  SDL_AudioQuit();
  if (SDL_AudioInit("dummy") == 0 && open(format, &reason)) {
    m_driver = "dummy";
    SDL_PauseAudioDevice(m_device_id, 0);
    return true;
  }
  if (error) *error = SDL_GetError();
  stop();
  return false;
}

void SdlAudioOutput::stop() {
  if (m_device_id != 0) SDL_CloseAudioDevice(m_device_id);
  m_device_id = 0;
  if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m_subsystem = false;
  m_driver.clear();
  m_device = nullptr;
}

}  // namespace platform::sdl

#pragma once
// The sound device's output through SDL audio: SDL's callback pulls the mix.
// Without an audio device SDL's "dummy" driver takes the sound (the game runs
// silently, with a line on standard error); when even that cannot open,
// start() fails and the caller reports that the device could not start.
//
// The sound threads' waits count on the engine clock.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sound_device.h"

namespace platform::sdl {

class SdlAudioOutput final : public SoundOutput {
 public:
  explicit SdlAudioOutput(const Clock& clock) : m_sync(&clock) {}
  ~SdlAudioOutput() override;

  SoundSync& sync() override { return m_sync; }
  bool start(SoundDevice& device, const SoundFormat& format, std::string* error) override;
  void stop() override;

  // The SDL driver in use ("dummy" after the fall-back), empty when closed.
  const std::string& driver() const { return m_driver; }

 private:
  static void callback(void* self, uint8_t* stream, int length);
  bool open(const SoundFormat& format, std::string* error);

  SoundSync m_sync;
  SoundDevice* m_device = nullptr;
  SoundFormat m_format;
  uint32_t m_device_id = 0;
  bool m_subsystem = false;
  std::string m_driver;
  std::vector<uint8_t> m_wide;  // 24-bit mixes, widened to SDL's 32-bit samples
};

}  // namespace platform::sdl

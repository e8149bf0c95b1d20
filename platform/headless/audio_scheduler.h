#pragma once
// The headless sound output: audio time on the manual clock. The runner calls
// AdvanceTo(t) before each frame; the scheduler mixes up to output frame
// floor(t x rate / 1000) in time order, stopping at every notification and at
// every deadline of a sound thread's timed wait, and after each of them waits
// (bounded) until every sound thread waits again. So a run hears the same mix
// every time, and a sound started in frame f begins at output frame
// floor(f x ms-per-frame x rate / 1000).
//
// Optionally the mix is recorded as a WAV file in the master format; output
// frame 0 is engine time 0, and time while the device is closed is silence.
//
// Main thread only (the thread that runs the frames).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sound_device.h"

namespace platform::headless {

class AudioScheduler final : public SoundOutput {
 public:
  AudioScheduler();
  ~AudioScheduler() override;

  // Records the whole mix into `path` (written at Finish). Before the run.
  void record_to(std::string path) { m_record_path = std::move(path); }
  // Also appends the mix (from output frame 0) to `bytes` (tests). Before the run.
  void capture_to(std::vector<uint8_t>* bytes) { m_capture = bytes; }
  // How long (real time) a step may wait for the sound threads to settle.
  void set_settle_limit(std::chrono::milliseconds limit) { m_settle_limit = limit; }

  SoundSync& sync() override { return m_sync; }
  bool start(SoundDevice& device, const SoundFormat& format, std::string* error) override;
  void stop() override;

  // Mixes up to engine time `ms`. False when the sound threads did not settle
  // (the run must fail: its sound would no longer be reproducible).
  bool AdvanceTo(uint32_t ms);
  // Mixes up to `ms` and writes the recording. False (with a reason) when the
  // threads did not settle or the file cannot be written.
  bool Finish(uint32_t ms, std::string* error);

  uint64_t output_frame() const { return m_out_frame; }
  const SoundFormat& format() const { return m_format; }

 private:
  void write_frames(const uint8_t* data, uint64_t frames);
  void write_silence(uint64_t frames);
  bool settle();

  SoundSync m_sync;
  SoundDevice* m_device = nullptr;
  SoundFormat m_format;
  bool m_have_format = false;
  uint32_t m_time = 0;
  uint64_t m_out_frame = 0;
  std::vector<uint8_t> m_mix;
  std::string m_record_path;
  std::FILE* m_file = nullptr;
  uint64_t m_recorded_frames = 0;
  bool m_write_failed = false;
  std::vector<uint8_t>* m_capture = nullptr;
  std::chrono::milliseconds m_settle_limit{10000};
};

// The 44-byte header of a PCM WAV file of `data_bytes` bytes.
std::vector<uint8_t> wav_header(const SoundFormat& format, uint32_t data_bytes);

}  // namespace platform::headless

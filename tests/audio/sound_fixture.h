#pragma once
// Sound test fixtures: RIFF/WAVE files built byte by byte, a counter signal
// whose every sample says where it came from, and a headless sound rig (the
// scheduler, the device opened as the process-wide one, a manual clock).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/direct_sound.h"
#include "audio/wave_sound_thread.h"
#include "platform/headless/audio_scheduler.h"
#include "platform/headless/manual_clock.h"

namespace sound_test {

inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// One chunk: id, size (the real one unless `size` is given), body, pad byte.
inline void Chunk(std::vector<uint8_t>& v, const char* id, const std::vector<uint8_t>& body,
                  int64_t size = -1) {
  v.insert(v.end(), id, id + 4);
  Put32(v, size < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(size));
  v.insert(v.end(), body.begin(), body.end());
  if (body.size() & 1) v.push_back(0);
}

inline std::vector<uint8_t> FmtBody(uint16_t channels, uint32_t rate, uint16_t bits,
                                    size_t length = 16) {
  std::vector<uint8_t> f;
  Put16(f, 1);         // PCM
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * channels * bits / 8);
  Put16(f, static_cast<uint16_t>(channels * bits / 8));
  Put16(f, bits);
  f.resize(length, 0);
  return f;
}

inline std::vector<uint8_t> SmplBody(uint32_t loops, uint32_t start, uint32_t end) {
  std::vector<uint8_t> s;
  for (int i = 0; i < 7; ++i) Put32(s, 0);  // manufacturer .. SMPTE offset
  Put32(s, loops);
  Put32(s, 0);  // sampler data
  if (loops) {
    Put32(s, 0);  // identifier
    Put32(s, 0);  // type
    Put32(s, start);
    Put32(s, end);
    Put32(s, 0);
    Put32(s, 0);
  }
  return s;
}

// "RIFF" size "WAVE" and the chunks.
inline std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks, int64_t riff_size = -1) {
  std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
  Put32(v, riff_size < 0 ? static_cast<uint32_t>(chunks.size() + 4) : static_cast<uint32_t>(riff_size));
  v.insert(v.end(), {'W', 'A', 'V', 'E'});
  v.insert(v.end(), chunks.begin(), chunks.end());
  return v;
}

// 16-bit mono counter samples: sample i is (i % 30000) + 1, never silence.
inline int16_t Counter(uint64_t i) { return static_cast<int16_t>(i % 30000 + 1); }
inline std::vector<uint8_t> CounterPcm(uint32_t frames) {
  std::vector<uint8_t> v;
  for (uint32_t i = 0; i < frames; ++i) Put16(v, static_cast<uint16_t>(Counter(i)));
  return v;
}

// A mono 16-bit WAV of the counter, optionally with a "smpl" loop.
inline std::vector<uint8_t> CounterWav(uint32_t rate, uint32_t frames, int64_t loop_start = -1,
                                       uint32_t loop_end = 0) {
  std::vector<uint8_t> chunks;
  Chunk(chunks, "fmt ", FmtBody(1, rate, 16));
  if (loop_start >= 0) Chunk(chunks, "smpl", SmplBody(1, static_cast<uint32_t>(loop_start), loop_end));
  Chunk(chunks, "data", CounterPcm(frames));
  return Riff(chunks);
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An open read handle on a file, closed with the object.
class Handle {
 public:
  explicit Handle(const std::filesystem::path& path) : m_fd(::open(path.c_str(), O_RDONLY)) {}
  ~Handle() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

// The headless device as the runner has it, opened as the process-wide device.
class Rig {
 public:
  explicit Rig(platform::SoundFormat master = {1, 1, 8000, 16}) : m_device(m_scheduler.sync()) {
    audio::WaveFormat f;
    f.channels = master.channels;
    f.samples_per_sec = master.rate;
    f.bits_per_sample = master.bits;
    f.Recompute();
    audio::InitDirectSound(m_device, f);
    m_scheduler.start(m_device, master, nullptr);
    m_scheduler.capture_to(&m_out);
    audio::SetSoundClock(&m_clock);
  }
  ~Rig() {
    audio::SetSoundClock(nullptr);
    m_scheduler.stop();
    audio::ReleaseDirectSound();
  }
  // Engine time and audio time move together, as in vuma-run.
  bool AdvanceTo(uint32_t ms) {
    m_clock.set(ms);
    return m_scheduler.AdvanceTo(ms);
  }
  const std::vector<uint8_t>& out() const { return m_out; }
  int16_t Sample(size_t frame) const {
    int16_t s = 0;
    if (2 * frame + 2 <= m_out.size()) std::memcpy(&s, m_out.data() + 2 * frame, 2);
    return s;
  }
  size_t frames() const { return m_out.size() / 2; }
  platform::SoundDevice& device() { return m_device; }

 private:
  platform::headless::ManualClock m_clock;
  platform::headless::AudioScheduler m_scheduler;
  platform::SoundDevice m_device;
  std::vector<uint8_t> m_out;
};

}  // namespace sound_test

// The software mixer against a plain mixer, and the Ogg Vorbis decoder against
// libvorbisfile's file-level loop, on the same libvorbis. One run, under 30 s:
//   mix <N>ch <same|resample> ours <x real time> plain <x real time> ratio <ours/plain>
//   ogg decode ours <x> vorbisfile <x> ratio <ours/vorbisfile>
//   ogg loop-restart <ms>
#include <sys/mman.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "audio/ogg_sound.h"
#include "platform/sound_device.h"
#include "tools/sound-gen/sound_gen.h"

namespace {

using Clock = std::chrono::steady_clock;
// Takes the start first, then the end; swapped arguments would give a negative time and so a
// negative speed.
double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

constexpr uint32_t kOut = 44100;
constexpr double kMixSeconds = 10;

// Volume and pan are in hundredths of a decibel, the scale that MixPlain turns into gain with
// pow(10, x / 2000).
struct Voice {
  std::vector<int16_t> ring;  // stereo frames
  uint32_t rate;
  int32_t volume, pan;
};

// The seed is fixed, so a given pair of arguments yields identical voices on every run. Each ring
// holds four seconds at the voice's own rate, for example 22050 * 4 = 88200 frames or 176400
// samples, less than the ten seconds mixed, so playback has to wrap.
std::vector<Voice> MakeVoices(int n, bool resample) {
  std::mt19937 rng(7);
  std::vector<Voice> voices;
  for (int i = 0; i < n; ++i) {
    Voice v;
    v.rate = resample ? (i % 2 ? 32000 : 22050) : kOut;
    v.ring.resize(size_t{v.rate} * 4 * 2);
    for (auto& s : v.ring) s = static_cast<int16_t>(rng() % 20000 - 10000);
    // The range is -3000 to -1, never 0, so no voice plays at full gain.
    v.volume = -static_cast<int32_t>(rng() % 3000) - 1;
    v.pan = static_cast<int32_t>(rng() % 4000) - 2000;
    voices.push_back(std::move(v));
  }
  return voices;
}

// The mixer of the engine: buffers on the device, mixed in chunks of 1024.
double MixOurs(const std::vector<Voice>& voices, std::vector<int16_t>& out) {
  platform::SoundSync sync;
  platform::SoundDevice device(sync);
  device.Open({1, 2, kOut, 16});
  std::vector<std::unique_ptr<platform::SoundBuffer>> buffers;
  for (const Voice& v : voices) {
    auto b = device.CreateBuffer({1, 2, v.rate, 16}, static_cast<uint32_t>(v.ring.size() * 2), 0);
    platform::SoundBuffer::Regions r;
    b->Lock(0, b->size(), r);
    std::memcpy(r.first, v.ring.data(), r.first_size);
    b->Unlock();
    b->SetVolume(v.volume);
    b->SetPan(v.pan);
    b->Play(true);
    buffers.push_back(std::move(b));
  }
  // 441000 frames make 430 chunks of 1024 and a last one of 680, which is why the loop takes the
  // minimum.
  const size_t frames = static_cast<size_t>(kMixSeconds * kOut);
  // Sized and zeroed before the clock starts, so the allocation is not counted as mixing.
  out.assign(frames * 2, 0);
  const auto t0 = Clock::now();
  for (size_t at = 0; at < frames; at += 1024) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(1024, frames - at));
    device.Mix(reinterpret_cast<uint8_t*>(out.data() + at * 2), n);
  }
  // The result is a multiple of real time: ten seconds mixed in 0.05 s gives 200.
  return kMixSeconds / Seconds(t0, Clock::now());
}

// A plain mixer as one would first write it: per sample, float, the gain and
// pan from pow, interpolation on a double phase, sum, clamp.
double MixPlain(const std::vector<Voice>& voices, std::vector<int16_t>& out) {
  const size_t frames = static_cast<size_t>(kMixSeconds * kOut);
  out.assign(frames * 2, 0);
  std::vector<double> phase(voices.size(), 0.0);
  std::vector<float> acc(2048);
  const auto t0 = Clock::now();
  for (size_t at = 0; at < frames; at += 1024) {
    const size_t n = std::min<size_t>(1024, frames - at);
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (size_t k = 0; k < voices.size(); ++k) {
      const Voice& v = voices[k];
      const size_t ring = v.ring.size() / 2;
      // Source frames per output frame: 22050 / 44100 = 0.5, and exactly 1 for the unresampled
      // voices.
      const double step = double(v.rate) / kOut;
      for (size_t i = 0; i < n; ++i) {
        // A positive pan lowers the left side and a negative one the right. With volume -1000 and
        // pan 500, left is 10^(-0.75), about 0.18, and right 10^(-0.5), about 0.32.
        const float gl = static_cast<float>(std::pow(10.0, (v.volume - std::max(0, v.pan)) / 2000.0));
        const float gr = static_cast<float>(std::pow(10.0, (v.volume - std::max(0, -v.pan)) / 2000.0));
        // The phase itself is never wrapped, only the indices are; the last frame interpolates
        // towards frame 0, which keeps the loop continuous.
        const size_t a = static_cast<size_t>(phase[k]) % ring, b = (a + 1) % ring;
        const float t = static_cast<float>(phase[k] - std::floor(phase[k]));
        acc[2 * i] += gl * (v.ring[2 * a] * (1 - t) + v.ring[2 * b] * t);
        acc[2 * i + 1] += gr * (v.ring[2 * a + 1] * (1 - t) + v.ring[2 * b + 1] * t);
        phase[k] += step;
      }
    }
    // Samples reach 10000 either way, so several voices can sum past 16 bits; the clamp comes
    // before the cast because converting an out-of-range float is undefined.
    for (size_t i = 0; i < 2 * n; ++i)
      out[at * 2 + i] = static_cast<int16_t>(std::clamp(acc[i], -32768.0f, 32767.0f));
  }
  return kMixSeconds / Seconds(t0, Clock::now());
}

// Keeps the stream in memory, so disk speed stays out of the decode times. The caller closes the
// descriptor.
int MemFile(const std::vector<uint8_t>& bytes) {
  const int fd = memfd_create("bench", MFD_CLOEXEC);
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  lseek(fd, 0, SEEK_SET);
  return fd;
}

double DecodeOurs(int fd, uint64_t size, double seconds, double* restart_ms) {
  audio::SoundSourceFile file;
  lseek(fd, 0, SEEK_SET);
  file.Attach(fd);
  audio::COggDecodeUser decoder;
  audio::WaveFormat f;
  f.channels = 2;
  f.samples_per_sec = 44100;
  f.bits_per_sample = 16;
  decoder.Init(f, 1 << 20);
  audio::SampleLoop loop;
  decoder.Open(&file, size, 0, &loop);
  // One second of PCM, sized from the decoder's format after Open, since the format passed to Init
  // leaves the byte rate unset.
  std::vector<uint8_t> staging(decoder.format().avg_bytes_per_sec);
  int32_t state = 0;
  const auto t0 = Clock::now();
  while (state <= audio::COggDecodeBase::kEndedPending)
    decoder.Read(staging.data(), static_cast<uint32_t>(staging.size()), state);
  const double speed = seconds / Seconds(t0, Clock::now());
  // A loop restart at 50 s and the one-second refill that follows it.
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto r0 = Clock::now();
    // The position counts sample frames, 50 * 44100 = 2205000, and must lie inside the 60-second
    // stream. The fastest of five tries is kept, to shed scheduling noise.
    decoder.RestartAt(50 * 44100);
    decoder.Read(staging.data(), static_cast<uint32_t>(staging.size()), state);
    best = std::min(best, Seconds(r0, Clock::now()) * 1000);
  }
  *restart_ms = best;
  return speed;
}

double DecodeVorbisfile(int fd, double seconds) {
  lseek(fd, 0, SEEK_SET);
  // ov_clear closes the FILE, so it gets a duplicate and the caller's descriptor survives.
  // Duplicates share one offset, so the rewind above applies here too.
  FILE* f = fdopen(dup(fd), "rb");
  OggVorbis_File vf;
  ov_open(f, &vf, nullptr, 0);
  std::vector<char> buffer(4096);
  int section = 0;
  const auto t0 = Clock::now();
  // Asks for little-endian, 16-bit, signed samples; 0 marks the end and a negative value an error,
  // and both stop the loop.
  while (ov_read(&vf, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section) > 0) {
  }
  const double speed = seconds / Seconds(t0, Clock::now());
  ov_clear(&vf);
  return speed;
}

}  // namespace

int main() {
  for (int n : {1, 8, 32}) {
    for (bool resample : {false, true}) {
      const std::vector<Voice> voices = MakeVoices(n, resample);
      std::vector<int16_t> ours, plain;
      const double a = MixOurs(voices, ours);
      const double b = MixPlain(voices, plain);
      std::printf("mix %dch %s ours %.0f plain %.0f ratio %.2f\n", n, resample ? "resample" : "same",
                  a, b, a / b);
      std::fflush(stdout);
    }
  }
  sound_gen::ToneList list;
  std::string error;
  // Three parts of 20 seconds make the 60 seconds passed to both decode functions; a change of
  // length here must be repeated there, or the speeds come out wrong.
  sound_gen::ParseToneList(
      "rate 44100\nchannels 2\nsweep 110 880 20 0.4\nnoise 20 0.2\ntone 440 20 0.5\n", list, &error);
  std::vector<uint8_t> ogg;
  sound_gen::EncodeOgg(list, 0.4f, ogg, &error);
  const int fd = MemFile(ogg);
  double restart_ms = 0;
  const double ours = DecodeOurs(fd, ogg.size(), 60, &restart_ms);
  const double theirs = DecodeVorbisfile(fd, 60);
  std::printf("ogg decode ours %.0f vorbisfile %.0f ratio %.2f\n", ours, theirs, ours / theirs);
  std::printf("ogg loop-restart %.2f\n", restart_ms);
  close(fd);
  return 0;
}

#pragma once
// sound-gen: WAV and Ogg Vorbis files from a text list of tones, for the
// tests, the benchmarks and the demo.
//
// The list, one command a line ("#" starts a comment):
//   rate 44100            sample rate (default 44100)
//   channels 2            1 or 2 (default 2)
//   tone 440 1.5 0.5      a sine: frequency in Hz, seconds, amplitude 0..1
//   sweep 200 800 2 0.4   a sine gliding from one frequency to another
//   noise 0.5 0.2         white noise (a fixed seed): seconds, amplitude
//   silence 0.25          seconds of silence
//   loop 1000 88200       loop points in samples: "smpl" in a WAV, the
//                         SampleStart=/SampleEnd= comments in an Ogg file
//   comment TEXT          another Vorbis comment
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sound_gen {

struct Segment {
  enum Kind { kTone, kSweep, kNoise, kSilence } kind = kSilence;
  double from_hz = 0, to_hz = 0, seconds = 0, amplitude = 0;
};

struct ToneList {
  uint32_t rate = 44100;
  uint16_t channels = 2;
  std::vector<Segment> segments;
  std::optional<std::pair<uint32_t, uint32_t>> loop;
  std::vector<std::string> comments;
};

// False with a message naming the line on a bad list.
bool ParseToneList(std::string_view text, ToneList& list, std::string* error);
// The samples, channels interleaved, in [-1, 1].
std::vector<float> Render(const ToneList& list);
// A 16-bit PCM WAV (with "smpl" when the list loops).
std::vector<uint8_t> EncodeWav(const ToneList& list);
// An Ogg Vorbis file (VBR at `quality`, -0.1..1) with the loop comments.
bool EncodeOgg(const ToneList& list, float quality, std::vector<uint8_t>& out, std::string* error);

}  // namespace sound_gen

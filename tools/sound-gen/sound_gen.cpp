/*
 * Turns a text list of sounds into float samples and packs them as a WAV or Ogg Vorbis byte
 * vector. ParseToneList must fill the list first; each encoder then calls Render itself, so both
 * start from the same samples. Nothing is kept between calls, and the noise generator restarts
 * with each Render, which makes the samples repeatable.
 */
#include "tools/sound-gen/sound_gen.h"

#include <vorbis/vorbisenc.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

namespace sound_gen {
namespace {

// The whole word must be consumed: "12x" stops at the x and is refused.
bool Number(std::string_view word, double& out) {
  const auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && p == word.data() + word.size();
}

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
// Low half first, and Put16 writes the low byte first, so 0x12345678 becomes 78 56 34 12, the
// little-endian order RIFF needs.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

}  // namespace

bool ParseToneList(std::string_view text, ToneList& list, std::string* error) {
  // Lines are collected here and moved to the caller only at the end, so a bad line leaves the
  // caller's list untouched.
  ToneList parsed;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The cut comes before the command is read, so it also shortens the text of a "comment" line.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string command;
    if (!(words >> command)) continue;
    std::vector<double> args;
    std::string rest, word;
    if (command == "comment") {
      std::getline(words >> std::ws, rest);
      parsed.comments.push_back(rest);
      continue;
    }
    while (words >> word) {
      double v = 0;
      if (!Number(word, v)) {
        if (error) *error = "line " + std::to_string(number) + ": '" + word + "' is not a number";
        return false;
      }
      args.push_back(v);
    }
    // The count must match exactly; surplus numbers are refused as well as missing ones.
    auto want = [&](size_t n) {
      if (args.size() == n) return true;
      if (error) *error = "line " + std::to_string(number) + ": " + command + " takes " +
                          std::to_string(n) + " numbers";
      return false;
    };
    Segment s;
    if (command == "rate") {
      if (!want(1)) return false;
      if (args[0] < 1000 || args[0] > 192000) {
        if (error) *error = "line " + std::to_string(number) + ": a rate of 1000 to 192000";
        return false;
      }
      // Settings belong to the whole list and the last one wins: Render runs after parsing, so a
      // rate given below a tone still applies to that tone. A fraction is dropped.
      parsed.rate = static_cast<uint32_t>(args[0]);
      continue;
    } else if (command == "channels") {
      if (!want(1)) return false;
      if (args[0] != 1 && args[0] != 2) {
        if (error) *error = "line " + std::to_string(number) + ": 1 or 2 channels";
        return false;
      }
      parsed.channels = static_cast<uint16_t>(args[0]);
      continue;
    } else if (command == "loop") {
      if (!want(2)) return false;
      parsed.loop = {static_cast<uint32_t>(args[0]), static_cast<uint32_t>(args[1])};
      continue;
    } else if (command == "tone") {
      if (!want(3)) return false;
      // A tone is stored as a sweep with equal ends, which lets Render use one formula for both.
      s = {Segment::kTone, args[0], args[0], args[1], args[2]};
    } else if (command == "sweep") {
      if (!want(4)) return false;
      s = {Segment::kSweep, args[0], args[1], args[2], args[3]};
    } else if (command == "noise") {
      if (!want(2)) return false;
      s = {Segment::kNoise, 0, 0, args[0], args[1]};
    } else if (command == "silence") {
      if (!want(1)) return false;
      s = {Segment::kSilence, 0, 0, args[0], 0};
    } else {
      if (error) *error = "line " + std::to_string(number) + ": unknown command " + command;
      return false;
    }
    // Only sound commands get here, as the settings have already moved on to the next line.
    if (s.seconds < 0 || s.seconds > 3600) {
      if (error) *error = "line " + std::to_string(number) + ": a length of 0 to 3600 seconds";
      return false;
    }
    parsed.segments.push_back(s);
  }
  list = std::move(parsed);
  return true;
}

std::vector<float> Render(const ToneList& list) {
  std::vector<float> out;
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  const double rate = list.rate;
  for (const Segment& s : list.segments) {
    // Each length is rounded to whole frames on its own: 0.25 s at 44100 gives 11025.
    const uint64_t frames = static_cast<uint64_t>(std::llround(s.seconds * rate));
    double phase = 0;
    for (uint64_t i = 0; i < frames; ++i) {
      float v = 0;
      // Runs from 0 on the first frame to exactly 1 on the last; the test avoids dividing by zero
      // for a single frame.
      const double t = frames > 1 ? double(i) / double(frames - 1) : 0;
      switch (s.kind) {
        case Segment::kTone:
        case Segment::kSweep:
          v = static_cast<float>(s.amplitude * std::sin(phase));
          // The phase is summed step by step so that a changing frequency bends the wave without
          // jumps. At 441 Hz and rate 44100 each frame adds a hundredth of a turn.
          phase += 2 * M_PI * (s.from_hz + (s.to_hz - s.from_hz) * t) / rate;
          break;
        case Segment::kNoise: v = static_cast<float>(s.amplitude) * noise(rng); break;
        case Segment::kSilence: break;
      }
      // The second channel is the first at 0.8 of its level, so 0.5 is stored as 0.5, 0.4. Noise
      // is drawn once per frame, not per channel.
      for (int c = 0; c < list.channels; ++c) out.push_back(c == 1 ? v * 0.8f : v);
    }
  }
  return out;
}

std::vector<uint8_t> EncodeWav(const ToneList& list) {
  const std::vector<float> samples = Render(list);
  std::vector<uint8_t> data;
  for (float f : samples) {
    // Clamping comes before scaling, because a value such as 1.2 would wrap in the 16-bit cast.
    // 0.5 becomes 16384, and -1 becomes -32767.
    const int v = static_cast<int>(std::lround(std::fmax(-1.0, std::fmin(1.0, f)) * 32767));
    Put16(data, static_cast<uint16_t>(v));
  }
  std::vector<uint8_t> chunks = {'f', 'm', 't', ' '};
  Put32(chunks, 16);
  Put16(chunks, 1);
  Put16(chunks, list.channels);
  Put32(chunks, list.rate);
  // Bytes per second: 44100 frames of 2 channels at 2 bytes make 176400.
  Put32(chunks, list.rate * list.channels * 2);
  Put16(chunks, static_cast<uint16_t>(list.channels * 2));
  Put16(chunks, 16);
  if (list.loop) {
    chunks.insert(chunks.end(), {'s', 'm', 'p', 'l'});
    // The body size: nine 4-byte fields (36 bytes) and one loop record of six (24). It must change
    // if fields are added.
    Put32(chunks, 60);
    for (int i = 0; i < 7; ++i) Put32(chunks, 0);
    Put32(chunks, 1);  // one loop
    Put32(chunks, 0);
    Put32(chunks, 0);
    Put32(chunks, 0);
    Put32(chunks, list.loop->first);
    Put32(chunks, list.loop->second);
    Put32(chunks, 0);
    Put32(chunks, 0);
  }
  chunks.insert(chunks.end(), {'d', 'a', 't', 'a'});
  Put32(chunks, static_cast<uint32_t>(data.size()));
  chunks.insert(chunks.end(), data.begin(), data.end());
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // The RIFF size counts the "WAVE" tag and the chunks, but not the eight bytes before them.
  Put32(out, static_cast<uint32_t>(chunks.size() + 4));
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

bool EncodeOgg(const ToneList& list, float quality, std::vector<uint8_t>& out, std::string* error) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, list.channels, static_cast<long>(list.rate), quality) != 0) {
    // Only the info struct is set up at this point, so it alone is cleared.
    vorbis_info_clear(&vi);
    if (error) *error = "the Vorbis encoder refuses this rate or quality";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "vuma sound-gen");
  if (list.loop) {
    const std::string start = "SampleStart=" + std::to_string(list.loop->first);
    const std::string end = "SampleEnd=" + std::to_string(list.loop->second);
    vorbis_comment_add(&vc, start.c_str());
    vorbis_comment_add(&vc, end.c_str());
  }
  for (const std::string& c : list.comments) vorbis_comment_add(&vc, c.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x766D61);  // a fixed serial: the same list gives the same file
  ogg_packet header, comments, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
  // A Vorbis stream opens with these three packets in this order. They are then flushed rather
  // than paged out, so that the audio starts on a fresh page.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &code);
  out.clear();
  ogg_page og;
  auto put_page = [&] {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  while (ogg_stream_flush(&os, &og) != 0) put_page();

  const std::vector<float> samples = Render(list);
  const size_t frames = samples.size() / list.channels;
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    // Up to 1024 frames go in per turn: 2500 frames are sent as 1024, 1024 and 452. The next turn
    // finds none left and writes 0, which tells the encoder that the input has ended; the loop
    // stops once the last page is seen.
    const size_t n = std::min<size_t>(frames - done, 1024);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      // The encoder wants one array per channel, so the interleaved samples are split here.
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < list.channels; ++c)
          buffer[c][i] = samples[(done + i) * list.channels + c];
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    // One write may complete no block or several, so blocks, packets and pages are each drained
    // until none is left.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          put_page();
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // Torn down in reverse order of set-up; the info struct goes last because the encoder state
  // refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

}  // namespace sound_gen

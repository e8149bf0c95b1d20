// The RIFF/WAVE parse behind CWaveSoundThread::SetSource: the "fmt " chunk,
// the "data" range and the first "smpl" loop, in any chunk order.
#include <algorithm>
#include <cstring>

#include "audio/wave_sound_thread.h"

namespace audio {
namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

bool ParseWaveFile(SoundSourceFile& file, uint64_t entry_size, WaveFormat& format,
                   uint64_t& data_offset, uint64_t& data_size, SampleLoop& loop,
                   int32_t& status) {
  const uint64_t start = file.Tell();
  const uint64_t file_size = file.FileSize();
  // Nothing is read beyond the entry (or the file, whichever ends first).
  uint64_t limit = file_size > start ? file_size : start;
  if (entry_size != 0) limit = std::min(limit, start + entry_size);

  uint8_t header[12];
  const uint32_t got = file.Read(header, 12);
  if (got < 4 || std::memcmp(header, "RIFF", 4) != 0) {
    status = sound_error::kNotRiff;
    return false;
  }
  if (got < 12 || std::memcmp(header + 8, "WAVE", 4) != 0) {
    status = sound_error::kNotWave;
    return false;
  }
  const uint64_t walk_end = std::min<uint64_t>(start + 8 + le32(header + 4), limit);
  data_offset = 0;
  data_size = 0;
  WaveFormat parsed;
  bool have_format = false;
  SampleLoop parsed_loop = loop;
  uint64_t pos = start + 12;
  // 64-bit positions: a chunk size of 0xFFFFFFFF moves on past the end instead
  // of wrapping to where it was.
  do {
    if (pos + 8 > limit) break;
    file.Seek(pos);
    uint8_t chunk[8];
    if (file.Read(chunk, 8) < 8) break;
    const uint32_t size = le32(chunk + 4);
    const uint64_t body = pos + 8;
    const uint64_t available = limit > body ? limit - body : 0;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 14) {
        status = sound_error::kNoChunk;
        return false;
      }
      uint8_t f[18] = {};
      file.Read(f, static_cast<uint32_t>(std::min<uint64_t>({size, 18, available})));
      parsed.format_tag = le16(f);
      parsed.channels = le16(f + 2);
      parsed.samples_per_sec = le32(f + 4);
      parsed.avg_bytes_per_sec = le32(f + 8);
      parsed.block_align = le16(f + 12);
      parsed.bits_per_sample = le16(f + 14);
      parsed.extra_size = le16(f + 16);
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data_offset = body;
      data_size = std::min<uint64_t>(size, available);
    } else if (std::memcmp(chunk, "smpl", 4) == 0 && size >= 36 && available >= 36) {
      uint8_t s[36 + 24];
      const uint32_t n = file.Read(s, static_cast<uint32_t>(std::min<uint64_t>({size, 60, available})));
      if (n >= 36 && le32(s + 28) != 0 && n >= 60) {
        const uint8_t* r = s + 36;
        parsed_loop = {le32(r), le32(r + 4), le32(r + 8), le32(r + 12), le32(r + 16), le32(r + 20)};
      }
    }
    pos = body + size + (size & 1);
  } while (pos < walk_end);

  if (!have_format || data_offset == 0 || data_size == 0 || parsed.channels == 0 ||
      parsed.bits_per_sample == 0 || parsed.samples_per_sec == 0) {
    status = sound_error::kNoChunk;
    return false;
  }
  parsed.Recompute();
  // Whole frames only: the end of a sound lies on a frame. A format whose frame
  // is no whole number of bytes (or too large to count) has none.
  if (parsed.block_align == 0 || uint32_t{parsed.channels} * parsed.bits_per_sample / 8 > 0xFFFF) {
    status = sound_error::kNoChunk;
    return false;
  }
  data_size -= data_size % parsed.block_align;
  if (data_size == 0) {
    status = sound_error::kNoChunk;
    return false;
  }
  format = parsed;
  loop = parsed_loop;
  status = sound_error::kOk;
  return true;
}

}  // namespace audio

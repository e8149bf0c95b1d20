/*
 * Turns an Ogg Vorbis stream inside a byte window of a file into interleaved PCM and feeds it to a
 * streaming player. Bytes go from the window reader into libogg's sync state, then pages to
 * packets to libvorbis floats, which are converted into an intermediate buffer and flushed to the
 * player's staging buffer, from which ReadPcm copies. Opening parses the stream twice: one pass
 * measures the length and indexes pages, the next leaves the decoder at the first audio packet.
 * The state value, not DecodeMore's result, tells Read when to stop. Init must come before Open,
 * and Open before Read or RestartAt.
 */
#include "audio/ogg_sound.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace audio {
namespace {

// Bytes of converted PCM the decoder can hold between reads; in 16-bit stereo that is 262144
// frames.
constexpr uint32_t kIntermediateSize = 0x100000;
constexpr const char kBadHeaders[] = "データの構築に失敗しました。ファイルが不正です";

}  // namespace

void PostOggError(const std::string& text) {
  PostSoundMessage({text, "エラー", platform::mb::kIconError | 0x40000u});
}

// ---- COggFileBase ----

bool COggFileBase::Open(SoundSourceFile* file, uint64_t size, uint64_t base) {
  // The pointer is only borrowed, so the file object must stay alive until Close or the next Open.
  m_file = file;
  m_size = size;
  m_base = base;
  m_chunk = 2048;
  m_last_read = 0;
  m_position = 0;
  return true;
}

void COggFileBase::Close() {
  m_file = nullptr;
  m_size = m_base = m_position = 0;
  m_last_read = 0;
}

bool COggFileBase::Read(uint8_t* buffer, uint32_t length) {
  // Cleared before the early return, so a failed read cannot leave the previous count behind for
  // GetLastRead.
  m_last_read = 0;
  if (!m_file) return false;
  // The subtraction cannot wrap, because Seek and this method both keep the position within the
  // window. With 5000 bytes in the window and 4096 read, a request for 4096 is cut to 904.
  length = static_cast<uint32_t>(std::min<uint64_t>(length, m_size - m_position));
  // The position is set anew for each read, so nothing here depends on where the file was left.
  m_file->Seek(m_base + m_position);
  while (m_last_read < length) {
    const uint32_t piece = std::min(m_chunk, length - m_last_read);
    const uint32_t got = m_file->Read(buffer + m_last_read, piece);
    m_last_read += got;
    // A window that reaches past the file ends where the file does.
    if (got < piece) break;
  }
  m_position += m_last_read;
  return true;
}

// An offset past the window is pulled back to its end, where the next Read succeeds with 0 bytes.
bool COggFileBase::Seek(uint64_t offset) {
  if (!m_file) return false;
  m_position = std::min(offset, m_size);
  return true;
}

// ---- COggDecodeBase ----

COggDecodeBase::COggDecodeBase() = default;

COggDecodeBase::~COggDecodeBase() { Close(); }

bool COggDecodeBase::Init(const WaveFormat& format, uint32_t intermediate_size) {
  // A second Init keeps the first format and buffer, even if it is given other values.
  if (m_initialised) return true;
  m_format = format;
  // 8 and 24 bits are kept; any other size, 32 for instance, becomes 16. The converters handle
  // just these three.
  if (m_format.bits_per_sample != 8 && m_format.bits_per_sample != 24) m_format.bits_per_sample = 16;
  m_intermediate.assign(intermediate_size, 0);
  m_initialised = true;
  m_state = kClosed;
  return true;
}

// Each part is cleared only if its flag is set, so this works after a failure halfway through the
// headers and may be called repeatedly. The block and synthesis state go before the info, since
// the synthesis state refers to it.
void COggDecodeBase::ClearLibraryState() {
  if (m_have_dsp) {
    vorbis_block_clear(&m_block);
    vorbis_dsp_clear(&m_dsp);
  }
  if (m_have_stream) ogg_stream_clear(&m_stream);
  if (m_have_info) {
    vorbis_comment_clear(&m_comment);
    vorbis_info_clear(&m_info);
  }
  if (m_have_sync) ogg_sync_clear(&m_sync);
  m_have_dsp = m_have_stream = m_have_info = m_have_sync = false;
}

void COggDecodeBase::Fail(const char* text) {
  // One box per sound: a stream that goes on failing says so once.
  if (!m_failed) PostOggError(text);
  // Stays set until the next Open; ReadHeaders also reads it to tell a library error from plain
  // end of data.
  m_failed = true;
}

// False means either no more bytes or an error; only a refused ogg_sync_wrote goes through Fail.
bool COggDecodeBase::FeedSync() {
  char* buffer = ogg_sync_buffer(&m_sync, m_read_size);
  if (!buffer || !m_source.Read(reinterpret_cast<uint8_t*>(buffer), m_read_size)) return false;
  const uint32_t got = m_source.GetLastRead();
  if (got == 0) return false;
  if (ogg_sync_wrote(&m_sync, static_cast<long>(got)) != 0) {
    Fail("return error [ ogg_sync_wrote() ]");
    return false;
  }
  // Running count of window bytes handed over, from which ScanLength works out page offsets.
  m_fed += got;
  return true;
}

bool COggDecodeBase::ReadHeaders() {
  ogg_sync_init(&m_sync);
  m_have_sync = true;
  // Running out of data is not fatal yet: the page check that follows decides. The first page has
  // to be complete within this single feed of 4096 bytes.
  if (!FeedSync() && m_failed) return false;
  if (ogg_sync_pageout(&m_sync, &m_page) != 1) {
    Fail("return error [ ogg_sync_pageout() ]");
    return false;
  }
  if (ogg_stream_init(&m_stream, ogg_page_serialno(&m_page)) != 0) {
    Fail("return error [ ogg_stream_init() ]");
    return false;
  }
  m_have_stream = true;
  vorbis_info_init(&m_info);
  vorbis_comment_init(&m_comment);
  m_have_info = true;
  if (ogg_stream_pagein(&m_stream, &m_page) != 0) {
    Fail("return error [ ogg_stream_pagein() ]");
    return false;
  }
  if (ogg_stream_packetout(&m_stream, &m_packet) != 1) {
    Fail("return error [ ogg_stream_packetout() ]");
    return false;
  }
  if (vorbis_synthesis_headerin(&m_info, &m_comment, &m_packet) < 0) {
    Fail("return error [ vorbis_synthesis_headerin() ]");
    return false;
  }
  // The identification header is already taken; the comment and setup headers remain and may share
  // a page or span several.
  int count = 1;
  while (count < 3) {
    // A negative result means bytes were skipped to find a page boundary; neither branch runs and
    // the loop simply tries again.
    const int r = ogg_sync_pageout(&m_sync, &m_page);
    if (r == 1) {
      if (ogg_stream_pagein(&m_stream, &m_page) != 0) {
        Fail("return error [ ogg_stream_pagein() ]");
        return false;
      }
      while (count < 3) {
        const int p = ogg_stream_packetout(&m_stream, &m_packet);
        if (p == 0) break;
        if (p < 0) {
          Fail("return error [ ogg_stream_packetout() ]");
          return false;
        }
        if (vorbis_synthesis_headerin(&m_info, &m_comment, &m_packet) < 0) {
          Fail("return error [ vorbis_synthesis_headerin() ]");
          return false;
        }
        ++count;
      }
    } else if (r == 0 && !FeedSync()) {
      // The data ended before the third header. If FeedSync has already reported an error, this
      // adds no second box.
      Fail(kBadHeaders);
      return false;
    }
  }
  // The device plays one or two channels; anything else fails this sound.
  if (m_info.channels < 1 || m_info.channels > 2 || m_info.rate < 1 || m_info.rate > 192000) {
    Fail(kBadHeaders);
    return false;
  }
  return true;
}

bool COggDecodeBase::ScanLength() {
  m_pages.clear();
  // Offsets in the page index are relative to the window, so the count has to start together with
  // the source at its beginning.
  m_fed = 0;
  if (!ReadHeaders()) return false;
  int64_t last = 0;
  bool end = false;
  while (!end) {
    const int r = ogg_sync_pageout(&m_sync, &m_page);
    if (r == 1) {
      const int64_t granule = ogg_page_granulepos(&m_page);
      // A granule position of -1 marks a page on which no packet ends; it has no end sample and is
      // left out of the index.
      if (granule >= 0) {
        // ogg_sync_pageout has already stepped past the page, so the bytes fed less those unread
        // give the page's end, and subtracting its length gives its start. With 8192 fed, 1000
        // unread and a page of 4200, the offset is 2992.
        const uint64_t unread = static_cast<uint64_t>(m_sync.fill - m_sync.returned);
        const uint64_t length = static_cast<uint64_t>(m_page.header_len + m_page.body_len);
        m_pages.push_back({m_fed - unread - length, granule});
        last = granule;
      }
      // The packets are taken and dropped undecoded, which keeps the stream state from piling up
      // the whole file.
      if (ogg_stream_pagein(&m_stream, &m_page) == 0)
        while (ogg_stream_packetout(&m_stream, &m_packet) != 0) {
        }
      end = ogg_page_eos(&m_page) != 0;
    } else if (r == 0 && !FeedSync()) {
      end = true;
    }
  }
  m_format.channels = static_cast<uint16_t>(m_info.channels);
  m_format.samples_per_sec = static_cast<uint32_t>(m_info.rate);
  m_format.Recompute();
  // The last granule position is the stream's length in samples per channel; a stream with no such
  // page has length 0.
  m_total = SamplesToBytes(static_cast<uint64_t>(std::max<int64_t>(last, 0)));
  // Everything is torn down and rewound because Open parses the headers again from the first page.
  ClearLibraryState();
  m_source.Rewind();
  m_fed = 0;
  return true;
}

bool COggDecodeBase::Open(SoundSourceFile* file, uint64_t size, uint64_t base, SampleLoop* loop) {
  Close();
  // Lets the new sound report its own first error.
  m_failed = false;
  m_file = file;
  m_window_size = size;
  m_window_base = base;
  m_source.Open(file, size, base);
  // The scan consumed the stream, so the second header pass is what fills the info, comment and
  // stream state that decoding uses.
  if (!ScanLength() || !ReadHeaders()) {
    Close();
    return false;
  }
  vorbis_synthesis_init(&m_dsp, &m_info);
  vorbis_block_init(&m_dsp, &m_block);
  m_have_dsp = true;
  if (loop) ReadLoopComments(*loop);
  m_pending = 0;
  m_discard = 0;
  m_seeking = false;
  m_end_of_stream = false;
  m_state = kDecoding;
  return true;
}

bool COggDecodeBase::RestartAt(uint64_t sample) {
  if (m_state == kClosed) return false;
  // The last indexed page that ends a whole long block before the loop start:
  // from there the packets are only counted (their block sizes give their end
  // samples) until one close to the start, which primes the decoder.
  const uint64_t lead = static_cast<uint64_t>(vorbis_info_blocksize(&m_info, 1));
  // The page count stands for "no page found". The loop has no break, so the last match wins: with
  // a long block of 2048 and target 10000, a page must end at 7952 or earlier.
  size_t from = m_pages.size();
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (static_cast<uint64_t>(m_pages[i].granule) + lead <= sample) from = i;
  m_pending = 0;
  m_end_of_stream = false;
  m_restart_from_start = false;
  if (from != m_pages.size()) {
    // Only buffered data and the overlap of earlier blocks are dropped; the parsed headers stay,
    // so no header pass is needed after the jump.
    ogg_sync_reset(&m_sync);
    ogg_stream_reset(&m_stream);
    vorbis_synthesis_restart(&m_dsp);
    m_source.Seek(m_pages[from].offset);
    m_fed = m_pages[from].offset;
    m_seeking = true;
    m_seek_target = sample;
    // The jump lands at a page start whose sample is unknown. DecodeMore learns the position from
    // the granule once that page's packets are taken.
    m_position_known = false;
    m_packets_on_page = 0;
    m_page_fresh = false;
    m_last_granule = -1;
    m_discard = 0;
    ++m_index_restarts;
  } else if (!RestartFromStart(sample)) {
    return false;
  }
  m_state = kDecoding;
  return true;
}

bool COggDecodeBase::RestartFromStart(uint64_t sample) {
  // Near the start: decode from the first page and drop what lies before.
  ClearLibraryState();
  // The headers were cleared as well, so the source must return to its very start for ReadHeaders
  // to rebuild them.
  m_source.Rewind();
  m_fed = 0;
  m_pending = 0;
  m_end_of_stream = false;
  m_seeking = false;
  m_restart_from_start = false;
  if (!ReadHeaders()) {
    // Takes the state out of decoding, so the loops in DecodeMore and Read end instead of using
    // cleared library state.
    m_state = kEndedDelivered;
    return false;
  }
  vorbis_synthesis_init(&m_dsp, &m_info);
  vorbis_block_init(&m_dsp, &m_block);
  m_have_dsp = true;
  // The target doubles as the amount to drop: restarting at sample 3000 decodes from 0 and throws
  // away the first 3000 samples.
  m_discard = sample;
  m_state = kDecoding;
  return true;
}

// The format and intermediate buffer survive, so the object can be opened again without another
// Init.
void COggDecodeBase::Close() {
  ClearLibraryState();
  m_source.Close();
  m_state = kClosed;
  m_total = 0;
  m_pending = 0;
  m_pages.clear();
}

uint32_t COggDecodeBase::BytesToSamples(uint64_t bytes) const {
  // A sample here covers all channels: 176400 bytes of 16-bit stereo are 44100 samples. A format
  // with no channels gives 0 rather than a division by zero.
  const uint32_t per = m_format.channels * (m_format.bits_per_sample / 8u);
  return per ? static_cast<uint32_t>(bytes / per) : 0;
}

uint64_t COggDecodeBase::SamplesToBytes(uint64_t samples) const {
  return uint64_t{m_format.bits_per_sample} / 8 * m_format.channels * samples;
}

void COggDecodeBase::Convert8(const float* in, uint8_t* out) {
  // The float is limited to just outside the target range before the cast, since casting a value
  // that does not fit an int is undefined. The offset then makes it unsigned: -1.0 gives 0, 0.0
  // gives 128, and 1.0 is clamped to 127 and gives 255.
  const int v = std::clamp(static_cast<int>(std::clamp(*in * 128.0f, -129.0f, 128.0f)), -128, 127);
  *out = static_cast<uint8_t>(v + 128);
}

void COggDecodeBase::Convert16(const float* in, uint8_t* out) {
  const int v =
      std::clamp(static_cast<int>(std::clamp(*in * 32768.0f, -32769.0f, 32768.0f)), -32768, 32767);
  // Low byte first; full scale 1.0 clamps to 32767 and is stored as FF 7F.
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

void COggDecodeBase::Convert24(const float* in, uint8_t* out) {
  const double scaled = std::clamp(double{*in} * 8388608.0, -8388609.0, 8388608.0);
  const int32_t v = std::clamp(static_cast<int32_t>(scaled), -8388608, 8388607);
  const uint32_t u = static_cast<uint32_t>(v);
  out[0] = static_cast<uint8_t>(u);
  out[1] = static_cast<uint8_t>(u >> 8);
  out[2] = static_cast<uint8_t>(u >> 16);
}

// libvorbis supplies one float array per channel; the output interleaves them.
void COggDecodeBase::ConvertFrames(float** pcm, uint32_t frames, uint8_t* out) const {
  const int channels = m_format.channels;
  const uint32_t bytes = m_format.bits_per_sample / 8u;
  if (bytes == 2) {
    // The common case in one tight loop: truncation toward zero, clamped.
    for (int c = 0; c < channels; ++c) {
      const float* in = pcm[c];
      // In stereo the second channel starts 2 bytes in, and both advance 4 bytes per frame.
      uint8_t* o = out + 2 * c;
      for (uint32_t i = 0; i < frames; ++i, o += 2 * channels) {
        float f = in[i] * 32768.0f;
        f = f < -32768.0f ? -32768.0f : (f > 32767.0f ? 32767.0f : f);
        const int v = static_cast<int>(f);
        o[0] = static_cast<uint8_t>(v);
        o[1] = static_cast<uint8_t>(v >> 8);
      }
    }
    return;
  }
  for (uint32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      // Frame 3, channel 1 of 24-bit stereo lands at byte (3 * 2 + 1) * 3 = 21.
      uint8_t* o = out + (size_t{i} * channels + c) * bytes;
      if (bytes == 1)
        Convert8(&pcm[c][i], o);
      else
        Convert24(&pcm[c][i], o);
    }
}

// Moves the oldest converted bytes out and shifts the rest to the front, because DecodeMore
// appends at m_pending. The staged count must not exceed the size, or the subtraction wraps. A
// frame may be split between two calls; its remaining bytes stay pending.
void COggDecodeBase::Flush(uint8_t* staging, uint32_t size, uint32_t& staged) {
  const uint32_t n = std::min(m_pending, size - staged);
  std::memcpy(staging + staged, m_intermediate.data(), n);
  staged += n;
  std::memmove(m_intermediate.data(), m_intermediate.data() + n, m_pending - n);
  m_pending -= n;
}

bool COggDecodeBase::DecodeMore(uint8_t* staging, uint32_t size, uint32_t& staged) {
  const uint32_t frame_bytes = m_format.block_align;
  for (;;) {
    // The synthesised samples first; only what was converted is consumed.
    float** pcm = nullptr;
    int available;
    while ((available = vorbis_synthesis_pcmout(&m_dsp, &pcm)) > 0) {
      // A restart's unwanted lead-in is consumed without conversion. With 1500 to drop and 1024
      // available, all 1024 go and 476 are left for the next block.
      if (m_discard > 0) {
        const int d = static_cast<int>(std::min<uint64_t>(m_discard, static_cast<uint64_t>(available)));
        vorbis_synthesis_read(&m_dsp, d);
        m_discard -= static_cast<uint64_t>(d);
        continue;
      }
      const uint32_t room = (static_cast<uint32_t>(m_intermediate.size()) - m_pending) / frame_bytes;
      const uint32_t frames = std::min(room, static_cast<uint32_t>(available));
      if (frames == 0) break;
      ConvertFrames(pcm, frames, m_intermediate.data() + m_pending);
      m_pending += frames * frame_bytes;
      vorbis_synthesis_read(&m_dsp, static_cast<int>(frames));
      Flush(staging, size, staged);
      if (staged >= size) return true;
    }
    if (staged >= size) return true;
    const int p = ogg_stream_packetout(&m_stream, &m_packet);
    if (p < 0) {
      Fail("return error [ ogg_stream_packetout() ]");
      // Bytes already converted are still owed to the player, so the state records whether Drain
      // has any to hand out.
      m_state = m_pending ? kEndedPending : kEndedDelivered;
      return false;
    }
    if (p == 1) {
      if (m_seeking) {
        SeekPacket();
        // SeekPacket only raises the flag, so the stream is rebuilt here, after it has finished
        // with the current packet.
        if (m_restart_from_start) {
          RestartFromStart(m_seek_target);
          if (m_state != kDecoding) return false;
        }
        continue;
      }
      // A packet that is not valid audio is passed over without ending the sound.
      if (vorbis_synthesis(&m_block, &m_packet) == 0) vorbis_synthesis_blockin(&m_dsp, &m_block);
      continue;
    }
    // Every packet completed on the last page is taken: its end sample is the
    // page's, if the page's last packet is one of those taken.
    if (m_seeking && m_page_fresh && m_last_granule >= 0 && m_packets_on_page > 0) {
      m_position = static_cast<uint64_t>(m_last_granule);
      // Checks that a priming packet still fits before the target. With blocks of 2048 and target
      // 10000, a page ending at 8900 passes (8900 + 512 + 512 = 9924), while one ending at 9000
      // gives 10024 and forces a decode from the start.
      if (!m_position_known && m_position + m_previous_block / 4 +
                                       static_cast<uint64_t>(vorbis_info_blocksize(&m_info, 1)) / 4 >
                                   m_seek_target) {
        // Already too close to prime in time (pages that short are not indexed so).
        RestartFromStart(m_seek_target);
        if (m_state != kDecoding) return false;
        continue;
      }
      m_position_known = true;
    }
    // This point is reached again whenever more bytes are needed, so the page's granule must be
    // applied only once.
    m_page_fresh = false;
    // Tested only after the packets have run out, so those on the final page are still decoded.
    if (m_end_of_stream) {
      m_state = m_pending ? kEndedPending : kEndedDelivered;
      return false;
    }
    const int r = ogg_sync_pageout(&m_sync, &m_page);
    if (r == 1) {
      m_last_granule = ogg_page_granulepos(&m_page);
      m_page_fresh = true;
      m_packets_on_page = 0;
      m_end_of_stream = ogg_page_eos(&m_page) != 0;
      if (ogg_stream_pagein(&m_stream, &m_page) != 0) {
        Fail("return error [ ogg_stream_pagein() ]");
        m_state = m_pending ? kEndedPending : kEndedDelivered;
        return false;
      }
      continue;
    }
    if (r < 0) continue;
    // Data that stops without an end-of-stream page ends the sound here too.
    if (!FeedSync()) {
      m_state = m_pending ? kEndedPending : kEndedDelivered;
      return false;
    }
  }
}

void COggDecodeBase::SeekPacket() {
  const long size = vorbis_packet_blocksize(&m_info, &m_packet);
  if (size <= 0) return;  // not an audio packet
  const uint64_t block = static_cast<uint64_t>(size);
  ++m_packets_on_page;
  // Vorbis overlaps neighbouring blocks, so a packet yields a quarter of the previous block plus a
  // quarter of its own: sizes 256 and 2048 give 64 + 512 = 576 samples.
  if (m_position_known) m_position += m_previous_block / 4 + block / 4;
  m_previous_block = block;
  if (!m_position_known) return;
  // The next packet's output could reach past the target: this one primes the
  // decoder (its own samples come out of nothing), and the output starts at its end.
  const uint64_t longest = static_cast<uint64_t>(vorbis_info_blocksize(&m_info, 1));
  // With target 10000 and blocks of 2048, a packet ending at 8476 is only counted (8476 + 1024 =
  // 9500). The next ends at 9500, could be followed by output up to 10524, and is therefore
  // decoded, leaving 500 samples to discard.
  if (m_position + block / 4 + longest / 4 > m_seek_target) {
    if (vorbis_synthesis(&m_block, &m_packet) == 0) vorbis_synthesis_blockin(&m_dsp, &m_block);
    m_discard = m_seek_target > m_position ? m_seek_target - m_position : 0;
    // Output cannot begin before this packet's end, so a position beyond the target can only be
    // mended by decoding from the first page.
    if (m_position > m_seek_target) m_restart_from_start = true;
    m_seeking = false;
  }
}

uint32_t COggDecodeBase::Drain(uint8_t* staging, uint32_t size, uint32_t staged) {
  const uint32_t before = staged;
  Flush(staging, size, staged);
  // Empty is reported when the whole read delivered nothing; a read that got its last bytes
  // reports delivered. If bytes are still pending, the state is left alone.
  if (m_pending == 0) m_state = staged == before && before == 0 ? kEndedEmpty : kEndedDelivered;
  // Silence is 128 in unsigned 8-bit PCM and 0 in the signed sizes. It is not included in the
  // returned count.
  std::memset(staging + staged, m_format.bits_per_sample == 8 ? 128 : 0, size - staged);
  return staged;
}

uint32_t COggDecodeBase::Read(uint8_t* staging, uint32_t size, int32_t& state) {
  uint32_t staged = 0;
  if (m_state == kDecoding) {
    Flush(staging, size, staged);
    while (staged < size && m_state == kDecoding) DecodeMore(staging, size, staged);
  }
  if (staged < size) staged = Drain(staging, size, staged);
  state = m_state;
  return staged;
}

// A missing key leaves its loop field as the caller set it, a repeated one overwrites it, and text
// that is no number reads as 0. The 12 and 10 below are the key lengths including the "=".
void COggDecodeBase::ReadLoopComments(SampleLoop& loop) {
  for (int i = 0; i < m_comment.comments; ++i) {
    const char* c = m_comment.user_comments[i];
    const int length = m_comment.comment_lengths[i];
    if (!c) continue;
    const std::string text(c, static_cast<size_t>(std::max(length, 0)));
    // The keys open the comment; the number follows the "=".
    if (text.rfind("SampleStart=", 0) == 0)
      loop.start = static_cast<uint32_t>(std::atoi(text.c_str() + 12));
    else if (text.rfind("SampleEnd=", 0) == 0)
      loop.end = static_cast<uint32_t>(std::atoi(text.c_str() + 10));
  }
}

}  // namespace audio

// ---- COggSoundThread ----

namespace audio {

bool COggSoundThread::Start(const WaveFormat& format, uint32_t) {
  m_configured = format;
  m_decoder = std::make_unique<COggDecodeUser>();
  if (!m_decoder->Init(format, kIntermediateSize)) {
    m_status = sound_error::kDecoderInit;
    return false;
  }
  m_format = m_decoder->format();
  // Tag 1 is plain PCM, which is what the decoder puts out whatever the configured format said.
  m_format.format_tag = 1;
  m_format.extra_size = 0;
  m_format.Recompute();
  if (!CWaveSoundThread::Start(format, 0)) {
    if (m_status == sound_error::kThread) m_status = sound_error::kWorkerThread;
    return false;
  }
  return true;
}

void COggSoundThread::Shutdown() {
  CWaveSoundThread::Shutdown();
  // Released after the base has shut down, because refills reach the decoder through ReadPcm.
  m_decoder.reset();
}

bool COggSoundThread::SetSource(bool loop_flag, FileHandle handle, uint64_t entry_size) {
  // Used just to learn the handle's position and the file's size; SetSourceRange attaches the
  // player's own file.
  SoundSourceFile probe;
  if (!probe.Attach(handle)) {
    m_status = sound_error::kDuplicate;
    return false;
  }
  const uint64_t start = probe.Tell();
  const uint64_t file = probe.FileSize();
  // An entry size of 0 means the rest of the file: 1000 bytes with the position at 200 give 800,
  // and a position past the end gives 0.
  const uint64_t size = entry_size ? entry_size : (file > start ? file - start : 0);
  return SetSourceRange(loop_flag, handle, start, size);
}

bool COggSoundThread::SetSourceRange(bool loop_flag, FileHandle handle, uint64_t start,
                                     uint64_t size) {
  Stop();
  std::scoped_lock lock(m_lock);
  if (!m_decoder) {
    m_status = sound_error::kDecoderInit;
    return false;
  }
  m_data_start = start;
  if (!m_file.Attach(handle)) {
    m_status = sound_error::kDuplicate;
    return false;
  }
  m_file.Seek(start);
  // Loop settings of the previous sound are wiped first, since the decoder fills m_loop only from
  // comments that exist.
  m_looping = false;
  m_loop = SampleLoop{};
  m_loop_start = -1;
  m_decoder->SetName(m_name);
  if (!m_decoder->Open(&m_file, size, start, &m_loop)) {
    m_file.Close();
    m_status = sound_error::kStreamOpen;
    return false;
  }
  m_total = m_decoder->GetLength();
  m_loop_end = static_cast<int64_t>(m_total);
  m_read_position = 0;
  m_format = m_decoder->format();
  m_format.format_tag = 1;
  m_format.extra_size = 0;
  m_format.Recompute();
  // Staging holds one second of PCM at the stream's own rate, so it is sized only after Open has
  // set the format.
  m_staging_allocation.assign(m_format.avg_bytes_per_sec, 0);
  m_staging = m_staging_allocation.data();
  m_staging_size = m_format.avg_bytes_per_sec;
  // Length in milliseconds: 352800 bytes at 176400 per second give 2000.
  m_length = static_cast<int32_t>(static_cast<float>(m_total) /
                                  static_cast<float>(m_format.avg_bytes_per_sec) * 1000.0f);
  if (!CreateBuffer(m_format, kPlayerBufferFlags)) {
    m_decoder->Close();
    m_file.Close();
    return false;
  }
  const uint32_t loop_start = m_loop.start, loop_end = m_loop.end;
  SetLoopRange(loop_flag, static_cast<uint32_t>(std::min<uint64_t>(m_total, 0xFFFFFFFFu)),
               loop_start, loop_end);
  m_staged = 0;
  m_staged_offset = 0;
  m_countdown = 0;
  m_end_state = 0;
  m_status = sound_error::kOk;
  return true;
}

// Copies from staging up to the loop end, refilling it from the decoder when it runs dry, and on
// reaching the end either restarts or pads with silence. The result is -1 on both exits, so it
// carries no byte count.
int32_t COggSoundThread::ReadPcm(uint8_t* destination, uint32_t length) {
  uint32_t delivered = 0;
  bool restarted = false;
  while (delivered < length) {
    const uint64_t remaining =
        m_loop_end > static_cast<int64_t>(m_read_position) ? m_loop_end - m_read_position : 0;
    const uint32_t n = static_cast<uint32_t>(
        std::min<uint64_t>({length - delivered, remaining, m_staged - m_staged_offset}));
    std::memcpy(destination + delivered, m_staging + m_staged_offset, n);
    m_staged_offset += n;
    m_read_position += n;
    delivered += n;
    // Cleared once bytes flow again. A restart that yields nothing leaves it set, and the loop
    // then ends as silence instead of spinning forever.
    if (n > 0) restarted = false;
    if (delivered == length) break;
    // Data is left before the loop end, yet the request is not full, so staging must be the part
    // that ran out.
    if (remaining - n > 0) {
      int32_t state = 0;
      const uint32_t got = m_decoder ? m_decoder->Read(m_staging, m_staging_size, state) : 0;
      m_staged = got;
      m_staged_offset = 0;
      // A stream that ends before its scanned length (a damaged page) ends here.
      if (got == 0) m_loop_end = static_cast<int64_t>(m_read_position);
      continue;
    }
    if (!m_looping || restarted) {
      m_end_state = 1;
      // Bytes staged beyond the end point that were not copied.
      m_countdown = m_staged - m_staged_offset;
      FillSilence(destination + delivered, length - delivered);
      return -1;
    }
    // Back to the loop start: the decoder resumes a few pages before it.
    const uint32_t align = m_format.block_align;
    // The loop start is kept in bytes, while the decoder counts samples: byte 400000 at 4 bytes
    // per frame is sample 100000. If the restart fails, looping is switched off and the next pass
    // fills the rest with silence.
    if (!m_decoder || !m_decoder->RestartAt(static_cast<uint64_t>(m_loop_start) / align)) {
      m_looping = false;
      continue;
    }
    restarted = true;
    m_read_position = static_cast<uint64_t>(m_loop_start);
    // Whatever is still staged lies past the loop end and must not be heard after the jump.
    m_staged = 0;
    m_staged_offset = 0;
  }
  return -1;
}

bool COggSoundThread::StopBuffer() {
  std::scoped_lock lock(m_lock);
  if (!CWaveSoundThread::StopBuffer()) return false;
  // Closing under the same lock keeps a refill from reading between the buffer's stop and the
  // decoder's. Playing again needs a new SetSourceRange.
  if (m_decoder) m_decoder->Close();
  m_status = sound_error::kOk;
  return true;
}

}  // namespace audio

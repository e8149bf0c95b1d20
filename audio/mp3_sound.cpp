/*
 * Decodes an MP3 stream inside a byte window of a file and feeds it as 16-bit PCM to the wave
 * player. CMp3SoundThread::Start makes the decoder, SetSourceRange opens a source on it and sizes
 * the buffers from its first frame header, and ReadPcm then pulls one decoded frame at a time
 * through a staging buffer. The decoder borrows the thread's file, so the file has to stay
 * attached while a stream is open. Looping rebuilds the decoder instead of seeking.
 */
#include "audio/mp3_sound.h"

#include <cstdio>
#include <cstring>

namespace audio {
namespace {

// What the player says for a decoder error, by where it happened.
std::string ErrorText(platform::Mp3Stream::ErrorKind kind, bool opening) {
  using Kind = platform::Mp3Stream::ErrorKind;
  switch (kind) {
    case Kind::kBadHandle: return "指定されたハンドルは無効である";
    case Kind::kBadParameter: return "少なくとも 1 つのパラメータが無効である";
    // Running out of memory has a text only while opening; in the middle of a stream it gives an
    // empty one.
    case Kind::kNoMemory: return opening ? "システムはリソースを割り当てることができない" : "";
    default: return "";
  }
}

}  // namespace

// Takes the raw header bits, not the version and layer numbers: version 3 is MPEG-1, 2 is MPEG-2,
// 0 is MPEG-2.5 and 1 is reserved. For example version 3, layer 1 (layer III) and index 9 select
// row 2 and give 128. A result of 0 means that the header is not playable.
uint32_t Mp3BitrateKbps(uint32_t version, uint32_t layer, uint32_t index) {
  static const uint16_t kMpeg1[3][16] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // layer I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // layer II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};     // layer III
  static const uint16_t kMpeg2[2][16] = {
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},  // layer I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};      // layers II, III
  if (version == 1 || layer == 0 || layer > 3 || index > 15) return 0;
  const uint32_t row = 3 - layer;  // layer bits 3: I, 2: II, 1: III
  if (version == 3) return kMpeg1[row][index];
  return kMpeg2[row == 0 ? 0 : 1][index];
}

// The bytes FF FB 90 00 give version 3, layer 1, bitrate index 9 and rate index 0, which is 128
// kbps at 44100 Hz. `header` is written only on success, so a rejected header leaves the caller's
// value as it was.
bool Mp3Decoder::ParseFrameHeader(const uint8_t b[4], FrameHeader& header) {
  static const uint32_t kRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  FrameHeader h;
  bool ok = b[0] != 0 && (b[1] & 0xE0) != 0;
  if (ok) {
    h.version = (b[1] >> 3) & 3;
    h.layer = (b[1] >> 1) & 3;
    h.bitrate_index = b[2] >> 4;
    h.rate_index = (b[2] >> 2) & 3;
    h.padding = (b[2] >> 1) & 1;
    h.channel_mode = b[3] >> 6;
    h.bitrate = Mp3BitrateKbps(h.version, h.layer, h.bitrate_index);
    // Reserved rates, version 1, free format and the forbidden index have no
    // table entry: such a stream is not played.
    ok = b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && h.rate_index != 3 && h.bitrate != 0;
    if (ok) h.sample_rate = kRates[h.version][h.rate_index];
    ok = ok && h.sample_rate != 0;
  }
  if (!ok) {
    std::fputs("bad frame header begining\n", stderr);
    return false;
  }
  header = h;
  return true;
}

// Narrows the window to the audio frames: a 128-byte "TAG" block is cut from the end and an "ID3"
// block from the start. The first frame header must follow directly, as there is no search for a
// later one. `file` is not owned and must stay open until Close.
bool Mp3Decoder::Open(SoundSourceFile* file, uint64_t size, uint64_t start) {
  Close();
  m_failed = false;
  m_file = file;
  uint8_t tag[10];
  if (size >= 128) {
    file->Seek(start + size - 128);
    if (file->Read(tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0) size -= 128;
  }
  file->Seek(start);
  if (size >= 10 && file->Read(tag, 10) == 10 && std::memcmp(tag, "ID3", 3) == 0) {
    // The length is stored with seven bits in each byte and leaves out the ten-byte tag header:
    // bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so 267 bytes are skipped.
    const uint64_t length = (uint64_t{tag[6] & 0x7Fu} << 21 | uint64_t{tag[7] & 0x7Fu} << 14 |
                             uint64_t{tag[8] & 0x7Fu} << 7 | uint64_t{tag[9] & 0x7Fu}) + 10;
    // A tag that claims more than the window holds leaves no stream.
    if (length >= size) return false;
    start += length;
    size -= length;
  }
  uint8_t first[4];
  file->Seek(start);
  if (size < 4 || file->Read(first, 4) != 4 || !ParseFrameHeader(first, m_header)) return false;
  m_start = start;
  m_size = size;
  m_position = 0;
  if (!OpenStream()) return false;
  // The scan runs through the stream to count its samples, which gives an exact length where the
  // bitrate would give only an estimate.
  const int64_t samples = m_stream->ScanLength();
  // Played from a fresh decoder: after the scan's seek back, the first frames
  // would come out slightly otherwise than on every later pass of a loop.
  if (samples < 0 || !OpenStream()) {
    m_stream.reset();
    return false;
  }
  // Samples are counted per channel and take two bytes each: 44100 stereo samples make 176400
  // bytes. Channel mode 3 is mono.
  m_total = static_cast<uint64_t>(samples) * (m_header.channel_mode == 3 ? 1u : 2u) * 2;
  return true;
}

bool Mp3Decoder::OpenStream() {
  // The old stream goes first, so after a failed reopening there is none, and Convert and Rewind
  // return false. The callbacks below capture `this`, so the decoder must not move while a stream
  // is open.
  m_stream.reset();
  m_position = 0;
  auto read = [this](void* buffer, size_t n) -> int64_t {
    const uint64_t left = m_size - m_position;
    // Positions count from the start of the window, and each read seeks the file anew, so it does
    // not depend on where the file stood. Reads are cut at the window's end, where they return 0;
    // bytes of a neighbouring entry are never delivered.
    m_file->Seek(m_start + m_position);
    const uint32_t got = m_file->Read(buffer, static_cast<uint32_t>(std::min<uint64_t>(n, left)));
    m_position += got;
    return got;
  };
  auto seek = [this](int64_t offset, int whence) -> int64_t {
    int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(m_position)
                                      : (whence == SEEK_END ? static_cast<int64_t>(m_size) : 0);
    // Any position from 0 to the size is accepted, the size itself included. In a 4000-byte
    // window, -128 from the end gives 3872; a refused seek leaves the position unchanged.
    const int64_t to = base + offset;
    if (to < 0 || to > static_cast<int64_t>(m_size)) return -1;
    m_position = static_cast<uint64_t>(to);
    return to;
  };
  const uint16_t channels = m_header.channel_mode == 3 ? 1 : 2;
  platform::Mp3Stream::ErrorKind error = platform::Mp3Stream::ErrorKind::kNone;
  m_stream = platform::Mp3Stream::Open(read, seek, m_header.sample_rate, channels, &error);
  if (!m_stream) {
    PostSoundMessage({ErrorText(error, true), "", 0});
    return false;
  }
  return true;
}

void Mp3Decoder::Close() {
  m_stream.reset();
  m_total = 0;
}

// `pcm` points at memory the decoder provides, so ReadPcm copies it before asking for more. False
// means either the end or an error; after an error m_failed keeps both Convert and Rewind from
// trying again until the next Open.
bool Mp3Decoder::Convert(const uint8_t** pcm, size_t* bytes) {
  if (!m_stream || m_failed) return false;
  const platform::Mp3Stream::Result r = m_stream->DecodeFrame(pcm, bytes);
  if (r == platform::Mp3Stream::Result::kFrame) return true;
  if (r == platform::Mp3Stream::Result::kError) {
    // A stream that fails in the middle ends there, with one message.
    m_failed = true;
    PostSoundMessage({ErrorText(m_stream->last_error(), false), "", 0});
  }
  return false;
}

// A fresh decoder, not a seek: a seek back primes the decoder on frames of
// the end, and the first frames after it would differ from the first pass.
bool Mp3Decoder::Rewind() { return m_stream && !m_failed && OpenStream(); }

// ---- CMp3SoundThread ----

bool CMp3SoundThread::Start(const WaveFormat& format, uint32_t) {
  m_configured = format;
  // Sources can be set only after this point: SetSourceRange fails without a decoder, and Shutdown
  // removes it.
  m_decoder = std::make_unique<Mp3Decoder>();
  m_format = format;
  m_format.format_tag = 1;
  m_format.extra_size = 0;
  m_format.Recompute();
  if (!CWaveSoundThread::Start(format, 0)) {
    if (m_status == sound_error::kThread) m_status = sound_error::kWorkerThread;
    return false;
  }
  return true;
}

void CMp3SoundThread::Shutdown() {
  CWaveSoundThread::Shutdown();
  // Dropped after the base class has shut down, because ReadPcm uses the decoder.
  m_decoder.reset();
}

bool CMp3SoundThread::SetSource(bool loop_flag, FileHandle handle, uint64_t entry_size) {
  SoundSourceFile probe;
  if (!probe.Attach(handle)) {
    m_status = sound_error::kDuplicate;
    return false;
  }
  // The handle's current position is the start of the sound. With an entry size of 0 the window
  // runs to the end of the file: a 5000-byte file standing at 1000 gives 4000 bytes. A start past
  // the end gives 0, which the decoder refuses.
  const uint64_t start = probe.Tell();
  const uint64_t file = probe.FileSize();
  return SetSourceRange(loop_flag, handle, start,
                        entry_size ? entry_size : (file > start ? file - start : 0));
}

bool CMp3SoundThread::SetSourceRange(bool loop_flag, FileHandle handle, uint64_t start,
                                     uint64_t size) {
  Stop();
  std::scoped_lock lock(m_lock);
  if (!m_decoder) {
    m_status = sound_error::kStreamOpen;
    return false;
  }
  if (!m_file.Attach(handle)) {
    m_status = sound_error::kDuplicate;
    return false;
  }
  m_looping = false;
  m_loop = SampleLoop{};
  m_loop_start = -1;
  if (!m_decoder->Open(&m_file, size, start)) {
    // The decoder holds a pointer to this file, but a failed Open has left no stream that could
    // still read from it.
    m_file.Close();
    m_status = sound_error::kStreamOpen;
    return false;
  }
  m_data_start = m_decoder->window_start();
  m_total = m_decoder->total_bytes();
  // Loop points and the total count decoded PCM bytes, not bytes of the MP3 file.
  m_loop_end = static_cast<int64_t>(m_total);
  m_read_position = 0;
  // The buffer, and the one-second staging buffer, in the stream's format.
  m_format.format_tag = 1;
  // The format comes from the first frame header, whatever format Start was given, and has to be
  // complete before the staging buffer is sized from it.
  m_format.channels = m_decoder->header().channel_mode == 3 ? 1 : 2;
  m_format.samples_per_sec = m_decoder->header().sample_rate;
  m_format.bits_per_sample = 16;
  m_format.extra_size = 0;
  m_format.Recompute();
  m_staging_allocation.assign(m_format.avg_bytes_per_sec, 0);
  m_staging = m_staging_allocation.data();
  m_staging_size = m_format.avg_bytes_per_sec;
  // Milliseconds: 352800 bytes at 176400 bytes per second give 2000.
  m_length = static_cast<int32_t>(static_cast<float>(m_total) /
                                  static_cast<float>(m_format.avg_bytes_per_sec) * 1000.0f);
  if (!CreateBuffer(m_format, kPlayerBufferFlags)) {
    m_decoder->Close();
    m_file.Close();
    return false;
  }
  if (loop_flag) {
    m_looping = true;
    m_loop_start = 0;
  }
  m_staged = 0;
  m_staged_offset = 0;
  m_countdown = 0;
  m_end_state = 0;
  m_status = sound_error::kOk;
  return true;
}

// Fills `destination` completely, with silence after the end. Both exits return -1; the end of the
// sound shows in m_end_state, not in the result.
int32_t CMp3SoundThread::ReadPcm(uint8_t* destination, uint32_t length) {
  uint32_t delivered = 0;
  bool rewound = false;
  while (delivered < length) {
    // What is left of the last frame is used up first, so a frame may be spread over several
    // calls. With nothing staged, n is 0 and the loop goes on to decode.
    const uint32_t n = std::min(length - delivered, m_staged - m_staged_offset);
    std::memcpy(destination + delivered, m_staging + m_staged_offset, n);
    m_staged_offset += n;
    delivered += n;
    // Delivered bytes prove that the last rewind worked, so a short sound may loop many times
    // within one call. Without this guard a stream that decodes to nothing would rewind forever.
    if (n > 0) rewound = false;
    if (delivered == length) break;
    const uint8_t* pcm = nullptr;
    size_t bytes = 0;
    if (m_decoder && m_end_state == 0 && m_decoder->Convert(&pcm, &bytes)) {
      bytes = std::min<size_t>(bytes, m_staging_size);
      std::memcpy(m_staging, pcm, bytes);
      m_staged = static_cast<uint32_t>(bytes);
      m_staged_offset = 0;
      continue;
    }
    // The end of the stream: a loop starts again after the tag; a stream
    // that yields nothing even then is over.
    if (m_looping && !rewound && m_decoder && m_decoder->Rewind()) {
      rewound = true;
      continue;
    }
    m_end_state = 1;
    m_staged = m_staged_offset = 0;
    FillSilence(destination + delivered, length - delivered);
    return -1;
  }
  return -1;
}

bool CMp3SoundThread::StopBuffer() {
  std::scoped_lock lock(m_lock);
  if (!CWaveSoundThread::StopBuffer()) return false;
  // Closing the decoder drops its stream, so Convert and Rewind fail from here on and a source
  // must be set again before more sound can be decoded.
  if (m_decoder) m_decoder->Close();
  m_status = sound_error::kOk;
  return true;
}

}  // namespace audio

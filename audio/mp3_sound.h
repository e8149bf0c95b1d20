#pragma once
// MP3 sounds: Mp3Decoder (the ID3 trims, the first frame header, and the
// frame-by-frame decode of platform/mp3_stream), and the player
// CMp3SoundThread with its notification variant CMp3SoundNotify.
//
// The player's buffer takes the stream's own rate and channels at 16 bits.
// The whole stream is scanned when a sound opens, so a sound that does not
// loop ends by its length like the other formats; a looping one restarts at
// the first frame after the ID3v2 tag.
//
// Decoder errors are queued for the main thread's message box (the game's
// title as its caption); the header complaint goes to standard error.
#include <cstdint>
#include <memory>
#include <string>

#include "audio/sound_notify.h"
#include "audio/wave_sound_thread.h"
#include "platform/mp3_stream.h"

namespace audio {

// The bitrate in kbit/s of a header's version ID, layer and index; 0 for a
// combination that has none (free format, forbidden, reserved).
uint32_t Mp3BitrateKbps(uint32_t version, uint32_t layer, uint32_t index);

class Mp3Decoder {
 public:
  struct FrameHeader {
    uint8_t version = 0, layer = 0, bitrate_index = 0, rate_index = 0, padding = 0, channel_mode = 0;
    uint32_t bitrate = 0, sample_rate = 0;
  };

  // Trims the tags off the window (`size` bytes from `start`), parses the first
  // frame header and opens the decoder. False when the window holds no stream
  // (a tag as large as the window, no frame header, an unsupported header).
  bool Open(SoundSourceFile* file, uint64_t size, uint64_t start);
  void Close();
  // Decodes the next frame into `pcm`; false at the end or on an error (then
  // `failed` is set and the error queued once).
  bool Convert(const uint8_t** pcm, size_t* bytes);
  bool Rewind();

  const FrameHeader& header() const { return m_header; }
  uint64_t window_start() const { return m_start; }
  uint64_t window_size() const { return m_size; }
  // The PCM bytes of the whole stream (16-bit, the stream's channels).
  uint64_t total_bytes() const { return m_total; }
  bool failed() const { return m_failed; }

  // The first frame header of 4 bytes; false (and the complaint on standard
  // error) when they are no supported header.
  static bool ParseFrameHeader(const uint8_t bytes[4], FrameHeader& header);

 private:
  bool OpenStream();

  SoundSourceFile* m_file = nullptr;
  uint64_t m_start = 0, m_size = 0, m_position = 0;
  FrameHeader m_header;
  std::unique_ptr<platform::Mp3Stream> m_stream;
  uint64_t m_total = 0;
  bool m_failed = false;
};

class CMp3SoundThread : public CWaveSoundThread {
 public:
  bool Start(const WaveFormat& format, uint32_t size) override;
  void Shutdown() override;
  bool SetSource(bool loop_flag, FileHandle handle, uint64_t entry_size = 0) override;
  int32_t ReadPcm(uint8_t* destination, uint32_t length) override;
  bool StopBuffer() override;
  virtual bool SetSourceRange(bool loop_flag, FileHandle handle, uint64_t start, uint64_t size);

  Mp3Decoder* decoder() { return m_decoder.get(); }

 protected:
  std::unique_ptr<Mp3Decoder> m_decoder;
  WaveFormat m_configured;
  uint64_t m_total = 0;
};

class CMp3SoundNotify final : public SoundNotifyPlayer<CMp3SoundThread> {
 public:
  bool SetSourceRange(bool loop_flag, FileHandle handle, uint64_t start, uint64_t size) override {
    if (!CMp3SoundThread::SetSourceRange(loop_flag, handle, start, size)) return false;
    return SetNotify(m_total);
  }
};

}  // namespace audio

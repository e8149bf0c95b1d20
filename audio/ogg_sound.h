#pragma once
// Ogg Vorbis sounds: a read window over the player's own handle
// (COggFileBase), the decoder over libogg and libvorbis's low-level synthesis
// (COggDecodeBase), the loop points of the Vorbis comments, and the player
// COggSoundThread with its notification variant COggSoundNotify.
//
// A stream plays at its own rate and channel count in the configured sample
// size; the mixer resamples it to the device. The length scan reads the whole
// stream once when a sound is opened and keeps an index of its pages, so a
// loop restart resumes a few pages before the loop start instead of decoding
// the stream from its first page again; the output after the seam is the
// output of straight decoding.
//
// Errors of the libraries are queued as boxes captioned "エラー" (shown by the
// main thread); a stream that fails in the middle ends there, once.
//
// Threads: Open and the scan run on the main thread inside SetSourceRange;
// Read and the loop restart on the worker inside the refills; both under the
// player lock.
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_notify.h"
#include "audio/wave_sound_thread.h"

namespace audio {

// Shows a decoder error: queued for the main thread, caption "エラー".
void PostOggError(const std::string& text);

class COggFileBase {
 public:
  virtual ~COggFileBase() = default;
  // A window of `size` bytes from `base` of the file (borrowed).
  bool Open(SoundSourceFile* file, uint64_t size, uint64_t base);
  void Close();
  // Reads up to `length` bytes of what is left of the window. False on a
  // failed read; GetLastRead is 0 at the window's (or the file's) end.
  bool Read(uint8_t* buffer, uint32_t length);
  bool Rewind() { return Seek(0); }
  bool Seek(uint64_t offset);
  uint64_t Tell() const { return m_base + m_position; }
  uint32_t GetLastRead() const { return m_last_read; }
  bool IsOpen() const { return m_file != nullptr && m_size != 0; }
  uint64_t position() const { return m_position; }

 private:
  SoundSourceFile* m_file = nullptr;
  uint64_t m_base = 0;
  uint64_t m_size = 0;
  uint32_t m_chunk = 2048;
  uint32_t m_last_read = 0;
  uint64_t m_position = 0;
};

class COggFileUser final : public COggFileBase {};

class COggDecodeBase {
 public:
  // Decode states.
  static constexpr int32_t kDecoding = 0;
  static constexpr int32_t kEndedPending = 1;
  static constexpr int32_t kEndedDelivered = 2;
  static constexpr int32_t kEndedEmpty = 3;
  static constexpr int32_t kClosed = -1;

  COggDecodeBase();
  virtual ~COggDecodeBase();
  COggDecodeBase(const COggDecodeBase&) = delete;
  COggDecodeBase& operator=(const COggDecodeBase&) = delete;

  bool Init(const WaveFormat& format, uint32_t intermediate_size);
  // Opens the stream in the window: scan, headers, synthesis, loop comments.
  bool Open(SoundSourceFile* file, uint64_t size, uint64_t base, SampleLoop* loop);
  void Close();
  uint64_t Tell() const { return m_source.Tell(); }
  // The stream's PCM length in bytes of the output format.
  uint64_t GetLength() const { return m_total; }
  // Fills `staging` (size bytes) with the next PCM; the rest after the end is
  // silence. Answers the PCM bytes delivered and the state in `state`.
  uint32_t Read(uint8_t* staging, uint32_t size, int32_t& state);
  // Restarts the stream so that the next Read delivers from sample `sample`.
  bool RestartAt(uint64_t sample);

  const WaveFormat& format() const { return m_format; }
  const vorbis_info& info() const { return m_info; }
  // Loop restarts that resumed from the page index, not the first page.
  uint64_t index_restarts() const { return m_index_restarts; }
  void SetName(const std::string& name) { m_name = name; }
  uint32_t BytesToSamples(uint64_t bytes) const;
  uint64_t SamplesToBytes(uint64_t samples) const;
  // One sample per call: the float's conversion (truncated, clamped).
  static void Convert8(const float* in, uint8_t* out);
  static void Convert16(const float* in, uint8_t* out);
  static void Convert24(const float* in, uint8_t* out);

 private:
  struct PageMark {
    uint64_t offset;   // in the window
    int64_t granule;   // end sample of the page
  };
  bool ScanLength();
  bool ReadHeaders();
  bool DecodeMore(uint8_t* staging, uint32_t size, uint32_t& staged);
  void SeekPacket();
  bool RestartFromStart(uint64_t sample);
  void Flush(uint8_t* staging, uint32_t size, uint32_t& staged);
  uint32_t Drain(uint8_t* staging, uint32_t size, uint32_t staged);
  void ReadLoopComments(SampleLoop& loop);
  bool FeedSync();
  void ClearLibraryState();
  void Fail(const char* text);
  void ConvertFrames(float** pcm, uint32_t frames, uint8_t* out) const;

  bool m_initialised = false;
  WaveFormat m_format;
  uint64_t m_total = 0;
  uint32_t m_read_size = 4096;
  std::vector<uint8_t> m_intermediate;
  uint32_t m_pending = 0;
  int32_t m_state = kClosed;
  std::string m_name;
  ogg_sync_state m_sync{};
  ogg_page m_page{};
  ogg_stream_state m_stream{};
  ogg_packet m_packet{};
  vorbis_info m_info{};
  vorbis_comment m_comment{};
  vorbis_dsp_state m_dsp{};
  vorbis_block m_block{};
  bool m_have_sync = false, m_have_stream = false, m_have_info = false, m_have_dsp = false;
  COggFileUser m_source;
  SoundSourceFile* m_file = nullptr;
  uint64_t m_window_size = 0, m_window_base = 0;
  uint64_t m_fed = 0;  // bytes of the window given to the sync state
  std::vector<PageMark> m_pages;
  // Samples still to drop from the output (a loop restart's way to its start).
  uint64_t m_discard = 0;
  // A loop restart from the page index: packets are counted, not decoded,
  // until the one that primes the decoder just before the target sample.
  bool m_seeking = false;
  bool m_restart_from_start = false;
  uint64_t m_seek_target = 0;
  bool m_position_known = false;
  uint64_t m_position = 0;        // end sample of the last packet taken
  uint64_t m_previous_block = 0;  // its block size
  uint32_t m_packets_on_page = 0;
  int64_t m_last_granule = -1;
  bool m_page_fresh = false;
  bool m_end_of_stream = false;
  bool m_failed = false;
  uint64_t m_index_restarts = 0;
};

class COggDecodeUser final : public COggDecodeBase {};

class COggSoundThread : public CWaveSoundThread {
 public:
  bool Start(const WaveFormat& format, uint32_t size) override;
  void Shutdown() override;
  bool SetSource(bool loop_flag, FileHandle handle, uint64_t entry_size = 0) override;
  void SetName(const std::string& name) override { m_name = name; }
  int32_t ReadPcm(uint8_t* destination, uint32_t length) override;
  bool StopBuffer() override;
  virtual bool SetSourceRange(bool loop_flag, FileHandle handle, uint64_t start, uint64_t size);

  COggDecodeBase* decoder() { return m_decoder.get(); }

 protected:
  std::unique_ptr<COggDecodeUser> m_decoder;
  WaveFormat m_configured;
  std::string m_name;
  uint64_t m_total = 0;
};

class COggSoundNotify final : public SoundNotifyPlayer<COggSoundThread> {
 public:
  bool SetSourceRange(bool loop_flag, FileHandle handle, uint64_t start, uint64_t size) override {
    if (!COggSoundThread::SetSourceRange(loop_flag, handle, start, size)) return false;
    return SetNotify(m_total);
  }
};

}  // namespace audio

#pragma once
// Inside the movie player: the movie's sound. A demuxer of its own decodes the
// audio stream, libswresample converts it to the device's master format, and a
// sound thread keeps a four-segment ring buffer of the sound device filled.
//
// Threads: Open, Start, Stop, SetVolume and the play-position calls run on the
// main thread; the feeder thread owns the decoder once Start has run, and
// waits only on the device's SoundSync (so the headless mix knows when it is
// done). What both read is atomic.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ffmpeg/ffmpeg_demux.h"
#include "platform/sound_device.h"

struct SwrContext;

namespace platform::ffmpeg {

class MovieSound {
 public:
  static constexpr int kSegments = 4;

  // Null (with a reason) when the stream has no decodable audio or the
  // device's format is not one the feeder writes.
  static std::unique_ptr<MovieSound> Open(std::unique_ptr<MovieByteStream> stream,
                                          const std::string& demuxer, SoundDevice& device,
                                          uint32_t timeout_ms, std::string* error);
  ~MovieSound();
  MovieSound(const MovieSound&) = delete;
  MovieSound& operator=(const MovieSound&) = delete;

  // Starts the feeder and the buffer.
  bool Start();
  void Stop();
  void SetVolume(int32_t hundredths_db);
  // Main thread: output frames played since Start (from the play cursor).
  uint64_t PlayedFrames();
  // Main thread: the whole sound has been played (the buffer then stops).
  bool Finished();
  uint32_t rate() const { return m_format.rate; }

 private:
  MovieSound(SoundDevice& device) : m_device(device) {}
  void FeedLoop();
  void FillSegment(int segment);
  // Writes `bytes` bytes of sound (silence after the end) into `out`.
  void Produce(uint8_t* out, uint32_t bytes);
  // Decodes more of the stream into m_pending; false at the end.
  bool DecodeMore();
  bool Convert(const AVFrame* frame);

  SoundDevice& m_device;
  SoundFormat m_format;
  std::atomic<bool> m_stop{false};
  std::unique_ptr<Demux> m_demux;
  int m_stream = -1;
  CodecContextPtr m_decoder;
  SwrContext* m_swr = nullptr;
  int m_swr_rate = 0;
  int m_swr_format = -1;
  uint64_t m_swr_layout_hash = 0;
  int m_out_format = -1;
  PacketPtr m_packet;
  FramePtr m_frame;
  std::vector<uint8_t> m_pending;
  size_t m_pending_pos = 0;
  bool m_decoder_done = false;
  bool m_input_done = false;
  int m_errors = 0;

  std::unique_ptr<SoundBuffer> m_buffer;
  uint32_t m_segment_bytes = 0;
  std::array<std::unique_ptr<SoundEvent>, kSegments> m_events;
  std::unique_ptr<SoundEvent> m_stop_event;
  std::thread m_thread;
  bool m_thread_begun = false;
  int m_next_fill = 0;  // feeder: the segment refilled next

  // Sound frames written so far, and whether the sound has ended.
  std::atomic<uint64_t> m_data_frames{0};
  std::atomic<bool> m_data_end{false};
  // Main thread: the play cursor's travel.
  uint32_t m_last_cursor = 0;
  uint64_t m_played_bytes = 0;
  bool m_started = false;
  bool m_finished = false;
  int32_t m_volume = 0;
};

}  // namespace platform::ffmpeg

#pragma once
// Inside the movie player: FFmpeg handles wrapped on creation, and a demuxer
// over a MovieByteStream through a custom AVIOContext.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include "platform/ffmpeg/movie_player.h"

namespace platform::ffmpeg {

struct CodecContextDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// The largest picture a movie may have.
constexpr int kMaxFrameSide = 16384;
constexpr int64_t kMaxFramePixels = int64_t{1} << 26;
bool FrameSizeAllowed(int width, int height);

// One demuxer over its own byte stream. Reads give up when `stop` is set, and
// while `deadline` lies ahead (opening and probing) also once it has passed.
class Demux {
 public:
  ~Demux();
  Demux(const Demux&) = delete;
  Demux& operator=(const Demux&) = delete;

  // Opens `stream` with the demuxer named `demuxer` only and probes it within
  // `timeout_ms` of real time. Null with a reason on failure.
  static std::unique_ptr<Demux> Open(std::unique_ptr<MovieByteStream> stream,
                                     const std::string& demuxer, uint32_t timeout_ms,
                                     const std::atomic<bool>* stop, std::string* error);

  AVFormatContext* format() const { return m_format; }
  // The best stream of a type, or -1.
  int FindStream(AVMediaType type) const;
  // Every other stream is discarded by the demuxer.
  void KeepOnly(int stream_index);

 private:
  Demux() = default;
  static int Interrupted(void* opaque);
  static int ReadPacket(void* opaque, uint8_t* buffer, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  static int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);

  std::unique_ptr<MovieByteStream> m_stream;
  AVIOContext* m_io = nullptr;
  AVFormatContext* m_format = nullptr;
  const std::atomic<bool>* m_stop = nullptr;
  std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
};

// A decoder for `stream` with at most `threads` threads; null with a reason.
CodecContextPtr OpenDecoder(const AVStream* stream, int threads, std::string* error);

// FFmpeg's text for an error code.
std::string ErrorText(int code);

}  // namespace platform::ffmpeg

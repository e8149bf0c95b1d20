#pragma once
// The movie player on FFmpeg: one movie read from a byte stream of the engine
// (an archive entry or a loose file; FFmpeg never opens a name itself),
// decoded on threads of its own, shown through a video sink on the main thread
// and heard through a streaming buffer of the sound device.
//
// Threads:
//   - the video decoder reads and decodes the video stream into a short queue
//     of decoded frames;
//   - the sound feeder (a sound thread counted by the device's SoundSync)
//     decodes the audio stream of a second demuxer over its own copy of the
//     byte stream and refills a ring of four quarter-second segments in the
//     device's master format, so it never waits for the video decoder and the
//     headless mix repeats exactly;
//   - the main thread calls every operation and Pump, once a frame: the
//     frame due at the movie clock is converted (libswscale, BGRA, an area
//     filter when the sizes differ) straight into the sink's target. When
//     the due frame is not decoded yet, Pump waits for it (bounded), so a run
//     on a manual clock always shows the same frames.
// The movie clock: the sound's play position while the movie has sound on an
// open device, else the engine clock since Run. Completion (every frame
// shown, the sound played out) is reported once through on_complete, from
// Pump, until SeekToStart plays the movie again.
//
// Damage: a stream the demuxer or the decoders refuse fails Open with a
// reason; damage later in the stream ends the movie where it lies. Opening and
// probing are bounded in real time; frame sizes are capped (16384 a side, 2^26
// pixels); the demuxer is the one the caller names and cannot open other files
// or the network.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/sound_device.h"

namespace platform::ffmpeg {

// The bytes of one movie. Each stream has its own position; Clone gives
// another one over the same bytes (the sound feeder reads its own).
// Read and SetPointer run on the decoder threads, one thread per stream.
class MovieByteStream {
 public:
  virtual ~MovieByteStream() = default;
  // False for a position below 0 or past the size (the position is kept);
  // the size itself is accepted.
  virtual bool SetPointer(int64_t position) = 0;
  // Up to `bytes` bytes from the position, cut at the end; answers the count
  // (0 at the end), or -1 when the bytes cannot be read. Moves on by the count.
  virtual int64_t Read(uint8_t* buffer, int64_t bytes) = 0;
  virtual int64_t Size() const = 0;
  virtual int64_t Position() const = 0;
  // A stream of its own over the same bytes, at position 0; null on failure.
  virtual std::unique_ptr<MovieByteStream> Clone() const = 0;
};

// Where one frame goes: `width` x `height` BGRA pixels; `top_row` is the
// first byte of the top row and `row_step` the signed byte step to the next
// row down (negative for a bottom-up layer).
struct VideoTarget {
  uint8_t* top_row = nullptr;
  ptrdiff_t row_step = 0;
  int width = 0;
  int height = 0;
};

// The receiver of the frames. Main thread (from Pump).
class VideoSink {
 public:
  virtual ~VideoSink() = default;
  // Opens the target for one frame; false drops the frame (EndFrame is then
  // not called).
  virtual bool BeginFrame(VideoTarget& target) = 0;
  // The frame is in the target: every pixel's alpha is 0xFF.
  virtual void EndFrame() = 0;
};

enum class MovieState : int32_t { kStopped = 0, kPaused = 1, kRunning = 2 };

struct MovieOptions {
  std::string demuxer;           // "mpeg", "avi", "asf" or "mp4"
  VideoSink* sink = nullptr;     // null: frames are decoded and dropped
  const Clock* clock = nullptr;  // required: the engine clock
  SoundDevice* sound = nullptr;  // null or closed: the movie plays silently
  std::function<void()> on_complete;
  uint32_t open_timeout_ms = 5000;  // real time for opening and probing
  uint32_t frame_wait_ms = 2000;    // real time Pump waits for a due frame
  // FFmpeg's own threads per decoder; one keeps each movie to the two threads
  // above (a 1280x720 movie still decodes many times faster than it plays).
  int decoder_threads = 1;
};

class MoviePlayer {
 public:
  // Opens and probes the movie and prepares its decoders (state paused). Null
  // with a reason in `error` when it cannot be played.
  static std::unique_ptr<MoviePlayer> Open(std::unique_ptr<MovieByteStream> stream,
                                           MovieOptions options, std::string* error);
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Starts the clock, the sound and the frames (state running).
  bool Run();
  // Stops the threads and the sound (state stopped); the movie cannot run again.
  void Stop();
  // The state; nothing here is ever in transition, so the time-out is not used.
  MovieState GetState(uint32_t timeout_ms) const;
  // Plays again from the first frame, keeping the state.
  bool SeekToStart();
  // Hundredths of a decibel, -10000 to 0 (also kept for a later SeekToStart).
  void SetVolume(int32_t hundredths_db);
  // Main thread, every frame: shows the due frame, reports completion.
  void Pump();

  bool has_video() const;
  bool has_sound() const;
  // Frames handed to the sink since Open (tests, the benchmark).
  uint64_t frames_shown() const;
  // The movie clock in milliseconds since Run.
  uint32_t clock_ms();

 private:
  struct Impl;
  explicit MoviePlayer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// The one demuxer allowed for a file extension ("mpeg" for ".mpg", "avi",
// "asf" for ".wmv", "mp4"); empty for any other. `extension` is lower case
// with its dot.
std::string DemuxerForExtension(std::string_view extension);

}  // namespace platform::ffmpeg

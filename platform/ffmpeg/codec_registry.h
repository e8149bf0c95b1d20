#pragma once
// What the movie code may ask of the installed FFmpeg: whether a demuxer or a
// decoder of a given name exists. The start-up check for MPEG-1 movies asks
// this registry; tests put one of their own in its place.
//
// Main thread (SetCodecRegistry before any movie code runs).
namespace platform::ffmpeg {

class CodecRegistry {
 public:
  virtual ~CodecRegistry() = default;
  virtual bool HasDemuxer(const char* name) const = 0;
  virtual bool HasDecoder(const char* name) const = 0;
};

// The registry in use: FFmpeg's own unless a test set another.
const CodecRegistry& GetCodecRegistry();
// Null restores FFmpeg's own. The registry is borrowed.
void SetCodecRegistry(const CodecRegistry* registry);

}  // namespace platform::ffmpeg

#pragma once
// A plain FFmpeg decode loop (read, decode, sws_scale to BGRA), the yardstick
// the movie benchmark measures the player against. Not used by the engine.
#include <cstdint>
#include <string>

namespace platform::ffmpeg {

// Decodes every video frame of the file at `path` into a width x height BGRA
// buffer with `threads` decoder threads; answers the frames, or -1.
int64_t DecodePlain(const std::string& path, int width, int height, int threads);

}  // namespace platform::ffmpeg

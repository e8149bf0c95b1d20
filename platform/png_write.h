#pragma once
// Writes a picture as a PNG file: 8-bit RGBA, every alpha byte 255, compression
// level 1 (captures are written often and read rarely). The file is written
// atomically: a temporary file beside it, renamed over it when complete, so a
// failed write leaves any earlier file as it was.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// `bgra`: top-down rows of width x 4 bytes, blue, green, red, alpha (the alpha
// is not written: the picture is opaque). False with `error` set on failure.
bool write_png_opaque(const std::filesystem::path& path, const uint8_t* bgra, int width, int height,
                      std::string* error);

// The PNG bytes alone (for tests and for callers that store them elsewhere);
// empty on failure.
std::vector<uint8_t> encode_png_opaque(const uint8_t* bgra, int width, int height);

}  // namespace platform

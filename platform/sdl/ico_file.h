#pragma once
// Reads a Windows icon file (.ico) into straight-alpha RGBA pixels: the largest
// image it holds that is a 32-bit or 24-bit bitmap or a PNG. Every size and offset
// is checked against the file; a damaged file gives nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::sdl {

struct IconImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;  // rows top-down, 4 bytes a pixel
};

std::optional<IconImage> decode_ico(std::span<const uint8_t> file);

}  // namespace platform::sdl

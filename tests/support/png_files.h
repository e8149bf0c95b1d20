#pragma once
// PNG files for tests: pictures written as fixtures and captured frames read
// back, as 0xAARRGGBB pixels, top row first (test_support::raster::Image).
// Needs libpng (PNG::PNG) in the test's link.
#include <png.h>

#include <filesystem>
#include <vector>

#include "tests/support/raster_reference.h"

namespace test_support {

// Writes `image` as an 8-bit RGBA PNG; false when the file cannot be written.
inline bool WritePng(const std::filesystem::path& path, const raster::Image& image) {
  std::vector<uint8_t> rgba(image.px.size() * 4);
  for (size_t i = 0; i < image.px.size(); ++i) {
    const uint32_t p = image.px[i];
    rgba[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(p);
    rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.w);
  png.height = static_cast<png_uint_32>(image.h);
  png.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// The picture of a PNG file as RGBA; an empty image (w = 0) when it cannot be read.
inline raster::Image ReadPng(const std::filesystem::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return {};
  raster::Image image(static_cast<int>(png.width), static_cast<int>(png.height));
  for (size_t i = 0; i < image.px.size(); ++i) {
    image.px[i] = uint32_t{rgba[i * 4 + 3]} << 24 | uint32_t{rgba[i * 4 + 0]} << 16 |
                  uint32_t{rgba[i * 4 + 1]} << 8 | rgba[i * 4 + 2];
  }
  return image;
}

}  // namespace test_support

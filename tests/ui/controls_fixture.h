/*
 * Paints small control pictures from functions of the pixel position and encodes them as PNG in
 * memory. WritePictures passes each file name and its bytes to the caller's callback, which
 * decides where they go. The colour constants and Digit are the values painted, so changing one
 * changes the pictures too.
 */
#pragma once
// The pictures of the controls' fixtures (tests/fixtures/ui/controls*.json):
// every piece has one colour, so a test measures what it drew from pixels.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/images/png_fixture.h"

namespace controls_fixture {

// Colours are 0xAARRGGBB with full alpha.
constexpr uint32_t kTrack = 0xFF404040u;
constexpr uint32_t kSTrack = 0xFF303060u;
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr uint32_t kDarkRed = 0xFF800000u, kDarkGreen = 0xFF008000u, kDarkBlue = 0xFF000080u;
constexpr uint32_t kLeft = 0xFFFF8000u, kLoop = 0xFF00FF80u, kRight1 = 0xFF8000FFu,
                   kRight2 = 0xFFFF00FFu, kFrontRest = 0xFF101010u;
constexpr uint32_t kKnob0 = 0xFFF0F0F0u, kKnob1 = 0xFFFFFF00u;

// The digit is coded in the red byte: 3 gives 70, so 0xFF460030. Above 12 the value no longer fits
// in that byte.
inline uint32_t Digit(int d) {
  return 0xFF000000u | static_cast<uint32_t>(d * 20 + 10) << 16 | 0x30u;
}

inline std::string Png(int w, int h, const std::function<uint32_t(int, int)>& colour) {
  fixture::PngSpec spec;
  spec.width = w;
  spec.height = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      // Reorders ARGB to the samples' red, green, blue, alpha.
      for (int shift : {16, 8, 0, 24})
        spec.samples.push_back(static_cast<uint16_t>(c >> shift & 0xFF));
    }
  }
  const std::vector<uint8_t> bytes = fixture::WritePng(spec);
  // The string holds binary data, zero bytes included, so use its size.
  return std::string(bytes.begin(), bytes.end());
}

// Writes track.png, strack.png, digits.png, bar.png, knob.png and front.png.
inline void WritePictures(
    const std::function<void(const std::string&, const std::string&)>& write) {
  write("track.png", Png(16, 300, [](int, int) { return kTrack; }));
  write("strack.png", Png(200, 10, [](int, int) { return kSTrack; }));
  // Ten cells four pixels wide: x = 13 falls in digit 3.
  write("digits.png", Png(40, 6, [](int x, int) { return Digit(x / 4); }));
  // Bright left half, dark right half, in three ten-pixel rows: (20, 12) is kDarkGreen.
  write("bar.png", Png(32, 30, [](int x, int y) {
          const bool dark = x >= 16;
          if (y < 10) return dark ? kDarkRed : kRed;
          if (y < 20) return dark ? kDarkGreen : kGreen;
          return dark ? kDarkBlue : kBlue;
        }));
  write("knob.png", Png(16, 12, [](int x, int) { return x < 8 ? kKnob0 : kKnob1; }));
  write("front.png", Png(100, 12, [](int x, int) {
          if (x < 10) return kLeft;
          if (x < 40) return kLoop;
          if (x < 45) return kRight1;
          if (x < 50) return kRight2;
          return kFrontRest;
        }));
}

}  // namespace controls_fixture

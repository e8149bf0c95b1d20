#pragma once
// The plain per-pixel rules of the raster operations, written for readability
// rather than speed: the reference the layer tests compare every raster path
// with, and from which frame tests compute the picture a scene must give.
//
// Pixels are 0xAARRGGBB (blue in the lowest byte). Images are top row first.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace test_support::raster {

struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  Image() = default;
  Image(int width, int height, uint32_t fill = 0)
      : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint32_t& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// a x i / 255, truncated.
inline int T(int a, int i) { return a * i / 255; }
// Weight w of s over d.
inline int Mix(int w, int s, int d) { return T(w, s) + T(255 - w, d); }
// Channel c (0 blue, 1 green, 2 red, 3 alpha).
inline int Ch(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }
inline uint32_t Set(uint32_t p, int c, int v) {
  return (p & ~(0xFFu << (8 * c))) | (static_cast<uint32_t>(v & 0xFF) << (8 * c));
}
inline int A(uint32_t p) { return Ch(p, 3); }
// The colour of `from` with the alpha of `alpha_of`.
inline uint32_t Colour(uint32_t from, uint32_t alpha_of) {
  return (from & 0xFFFFFFu) | (alpha_of & 0xFF000000u);
}
// The colour channels of s over d at weight w; d keeps its alpha.
inline uint32_t MixColour(uint32_t d, uint32_t s, int w) {
  for (int c = 0; c < 3; ++c) d = Set(d, c, Mix(w, Ch(s, c), Ch(d, c)));
  return d;
}

// The over rule for a pixel with weight w != 0 (da == 0 handled by the caller).
inline uint32_t OverRef(uint32_t dp, uint32_t sp, int w) {
  const int da = A(dp);
  if (da == 255) return MixColour(dp, sp, w);
  const int a2 = da + T(w, 255 - da);
  const int w2 = w * 255 / a2;
  return Set(MixColour(dp, sp, w2), 3, a2);
}

// ---- Per-pixel rules of the blends sprites are drawn with ----

// BlendAlpha: the source's alpha as the weight; the destination keeps its alpha.
inline uint32_t BlendAlphaPixel(uint32_t dp, uint32_t sp) {
  if (A(sp) == 0) return dp;
  return A(sp) == 255 ? Colour(sp, dp) : MixColour(dp, sp, A(sp));
}

// BlendAlphaOpacity at opacity o (the root's blend of a software sprite).
inline uint32_t BlendAlphaOpacityPixel(uint32_t dp, uint32_t sp, int o) {
  if (o <= 0) return dp;
  if (o >= 255) return BlendAlphaPixel(dp, sp);
  const int w = T(o, A(sp));
  return w != 0 ? MixColour(dp, sp, w) : dp;
}

// CompositeOpacity at opacity o (a container's picture: builds alpha).
inline uint32_t CompositeOpacityPixel(uint32_t dp, uint32_t sp, int o) {
  if (o <= 0) return dp;
  const int w = T(std::min(o, 255), A(sp));
  if (w == 0) return dp;
  return A(dp) == 0 ? Set(Colour(sp, dp), 3, w) : OverRef(dp, sp, w);
}

// ---- Whole pictures ----

// `src` drawn into `dst` with its top-left corner at (x, y) by `rule`, only
// where both pictures are and inside [left, right) x [top, bottom) of `dst`.
template <class Rule>
void DrawImage(Image& dst, const Image& src, int x, int y, Rule rule, int left = 0, int top = 0,
               int right = 1 << 30, int bottom = 1 << 30) {
  for (int j = 0; j < src.h; ++j) {
    for (int i = 0; i < src.w; ++i) {
      const int dx = x + i, dy = y + j;
      if (!dst.inside(dx, dy) || dx < left || dy < top || dx >= right || dy >= bottom) continue;
      dst.at(dx, dy) = rule(dst.at(dx, dy), src.at(i, j));
    }
  }
}

}  // namespace test_support::raster

// The eleven blend modes. Each mixes f(s, d) over the destination with the weight
// w = T[opacity][source alpha]; a pixel with w = 0 stays as it is and the
// destination alpha is kept.
#include <algorithm>
#include <cmath>

#include "render/layer.h"
#include "render/raster_frame.h"
#include "render/raster_rules.h"

namespace render {

namespace {

using detail::Mark;
using detail::RowKernels;
using detail::Span;

int Multiply(int s, int d) { return s * d / 255; }

// A source above the destination clamps to 0, so the result stays a valid index for the multiply
// table.
int Subtract(int s, int d) { return d > s ? d - s : 0; }

// The inner division truncates, so the result rounds up: s = d = 128 gives 255 - 16129 / 255 = 255
// - 63 = 192.
int Screen(int s, int d) { return 255 - (255 - s) * (255 - d) / 255; }

int Overlay(int s, int d) {
  // The destination picks the branch. s * d / 255 is at least s + d - 255 even after truncation,
  // so this branch never exceeds 255.
  if (d >= 128) return 2 * (s + d - s * d / 255) - 255;
  return 2 * s * d / 255;
}

int Dodge(int s, int d) {
  // Avoids dividing by zero and makes a full source channel give 255 even over d = 0.
  if (s == 255) return 255;
  return std::min(d * 255 / (255 - s), 255);
}

int Burn(int s, int d) {
  if (s == 0) return 0;
  // c is zero or negative, and truncation rounds the result up: s = 128, d = 200 gives -14025 /
  // 128 = -109, so 146.
  const int c = (d - 255) * 255 / s;  // truncates toward zero
  return c < -254 ? 0 : c + 255;
}

int Darken(int s, int d) { return std::min(s, d); }

int Lighten(int s, int d) { return std::max(s, d); }

int SoftLight(int s, int d) {
  // The exponent falls from about 1.99 at s = 0 to 1 at s = 127 and 128, then to about 0.5 at s =
  // 255. Above 1 it darkens, below 1 it brightens: d = 64 becomes 16 at s = 0 and 127 at s = 255.
  const float e =
      s < 128 ? static_cast<float>(255 - s) * 0.0078125f : 128.0f / static_cast<float>(s);
  const float base = static_cast<float>(d) / 255.0f;
  const float p = static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(e)));
  return static_cast<int>(p * 255.0f);
}

// Overlay with the arguments swapped: here the source picks the branch.
int HardLight(int s, int d) {
  if (s >= 128) return std::min(2 * (s + d - s * d / 255) - 255, 255);
  return std::min(2 * s * d / 255, 255);
}

// s = 0 keeps d, and s = 255 inverts it to 255 - d.
int Exclusion(int s, int d) { return s + d - 2 * s * d / 255; }

// F must return 0..255, because Mix uses its result as a table index.
template <int (*F)(int, int)>
void BlendMode(ILayer& dst, int x, int y, int w, int h, ILayer* src, int sx, int sy,
               int opacity) {
  if (w <= 0 || h <= 0 || opacity <= 0) return;
  // An opacity above 255 would reach past the multiply table; 255 is full opacity.
  const int o = std::min(opacity, 255);
  Span r{x, y, w, h, sx, sy};
  if (!detail::Clip2(dst, src, r)) return;
  // The kernels argument is ignored, so the blend modes run this same scalar loop whichever raster
  // path is set.
  detail::Run2(dst, *src, r, Mark::kYes, [o](const RowKernels&, uint8_t* d, const uint8_t* s,
                                             int n) {
    const MulTable& t = detail::Table();
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
      const int wt = t[o][s[3]];
      if (wt == 0) continue;
      // Both products in Mix round down, so a channel can drop by one even where F returns d:
      // weight 64 with both at 100 gives 25 + 74 = 99.
      for (int c = 0; c < 3; ++c) d[c] = detail::Mix(t, wt, F(s[c], d[c]), d[c]);
    }
  });
}

}  // namespace

void ILayer::BlendMultiply(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity) {
  BlendMode<Multiply>(*this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::BlendSubtract(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity) {
  BlendMode<Subtract>(*this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::BlendScreen(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity) {
  BlendMode<Screen>(*this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::BlendOverlay(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity) {
  BlendMode<Overlay>(*this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::BlendDodge(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity) {
  BlendMode<Dodge>(*this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::BlendBurn(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity) {
  BlendMode<Burn>(*this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::BlendDarken(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity) {
  BlendMode<Darken>(*this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::BlendLighten(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity) {
  BlendMode<Lighten>(*this, x, y, w, h, src, sx, sy, opacity);
}

// Costs three pow calls for each pixel with a nonzero weight.
void ILayer::BlendSoftLight(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                            int opacity) {
  BlendMode<SoftLight>(*this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::BlendHardLight(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                            int opacity) {
  BlendMode<HardLight>(*this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::BlendExclusion(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                            int opacity) {
  BlendMode<Exclusion>(*this, x, y, w, h, src, sx, sy, opacity);
}

}  // namespace render

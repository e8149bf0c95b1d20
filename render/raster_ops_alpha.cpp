// Alpha-channel arithmetic, colour keys and the other per-pixel copies.
#include <cmath>
#include <cstring>

#include "render/layer.h"
#include "render/raster_frame.h"
#include "render/raster_rules.h"

namespace render {

using detail::Mark;
using detail::RowKernels;
using detail::Span;

namespace {

// Runs a per-pixel rule fn(table, d, s) over a clipped two-layer rectangle.
template <class Fn>
void PerPixel2(ILayer& dst, int x, int y, int w, int h, ILayer* src, int sx, int sy, Mark mark,
               Fn fn) {
  Span r{x, y, w, h, sx, sy};
  // Clip2 also answers false for a null src, so the dereference below is reached only with a real
  // layer.
  if (!detail::Clip2(dst, src, r)) return;
  // The kernel table is ignored: the rule runs pixel by pixel whether or not the layers overlap.
  // Since Run2 may join all rows into one run, fn must not depend on a pixel's position.
  detail::Run2(dst, *src, r, mark, [&fn](const RowKernels&, uint8_t* d, const uint8_t* s, int n) {
    const MulTable& t = detail::Table();
    for (int i = 0; i < n; ++i, d += 4, s += 4) fn(t, d, s);
  });
}

// Adds in int before limiting, so 200 + 100 gives 255 where a byte sum would wrap to 44.
inline uint8_t AddClamped(int a, int b) { return static_cast<uint8_t>(a + b > 255 ? 255 : a + b); }

// Both sides lose their top byte, so neither the source's alpha nor the key's affects the match:
// keys 0xFF00FF00 and 0x0000FF00 select the same pixels.
inline bool KeyMatches(const uint8_t* s, uint32_t key) {
  return (detail::LoadPixel(s) & 0xFFFFFFu) == (key & 0xFFFFFFu);
}

}  // namespace

void ILayer::CopyAlphaFactor(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                             float factor) {
  // A factor that is not a number does nothing, as a negative one does.
  if (w <= 0 || h <= 0 || !(factor >= 0.0f)) return;
  if (factor >= 1.0f) {
    CopyAlpha(x, y, w, h, src, sx, sy);
    return;
  }
  PerPixel2(*this, x, y, w, h, src, sx, sy, Mark::kNo,
            [factor](const MulTable&, uint8_t* d, const uint8_t* s) {
              // Truncates towards zero: alpha 255 at factor 0.5 gives 127. The factor lies in 0 to
              // 1 here, so the result fits a byte; 0 clears the alpha.
              d[3] = static_cast<uint8_t>(static_cast<int>(static_cast<float>(s[3]) * factor));
            });
}

void ILayer::CopyAlphaOpacity(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                              int opacity) {
  // Opacity 0 is let through on purpose of the rule: it writes alpha 0 over the rectangle. A
  // negative value must stop here, as it would index in front of the table.
  if (w <= 0 || h <= 0 || opacity < 0) return;
  if (opacity >= 255) {
    CopyAlpha(x, y, w, h, src, sx, sy);
    return;
  }
  PerPixel2(*this, x, y, w, h, src, sx, sy, Mark::kNo,
            [opacity](const MulTable& t, uint8_t* d, const uint8_t* s) { d[3] = t[opacity][s[3]]; });
}

void ILayer::AddAlpha(int x, int y, int w, int h, ILayer* src, int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  PerPixel2(*this, x, y, w, h, src, sx, sy, Mark::kNo,
            [](const MulTable&, uint8_t* d, const uint8_t* s) { d[3] = AddClamped(d[3], s[3]); });
}

void ILayer::MultiplyAlpha(int x, int y, int w, int h, ILayer* src, int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  PerPixel2(*this, x, y, w, h, src, sx, sy, Mark::kNo,
            [](const MulTable& t, uint8_t* d, const uint8_t* s) {
              // A zero alpha stays zero whatever the factor, so the write is skipped. Otherwise
              // 255 in the source keeps the value, and 128 with 128 gives 16384 / 255, rounded
              // down to 64.
              if (d[3] != 0) d[3] = t[d[3]][s[3]];
            });
}

void ILayer::AddAlphaOpacity(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                             int opacity) {
  if (w <= 0 || h <= 0 || opacity < 0) return;
  if (opacity >= 255) {
    AddAlpha(x, y, w, h, src, sx, sy);
    return;
  }
  PerPixel2(*this, x, y, w, h, src, sx, sy, Mark::kNo,
            [opacity](const MulTable& t, uint8_t* d, const uint8_t* s) {
              // The source alpha is scaled first and the sum limited after: 100 plus alpha 200 at
              // opacity 128 is 100 + 100 = 200.
              d[3] = AddClamped(d[3], t[opacity][s[3]]);
            });
}

void ILayer::CopyColorKey(int x, int y, int w, int h, ILayer* src, int sx, int sy, uint32_t key) {
  if (w <= 0 || h <= 0) return;
  PerPixel2(*this, x, y, w, h, src, sx, sy, Mark::kYes,
            [key](const MulTable&, uint8_t* d, const uint8_t* s) {
              // Source alpha plays no part: a fully transparent pixel still hands over its colour
              // if it differs from the key. The destination's alpha stays.
              if (!KeyMatches(s, key)) detail::CopyColour(d, s);
            });
}

void ILayer::BlendColorKey(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                           uint32_t key) {
  if (w <= 0 || h <= 0) return;
  PerPixel2(*this, x, y, w, h, src, sx, sy, Mark::kYes,
            [key](const MulTable& t, uint8_t* d, const uint8_t* s) {
              const int sa = s[3];
              // The key is tested ahead of the alpha cases, so a key-coloured pixel is left out
              // even when opaque.
              if (sa == 0 || KeyMatches(s, key)) return;
              if (sa == 255) {
                detail::CopyColour(d, s);
              } else {
                detail::MixColour(t, d, s, sa);
              }
            });
}

void ILayer::MaskColorKey(int x, int y, int w, int h, ILayer* src, int sx, int sy, uint32_t key,
                          uint32_t value) {
  if (w <= 0 || h <= 0) return;
  PerPixel2(*this, x, y, w, h, src, sx, sy, Mark::kYes,
            [key, value](const MulTable&, uint8_t* d, const uint8_t* s) {
              // Writes every pixel of the rectangle, alpha included: pixels off the key become 0
              // and do not keep what was there.
              detail::StorePixel(d, KeyMatches(s, key) ? value : 0u);
            });
}

void ILayer::AlphaToGray(int x, int y, int w, int h, ILayer* src, int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  PerPixel2(*this, x, y, w, h, src, sx, sy, Mark::kYes,
            [](const MulTable&, uint8_t* d, const uint8_t* s) {
              // Multiplying by 0x010101 repeats the alpha in the three colour bytes: 0x80 gives
              // 0xFF808080. The product is at most 0xFFFFFF, so it never carries into the opaque
              // top byte.
              detail::StorePixel(d, 0xFF000000u + s[3] * 0x010101u);
            });
}

void ILayer::CopyInverted(int x, int y, int w, int h, ILayer* src, int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  PerPixel2(*this, x, y, w, h, src, sx, sy, Mark::kYes,
            [](const MulTable&, uint8_t* d, const uint8_t* s) {
              // Inverts the three colour channels, 40 becoming 215, and leaves the destination's
              // own alpha rather than taking the source's.
              for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(255 - s[c]);
            });
}

}  // namespace render

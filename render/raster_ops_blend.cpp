// Copies, alpha blending, cross-fades and over compositing.
#include <algorithm>
#include <cstring>

#include "render/layer.h"
#include "render/raster_frame.h"
#include "render/raster_rules.h"

namespace render {

using detail::Mark;
using detail::RowKernels;
using detail::Span;

// Mode 1 moves whole pixels, alpha included; every other mode value copies the colour and keeps
// the destination's alpha.
void ILayer::Copy(int x, int y, int w, int h, ILayer* src, int sx, int sy, int mode) {
  if (w <= 0 || h <= 0) return;
  Span r{x, y, w, h, sx, sy};
  // This clip must come before src is dereferenced: it is also the null check for src.
  if (!detail::Clip2(*this, src, r)) return;
  if (mode == 1) {
    // Whole rows as memory blocks (a memory move where a layer copies onto itself).
    detail::Run2(*this, *src, r, Mark::kYes,
                 [](const RowKernels& k, uint8_t* d, const uint8_t* s, int n) { k.copy(d, s, n); });
    return;
  }
  detail::Run2(*this, *src, r, Mark::kYes,
               [](const RowKernels& k, uint8_t* d, const uint8_t* s, int n) {
                 k.copy_colour(d, s, n);
               });
}

void ILayer::BlendAlpha(int x, int y, int w, int h, ILayer* src, int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  Span r{x, y, w, h, sx, sy};
  if (!detail::Clip2(*this, src, r)) return;
  detail::Run2(*this, *src, r, Mark::kYes,
               [](const RowKernels& k, uint8_t* d, const uint8_t* s, int n) {
                 // Run2 chooses k: the scalar table when the two rectangles may share memory, else
                 // the active one. Calling ActiveKernels here instead would lose that choice.
                 k.blend_alpha(d, s, n);
               });
}

void ILayer::CopyVisible(int x, int y, int w, int h, ILayer* src, int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  Span r{x, y, w, h, sx, sy};
  if (!detail::Clip2(*this, src, r)) return;
  detail::Run2(*this, *src, r, Mark::kYes,
               [](const RowKernels&, uint8_t* d, const uint8_t* s, int n) {
                 for (int i = 0; i < n; ++i, d += 4, s += 4) {
                   // A test and not a blend: a source pixel of alpha 1 replaces an opaque
                   // destination pixel completely, alpha too, while alpha 0 leaves it alone.
                   if (s[3] != 0) std::memcpy(d, s, 4);
                 }
               });
}

void ILayer::CopyAlpha(int x, int y, int w, int h, ILayer* src, int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  Span r{x, y, w, h, sx, sy};
  if (!detail::Clip2(*this, src, r)) return;
  detail::Run2(*this, *src, r, Mark::kYes,
               [](const RowKernels&, uint8_t* d, const uint8_t* s, int n) {
                 for (int i = 0; i < n; ++i, d += 4, s += 4) d[3] = s[3];
               });
}

void ILayer::BlendConstant(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity,
                           int with_alpha) {
  if (w <= 0 || h <= 0 || opacity <= 0) return;
  // The opacity kernels are specified for 0 < o < 255, so both ends are settled before the kernel
  // runs: nothing at 0 or below, a plain copy from 255 up.
  if (opacity >= 255) {
    Copy(x, y, w, h, src, sx, sy, 1);
    return;
  }
  Span r{x, y, w, h, sx, sy};
  if (!detail::Clip2(*this, src, r)) return;
  // Only exactly 1 turns the alpha mix on; other non-zero values count as off.
  const bool alpha_too = with_alpha == 1;
  detail::Run2(*this, *src, r, Mark::kYes,
               [opacity, alpha_too](const RowKernels& k, uint8_t* d, const uint8_t* s, int n) {
                 k.blend_constant(d, s, n, opacity, alpha_too);
               });
}

void ILayer::CrossFade(int x, int y, int w, int h, ILayer* src, int sx, int sy, int weight,
                       ILayer* second) {
  if (w <= 0 || h <= 0 || weight <= 0) return;
  // Tested before the null check on second, because at full weight the second source is not read
  // and may be null.
  if (weight >= 255) {
    Copy(x, y, w, h, src, sx, sy, 1);
    return;
  }
  if (second == nullptr) return;
  Span r{x, y, w, h, sx, sy};
  // The second source is read at the destination's coordinates, not at sx, sy, so the rectangle is
  // also cut to its size. Without this a smaller second layer would be read past its end.
  if (!detail::Clip2(*this, src, r, second)) return;
  // The weight belongs to src, passed as p; second, passed as f, gets 255 - weight.
  detail::Run3(*this, *src, *second, r, Mark::kYes,
               [weight](const RowKernels& k, uint8_t* d, const uint8_t* p, const uint8_t* f,
                        int n) { k.cross_fade(d, p, f, n, weight); });
}

void ILayer::BlendAlphaOpacity(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                               int opacity) {
  if (w <= 0 || h <= 0 || opacity <= 0) return;
  // At full opacity the scaled weight would equal the source alpha, since T[255][x] = x, so the
  // plain blend takes over.
  if (opacity >= 255) {
    BlendAlpha(x, y, w, h, src, sx, sy);
    return;
  }
  Span r{x, y, w, h, sx, sy};
  if (!detail::Clip2(*this, src, r)) return;
  detail::Run2(*this, *src, r, Mark::kYes,
               [opacity](const RowKernels& k, uint8_t* d, const uint8_t* s, int n) {
                 k.blend_alpha_opacity(d, s, n, opacity);
               });
}

void ILayer::CompositeOpacity(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                              int opacity) {
  if (w <= 0 || h <= 0 || opacity <= 0) return;
  // An opacity above 255 would reach past the multiply table; 255 is full opacity.
  const int o = std::min(opacity, 255);
  Span r{x, y, w, h, sx, sy};
  if (!detail::Clip2(*this, src, r)) return;
  detail::Run2(*this, *src, r, Mark::kYes,
               [o](const RowKernels& k, uint8_t* d, const uint8_t* s, int n) {
                 k.composite_opacity(d, s, n, o);
               });
}

void ILayer::Composite(int x, int y, int w, int h, ILayer* src, int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  Span r{x, y, w, h, sx, sy};
  if (!detail::Clip2(*this, src, r)) return;
  detail::Run2(*this, *src, r, Mark::kYes,
               [](const RowKernels& k, uint8_t* d, const uint8_t* s, int n) {
                 k.composite(d, s, n);
               });
}

void ILayer::CompositeWeighted(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                               int weight) {
  if (w <= 0 || h <= 0) return;
  Span r{x, y, w, h, sx, sy};
  if (!detail::Clip2(*this, src, r)) return;
  // The weight is a byte: taken modulo 256 (which also keeps every index in the table).
  const int g = weight & 0xFF;
  detail::Run2(*this, *src, r, Mark::kYes,
               [g](const RowKernels&, uint8_t* d, const uint8_t* s, int n) {
                 const MulTable& t = detail::Table();
                 for (int i = 0; i < n; ++i, d += 4, s += 4) {
                   const int sa = s[3];
                   const int da = d[3];
                   if (sa == 0) continue;
                   // The weight g has no say in this case or the next: it counts only where both
                   // pixels are partly transparent.
                   if (sa == 255 || da == 0) {
                     std::memcpy(d, s, 4);
                   } else if (da == 255) {
                     detail::MixColour(t, d, s, sa);
                   } else {
                     // Coverage of both layers: sa = da = 128 gives 128 + T[128][127] = 128 + 63 =
                     // 191. As da is at least 1 here, the division below never meets zero.
                     const int a2 = da + t[sa][255 - da];
                     // The source's share of g. For sa below 255, a2 is never less than sa, so w2
                     // stays within 0 to g and both table indexes are in range. With g = 255 and
                     // the alphas above, 32640 / 191 gives 170, leaving 85 for the destination.
                     const int w2 = g * sa / a2;
                     for (int c = 0; c < 3; ++c) {
                       // The two weights add up to g, so the sum fits a byte and a g below 255
                       // darkens the result. With weights 170 and 85, source 200 over 100 gives
                       // 133 + 33 = 166.
                       d[c] = static_cast<uint8_t>(t[w2][s[c]] + t[(g - w2) & 0xFF][d[c]]);
                     }
                     // The stored alpha does not depend on g, which scales the colour only.
                     d[3] = static_cast<uint8_t>(a2);
                   }
                 }
               });
}

}  // namespace render

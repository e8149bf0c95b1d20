// One-layer colour effects, fills and clears.
#include "render/layer.h"
#include "render/raster_frame.h"
#include "render/raster_rules.h"

namespace render {

using detail::Mark;
using detail::Span;

namespace {

// Runs a per-pixel rule fn(table, d) over a clipped one-layer rectangle.
template <class Fn>
void PerPixel1(ILayer& dst, int x, int y, int w, int h, Fn fn) {
  Span r{x, y, w, h, x, y};
  if (!detail::Clip1(dst, r)) return;
  // Run1 may pass the rectangle as one run of w * h pixels or walk rows bottom-up, so fn may use
  // only the pixel it is given.
  detail::Run1(dst, r, Mark::kYes, [&fn](uint8_t* d, int n) {
    const MulTable& t = detail::Table();
    for (int i = 0; i < n; ++i, d += 4) fn(t, d);
  });
}

// Runs a row kernel over a clipped one-layer rectangle.
template <class Row>
void Rows1(ILayer& dst, int x, int y, int w, int h, Row row) {
  Span r{x, y, w, h, x, y};
  if (!detail::Clip1(dst, r)) return;
  // With a single layer there is no second rectangle to overlap, so the active table can be taken
  // without the check Run2 makes.
  const detail::RowKernels& k = detail::ActiveKernels();
  detail::Run1(dst, r, Mark::kYes, [&k, &row](uint8_t* d, int n) { row(k, d, n); });
}

// The weights add up to 1023, not 1024, so the result stays within 0 to 254: white gives 260865 >>
// 10 = 254.
inline int Luma(const uint8_t* d) { return (306 * d[2] + 600 * d[1] + 117 * d[0]) >> 10; }

}  // namespace

void ILayer::AverageColor(int x, int y, int w, int h, uint32_t colour) {
  if (w <= 0 || h <= 0) return;
  const int c0 = colour & 0xFF, c1 = (colour >> 8) & 0xFF, c2 = (colour >> 16) & 0xFF;
  PerPixel1(*this, x, y, w, h, [c0, c1, c2](const MulTable&, uint8_t* d) {
    // The sum is formed in int, so 255 + 255 does not wrap before the shift. Odd sums round down:
    // 100 and 51 give 75.
    d[0] = static_cast<uint8_t>((d[0] + c0) >> 1);
    d[1] = static_cast<uint8_t>((d[1] + c1) >> 1);
    d[2] = static_cast<uint8_t>((d[2] + c2) >> 1);
  });
}

void ILayer::HalveColor(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  PerPixel1(*this, x, y, w, h, [](const MulTable&, uint8_t* d) {
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] >> 1);
  });
}

void ILayer::Invert(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  PerPixel1(*this, x, y, w, h, [](const MulTable&, uint8_t* d) {
    // Applying this twice restores the colour, since 255 - (255 - v) = v; alpha is untouched.
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(255 - d[c]);
  });
}

void ILayer::Grayscale(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  PerPixel1(*this, x, y, w, h, [](const MulTable&, uint8_t* d) {
    const uint8_t v = static_cast<uint8_t>(Luma(d));
    d[0] = d[1] = d[2] = v;
  });
}

void ILayer::Sepia(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  PerPixel1(*this, x, y, w, h, [](const MulTable& t, uint8_t* d) {
    // Must be taken before the writes below, which overwrite the channels it reads. White has v =
    // 254 and becomes 144, 199, 239 in d[0], d[1], d[2].
    const int v = Luma(d);
    d[0] = t[145][v];
    d[1] = t[200][v];
    d[2] = t[240][v];
  });
}

void ILayer::Clear(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  Rows1(*this, x, y, w, h,
        [](const detail::RowKernels& k, uint8_t* d, int n) { k.fill(d, n, 0u); });
}

// An empty layer needs no test here, because Clear returns on a zero or negative size.
void ILayer::ClearAll() { Clear(0, 0, GetWidth(), GetHeight()); }

void ILayer::FillColor(int x, int y, int w, int h, uint32_t colour, int whole) {
  if (w <= 0 || h <= 0) return;
  // Non-zero writes all 32 bits, so the colour's top byte becomes the alpha; zero keeps each
  // pixel's alpha and ignores that byte.
  if (whole != 0) {
    Rows1(*this, x, y, w, h,
          [colour](const detail::RowKernels& k, uint8_t* d, int n) { k.fill(d, n, colour); });
  } else {
    Rows1(*this, x, y, w, h, [colour](const detail::RowKernels& k, uint8_t* d, int n) {
      k.fill_colour(d, n, colour);
    });
  }
}

void ILayer::BlendColor(int x, int y, int w, int h, uint32_t colour) {
  if (w <= 0 || h <= 0) return;
  const int a = static_cast<int>(colour >> 24);
  Span r{x, y, w, h, x, y};
  // Clipped ahead of the alpha cases, so a rectangle outside the layer neither locks nor marks it,
  // whatever the alpha.
  if (!detail::Clip1(*this, r)) return;
  if (a == 255) {
    // Locked and marked here as well, then filled with the colour channels.
    detail::LayerLock lock(*this);
    MarkModified();
    // FillColor locks the layer again through Run1 while this lock is held, so Lock and Unlock
    // have to nest. The rectangle is already clipped, and clipping it again changes nothing.
    FillColor(r.x, r.y, r.w, r.h, colour & 0xFFFFFFu, 0);
    return;
  }
  const int c0 = colour & 0xFF, c1 = (colour >> 8) & 0xFF, c2 = (colour >> 16) & 0xFF;
  detail::Run1(*this, r, Mark::kYes, [a, c0, c1, c2](uint8_t* d, int n) {
    if (a == 0) return;  // locked and marked, but nothing changes
    const MulTable& t = detail::Table();
    for (int i = 0; i < n; ++i, d += 4) {
      // The weight is 1 to 254 by now, as 0 and 255 have left above. d[3] is not written, so the
      // colour's alpha acts as weight only.
      d[0] = detail::Mix(t, a, c0, d[0]);
      d[1] = detail::Mix(t, a, c1, d[1]);
      d[2] = detail::Mix(t, a, c2, d[2]);
    }
  });
}

void ILayer::FillAlpha(int x, int y, int w, int h, int alpha) {
  if (w <= 0 || h <= 0) return;
  // Taken modulo 256, not limited: 256 stores 0 and -1 stores 255.
  const uint8_t v = static_cast<uint8_t>(alpha & 0xFF);
  PerPixel1(*this, x, y, w, h, [v](const MulTable&, uint8_t* d) { d[3] = v; });
}

void ILayer::HalveAlpha(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  // Rounds down, so repeated calls fade out completely: 255 goes to 127, 63, 31, 15, 7, 3, 1 and
  // reaches 0 on the eighth.
  PerPixel1(*this, x, y, w, h,
            [](const MulTable&, uint8_t* d) { d[3] = static_cast<uint8_t>(d[3] >> 1); });
}

}  // namespace render

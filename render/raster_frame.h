#pragma once
// The common frame of the raster operations: clipping against every layer taking
// part, locking, marking, and the row walk by each layer's own row step.
// Internal to the render library.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "render/layer.h"
#include "render/raster_kernels.h"

namespace render::detail {

// A destination rectangle and the position of the first source's rectangle.
struct Span {
  int x, y, w, h;
  int sx, sy;
};

// A layer's size for clipping: a layer without pixels counts as empty.
inline int64_t ClipWidth(ILayer& layer) {
  return layer.GetBits() != nullptr ? std::max(layer.GetWidth(), 0) : 0;
}
inline int64_t ClipHeight(ILayer& layer) {
  return layer.GetBits() != nullptr ? std::max(layer.GetHeight(), 0) : 0;
}

// Shrinks one axis so that both positions start inside and the run fits both
// sizes. 64-bit, so no position plus length can overflow.
inline void ClipAxis(int64_t& d, int64_t& s, int64_t& len, int64_t dsize, int64_t ssize) {
  if (d < 0) {
    s -= d;
    len += d;
    d = 0;
  }
  if (s < 0) {
    d -= s;
    len += s;
    s = 0;
  }
  len = std::min({len, dsize - d, ssize - s});
}

// Clips a one-layer rectangle. False when nothing is left.
inline bool Clip1(ILayer& dst, Span& r) {
  int64_t x = r.x, y = r.y, w = r.w, h = r.h, sx = r.x, sy = r.y;
  const int64_t dw = ClipWidth(dst), dh = ClipHeight(dst);
  ClipAxis(x, sx, w, dw, dw);
  ClipAxis(y, sy, h, dh, dh);
  if (w <= 0 || h <= 0) return false;
  r = Span{int(x), int(y), int(w), int(h), int(x), int(y)};
  return true;
}

// Clips a two-layer rectangle, and against a second source read at the
// destination's coordinates when one is given. False when nothing is left.
inline bool Clip2(ILayer& dst, ILayer* src, Span& r, ILayer* second = nullptr) {
  if (src == nullptr) return false;
  int64_t x = r.x, y = r.y, w = r.w, h = r.h, sx = r.sx, sy = r.sy;
  ClipAxis(x, sx, w, ClipWidth(dst), ClipWidth(*src));
  ClipAxis(y, sy, h, ClipHeight(dst), ClipHeight(*src));
  if (second != nullptr) {
    w = std::min(w, ClipWidth(*second) - x);
    h = std::min(h, ClipHeight(*second) - y);
  }
  if (w <= 0 || h <= 0) return false;
  r = Span{int(x), int(y), int(w), int(h), int(sx), int(sy)};
  return true;
}

// Locks on construction, unlocks on destruction, so layers are unlocked in the
// reverse order of locking even if a step throws.
class LayerLock {
 public:
  explicit LayerLock(ILayer& layer) : m_layer(layer) { m_layer.Lock(); }
  ~LayerLock() { m_layer.Unlock(); }
  LayerLock(const LayerLock&) = delete;
  LayerLock& operator=(const LayerLock&) = delete;

 private:
  ILayer& m_layer;
};

enum class Mark { kYes, kNo };

// The first byte of a rectangle's top row and the step to its next row.
struct RowCursor {
  uint8_t* first;
  ptrdiff_t step;
  uint8_t* row(int i) const { return first + static_cast<ptrdiff_t>(i) * step; }
};

inline RowCursor CursorAt(ILayer& layer, int x, int y) {
  return RowCursor{layer.GetBits() + layer.GetPixelOffset(x, y), layer.GetRowStep()};
}

// True when the memory of two rectangles of w x h pixels may overlap: the vector
// kernels then give way to the scalar ones, which keep the pixel order.
inline bool MayOverlap(const RowCursor& a, const RowCursor& b, int w, int h) {
  auto extent = [w, h](const RowCursor& c, uintptr_t& lo, uintptr_t& hi) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(c.first);
    const uintptr_t last = reinterpret_cast<uintptr_t>(c.row(h - 1));
    lo = std::min(first, last);
    hi = std::max(first, last) + static_cast<uintptr_t>(w) * 4u;
  };
  uintptr_t alo, ahi, blo, bhi;
  extent(a, alo, ahi);
  extent(b, blo, bhi);
  return alo < bhi && blo < ahi;
}

// Calls visit(i) for the rows 0..h-1: top to bottom, or in the order of rising
// addresses when `ascending` and the rows run bottom-up in memory. Where no row
// reads what another writes the order cannot change the result, and rising
// addresses are what the hardware prefetcher follows best.
template <class Visit>
void ForRows(int h, bool ascending, const RowCursor& d, Visit&& visit) {
  if (ascending && d.step < 0) {
    for (int i = h - 1; i >= 0; --i) visit(i);
  } else {
    for (int i = 0; i < h; ++i) visit(i);
  }
}

// Where every rectangle's rows follow each other in memory in the same direction
// (whole rows of layers of one width and row order), the rectangle is one run of
// w x h pixels starting at the lowest address: true, with `first` set to the
// offset of that run from each cursor's first byte.
inline bool OneRun(const RowCursor& d, std::initializer_list<const RowCursor*> others, int w, int h,
                   ptrdiff_t& first) {
  if (d.step != static_cast<ptrdiff_t>(w) * 4 && d.step != -static_cast<ptrdiff_t>(w) * 4) {
    return false;
  }
  if (static_cast<int64_t>(w) * h > INT32_MAX) return false;
  for (const RowCursor* c : others) {
    if (c->step != d.step) return false;
  }
  first = d.step < 0 ? static_cast<ptrdiff_t>(h - 1) * d.step : 0;
  return true;
}

// Walks a one-layer rectangle (already clipped): row(d, n) per row. Each pixel
// depends only on itself, so the rows may go in any order.
template <class Row>
void Run1(ILayer& dst, const Span& r, Mark mark, Row&& row) {
  LayerLock lock(dst);
  if (mark == Mark::kYes) dst.MarkModified();
  const RowCursor d = CursorAt(dst, r.x, r.y);
  ptrdiff_t first;
  if (OneRun(d, {}, r.w, r.h, first)) {
    row(d.first + first, r.w * r.h);
    return;
  }
  ForRows(r.h, true, d, [&](int i) { row(d.row(i), r.w); });
}

// Walks a two-layer rectangle (already clipped): row(kernels, d, s, n) per row.
// Where the two rectangles may share memory, the scalar kernels walk the rows top
// to bottom, pixel by pixel, as the rules are stated.
template <class Row>
void Run2(ILayer& dst, ILayer& src, const Span& r, Mark mark, Row&& row) {
  LayerLock lock_dst(dst);
  LayerLock lock_src(src);
  if (mark == Mark::kYes) dst.MarkModified();
  const RowCursor d = CursorAt(dst, r.x, r.y);
  const RowCursor s = CursorAt(src, r.sx, r.sy);
  const bool overlap = MayOverlap(d, s, r.w, r.h);
  const RowKernels& k = overlap ? kScalarKernels : ActiveKernels();
  ptrdiff_t first;
  if (!overlap && OneRun(d, {&s}, r.w, r.h, first)) {
    row(k, d.first + first, s.first + first, r.w * r.h);
    return;
  }
  ForRows(r.h, !overlap, d, [&](int i) { row(k, d.row(i), s.row(i), r.w); });
}

// Walks a rectangle with two sources, the second read at the destination's
// coordinates: row(kernels, d, s, f, n) per row.
template <class Row>
void Run3(ILayer& dst, ILayer& src, ILayer& second, const Span& r, Mark mark, Row&& row) {
  LayerLock lock_dst(dst);
  LayerLock lock_src(src);
  LayerLock lock_second(second);
  if (mark == Mark::kYes) dst.MarkModified();
  const RowCursor d = CursorAt(dst, r.x, r.y);
  const RowCursor s = CursorAt(src, r.sx, r.sy);
  const RowCursor f = CursorAt(second, r.x, r.y);
  const bool overlap = MayOverlap(d, s, r.w, r.h) || MayOverlap(d, f, r.w, r.h);
  const RowKernels& k = overlap ? kScalarKernels : ActiveKernels();
  ptrdiff_t first;
  if (!overlap && OneRun(d, {&s, &f}, r.w, r.h, first)) {
    row(k, d.first + first, s.first + first, f.first + first, r.w * r.h);
    return;
  }
  ForRows(r.h, !overlap, d, [&](int i) { row(k, d.row(i), s.row(i), f.row(i), r.w); });
}

}  // namespace render::detail

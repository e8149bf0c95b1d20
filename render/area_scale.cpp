#include "render/area_scale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace render {

namespace {

// One source pixel's weight in a target pixel.
struct Tap {
  int32_t index;  // source pixel, in layer coordinates
  uint32_t weight;
};

// The taps of target pixels i0 to i1 - 1 of one axis: `first[i - i0]` to
// `first[i - i0 + 1]` index `taps`. Source pixels outside [0, limit) are left out.
struct AxisMap {
  std::vector<uint32_t> first;
  std::vector<Tap> taps;
};

AxisMap MapAxis(int origin, int source_extent, int target_extent, int limit, int i0, int i1) {
  AxisMap map;
  map.first.reserve(static_cast<size_t>(i1 - i0) + 1);
  const int64_t s = source_extent;
  const int64_t t = target_extent;
  for (int64_t i = i0; i < i1; ++i) {
    map.first.push_back(static_cast<uint32_t>(map.taps.size()));
    const int64_t lo = i * s;
    const int64_t hi = lo + s;
    for (int64_t j = lo / t; j * t < hi && j < s; ++j) {
      const int64_t overlap = std::min(hi, (j + 1) * t) - std::max(lo, j * t);
      const int64_t at = origin + j;
      if (overlap <= 0 || at < 0 || at >= limit) continue;
      map.taps.push_back({static_cast<int32_t>(at), static_cast<uint32_t>(overlap)});
    }
  }
  map.first.push_back(static_cast<uint32_t>(map.taps.size()));
  return map;
}

void CopyColours(ILayer& dst, int dx, int dy, int w, int h, ILayer& src, int sx, int sy) {
  // Clip to both layers (equal extents: a plain copy with alpha 255).
  int x0 = 0, y0 = 0, x1 = w, y1 = h;
  x0 = std::max({x0, -dx, -sx});
  y0 = std::max({y0, -dy, -sy});
  x1 = std::min({x1, dst.GetWidth() - dx, src.GetWidth() - sx});
  y1 = std::min({y1, dst.GetHeight() - dy, src.GetHeight() - sy});
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* s = src.GetPixelPtr(sx + x0, sy + y);
    uint8_t* d = dst.GetPixelPtr(dx + x0, dy + y);
    for (int x = x0; x < x1; ++x, s += 4, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = 255;
    }
  }
}

}  // namespace

void AreaScale(ILayer& dst, int dx, int dy, int dw, int dh, ILayer& src, int sx, int sy, int sw,
               int sh) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || &dst == &src) return;
  if (dst.GetBits() == nullptr || src.GetBits() == nullptr) return;
  src.Lock();
  dst.Lock();
  if (dw == sw && dh == sh) {
    CopyColours(dst, dx, dy, dw, dh, src, sx, sy);
  } else {
    // Only the target columns and rows that exist are computed.
    const int ix0 = std::max(0, -dx), ix1 = std::min(dw, dst.GetWidth() - dx);
    const int iy0 = std::max(0, -dy), iy1 = std::min(dh, dst.GetHeight() - dy);
    if (ix0 < ix1 && iy0 < iy1) {
      const AxisMap mx = MapAxis(sx, sw, dw, src.GetWidth(), ix0, ix1);
      const AxisMap my = MapAxis(sy, sh, dh, src.GetHeight(), iy0, iy1);
      // Per target column, the weighted sums over its source pixels: a weight
      // product is at most sw * sh < 2^62 / 255 for layers of 2^31 - 1 a side
      // at most, so the sums stay exact in 64 bits for every layer the engine
      // allows (16384 a side).
      const size_t columns = static_cast<size_t>(ix1 - ix0);
      std::vector<uint64_t> acc(columns * 3);
      std::vector<uint64_t> wx_sum(columns);
      for (int i = ix0; i < ix1; ++i) {
        uint64_t sum = 0;
        const size_t c = static_cast<size_t>(i - ix0);
        for (uint32_t k = mx.first[c]; k < mx.first[c + 1]; ++k) sum += mx.taps[k].weight;
        wx_sum[static_cast<size_t>(i - ix0)] = sum;
      }
      for (int iy = iy0; iy < iy1; ++iy) {
        std::fill(acc.begin(), acc.end(), 0);
        uint64_t wy_sum = 0;
        const size_t r = static_cast<size_t>(iy - iy0);
        for (uint32_t ky = my.first[r]; ky < my.first[r + 1]; ++ky) {
          const Tap ty = my.taps[ky];
          wy_sum += ty.weight;
          const uint8_t* line = src.GetPixelPtr(0, ty.index);
          for (size_t c = 0; c < columns; ++c) {
            uint64_t b = 0, g = 0, red = 0;
            for (uint32_t k = mx.first[c]; k < mx.first[c + 1]; ++k) {
              const Tap tx = mx.taps[k];
              const uint8_t* p = line + static_cast<ptrdiff_t>(tx.index) * 4;
              b += uint64_t{tx.weight} * p[0];
              g += uint64_t{tx.weight} * p[1];
              red += uint64_t{tx.weight} * p[2];
            }
            uint64_t* a = &acc[c * 3];
            a[0] += b * ty.weight;
            a[1] += g * ty.weight;
            a[2] += red * ty.weight;
          }
        }
        uint8_t* out = dst.GetPixelPtr(dx + ix0, dy + iy);
        for (size_t c = 0; c < columns; ++c, out += 4) {
          const uint64_t total = wx_sum[c] * wy_sum;
          if (total == 0) continue;  // nothing of the source under this pixel
          const uint64_t* a = &acc[c * 3];
          out[0] = static_cast<uint8_t>((a[0] + total / 2) / total);
          out[1] = static_cast<uint8_t>((a[1] + total / 2) / total);
          out[2] = static_cast<uint8_t>((a[2] + total / 2) / total);
          out[3] = 255;
        }
      }
    }
  }
  dst.MarkModified();
  dst.Unlock();
  src.Unlock();
}

void AreaScaleWhole(ILayer& dst, ILayer& src) {
  AreaScale(dst, 0, 0, dst.GetWidth(), dst.GetHeight(), src, 0, 0, src.GetWidth(), src.GetHeight());
}

}  // namespace render

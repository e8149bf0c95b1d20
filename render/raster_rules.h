#pragma once
// Per-pixel building blocks of the scalar raster rules. Pixels are 4 bytes:
// [0] blue, [1] green, [2] red, [3] alpha. Internal to the render library.
#include <cstdint>
#include <cstring>

#include "render/layer.h"

namespace render::detail {

inline const MulTable& Table() { return ILayer::GetMulTable(); }

// s over d with weight w: T[w][s] + T[255 - w][d].
inline uint8_t Mix(const MulTable& t, int w, int s, int d) {
  return static_cast<uint8_t>(t[w][s] + t[255 - w][d]);
}

inline void MixColour(const MulTable& t, uint8_t* d, const uint8_t* s, int w) {
  d[0] = Mix(t, w, s[0], d[0]);
  d[1] = Mix(t, w, s[1], d[1]);
  d[2] = Mix(t, w, s[2], d[2]);
}

inline void CopyColour(uint8_t* d, const uint8_t* s) {
  d[0] = s[0];
  d[1] = s[1];
  d[2] = s[2];
}

inline uint32_t LoadPixel(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void StorePixel(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Over compositing for a destination alpha that is not 0, with source weight w
// (not 0): an opaque destination stays opaque; otherwise the alpha grows to
// a' = da + T[w][255 - da] and the colour mixes with w' = floor(w * 255 / a').
inline void OverPartial(const MulTable& t, uint8_t* d, const uint8_t* s, int w) {
  const int da = d[3];
  if (da == 255) {
    MixColour(t, d, s, w);
    return;
  }
  const int a2 = da + t[w][255 - da];
  const int w2 = w * 255 / a2;
  MixColour(t, d, s, w2);
  d[3] = static_cast<uint8_t>(a2);
}

}  // namespace render::detail

// The scalar row kernels: each pixel exactly as the raster rules state it, with
// their shortcuts. The reference for the vector kernels.
#include <cstring>

#include "render/raster_kernels.h"
#include "render/raster_rules.h"

namespace render::detail {

namespace {

// A memory block move, which is also right where the two rows overlap.
void CopyRow(uint8_t* d, const uint8_t* s, int n) {
  // The cast comes before the multiplication because OneRun can pass a whole rectangle as one row,
  // with n up to INT32_MAX; n * 4 in int would overflow.
  std::memmove(d, s, static_cast<size_t>(n) * 4u);
}

// Walks left to right without a move's protection: where the rows overlap and d lies ahead of s,
// later steps read pixels this loop has already written.
void CopyColourRow(uint8_t* d, const uint8_t* s, int n) {
  for (int i = 0; i < n; ++i, d += 4, s += 4) CopyColour(d, s);
}

void BlendAlphaRow(uint8_t* d, const uint8_t* s, int n) {
  const MulTable& t = Table();
  for (int i = 0; i < n; ++i, d += 4, s += 4) {
    const int sa = s[3];
    if (sa == 0) continue;
    if (sa == 255) {
      CopyColour(d, s);
    } else {
      MixColour(t, d, s, sa);
    }
  }
}

void BlendAlphaOpacityRow(uint8_t* d, const uint8_t* s, int n, int o) {
  const MulTable& t = Table();
  for (int i = 0; i < n; ++i, d += 4, s += 4) {
    // The table rounds down, so a faint source can vanish: o = 128 gives weight 100 for alpha 200
    // but 0 for alpha 1.
    const int w = t[o][s[3]];
    if (w != 0) MixColour(t, d, s, w);
  }
}

void BlendConstantRow(uint8_t* d, const uint8_t* s, int n, int o, bool with_alpha) {
  const MulTable& t = Table();
  for (int i = 0; i < n; ++i, d += 4, s += 4) {
    MixColour(t, d, s, o);
    if (with_alpha) d[3] = Mix(t, o, s[3], d[3]);
  }
}

void CrossFadeRow(uint8_t* d, const uint8_t* p, const uint8_t* f, int n, int o) {
  const MulTable& t = Table();
  for (int i = 0; i < n; ++i, d += 4, p += 4, f += 4) {
    const int fa = f[3];
    const int pa = p[3];
    if (fa != 0 && pa == 0) {
      d[3] = t[255 - o][fa];
    } else if (fa == 0 && pa != 0) {
      // Only p is visible, so its colour goes in whole and the fade is carried by alpha alone;
      // mixing in the colour of an invisible pixel would tint the edge.
      CopyColour(d, p);
      d[3] = t[o][pa];
    } else {
      // The weights add up to 255, so the sum fits a byte. Both products round down: f = p = 100
      // with o = 128 gives 49 + 50 = 99.
      for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(t[255 - o][f[c]] + t[o][p[c]]);
    }
  }
}

void CompositeOpacityRow(uint8_t* d, const uint8_t* s, int n, int o) {
  const MulTable& t = Table();
  for (int i = 0; i < n; ++i, d += 4, s += 4) {
    const int w = t[o][s[3]];
    if (w == 0) continue;
    if (d[3] == 0) {
      // An empty destination has no colour worth mixing, so the source's goes in unscaled and the
      // weight becomes the new alpha.
      CopyColour(d, s);
      d[3] = static_cast<uint8_t>(w);
    } else {
      OverPartial(t, d, s, w);
    }
  }
}

void CompositeRow(uint8_t* d, const uint8_t* s, int n) {
  const MulTable& t = Table();
  for (int i = 0; i < n; ++i, d += 4, s += 4) {
    const int sa = s[3];
    if (sa == 0) continue;
    if (sa == 255 || d[3] == 0) {
      std::memcpy(d, s, 4);
    } else {
      OverPartial(t, d, s, sa);
    }
  }
}

void FillRow(uint8_t* d, int n, uint32_t value) {
  for (int i = 0; i < n; ++i, d += 4) StorePixel(d, value);
}

void FillColourRow(uint8_t* d, int n, uint32_t colour) {
  // The lowest byte goes to d[0]: 0x00112233 stores 0x33, 0x22, 0x11. The top byte is ignored.
  const uint8_t b = static_cast<uint8_t>(colour), g = static_cast<uint8_t>(colour >> 8),
                r = static_cast<uint8_t>(colour >> 16);
  for (int i = 0; i < n; ++i, d += 4) {
    d[0] = b;
    d[1] = g;
    d[2] = r;
  }
}

}  // namespace

// Filled by position, so the order must follow RowKernels. Several members share a signature
// (blend_alpha and composite, for example), and swapping those would still compile.
const RowKernels kScalarKernels = {
    &CopyRow,
    &CopyColourRow,       &BlendAlphaRow, &BlendAlphaOpacityRow, &BlendConstantRow, &CrossFadeRow,
    &CompositeOpacityRow, &CompositeRow,  &FillRow,              &FillColourRow,
};

}  // namespace render::detail

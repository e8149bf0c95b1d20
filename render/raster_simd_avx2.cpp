// AVX2 row kernels: eight pixels at a time, the rest of a row through the SSE2
// kernels. Chosen at run time when the CPU has AVX2; only the functions marked
// below use AVX2 instructions, so this file builds for the x86-64 baseline.
// The arithmetic is that of the SSE2 kernels (see there for why it is exact).
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "render/raster_kernels.h"

#define VUMA_AVX2 __attribute__((target("avx2")))

namespace render::detail {

namespace {

VUMA_AVX2 inline __m256i AlphaMask() { return _mm256_set1_epi32(static_cast<int>(0xFF000000u)); }

VUMA_AVX2 inline __m256i Div255(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_set1_epi16(257));
}

VUMA_AVX2 inline __m256i Mix16(__m256i s, __m256i d, __m256i w) {
  const __m256i iw = _mm256_xor_si256(w, _mm256_set1_epi16(255));
  return _mm256_add_epi16(Div255(_mm256_mullo_epi16(s, w)), Div255(_mm256_mullo_epi16(d, iw)));
}

VUMA_AVX2 inline __m256i SpreadAlpha16(__m256i px) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px, 0xFF), 0xFF);
}

// a where mask is set, else b.
VUMA_AVX2 inline __m256i Select(__m256i mask, __m256i a, __m256i b) {
  return _mm256_blendv_epi8(b, a, mask);
}

VUMA_AVX2 inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
VUMA_AVX2 inline void Store(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

VUMA_AVX2 inline void StoreAligned(uint8_t* p, __m256i v) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}

VUMA_AVX2 inline bool AllAlphaZero(__m256i s) {
  return _mm256_testz_si256(s, AlphaMask()) != 0;
}

VUMA_AVX2 inline __m256i MixBytes(__m256i s, __m256i d, __m256i wb) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i lo = Mix16(_mm256_unpacklo_epi8(s, z), _mm256_unpacklo_epi8(d, z),
                           _mm256_unpacklo_epi8(wb, z));
  const __m256i hi = Mix16(_mm256_unpackhi_epi8(s, z), _mm256_unpackhi_epi8(d, z),
                           _mm256_unpackhi_epi8(wb, z));
  return _mm256_packus_epi16(lo, hi);
}

// Over compositing of eight pixels with source weights w (32-bit lanes, 0..255).
// The 16-bit arithmetic on these lanes leaves their high halves 0.
VUMA_AVX2 inline __m256i Over(__m256i s, __m256i d, __m256i w) {
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i da = _mm256_srli_epi32(d, 24);
  const __m256i grow = Div255(_mm256_mullo_epi16(w, _mm256_xor_si256(da, c255)));
  const __m256i a2 = _mm256_add_epi32(da, grow);
  const __m256i den = _mm256_max_epi32(a2, _mm256_set1_epi32(1));
  const __m256i num = _mm256_mullo_epi16(w, c255);
  const __m256i w2 =
      _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(num), _mm256_cvtepi32_ps(den)));
  // w' into the three colour bytes of its pixel, 0 into the alpha byte.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, -1, 4, 4, 4, -1, 8, 8, 8, -1, 12, 12, 12, -1, 0,
                                          0, 0, -1, 4, 4, 4, -1, 8, 8, 8, -1, 12, 12, 12, -1);
  const __m256i mixed = MixBytes(s, d, _mm256_shuffle_epi8(w2, spread));
  // The alpha byte mixed with weight 0, so it holds da; a' = da + grow.
  return _mm256_add_epi32(mixed, _mm256_slli_epi32(grow, 24));
}

// Rows copied with stores aligned to 32 bytes, four vectors at a time.
VUMA_AVX2 void CopyRow(uint8_t* d, const uint8_t* s, int n) {
  int i = 0;
  while (i < n && (reinterpret_cast<uintptr_t>(d + 4 * i) & 31u) != 0) {
    std::memcpy(d + 4 * i, s + 4 * i, 4);
    ++i;
  }
  for (; i + 32 <= n; i += 32) {
    const __m256i a = Load(s + 4 * i), b = Load(s + 4 * i + 32), c = Load(s + 4 * i + 64),
                  e = Load(s + 4 * i + 96);
    StoreAligned(d + 4 * i, a);
    StoreAligned(d + 4 * i + 32, b);
    StoreAligned(d + 4 * i + 64, c);
    StoreAligned(d + 4 * i + 96, e);
  }
  for (; i + 8 <= n; i += 8) StoreAligned(d + 4 * i, Load(s + 4 * i));
  std::memcpy(d + 4 * i, s + 4 * i, static_cast<size_t>(n - i) * 4u);
}

VUMA_AVX2 void CopyColourRow(uint8_t* d, const uint8_t* s, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    Store(d + 4 * i, Select(AlphaMask(), Load(d + 4 * i), Load(s + 4 * i)));
  }
  kSse2Kernels.copy_colour(d + 4 * i, s + 4 * i, n - i);
}

VUMA_AVX2 void BlendAlphaRow(uint8_t* d, const uint8_t* s, int n) {
  const __m256i z = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load(s + 4 * i);
    if (AllAlphaZero(sv)) continue;
    const __m256i dv = Load(d + 4 * i);
    const __m256i slo = _mm256_unpacklo_epi8(sv, z), shi = _mm256_unpackhi_epi8(sv, z);
    const __m256i lo = Mix16(slo, _mm256_unpacklo_epi8(dv, z), SpreadAlpha16(slo));
    const __m256i hi = Mix16(shi, _mm256_unpackhi_epi8(dv, z), SpreadAlpha16(shi));
    Store(d + 4 * i, Select(AlphaMask(), dv, _mm256_packus_epi16(lo, hi)));
  }
  kSse2Kernels.blend_alpha(d + 4 * i, s + 4 * i, n - i);
}

VUMA_AVX2 void BlendAlphaOpacityRow(uint8_t* d, const uint8_t* s, int n, int o) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i ov = _mm256_set1_epi16(static_cast<short>(o));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load(s + 4 * i);
    if (AllAlphaZero(sv)) continue;
    const __m256i dv = Load(d + 4 * i);
    const __m256i slo = _mm256_unpacklo_epi8(sv, z), shi = _mm256_unpackhi_epi8(sv, z);
    const __m256i wlo = Div255(_mm256_mullo_epi16(SpreadAlpha16(slo), ov));
    const __m256i whi = Div255(_mm256_mullo_epi16(SpreadAlpha16(shi), ov));
    const __m256i lo = Mix16(slo, _mm256_unpacklo_epi8(dv, z), wlo);
    const __m256i hi = Mix16(shi, _mm256_unpackhi_epi8(dv, z), whi);
    Store(d + 4 * i, Select(AlphaMask(), dv, _mm256_packus_epi16(lo, hi)));
  }
  kSse2Kernels.blend_alpha_opacity(d + 4 * i, s + 4 * i, n - i, o);
}

VUMA_AVX2 void BlendConstantRow(uint8_t* d, const uint8_t* s, int n, int o, bool with_alpha) {
  const __m256i wb = _mm256_set1_epi8(static_cast<char>(o));
  const __m256i keep = with_alpha ? _mm256_setzero_si256() : AlphaMask();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i dv = Load(d + 4 * i);
    Store(d + 4 * i, Select(keep, dv, MixBytes(Load(s + 4 * i), dv, wb)));
  }
  kSse2Kernels.blend_constant(d + 4 * i, s + 4 * i, n - i, o, with_alpha);
}

VUMA_AVX2 void CrossFadeRow(uint8_t* d, const uint8_t* p, const uint8_t* f, int n, int o) {
  const __m256i wb = _mm256_set1_epi8(static_cast<char>(o));
  const __m256i z = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i pv = Load(p + 4 * i), fv = Load(f + 4 * i), dv = Load(d + 4 * i);
    const __m256i general = MixBytes(pv, fv, wb);
    const __m256i f_clear = _mm256_cmpeq_epi32(_mm256_and_si256(fv, AlphaMask()), z);
    const __m256i p_clear = _mm256_cmpeq_epi32(_mm256_and_si256(pv, AlphaMask()), z);
    const __m256i only_f = _mm256_andnot_si256(f_clear, p_clear);
    const __m256i only_p = _mm256_andnot_si256(p_clear, f_clear);
    const __m256i colour = Select(only_f, dv, Select(only_p, pv, general));
    Store(d + 4 * i, Select(AlphaMask(), general, colour));
  }
  kSse2Kernels.cross_fade(d + 4 * i, p + 4 * i, f + 4 * i, n - i, o);
}

// Over compositing runs in two passes over a block of a row. The first finds, for
// each pixel, the colour weight w' and the alpha increase T[w][255 - da]; the second
// mixes the pixels with them. Apart, the first pass's long chain through the divide
// overlaps its neighbours' instead of stalling the mixing behind it.
constexpr int kOverBlock = 256;

// w' in byte 0 and the alpha increase in byte 3 of each 32-bit lane, for source
// weights w (32-bit lanes, 0..255) over destination pixels d.
VUMA_AVX2 inline __m256i OverWeights(__m256i d, __m256i w) {
  // All eight destinations opaque (a screen): a' = 255, w' = w, the alpha stays.
  if (_mm256_testc_si256(d, AlphaMask())) return w;
  // All empty (a fresh layer): a' = w, and w' is 255 unless w is 0.
  if (_mm256_testz_si256(d, AlphaMask())) {
    const __m256i w2 = _mm256_andnot_si256(_mm256_cmpeq_epi32(w, _mm256_setzero_si256()),
                                           _mm256_set1_epi32(255));
    return _mm256_or_si256(w2, _mm256_slli_epi32(w, 24));
  }
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i da = _mm256_srli_epi32(d, 24);
  const __m256i grow = Div255(_mm256_mullo_epi16(w, _mm256_xor_si256(da, c255)));
  const __m256i a2 = _mm256_add_epi32(da, grow);
  const __m256i den = _mm256_max_epi32(a2, _mm256_set1_epi32(1));
  const __m256i num = _mm256_mullo_epi16(w, c255);
  const __m256i w2 =
      _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(num), _mm256_cvtepi32_ps(den)));
  return _mm256_or_si256(w2, _mm256_slli_epi32(grow, 24));
}

// The colour of s over d mixed with w' (from OverWeights' k) into the colour bytes;
// the alpha byte mixes with weight 0, keeping da, and then takes the increase.
VUMA_AVX2 inline __m256i OverMix(__m256i s, __m256i d, __m256i k) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i spread_lo = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, -1, -1, 4, -1, 4, -1, 4, -1, -1,
                                             -1, 0, -1, 0, -1, 0, -1, -1, -1, 4, -1, 4, -1, 4, -1,
                                             -1, -1);
  const __m256i spread_hi = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, -1, -1, 12, -1, 12, -1, 12, -1,
                                             -1, -1, 8, -1, 8, -1, 8, -1, -1, -1, 12, -1, 12, -1,
                                             12, -1, -1, -1);
  const __m256i lo = Mix16(_mm256_unpacklo_epi8(s, z), _mm256_unpacklo_epi8(d, z),
                           _mm256_shuffle_epi8(k, spread_lo));
  const __m256i hi = Mix16(_mm256_unpackhi_epi8(s, z), _mm256_unpackhi_epi8(d, z),
                           _mm256_shuffle_epi8(k, spread_hi));
  return _mm256_add_epi32(_mm256_packus_epi16(lo, hi), _mm256_and_si256(k, AlphaMask()));
}

// Over compositing of n pixels (a multiple of 8, at most kOverBlock); weight(sv) gives
// the source weights of eight source pixels.
template <typename Weight>
VUMA_AVX2 inline void OverBlock(uint8_t* d, const uint8_t* s, int n, const Weight& weight) {
  alignas(32) uint8_t k[kOverBlock * 4];
  for (int i = 0; i < n; i += 8) {
    const __m256i sv = Load(s + 4 * i);
    __m256i kv = _mm256_setzero_si256();
    if (!AllAlphaZero(sv)) kv = OverWeights(Load(d + 4 * i), weight(sv));
    StoreAligned(k + 4 * i, kv);
  }
  for (int i = 0; i < n; i += 8) {
    const __m256i kv = _mm256_load_si256(reinterpret_cast<const __m256i*>(k + 4 * i));
    // Weight 0 and no increase leave all eight pixels as they are.
    if (_mm256_testz_si256(kv, kv)) continue;
    Store(d + 4 * i, OverMix(Load(s + 4 * i), Load(d + 4 * i), kv));
  }
}

template <typename Weight>
VUMA_AVX2 inline int OverRow(uint8_t* d, const uint8_t* s, int n, const Weight& weight) {
  const int whole = n & ~7;
  for (int i = 0; i < whole; i += kOverBlock) {
    OverBlock(d + 4 * i, s + 4 * i, std::min(kOverBlock, whole - i), weight);
  }
  return whole;
}

// Source weights of eight pixels: their alpha, or their alpha times an opacity.
struct AlphaWeight {
  VUMA_AVX2 __m256i operator()(__m256i sv) const { return _mm256_srli_epi32(sv, 24); }
};
struct OpacityWeight {
  __m256i o;
  VUMA_AVX2 __m256i operator()(__m256i sv) const {
    return Div255(_mm256_mullo_epi16(_mm256_srli_epi32(sv, 24), o));
  }
};

VUMA_AVX2 void CompositeOpacityRow(uint8_t* d, const uint8_t* s, int n, int o) {
  const int i = OverRow(d, s, n, OpacityWeight{_mm256_set1_epi32(o)});
  kSse2Kernels.composite_opacity(d + 4 * i, s + 4 * i, n - i, o);
}

VUMA_AVX2 void CompositeRow(uint8_t* d, const uint8_t* s, int n) {
  const int i = OverRow(d, s, n, AlphaWeight{});
  kSse2Kernels.composite(d + 4 * i, s + 4 * i, n - i);
}

VUMA_AVX2 void FillRow(uint8_t* d, int n, uint32_t value) {
  const __m256i v = _mm256_set1_epi32(static_cast<int>(value));
  int i = 0;
  while (i < n && (reinterpret_cast<uintptr_t>(d + 4 * i) & 31u) != 0) {
    std::memcpy(d + 4 * i, &value, 4);
    ++i;
  }
  for (; i + 32 <= n; i += 32) {
    StoreAligned(d + 4 * i, v);
    StoreAligned(d + 4 * i + 32, v);
    StoreAligned(d + 4 * i + 64, v);
    StoreAligned(d + 4 * i + 96, v);
  }
  for (; i + 8 <= n; i += 8) StoreAligned(d + 4 * i, v);
  kSse2Kernels.fill(d + 4 * i, n - i, value);
}

VUMA_AVX2 void FillColourRow(uint8_t* d, int n, uint32_t colour) {
  const __m256i v = _mm256_set1_epi32(static_cast<int>(colour));
  int i = 0;
  for (; i + 8 <= n; i += 8) Store(d + 4 * i, Select(AlphaMask(), Load(d + 4 * i), v));
  kSse2Kernels.fill_colour(d + 4 * i, n - i, colour);
}

}  // namespace

const RowKernels kAvx2Kernels = {
    &CopyRow,
    &CopyColourRow,       &BlendAlphaRow, &BlendAlphaOpacityRow, &BlendConstantRow, &CrossFadeRow,
    &CompositeOpacityRow, &CompositeRow,  &FillRow,              &FillColourRow,
};

}  // namespace render::detail

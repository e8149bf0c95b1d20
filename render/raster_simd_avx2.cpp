// AVX2 row kernels: eight pixels at a time, the rest of a row through the SSE2
// kernels. Chosen at run time when the CPU has AVX2; only the functions marked
// below use AVX2 instructions, so this file builds for the x86-64 baseline.
// The arithmetic is that of the SSE2 kernels (see there for why it is exact).
#include <immintrin.h>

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

// Over compositing where the destination alpha of all eight pixels is 255 (an opaque
// screen) or 0 (an empty layer) needs no division: the general rule then reduces to
// a plain mix that keeps alpha 255, or to the source colour with alpha w.
VUMA_AVX2 inline __m256i OverAnyDestination(__m256i s, __m256i d, __m256i w) {
  if (_mm256_testc_si256(d, AlphaMask())) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, -1, 4, 4, 4, -1, 8, 8, 8, -1, 12, 12, 12, -1,
                                            0, 0, 0, -1, 4, 4, 4, -1, 8, 8, 8, -1, 12, 12, 12, -1);
    return MixBytes(s, d, _mm256_shuffle_epi8(w, spread));
  }
  if (_mm256_testz_si256(d, AlphaMask())) {
    const __m256i copied =
        _mm256_or_si256(_mm256_andnot_si256(AlphaMask(), s), _mm256_slli_epi32(w, 24));
    // A pixel of weight 0 stays as it is.
    return Select(_mm256_cmpeq_epi32(w, _mm256_setzero_si256()), d, copied);
  }
  return Over(s, d, w);
}

VUMA_AVX2 void CompositeOpacityRow(uint8_t* d, const uint8_t* s, int n, int o) {
  const __m256i ov = _mm256_set1_epi32(o);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load(s + 4 * i);
    if (AllAlphaZero(sv)) continue;
    const __m256i w = Div255(_mm256_mullo_epi16(_mm256_srli_epi32(sv, 24), ov));
    Store(d + 4 * i, OverAnyDestination(sv, Load(d + 4 * i), w));
  }
  kSse2Kernels.composite_opacity(d + 4 * i, s + 4 * i, n - i, o);
}

VUMA_AVX2 void CompositeRow(uint8_t* d, const uint8_t* s, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load(s + 4 * i);
    if (AllAlphaZero(sv)) continue;
    Store(d + 4 * i, OverAnyDestination(sv, Load(d + 4 * i), _mm256_srli_epi32(sv, 24)));
  }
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

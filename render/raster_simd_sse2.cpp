// SSE2 row kernels (the x86-64 baseline): four pixels at a time, the rest of a row
// through the scalar kernels. Every result equals the scalar rule's:
//  - T[a][i] = floor(a * i / 255) is ((a * i + 1) * 257) >> 16 for every product
//    up to 255 * 255, which one unsigned high multiply gives without a divide;
//  - the shortcuts of the scalar rules (alpha 0, alpha 255, an empty destination)
//    are the general mix at those weights, so one branch-free formula serves;
//  - w' = floor(w * 255 / a') is exact in single precision: a quotient that is not
//    an integer lies at least 1/255 below the next one, and rounding moves it by
//    less than half a unit in the last place (at most 2^-9 here).
#include <emmintrin.h>

#include <cstring>

#include "render/raster_kernels.h"

namespace render::detail {

namespace {

inline __m128i AlphaMask() { return _mm_set1_epi32(static_cast<int>(0xFF000000u)); }

// floor(x / 255) for 16-bit lanes x in [0, 65025].
inline __m128i Div255(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_set1_epi16(257));
}

// T[w][s] + T[255 - w][d] in 16-bit lanes.
inline __m128i Mix16(__m128i s, __m128i d, __m128i w) {
  const __m128i iw = _mm_xor_si128(w, _mm_set1_epi16(255));
  return _mm_add_epi16(Div255(_mm_mullo_epi16(s, w)), Div255(_mm_mullo_epi16(d, iw)));
}

// Each 16-bit channel lane takes its pixel's alpha.
inline __m128i SpreadAlpha16(__m128i px) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
}

inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline bool AllAlphaZero(__m128i s) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, AlphaMask()), _mm_setzero_si128())) ==
         0xFFFF;
}

inline bool AllAlphaOpaque(__m128i s) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, AlphaMask()), AlphaMask())) == 0xFFFF;
}

// Mixes four pixels with per-byte weights wb (all four channels).
inline __m128i MixBytes(__m128i s, __m128i d, __m128i wb) {
  const __m128i z = _mm_setzero_si128();
  const __m128i lo =
      Mix16(_mm_unpacklo_epi8(s, z), _mm_unpacklo_epi8(d, z), _mm_unpacklo_epi8(wb, z));
  const __m128i hi =
      Mix16(_mm_unpackhi_epi8(s, z), _mm_unpackhi_epi8(d, z), _mm_unpackhi_epi8(wb, z));
  return _mm_packus_epi16(lo, hi);
}

// Over compositing of four pixels with source weights w (32-bit lanes, 0..255):
// a' = da + T[w][255 - da], w' = floor(w * 255 / a'), colour mixed with w', alpha a'.
// The 16-bit arithmetic on these lanes leaves their high halves 0.
inline __m128i Over(__m128i s, __m128i d, __m128i w) {
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i da = _mm_srli_epi32(d, 24);
  const __m128i grow = Div255(_mm_mullo_epi16(w, _mm_xor_si128(da, c255)));
  const __m128i a2 = _mm_add_epi32(da, grow);
  // w = 0 and da = 0 give a' = 0 (and w' = 0): divide by 1 there.
  const __m128i den =
      _mm_or_si128(a2, _mm_and_si128(_mm_cmpeq_epi32(a2, _mm_setzero_si128()), _mm_set1_epi32(1)));
  const __m128i num = _mm_mullo_epi16(w, c255);
  const __m128i w2 = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(num), _mm_cvtepi32_ps(den)));
  const __m128i wb = _mm_or_si128(w2, _mm_or_si128(_mm_slli_epi32(w2, 8), _mm_slli_epi32(w2, 16)));
  const __m128i mixed = MixBytes(s, d, wb);
  // The alpha byte mixed with weight 0, so it holds da; a' = da + grow.
  return _mm_add_epi32(mixed, _mm_slli_epi32(grow, 24));
}

// The C library's block copy is as fast as a vector loop of this width.
void CopyRow(uint8_t* d, const uint8_t* s, int n) { std::memcpy(d, s, static_cast<size_t>(n) * 4u); }

void CopyColourRow(uint8_t* d, const uint8_t* s, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Store(d + 4 * i, Select(AlphaMask(), Load(d + 4 * i), Load(s + 4 * i)));
  }
  kScalarKernels.copy_colour(d + 4 * i, s + 4 * i, n - i);
}

void BlendAlphaRow(uint8_t* d, const uint8_t* s, int n) {
  const __m128i z = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + 4 * i);
    if (AllAlphaZero(sv)) continue;
    const __m128i dv = Load(d + 4 * i);
    // Opaque pixels take the source colour exactly (the mix at weight 255).
    if (AllAlphaOpaque(sv)) {
      Store(d + 4 * i, Select(AlphaMask(), dv, sv));
      continue;
    }
    const __m128i slo = _mm_unpacklo_epi8(sv, z), shi = _mm_unpackhi_epi8(sv, z);
    const __m128i lo = Mix16(slo, _mm_unpacklo_epi8(dv, z), SpreadAlpha16(slo));
    const __m128i hi = Mix16(shi, _mm_unpackhi_epi8(dv, z), SpreadAlpha16(shi));
    Store(d + 4 * i, Select(AlphaMask(), dv, _mm_packus_epi16(lo, hi)));
  }
  kScalarKernels.blend_alpha(d + 4 * i, s + 4 * i, n - i);
}

void BlendAlphaOpacityRow(uint8_t* d, const uint8_t* s, int n, int o) {
  const __m128i z = _mm_setzero_si128();
  const __m128i ov = _mm_set1_epi16(static_cast<short>(o));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + 4 * i);
    if (AllAlphaZero(sv)) continue;
    const __m128i dv = Load(d + 4 * i);
    const __m128i slo = _mm_unpacklo_epi8(sv, z), shi = _mm_unpackhi_epi8(sv, z);
    const __m128i wlo = Div255(_mm_mullo_epi16(SpreadAlpha16(slo), ov));
    const __m128i whi = Div255(_mm_mullo_epi16(SpreadAlpha16(shi), ov));
    const __m128i lo = Mix16(slo, _mm_unpacklo_epi8(dv, z), wlo);
    const __m128i hi = Mix16(shi, _mm_unpackhi_epi8(dv, z), whi);
    Store(d + 4 * i, Select(AlphaMask(), dv, _mm_packus_epi16(lo, hi)));
  }
  kScalarKernels.blend_alpha_opacity(d + 4 * i, s + 4 * i, n - i, o);
}

void BlendConstantRow(uint8_t* d, const uint8_t* s, int n, int o, bool with_alpha) {
  const __m128i wb = _mm_set1_epi8(static_cast<char>(o));
  const __m128i keep = with_alpha ? _mm_setzero_si128() : AlphaMask();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i dv = Load(d + 4 * i);
    Store(d + 4 * i, Select(keep, dv, MixBytes(Load(s + 4 * i), dv, wb)));
  }
  kScalarKernels.blend_constant(d + 4 * i, s + 4 * i, n - i, o, with_alpha);
}

void CrossFadeRow(uint8_t* d, const uint8_t* p, const uint8_t* f, int n, int o) {
  const __m128i wb = _mm_set1_epi8(static_cast<char>(o));
  const __m128i z = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i pv = Load(p + 4 * i), fv = Load(f + 4 * i), dv = Load(d + 4 * i);
    const __m128i general = MixBytes(pv, fv, wb);  // T[o][P] + T[255 - o][F]
    const __m128i f_clear = _mm_cmpeq_epi32(_mm_and_si128(fv, AlphaMask()), z);
    const __m128i p_clear = _mm_cmpeq_epi32(_mm_and_si128(pv, AlphaMask()), z);
    const __m128i only_f = _mm_andnot_si128(f_clear, p_clear);
    const __m128i only_p = _mm_andnot_si128(p_clear, f_clear);
    const __m128i colour = Select(only_f, dv, Select(only_p, pv, general));
    Store(d + 4 * i, Select(AlphaMask(), general, colour));
  }
  kScalarKernels.cross_fade(d + 4 * i, p + 4 * i, f + 4 * i, n - i, o);
}

void CompositeOpacityRow(uint8_t* d, const uint8_t* s, int n, int o) {
  const __m128i ov = _mm_set1_epi32(o);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + 4 * i);
    if (AllAlphaZero(sv)) continue;
    const __m128i w = Div255(_mm_mullo_epi16(_mm_srli_epi32(sv, 24), ov));
    Store(d + 4 * i, Over(sv, Load(d + 4 * i), w));
  }
  kScalarKernels.composite_opacity(d + 4 * i, s + 4 * i, n - i, o);
}

void CompositeRow(uint8_t* d, const uint8_t* s, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + 4 * i);
    if (AllAlphaZero(sv)) continue;
    Store(d + 4 * i, Over(sv, Load(d + 4 * i), _mm_srli_epi32(sv, 24)));
  }
  kScalarKernels.composite(d + 4 * i, s + 4 * i, n - i);
}

void FillRow(uint8_t* d, int n, uint32_t value) {
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
  int i = 0;
  for (; i + 4 <= n; i += 4) Store(d + 4 * i, v);
  kScalarKernels.fill(d + 4 * i, n - i, value);
}

void FillColourRow(uint8_t* d, int n, uint32_t colour) {
  const __m128i v = _mm_set1_epi32(static_cast<int>(colour));
  int i = 0;
  for (; i + 4 <= n; i += 4) Store(d + 4 * i, Select(AlphaMask(), Load(d + 4 * i), v));
  kScalarKernels.fill_colour(d + 4 * i, n - i, colour);
}

}  // namespace

const RowKernels kSse2Kernels = {
    &CopyRow,
    &CopyColourRow,       &BlendAlphaRow, &BlendAlphaOpacityRow, &BlendConstantRow, &CrossFadeRow,
    &CompositeOpacityRow, &CompositeRow,  &FillRow,              &FillColourRow,
};

}  // namespace render::detail

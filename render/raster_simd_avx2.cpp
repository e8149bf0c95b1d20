// AVX2 row kernels: eight pixels at a time, the rest of a row through the SSE2
// kernels. Chosen at run time when the CPU has AVX2; only the functions marked
// below use AVX2 instructions, so this file builds for the x86-64 baseline.
// The arithmetic is that of the SSE2 kernels (see there for why it is exact),
// except for the colour mix of over compositing, explained at its kernels below.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "render/raster_kernels.h"
#include "render/raster_mix16.h"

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

VUMA_AVX2 inline bool AllAlphaZero(__m256i s) { return _mm256_testz_si256(s, AlphaMask()) != 0; }
VUMA_AVX2 inline bool AllAlphaOpaque(__m256i s) { return _mm256_testc_si256(s, AlphaMask()) != 0; }

VUMA_AVX2 inline __m256i MixBytes(__m256i s, __m256i d, __m256i wb) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i lo =
      Mix16(_mm256_unpacklo_epi8(s, z), _mm256_unpacklo_epi8(d, z), _mm256_unpacklo_epi8(wb, z));
  const __m256i hi =
      Mix16(_mm256_unpackhi_epi8(s, z), _mm256_unpackhi_epi8(d, z), _mm256_unpackhi_epi8(wb, z));
  return _mm256_packus_epi16(lo, hi);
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
    // Opaque pixels take the source colour exactly (the mix at weight 255).
    if (AllAlphaOpaque(sv)) {
      Store(d + 4 * i, Select(AlphaMask(), dv, sv));
      continue;
    }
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

// Over compositing runs in two passes over a block of a row. The first finds each
// pixel's colour weight w' and new alpha a'; the second mixes the colours. Apart,
// the first pass's long chain through the divide overlaps its neighbours' instead
// of stalling the mixing behind it.
//
// The colour mix T[w'][s] + T[255 - w'][d] takes one high multiply per product:
// T[v][x] = floor(x * (257 v + 1) / 65536) for v <= 254 (see raster_mix16.h). The
// multiplier for v = 255 does not fit 16 bits and wraps to 0, so a pixel with
// w' = 255 (multipliers 0 and 1) or w' = 0 (multipliers 1 and 0) mixes to colour 0;
// its colour, the source's or the destination's, comes from an addend instead.
constexpr int kOverBlock = 256;

// What the first pass leaves for eight pixels.
struct OverPlan {
  // 257 w' in both 16-bit halves of each pixel (w' in all four bytes).
  __m256i weight;
  // Added to the colour mix: a' in the alpha byte, and the whole pixel where w' is
  // 255 (the source colour) or 0 (the destination).
  __m256i addend;
};

// w' in both bytes of a 16-bit half is 257 w', one below the multiplier.
static_assert(MixMultiplier(1) == 0x0101 + 1 && MixMultiplier(255) == 0x10000);

// w (32-bit lanes) in all four bytes of its lane.
VUMA_AVX2 inline __m256i SpreadByte0(__m256i w) {
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0,
                                          0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
  return _mm256_shuffle_epi8(w, spread);
}

// The plan for weights w' (32-bit lanes, 0..255) and new alphas `alpha` (in byte
// 3) of pixels with source weights w; `source` is the source colour with alpha w.
// w' = 255 exactly where a' = w (`full`; a' >= w always), and then the pixel is
// `source`; w' = 0 exactly where w = 0 (`none`), and then a' = da and the pixel is d.
VUMA_AVX2 inline OverPlan Plan(__m256i d, __m256i source, __m256i w2, __m256i alpha, __m256i full,
                               __m256i none) {
  return {SpreadByte0(w2), Select(none, d, Select(full, source, alpha))};
}

// The plan of eight pixels over destinations that are not all opaque or all empty.
template <typename Weight>
VUMA_AVX2 inline OverPlan OverWeights(__m256i s, __m256i d, const Weight& weight) {
  const __m256i w = weight(s);
  const __m256i none = _mm256_cmpeq_epi32(w, _mm256_setzero_si256());
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i da = _mm256_srli_epi32(d, 24);
  const __m256i a2 =
      _mm256_add_epi32(da, Div255(_mm256_mullo_epi16(w, _mm256_xor_si256(da, c255))));
  // a' = 0 only where w = 0: divide by 1 there (w' = 0 either way).
  const __m256i den = _mm256_sub_epi32(a2, none);
  // 255 w is exact in single precision.
  const __m256 num = _mm256_mul_ps(_mm256_cvtepi32_ps(w), _mm256_set1_ps(255.0f));
  const __m256i w2 = _mm256_cvttps_epi32(_mm256_div_ps(num, _mm256_cvtepi32_ps(den)));
  return Plan(d, weight.Source(s, w), w2, _mm256_slli_epi32(a2, 24), _mm256_cmpeq_epi32(a2, w),
              none);
}

// The plan of eight pixels over opaque destinations (a screen): a' = 255, w' = w.
template <typename Weight>
VUMA_AVX2 inline OverPlan OverOpaqueWeights(__m256i s, __m256i d, const Weight& weight) {
  const __m256i w = weight(s);
  return Plan(d, weight.Source(s, w), w, AlphaMask(), _mm256_cmpeq_epi32(w, _mm256_set1_epi32(255)),
              _mm256_cmpeq_epi32(w, _mm256_setzero_si256()));
}

// Eight pixels of s over d by their plan. The even bytes (blue, red) and the odd
// bytes (green, alpha) of each pixel mix in 16-bit lanes; the alpha byte of the mix
// is dropped for the addend's.
VUMA_AVX2 inline __m256i OverMix(__m256i s, __m256i d, const OverPlan& p) {
  // 257 w' + 1 for the source and 257 (255 - w') + 1 = -257 w' for the
  // destination (mod 65536).
  const __m256i smul = _mm256_add_epi16(p.weight, _mm256_set1_epi16(1));
  const __m256i dmul = _mm256_sub_epi16(_mm256_setzero_si256(), p.weight);
  const __m256i even = _mm256_set1_epi16(0x00FF);
  const __m256i mix_even = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(s, even), smul),
                                            _mm256_mulhi_epu16(_mm256_and_si256(d, even), dmul));
  const __m256i mix_odd = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_srli_epi16(s, 8), smul),
                                           _mm256_mulhi_epu16(_mm256_srli_epi16(d, 8), dmul));
  const __m256i mix = _mm256_or_si256(mix_even, _mm256_slli_epi16(mix_odd, 8));
  return _mm256_add_epi32(_mm256_andnot_si256(AlphaMask(), mix), p.addend);
}

// What a block of pixels is taken to be, from the last eight pixels of the block
// before it (rows tend to run on alike): over any destination, over an opaque one,
// over an empty one, or of a clear source. A wrong guess costs time only.
enum class OverKind { kGeneral, kOpaque, kEmpty, kClear };

// The alphas of a run of pixels.
struct OverAlphas {
  __m256i d_and, d_or, s_or;

  VUMA_AVX2 OverAlphas()
      : d_and(_mm256_set1_epi8(-1)), d_or(_mm256_setzero_si256()), s_or(_mm256_setzero_si256()) {}
  VUMA_AVX2 void Add(__m256i sv, __m256i dv) {
    d_and = _mm256_and_si256(d_and, dv);
    d_or = _mm256_or_si256(d_or, dv);
    s_or = _mm256_or_si256(s_or, sv);
  }
  VUMA_AVX2 OverKind Kind() const {
    if (_mm256_testz_si256(s_or, AlphaMask())) return OverKind::kClear;
    if (_mm256_testc_si256(d_and, AlphaMask())) return OverKind::kOpaque;
    if (_mm256_testz_si256(d_or, AlphaMask())) return OverKind::kEmpty;
    return OverKind::kGeneral;
  }
};

// The first pass asks for the pixels two blocks ahead: its loads are the first to
// meet them, and the divide leaves too little room to wait for memory on the way.
// The address may lie past the layer (a prefetch never faults), so it is formed as
// an integer, not by pointer arithmetic.
VUMA_AVX2 inline void PrefetchAhead(const uint8_t* sp, const uint8_t* dp) {
  constexpr uintptr_t kAhead = 2 * kOverBlock * 4;
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(sp) + kAhead),
               _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(dp) + kAhead),
               _MM_HINT_T0);
}

// Over compositing of n pixels (a multiple of 8, from 8 to kOverBlock), taken to be
// of kind `guess`; returns the guess for the next block. The general rule serves
// every block; the others run only once the block is known to be of their kind (an
// opaque block after its first pass, which only fills the plan).
template <typename Weight>
VUMA_AVX2 inline OverKind OverBlock(uint8_t* d, const uint8_t* s, int n, const Weight& weight,
                                    OverKind guess) {
  if (guess == OverKind::kClear) {
    __m256i s_or = _mm256_setzero_si256();
    for (int i = 0; i < n; i += 8) s_or = _mm256_or_si256(s_or, Load(s + 4 * i));
    // Source alpha 0 throughout: weight 0, nothing changes.
    if (_mm256_testz_si256(s_or, AlphaMask())) return guess;
    guess = OverKind::kGeneral;
  }
  OverAlphas last;
  last.Add(Load(s + 4 * (n - 8)), Load(d + 4 * (n - 8)));
  if (guess == OverKind::kEmpty) {
    // All empty (a fresh layer): a' = w, so each pixel becomes the source colour with
    // alpha w, or stays as it is where w = 0. The rest of the block from the first
    // eight pixels that are not all empty takes the general rule.
    for (int i = 0; i < n; i += 8) {
      const __m256i dv = Load(d + 4 * i);
      if (!_mm256_testz_si256(dv, AlphaMask())) {
        return OverBlock(d + 4 * i, s + 4 * i, n - i, weight, OverKind::kGeneral);
      }
      const __m256i sv = Load(s + 4 * i), w = weight(sv);
      Store(d + 4 * i,
            Select(_mm256_cmpeq_epi32(w, _mm256_setzero_si256()), dv, weight.Source(sv, w)));
    }
    return last.Kind();
  }
  OverPlan plan[kOverBlock / 8];
  OverPlan* const end = plan + n / 8;
  bool planned = false;
  if (guess == OverKind::kOpaque) {
    __m256i d_and = _mm256_set1_epi8(-1);
    uint8_t* dp = d;
    const uint8_t* sp = s;
    for (OverPlan* p = plan; p != end; ++p, dp += 32, sp += 32) {
      PrefetchAhead(sp, dp);
      const __m256i dv = Load(dp);
      d_and = _mm256_and_si256(d_and, dv);
      *p = OverOpaqueWeights(Load(sp), dv, weight);
    }
    planned = _mm256_testc_si256(d_and, AlphaMask());
  }
  if (!planned) {
    uint8_t* dp = d;
    const uint8_t* sp = s;
    for (OverPlan* p = plan; p != end; ++p, dp += 32, sp += 32) {
      PrefetchAhead(sp, dp);
      *p = OverWeights(Load(sp), Load(dp), weight);
    }
  }
  for (const OverPlan* p = plan; p != end; ++p, d += 32, s += 32) {
    Store(d, OverMix(Load(s), Load(d), *p));
  }
  return last.Kind();
}

template <typename Weight>
VUMA_AVX2 inline int OverRow(uint8_t* d, const uint8_t* s, int n, const Weight& weight) {
  const int whole = n & ~7;
  OverKind kind = OverKind::kGeneral;
  for (int i = 0; i < whole; i += kOverBlock) {
    kind = OverBlock(d + 4 * i, s + 4 * i, std::min(kOverBlock, whole - i), weight, kind);
  }
  return whole;
}

// Source weights of eight pixels, and the source colour with alpha w: their alpha
// (and the pixels themselves), or their alpha times an opacity.
struct AlphaWeight {
  VUMA_AVX2 __m256i operator()(__m256i sv) const { return _mm256_srli_epi32(sv, 24); }
  VUMA_AVX2 __m256i Source(__m256i sv, __m256i) const { return sv; }
};
struct OpacityWeight {
  __m256i o;
  VUMA_AVX2 __m256i operator()(__m256i sv) const {
    return Div255(_mm256_mullo_epi16(_mm256_srli_epi32(sv, 24), o));
  }
  VUMA_AVX2 __m256i Source(__m256i sv, __m256i w) const {
    return _mm256_or_si256(_mm256_andnot_si256(AlphaMask(), sv), _mm256_slli_epi32(w, 24));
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
    &CopyRow,          &CopyColourRow, &BlendAlphaRow,       &BlendAlphaOpacityRow,
    &BlendConstantRow, &CrossFadeRow,  &CompositeOpacityRow, &CompositeRow,
    &FillRow,          &FillColourRow,
};

}  // namespace render::detail

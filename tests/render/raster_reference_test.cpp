// Every raster operation against a plain reference of its per-pixel rule written
// here, byte for byte, over random layers of every kind and random rectangles that
// reach partly or wholly outside the layers, on every raster path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "tests/render/layer_test_util.h"
#include "tests/support/raster_reference.h"

namespace render::test {
namespace {

using namespace test_support::raster;  // NOLINT: the reference rules read as formulas

// One argument set for all operations; each reads just the fields it needs. Passing the same
// object to the real call and to the reference rule keeps the two from drifting apart.
struct Args {
  int x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0;
  // An opacity for most operations, but the new alpha for FillAlpha and a weight taken modulo 256
  // for CompositeWeighted. It may lie outside 0 to 255.
  int o = 0;
  // Read differently by each operation: Copy and BlendConstant test for exactly 1, FillColor for
  // anything but 0. The value 2 tells the two readings apart.
  int flag = 0;
  uint32_t key = 0, value = 0, colour = 0;
  float factor = 0;
};

// --- The reference rules ---------------------------------------------------------

// The shared rules (tests/support/raster_reference.h) and the operations' own below.

// Pixels visited by the last reference call: 0 means the clipped rectangle was empty.
int g_visits = 0;

// Visits the unclipped rectangle and tests each pixel, instead of computing a clipped one. That is
// slow, but shares no arithmetic with a clipping routine, so an error there can't be repeated
// here. A zero or negative size runs no loop.
template <class Fn>
void Each1(Image& d, const Args& a, Fn fn) {
  for (int j = 0; j < a.h; ++j) {
    for (int i = 0; i < a.w; ++i) {
      if (!d.inside(a.x + i, a.y + j)) continue;
      ++g_visits;
      fn(d.at(a.x + i, a.y + j));
    }
  }
}

// Both layers are stepped with the same i and j, so a pixel outside either one drops the pair and
// the remaining pairs stay aligned. The rule gets the destination by reference and the source by
// value.
template <class Fn>
void Each2(Image& d, const Image& s, const Args& a, Fn fn) {
  for (int j = 0; j < a.h; ++j) {
    for (int i = 0; i < a.w; ++i) {
      if (!d.inside(a.x + i, a.y + j) || !s.inside(a.sx + i, a.sy + j)) continue;
      ++g_visits;
      fn(d.at(a.x + i, a.y + j), s.at(a.sx + i, a.sy + j));
    }
  }
}

// The third image is read at the destination's coordinates, not at sx and sy, so it has to cover
// the same place as the destination pixel.
template <class Fn>
void Each3(Image& d, const Image& s, const Image& f, const Args& a, Fn fn) {
  for (int j = 0; j < a.h; ++j) {
    for (int i = 0; i < a.w; ++i) {
      const int x = a.x + i, y = a.y + j;
      if (!d.inside(x, y) || !s.inside(a.sx + i, a.sy + j) || !f.inside(x, y)) continue;
      ++g_visits;
      fn(d.at(x, y), s.at(a.sx + i, a.sy + j), f.at(x, y));
    }
  }
}

// What an operation does to the uploaded flag when it touches any pixel.
enum class Effect { kNothing, kMarks, kKeepsFlag };

using RefFn = std::function<Effect(Image&, const Image&, const Image&, const Args&)>;
using RealFn = std::function<void(ILayer&, ILayer&, ILayer&, const Args&)>;

// Also the rule for BlendConstant and CrossFade from opacity 255 upwards, where the source's alpha
// is taken along with its colour.
Effect RefCopyWhole(Image& d, const Image& s, const Args& a) {
  Each2(d, s, a, [](uint32_t& dp, uint32_t sp) { dp = sp; });
  return Effect::kMarks;
}

Effect RefBlendAlpha(Image& d, const Image& s, const Args& a) {
  Each2(d, s, a, [](uint32_t& dp, uint32_t sp) { dp = BlendAlphaPixel(dp, sp); });
  return Effect::kMarks;
}

// Marks the layer, and so do CopyAlphaFactor and CopyAlphaOpacity when they hand over to it at
// full strength, though their partial forms keep the flag.
Effect RefCopyAlpha(Image& d, const Image& s, const Args& a) {
  Each2(d, s, a, [](uint32_t& dp, uint32_t sp) { dp = Set(dp, 3, A(sp)); });
  return Effect::kMarks;
}

Effect RefAddAlpha(Image& d, const Image& s, const Args& a) {
  // The sum is formed as an int and capped: 200 + 100 gives 255 instead of wrapping to 44.
  Each2(d, s, a, [](uint32_t& dp, uint32_t sp) { dp = Set(dp, 3, std::min(A(dp) + A(sp), 255)); });
  return Effect::kKeepsFlag;
}

using ModeFn = int (*)(int s, int d);
int FMultiply(int s, int d) { return s * d / 255; }
// Takes the source from the destination and stops at 0 rather than wrapping.
int FSubtract(int s, int d) { return d > s ? d - s : 0; }
int FScreen(int s, int d) { return 255 - (255 - s) * (255 - d) / 255; }
// The destination picks the branch. Where the rounding happens matters: the dark branch doubles
// before dividing, so s = 200, d = 1 gives 400 / 255 = 1, while doubling the floored 200 / 255
// would give 0.
int FOverlay(int s, int d) {
  return d >= 128 ? 2 * (s + d - s * d / 255) - 255 : 2 * s * d / 255;
}
// A source of 255 is answered first because the divisor 255 - s would be zero.
int FDodge(int s, int d) { return s == 255 ? 255 : std::min(d * 255 / (255 - s), 255); }
// The zero test guards the division. The quotient is zero or negative and C++ cuts it toward zero:
// s = 200, d = 128 gives -32385 / 200 = -161, then 94. A quotient of -254 still yields 1, and
// anything lower yields 0.
int FBurn(int s, int d) {
  if (s == 0) return 0;
  const int c = (d - 255) * 255 / s;
  return c < -254 ? 0 : c + 255;
}
int FDarken(int s, int d) { return std::min(s, d); }
int FLighten(int s, int d) { return std::max(s, d); }
// A power curve whose exponent runs from about 1.99 at s = 0 down to about 0.5 at s = 255; both
// 127 and 128 give exactly 1. The power is taken in double, narrowed to float, then scaled and
// truncated. Changing that order or the types can move a result by one, which a byte-for-byte
// comparison would report.
int FSoftLight(int s, int d) {
  const float e = s < 128 ? static_cast<float>(255 - s) * 0.0078125f : 128.0f / static_cast<float>(s);
  const float base = static_cast<float>(d) / 255.0f;
  return static_cast<int>(static_cast<float>(std::pow(double(base), double(e))) * 255.0f);
}
// The overlay formula with the branch chosen by the source instead of the destination.
int FHardLight(int s, int d) {
  return s >= 128 ? std::min(2 * (s + d - s * d / 255) - 255, 255) : std::min(2 * s * d / 255, 255);
}
int FExclusion(int s, int d) { return s + d - 2 * s * d / 255; }

// Turns a channel formula into a full rule. The formula is captured by value because the returned
// function outlives this call. An opacity of 0 or less stops before any pixel; one above 255
// counts as 255.
RefFn RefMode(ModeFn f) {
  return [f](Image& d, const Image& s, const Image&, const Args& a) {
    if (a.o <= 0) return Effect::kNothing;
    const int o = std::min(a.o, 255);
    Each2(d, s, a, [f, o](uint32_t& dp, uint32_t sp) {
      const int w = T(o, A(sp));
      // The pixel is left alone but was already counted as visited, so the layer is still marked.
      // Opacity 1 with source alpha 128 gets here, as 128 / 255 is 0.
      if (w == 0) return;
      // Channels 0 to 2 are mixed one at a time, each from its own old value, and channel 3, the
      // alpha, is left as it was.
      for (int c = 0; c < 3; ++c) dp = Set(dp, c, Mix(w, f(Ch(sp, c), Ch(dp, c)), Ch(dp, c)));
    });
    return Effect::kMarks;
  };
}

// The top byte of both values is masked off, so the key 0xFFFF00FF matches a source pixel
// 0x00FF00FF.
bool KeyMatch(uint32_t sp, uint32_t key) { return (sp & 0xFFFFFFu) == (key & 0xFFFFFFu); }
// The weights add up to 1023 while the shift divides by 1024, so white gives 254 and not 255.
int Luma(uint32_t p) { return (306 * Ch(p, 2) + 600 * Ch(p, 1) + 117 * Ch(p, 0)) >> 10; }

// Pairs the layer's method with its reference rule. The name shows up in failure messages and also
// selects the operations for the alpha-pair test.
struct OpCase {
  const char* name;
  RealFn real;
  RefFn ref;
};

// The argument is pasted into the lambda body, so the call text can use d, s and a by name. The
// two-layer form passes the source by address as &s.
#define TWO(call) [](ILayer& d, ILayer& s, ILayer&, const Args& a) { d.call; }
// For operations on the destination alone. ClearAll reads no arguments, hence the maybe_unused.
#define ONE(call) [](ILayer& d, ILayer&, ILayer&, [[maybe_unused]] const Args& a) { d.call; }
// The explicit return type lets a body mix plain Effect values with calls to the shared rules. A
// comma in a body has to sit inside parentheses, as those in the Each calls do; a bare one would
// split the macro's argument.
#define REF(body) [](Image& d, const Image& s, const Image& f, const Args& a) -> Effect { \
    (void)s; (void)f; body }

std::vector<OpCase> Cases() {
  std::vector<OpCase> c;
  // Exactly 1 copies the whole pixel; any other flag, 2 included, copies the colour and keeps the
  // destination's alpha.
  c.push_back({"Copy", TWO(Copy(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.flag)), REF({
    if (a.flag == 1) return RefCopyWhole(d, s, a);
    Each2(d, s, a, [](uint32_t& dp, uint32_t sp) { dp = Colour(sp, dp); });
    return Effect::kMarks;
  })});
  c.push_back({"BlendAlpha", TWO(BlendAlpha(a.x, a.y, a.w, a.h, &s, a.sx, a.sy)),
               REF({ return RefBlendAlpha(d, s, a); })});
  // A source pixel with any alpha above 0 replaces the whole destination pixel, without blending.
  c.push_back({"CopyVisible", TWO(CopyVisible(a.x, a.y, a.w, a.h, &s, a.sx, a.sy)), REF({
    Each2(d, s, a, [](uint32_t& dp, uint32_t sp) { if (A(sp) != 0) dp = sp; });
    return Effect::kMarks;
  })});
  c.push_back({"CopyAlpha", TWO(CopyAlpha(a.x, a.y, a.w, a.h, &s, a.sx, a.sy)),
               REF({ return RefCopyAlpha(d, s, a); })});
  // From opacity 255 upwards the flag no longer matters and the source's alpha is copied too.
  // Below that, alpha is mixed just for flag 1.
  c.push_back({"BlendConstant", TWO(BlendConstant(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.o, a.flag)),
               REF({
    if (a.o <= 0) return Effect::kNothing;
    if (a.o >= 255) return RefCopyWhole(d, s, a);
    Each2(d, s, a, [&a](uint32_t& dp, uint32_t sp) {
      // Worked out in r, so the alpha mix that follows still reads the old destination alpha from
      // dp.
      uint32_t r = MixColour(dp, sp, a.o);
      if (a.flag == 1) r = Set(r, 3, Mix(a.o, A(sp), A(dp)));
      dp = r;
    });
    return Effect::kMarks;
  })});
  c.push_back({"CrossFade",
               [](ILayer& d, ILayer& s, ILayer& f, const Args& a) {
                 // Here s is the source that fades in and f the one that fades out.
                 d.CrossFade(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.o, &f);
               },
               REF({
    if (a.o <= 0) return Effect::kNothing;
    if (a.o >= 255) return RefCopyWhole(d, s, a);
    Each3(d, s, f, a, [&a](uint32_t& dp, uint32_t pp, uint32_t fp) {
      const int o = a.o;
      // Just f is visible. Its alpha is faded, but the colour stays that of the destination pixel
      // and isn't read from f.
      if (A(fp) != 0 && A(pp) == 0) {
        dp = Set(dp, 3, T(255 - o, A(fp)));
      } else if (A(fp) == 0 && A(pp) != 0) {
        dp = Set(Colour(pp, dp), 3, T(o, A(pp)));
      } else {
        // Both products are rounded down separately, so the sum can fall one short: a value of 200
        // on both sides at opacity 100 gives T(155, 200) + T(100, 200) = 121 + 78 = 199. A kernel
        // that rounds the sum once would differ.
        for (int ch = 0; ch < 4; ++ch) dp = Set(dp, ch, T(255 - o, Ch(fp, ch)) + T(o, Ch(pp, ch)));
      }
    });
    return Effect::kMarks;
  })});
  c.push_back({"BlendAlphaOpacity",
               TWO(BlendAlphaOpacity(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.o)), REF({
    if (a.o <= 0) return Effect::kNothing;
    if (a.o >= 255) return RefBlendAlpha(d, s, a);
    Each2(d, s, a, [&a](uint32_t& dp, uint32_t sp) { dp = BlendAlphaOpacityPixel(dp, sp, a.o); });
    return Effect::kMarks;
  })});
  // There is no branch for 255 and above, so 256 and 300 reach the shared pixel rule as they are.
  c.push_back({"CompositeOpacity",
               TWO(CompositeOpacity(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.o)), REF({
    if (a.o <= 0) return Effect::kNothing;
    Each2(d, s, a, [&a](uint32_t& dp, uint32_t sp) { dp = CompositeOpacityPixel(dp, sp, a.o); });
    return Effect::kMarks;
  })});
  // Matched by position with the member pointers below. Both lists need the same order, or a
  // method would be compared with another mode's formula.
  const std::pair<const char*, ModeFn> modes[] = {
      {"BlendMultiply", FMultiply}, {"BlendSubtract", FSubtract},   {"BlendScreen", FScreen},
      {"BlendOverlay", FOverlay},   {"BlendDodge", FDodge},         {"BlendBurn", FBurn},
      {"BlendDarken", FDarken},     {"BlendLighten", FLighten},     {"BlendSoftLight", FSoftLight},
      {"BlendHardLight", FHardLight}, {"BlendExclusion", FExclusion}};
  using Member = void (ILayer::*)(int, int, int, int, ILayer*, int, int, int);
  const Member members[] = {&ILayer::BlendMultiply, &ILayer::BlendSubtract, &ILayer::BlendScreen,
                            &ILayer::BlendOverlay,  &ILayer::BlendDodge,    &ILayer::BlendBurn,
                            &ILayer::BlendDarken,   &ILayer::BlendLighten,  &ILayer::BlendSoftLight,
                            &ILayer::BlendHardLight, &ILayer::BlendExclusion};
  for (size_t i = 0; i < std::size(modes); ++i) {
    // A copy for the lambda to capture by value, since the members array is gone once this
    // function returns.
    const Member m = members[i];
    c.push_back({modes[i].first,
                 [m](ILayer& d, ILayer& s, ILayer&, const Args& a) {
                   (d.*m)(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.o);
                 },
                 RefMode(modes[i].second)});
  }
  // The negated test stops NaN as well as negative factors; written as factor < 0 it would let NaN
  // through to the conversion to int.
  c.push_back({"CopyAlphaFactor",
               TWO(CopyAlphaFactor(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.factor)), REF({
    if (!(a.factor >= 0.0f)) return Effect::kNothing;
    if (a.factor >= 1.0f) return RefCopyAlpha(d, s, a);
    Each2(d, s, a, [&a](uint32_t& dp, uint32_t sp) {
      dp = Set(dp, 3, static_cast<int>(static_cast<float>(A(sp)) * a.factor));
    });
    return Effect::kKeepsFlag;
  })});
  // Zero passes the first test, unlike in the blends, and writes alpha 0 to the pixels it reaches.
  c.push_back({"CopyAlphaOpacity",
               TWO(CopyAlphaOpacity(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.o)), REF({
    if (a.o < 0) return Effect::kNothing;
    if (a.o >= 255) return RefCopyAlpha(d, s, a);
    Each2(d, s, a, [&a](uint32_t& dp, uint32_t sp) { dp = Set(dp, 3, T(a.o, A(sp))); });
    return Effect::kKeepsFlag;
  })});
  c.push_back({"AddAlpha", TWO(AddAlpha(a.x, a.y, a.w, a.h, &s, a.sx, a.sy)),
               REF({ return RefAddAlpha(d, s, a); })});
  c.push_back({"MultiplyAlpha", TWO(MultiplyAlpha(a.x, a.y, a.w, a.h, &s, a.sx, a.sy)), REF({
    Each2(d, s, a, [](uint32_t& dp, uint32_t sp) {
      if (A(dp) != 0) dp = Set(dp, 3, T(A(dp), A(sp)));
    });
    return Effect::kKeepsFlag;
  })});
  // The source alpha is scaled and rounded down before it is added, and the sum is then capped. At
  // opacity 128, alpha 100 over alpha 230 gives 230 + 50, capped to 255.
  c.push_back({"AddAlphaOpacity",
               TWO(AddAlphaOpacity(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.o)), REF({
    if (a.o < 0) return Effect::kNothing;
    if (a.o >= 255) return RefAddAlpha(d, s, a);
    Each2(d, s, a, [&a](uint32_t& dp, uint32_t sp) {
      dp = Set(dp, 3, std::min(A(dp) + T(a.o, A(sp)), 255));
    });
    return Effect::kKeepsFlag;
  })});
  c.push_back({"CopyColorKey", TWO(CopyColorKey(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.key)), REF({
    Each2(d, s, a, [&a](uint32_t& dp, uint32_t sp) {
      if (!KeyMatch(sp, a.key)) dp = Colour(sp, dp);
    });
    return Effect::kMarks;
  })});
  // The key is tested ahead of the alpha, so a matching pixel is skipped even when it is opaque.
  // The destination keeps its alpha when an opaque source copies its colour.
  c.push_back({"BlendColorKey", TWO(BlendColorKey(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.key)),
               REF({
    Each2(d, s, a, [&a](uint32_t& dp, uint32_t sp) {
      if (KeyMatch(sp, a.key) || A(sp) == 0) return;
      dp = A(sp) == 255 ? Colour(sp, dp) : MixColour(dp, sp, A(sp));
    });
    return Effect::kMarks;
  })});
  // Writes each pixel it reaches: the value on a match, otherwise 0, alpha included. The old
  // destination has no influence.
  c.push_back({"MaskColorKey",
               TWO(MaskColorKey(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.key, a.value)), REF({
    Each2(d, s, a, [&a](uint32_t& dp, uint32_t sp) { dp = KeyMatch(sp, a.key) ? a.value : 0; });
    return Effect::kMarks;
  })});
  // An invisible destination takes the source pixel whole, so its hidden colour can't tint the
  // result; the general formula is left for partly or fully opaque destinations.
  c.push_back({"Composite", TWO(Composite(a.x, a.y, a.w, a.h, &s, a.sx, a.sy)), REF({
    Each2(d, s, a, [](uint32_t& dp, uint32_t sp) {
      if (A(sp) == 0) return;
      dp = (A(sp) == 255 || A(dp) == 0) ? sp : OverRef(dp, sp, A(sp));
    });
    return Effect::kMarks;
  })});
  c.push_back({"CompositeWeighted",
               TWO(CompositeWeighted(a.x, a.y, a.w, a.h, &s, a.sx, a.sy, a.o)), REF({
    const int g = ((a.o % 256) + 256) % 256;
    Each2(d, s, a, [g](uint32_t& dp, uint32_t sp) {
      const int sa = A(sp), da = A(dp);
      if (sa == 0) return;
      if (sa == 255 || da == 0) {
        dp = sp;
      } else if (da == 255) {
        // Over an opaque destination the weight g plays no part.
        dp = MixColour(dp, sp, sa);
      } else {
        // The destination alpha is at least 1 here, so a2 can't be zero as a divisor. Two alphas
        // of 128 with g = 255 give a2 = 128 + 63 = 191, w2 = 32640 / 191 = 170 and a remaining
        // weight of 85.
        const int a2 = da + T(sa, 255 - da);
        const int w2 = g * sa / a2;
        for (int ch = 0; ch < 3; ++ch) {
          // The two weights add up to g, not to 255, so a smaller g darkens the result: white over
          // white at g = 100 comes out as 100.
          dp = Set(dp, ch, T(w2, Ch(sp, ch)) + T((g - w2 + 256) % 256, Ch(dp, ch)));
        }
        dp = Set(dp, 3, a2);
      }
    });
    return Effect::kMarks;
  })});
  // The multiplication repeats the alpha in the three colour bytes, and the constant makes the
  // pixel opaque: alpha 128 gives 0xFF808080.
  c.push_back({"AlphaToGray", TWO(AlphaToGray(a.x, a.y, a.w, a.h, &s, a.sx, a.sy)), REF({
    Each2(d, s, a, [](uint32_t& dp, uint32_t sp) { dp = 0xFF000000u + A(sp) * 0x010101u; });
    return Effect::kMarks;
  })});
  // The two channels are added as ints before the shift, so the carry isn't lost. The alpha of the
  // colour argument is ignored.
  c.push_back({"AverageColor", ONE(AverageColor(a.x, a.y, a.w, a.h, a.colour)), REF({
    Each1(d, a, [&a](uint32_t& dp) {
      for (int ch = 0; ch < 3; ++ch) dp = Set(dp, ch, (Ch(dp, ch) + Ch(a.colour, ch)) >> 1);
    });
    return Effect::kMarks;
  })});
  c.push_back({"HalveColor", ONE(HalveColor(a.x, a.y, a.w, a.h)), REF({
    Each1(d, a, [](uint32_t& dp) {
      for (int ch = 0; ch < 3; ++ch) dp = Set(dp, ch, Ch(dp, ch) >> 1);
    });
    return Effect::kMarks;
  })});
  c.push_back({"Invert", ONE(Invert(a.x, a.y, a.w, a.h)), REF({
    Each1(d, a, [](uint32_t& dp) {
      for (int ch = 0; ch < 3; ++ch) dp = Set(dp, ch, 255 - Ch(dp, ch));
    });
    return Effect::kMarks;
  })});
  // Flipping the bits of a byte equals 255 minus it, so ~sp inverts the channels at once. Its
  // inverted alpha is dropped in favour of the destination's.
  c.push_back({"CopyInverted", TWO(CopyInverted(a.x, a.y, a.w, a.h, &s, a.sx, a.sy)), REF({
    Each2(d, s, a, [](uint32_t& dp, uint32_t sp) { dp = Colour(~sp, dp); });
    return Effect::kMarks;
  })});
  c.push_back({"Grayscale", ONE(Grayscale(a.x, a.y, a.w, a.h)), REF({
    Each1(d, a, [](uint32_t& dp) { dp = Colour(Luma(dp) * 0x010101u, dp); });
    return Effect::kMarks;
  })});
  c.push_back({"Sepia", ONE(Sepia(a.x, a.y, a.w, a.h)), REF({
    Each1(d, a, [](uint32_t& dp) {
      // Taken before the channels are overwritten, since all three results come from the one
      // brightness. White has 254 and becomes 144, 199 and 239 in channels 0, 1 and 2.
      const int y = Luma(dp);
      dp = Set(Set(Set(dp, 0, T(145, y)), 1, T(200, y)), 2, T(240, y));
    });
    return Effect::kMarks;
  })});
  c.push_back({"Clear", ONE(Clear(a.x, a.y, a.w, a.h)), REF({
    Each1(d, a, [](uint32_t& dp) { dp = 0; });
    return Effect::kMarks;
  })});
  // Replaces the random rectangle with the whole image, so pixels are visited, and the layer is
  // expected to be marked, even when the random one is empty.
  c.push_back({"ClearAll", ONE(ClearAll()), REF({
    Args all;
    all.w = d.w;
    all.h = d.h;
    (void)a;
    Each1(d, all, [](uint32_t& dp) { dp = 0; });
    return Effect::kMarks;
  })});
  // Any flag but 0 writes the value whole, alpha included; 0 writes the colour and keeps the old
  // alpha.
  c.push_back({"FillColor", ONE(FillColor(a.x, a.y, a.w, a.h, a.colour, a.flag)), REF({
    Each1(d, a, [&a](uint32_t& dp) { dp = a.flag != 0 ? a.colour : Colour(a.colour, dp); });
    return Effect::kMarks;
  })});
  c.push_back({"BlendColor", ONE(BlendColor(a.x, a.y, a.w, a.h, a.colour)), REF({
    const int al = A(a.colour);
    Each1(d, a, [&a, al](uint32_t& dp) {
      // Returns for each pixel rather than for the call, so a fully transparent colour changes
      // nothing but still marks the layer.
      if (al == 0) return;
      if (al == 255) {
        dp = Colour(a.colour, dp);
      } else {
        dp = MixColour(dp, a.colour, al);
      }
    });
    return Effect::kMarks;
  })});
  c.push_back({"FillAlpha", ONE(FillAlpha(a.x, a.y, a.w, a.h, a.o)), REF({
    Each1(d, a, [&a](uint32_t& dp) { dp = Set(dp, 3, a.o & 0xFF); });
    return Effect::kMarks;
  })});
  c.push_back({"HalveAlpha", ONE(HalveAlpha(a.x, a.y, a.w, a.h)), REF({
    Each1(d, a, [](uint32_t& dp) { dp = Set(dp, 3, A(dp) >> 1); });
    return Effect::kMarks;
  })});
  return c;
}

#undef TWO
#undef ONE
#undef REF

// --- Random inputs ------------------------------------------------------------------

Image RandomImage(std::mt19937& rng, int max_w, int max_h) {
  Image img;
  // At least 1 x 1, so there is a pixel from which to draw a colour key.
  img.w = 1 + static_cast<int>(rng() % max_w);
  img.h = 1 + static_cast<int>(rng() % max_h);
  for (int i = 0; i < img.w * img.h; ++i) img.px.push_back(RandomPixel(rng));
  return img;
}

// Both ends are included, and hi must not be below lo. The remainder is turned into an int before
// lo is added, so negative ranges work.
int Pick(std::mt19937& rng, int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); }

// The ranges reach past each edge and include zero and negative sizes, so partly clipped, fully
// clipped and empty rectangles all come up.
Args RandomArgs(std::mt19937& rng, const Image& d, const Image& s) {
  Args a;
  a.x = Pick(rng, -4, d.w + 1);
  a.y = Pick(rng, -3, d.h + 1);
  a.w = Pick(rng, -2, d.w + 8);
  a.h = Pick(rng, -1, d.h + 3);
  a.sx = Pick(rng, -4, s.w + 1);
  a.sy = Pick(rng, -3, s.h + 1);
  if (rng() % 3 == 0) {  // a rectangle inside both layers, so the whole rule is met
    a.x = a.y = a.sx = a.sy = 0;
    a.w = std::min(d.w, s.w);
    a.h = std::min(d.h, s.h);
  }
  // Values on both sides of the points where rules change: below 0, at 0 and 1, around 128, and
  // from 254 to 256.
  const int opacities[] = {-5, 0, 1, 2, 127, 128, 200, 254, 255, 256, 300};
  a.o = rng() % 3 == 0 ? Pick(rng, 0, 255) : opacities[rng() % std::size(opacities)];
  a.flag = Pick(rng, 0, 2);
  const uint32_t some_source = s.px[rng() % s.px.size()];
  // Half of the keys copy the colour of a real source pixel under a random top byte. A purely
  // random key would hardly ever match one of 2^24 colours, and the matching branch would go
  // untested.
  a.key = rng() % 2 == 0 ? (some_source & 0xFFFFFFu) | (rng() & 0xFF000000u) : rng();
  a.value = rng();
  a.colour = RandomPixel(rng);
  // Includes the limits 0 and 1, a value just below 1, and NaN, which must behave like a negative
  // factor.
  const float factors[] = {-0.5f, 0.0f, 0.3f, 0.5f, 0.999f, 1.0f, 1.5f,
                           std::numeric_limits<float>::quiet_NaN()};
  a.factor = rng() % 3 == 0 ? static_cast<float>(rng() % 1000) / 1000.0f
                            : factors[rng() % std::size(factors)];
  return a;
}

std::string Describe(const OpCase& op, Kind kind, RasterPath path, const Args& a, const Image& d,
                     const Image& s) {
  // snprintf cuts the text to the buffer if needed and still ends it with a zero.
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "%s on %s, %s path; dst %dx%d src %dx%d rect (%d,%d %dx%d) from (%d,%d) o=%d "
                "flag=%d factor=%g",
                op.name, KindName(kind), PathName(path), d.w, d.h, s.w, s.h, a.x, a.y, a.w, a.h,
                a.sx, a.sy, a.o, a.flag, static_cast<double>(a.factor));
  return buf;
}

TEST(RasterReference, EveryOperationMatchesItsRuleOnEveryPathAndKind) {
  // The fixed seed makes runs on one machine repeat. Draws also happen inside the path loop, so a
  // machine that skips a path goes on with a different sequence.
  std::mt19937 rng(20240531);
  const std::vector<OpCase> cases = Cases();
  // Eleven blend modes and 31 other entries. The number has to be raised together with the table
  // when an operation is added.
  ASSERT_EQ(cases.size(), 42u);
  for (const OpCase& op : cases) {
    for (int trial = 0; trial < 40; ++trial) {
      Image d = RandomImage(rng, 37, 5), s = RandomImage(rng, 37, 5), f = RandomImage(rng, 37, 5);
      // Layers of one size, so whole rows can be walked as one run.
      if (trial % 4 == 0) f.w = d.w, f.h = d.h, f.px.resize(static_cast<size_t>(d.w) * d.h);
      // Remainder 0 gives all three images one size, 1 just the source and destination, and the
      // rest keep their random sizes. resize drops surplus pixels or adds zero ones, so px again
      // holds w * h entries.
      if (trial % 4 <= 1) s.w = d.w, s.h = d.h, s.px.resize(static_cast<size_t>(d.w) * d.h);
      const Args a = RandomArgs(rng, d, s);
      Image expected = d;
      // Reset before the reference call, because the count is global and would otherwise still
      // hold the visits of the previous operation.
      g_visits = 0;
      const Effect effect = op.ref(expected, s, f, a);
      // A rule can report that it marks although the rectangle was clipped to nothing, so the
      // visit count has to confirm it.
      const bool touched = effect != Effect::kNothing && g_visits > 0;
      for (Kind kind : {Kind::kDib, Kind::kDibDc, Kind::kTexture}) {
        // Mostly the destination's kind, so rows run the same way in memory.
        const Kind src_kind = rng() % 2 == 0 ? kind : static_cast<Kind>(rng() % 3);
        for (RasterPath path : AllPaths()) {
          PathScope scope(path);
          if (!scope.ok()) continue;
          // Built again for each path, because the operation overwrites its destination and each
          // path must start from the same pixels.
          auto dl = MakeFilled(kind, d.w, d.h, d.px);
          auto sl = MakeFilled(src_kind, s.w, s.h, s.px);
          auto fl = MakeFilled(rng() % 2 == 0 ? kind : static_cast<Kind>(rng() % 3), f.w, f.h, f.px);
          if (kind == Kind::kTexture) {
            // Sets the flag to 1 so that a marking operation has something to clear.
            ASSERT_EQ(static_cast<CTextureLayer&>(*dl).Upload(), 0);
            ASSERT_EQ(dl->GetUploadedFlag(), 1);
          }
          op.real(*dl, *sl, *fl, a);
          const std::vector<uint32_t> got = Pixels(*dl);
          const std::string what = Describe(op, kind, path, a, d, s);
          for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(Hex(got[i]), Hex(expected.px[i]))
                << what << " at pixel (" << i % d.w << "," << i / d.w << ")";
          }
          if (kind == Kind::kTexture) {
            // A flag of 0 asks for a new upload. It is expected just when the rule marks and at
            // least one pixel was visited; otherwise the 1 from the upload above has to survive.
            const int flag = touched && effect == Effect::kMarks ? 0 : 1;
            ASSERT_EQ(dl->GetUploadedFlag(), flag) << what;
          }
        }
      }
    }
  }
}

// Every pair of source and destination alpha, on the operations with vector kernels.
TEST(RasterReference, HotOperationsCoverEveryAlphaPair) {
  std::mt19937 rng(7);
  Image d, s, f;
  d.w = s.w = f.w = 256;
  d.h = s.h = f.h = 256;
  // The column is the source alpha and the row the destination alpha, so the 65,536 pixels hold
  // each pair once. The third image uses their sum modulo 256, so every column, and with it every
  // source alpha, also meets all 256 of its alphas.
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      s.px.push_back((rng() & 0xFFFFFFu) | (static_cast<uint32_t>(x) << 24));
      d.px.push_back((rng() & 0xFFFFFFu) | (static_cast<uint32_t>(y) << 24));
      f.px.push_back((rng() & 0xFFFFFFu) | (static_cast<uint32_t>((x + y) & 0xFF) << 24));
    }
  }
  const char* hot[] = {"Copy",          "BlendAlpha", "BlendConstant", "CrossFade",
                       "BlendAlphaOpacity", "CompositeOpacity", "Composite", "FillColor"};
  for (const OpCase& op : Cases()) {
    // Compared as std::string, since comparing the char pointers would test addresses. The
    // spelling must equal the name in the table, because an entry without a match is passed over.
    if (std::find_if(std::begin(hot), std::end(hot),
                     [&op](const char* n) { return std::string(n) == op.name; }) == std::end(hot)) {
      continue;
    }
    const std::string name = op.name;
    // These three rules read the flag; the others run once with flag 0 instead of repeating the
    // same work.
    const bool has_flag = name == "Copy" || name == "BlendConstant" || name == "FillColor";
    // 1 and 254 lie just inside the partial range, 255 takes the full-strength branch, and 77 also
    // switches the source layer's kind.
    for (int o : {1, 77, 254, 255}) {
      for (int flag = 0; flag <= (has_flag ? 1 : 0); ++flag) {
        Args a;
        // Positions stay at 0, so the rectangle covers the images completely and no alpha pair is
        // clipped away.
        a.w = a.h = 256;
        a.o = o;
        a.flag = flag;
        a.colour = 0x80123456u;
        Image expected = d;
        op.ref(expected, s, f, a);
        for (RasterPath path : AllPaths()) {
          PathScope scope(path);
          if (!scope.ok()) continue;
          auto dl = MakeFilled(Kind::kDib, 256, 256, d.px);
          // At 77 the source is a top-down texture layer under a bottom-up destination, so rows
          // run in opposite directions and can't be walked as one block.
          auto sl = MakeFilled(o == 77 ? Kind::kTexture : Kind::kDib, 256, 256, s.px);
          auto fl = MakeFilled(Kind::kDib, 256, 256, f.px);
          op.real(*dl, *sl, *fl, a);
          const std::vector<uint32_t> got = Pixels(*dl);
          for (size_t i = 0; i < got.size(); ++i) {
            // The index is turned back into the alpha pair: the column i % 256 is the source alpha
            // and the row i / 256 the destination alpha.
            ASSERT_EQ(Hex(got[i]), Hex(expected.px[i]))
                << op.name << " o=" << o << " flag=" << flag << " " << PathName(path)
                << " at sa=" << i % 256 << " da=" << i / 256;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace render::test

// The raster rules at their edges, on tiny layers, each run on a bottom-up memory
// layer and on a top-down texture layer.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "tests/render/layer_test_util.h"

namespace render::test {
namespace {

TEST(MulTable, EveryEntryIsTheFlooredProduct) {
  // The table holds a * i / 255 rounded down, the product on which the blending rules' expected
  // values rest. The later checks spell out its edges: 255 leaves a value unchanged, 0 clears it,
  // and 1 * 254 / 255 falls to 0.
  const MulTable& t = ILayer::GetMulTable();
  for (int a = 0; a < 256; ++a) {
    for (int i = 0; i < 256; ++i) ASSERT_EQ(t[a][i], a * i / 255) << a << " " << i;
  }
  for (int x = 0; x < 256; ++x) {
    EXPECT_EQ(t[255][x], x);
    EXPECT_EQ(t[x][255], x);
    EXPECT_EQ(t[0][x], 0);
  }
  EXPECT_EQ(t[128][255], 128);
  EXPECT_EQ(t[1][254], 0);
}

class RasterOps : public ::testing::TestWithParam<Kind> {
 protected:
  // GetParam picks the layer kind, so the destination and source built in one test have the same
  // row order.
  std::unique_ptr<ILayer> Layer(int w, int h, const std::vector<uint32_t>& px) {
    return MakeFilled(GetParam(), w, h, px);
  }
};

// One bottom-up and one top-down kind are enough to show both row orders. KindName replaces the
// default numeric suffix, so a failing test names its kind.
INSTANTIATE_TEST_SUITE_P(Kinds, RasterOps, ::testing::Values(Kind::kDib, Kind::kTexture),
                         [](const auto& info) { return KindName(info.param); });

// One pixel: destination d, source s; the operation's result for that pixel.
struct PixelCase {
  const char* name;
  uint32_t d, s;
  // The source is passed as a pointer, as the layer methods take it; operations that work on the
  // destination alone ignore it.
  std::function<void(ILayer& dst, ILayer* src)> op;
  // The whole pixel after the operation, alpha in the top byte, so a case also checks that alpha
  // was kept or changed as the rule says.
  uint32_t expected;
};

TEST_P(RasterOps, PixelRulesAtTheirLimits) {
  // Results worked out by hand from the floored product. Composite of alpha 128 white over opaque
  // black gives T[128][255] = 128, or 0x80, per channel. Gray weights 306, 600 and 117 add up to
  // 1023, so white becomes 1023 * 255 >> 10 = 254. An alpha of 255 times 0.5 is 127.5 and is cut
  // to 127, or 0x7F. A weight of 255 + 256 wraps back to 255 in CompositeWeighted, while
  // CompositeOpacity caps 1000 at 255. Opacity 0 means nothing happens for the blends but writes
  // alpha 0 in CopyAlphaOpacity.
  const PixelCase cases[] = {
      {"BlendConstant 255 copies the whole pixel with the alpha flag 0", 0x10203040, 0x80AABBCC,
       [](ILayer& d, ILayer* s) { d.BlendConstant(0, 0, 1, 1, s, 0, 0, 255, 0); }, 0x80AABBCC},
      {"BlendConstant 0 does nothing", 0x10203040, 0x80AABBCC,
       [](ILayer& d, ILayer* s) { d.BlendConstant(0, 0, 1, 1, s, 0, 0, 0, 1); }, 0x10203040},
      {"CopyAlphaOpacity 0 clears the alpha", 0x10203040, 0x80AABBCC,
       [](ILayer& d, ILayer* s) { d.CopyAlphaOpacity(0, 0, 1, 1, s, 0, 0, 0); }, 0x00203040},
      {"BlendAlphaOpacity 0 does nothing", 0x10203040, 0xFFAABBCC,
       [](ILayer& d, ILayer* s) { d.BlendAlphaOpacity(0, 0, 1, 1, s, 0, 0, 0); }, 0x10203040},
      {"CompositeOpacity 255 over alpha 0 takes colour and source alpha", 0x00203040, 0x80AABBCC,
       [](ILayer& d, ILayer* s) { d.CompositeOpacity(0, 0, 1, 1, s, 0, 0, 255); }, 0x80AABBCC},
      // a' = 128 + T[128][127] = 191, w' = 128 * 255 / 191 = 170: 0 -> T[170][255] = 170.
      {"CompositeOpacity 255, alpha 128 over 128", 0x80000000, 0x80FFFFFF,
       [](ILayer& d, ILayer* s) { d.CompositeOpacity(0, 0, 1, 1, s, 0, 0, 255); }, 0xBFAAAAAA},
      {"CompositeOpacity above 255 is full opacity", 0x80000000, 0x80FFFFFF,
       [](ILayer& d, ILayer* s) { d.CompositeOpacity(0, 0, 1, 1, s, 0, 0, 1000); }, 0xBFAAAAAA},
      {"Composite over an opaque destination keeps it opaque", 0xFF000000, 0x80FFFFFF,
       [](ILayer& d, ILayer* s) { d.Composite(0, 0, 1, 1, s, 0, 0); }, 0xFF808080},
      {"Burn with a black source gives black", 0x7F808080, 0xFF000000,
       [](ILayer& d, ILayer* s) { d.BlendBurn(0, 0, 1, 1, s, 0, 0, 255); }, 0x7F000000},
      // c = (0 - 255) * 255 / 255 = -255 < -254: 0; (128 - 255) * 255 / 200 = -161 -> 94.
      {"Burn at and above its lower limit", 0x7F008000, 0xFF00C8FF,
       [](ILayer& d, ILayer* s) { d.BlendBurn(0, 0, 1, 1, s, 0, 0, 255); }, 0x7F005E00},
      {"Dodge with a white source gives white", 0x7F102030, 0xFFFFFFFF,
       [](ILayer& d, ILayer* s) { d.BlendDodge(0, 0, 1, 1, s, 0, 0, 255); }, 0x7FFFFFFF},
      // 200 * 255 / (255 - 100) = 329 -> 255; 10 * 255 / 155 = 16.
      {"Dodge caps at 255", 0x7F00C80A, 0xFF006464,
       [](ILayer& d, ILayer* s) { d.BlendDodge(0, 0, 1, 1, s, 0, 0, 255); }, 0x7F00FF10},
      {"SoftLight with a source of 128 keeps the destination", 0x40A01060, 0xFF808080,
       [](ILayer& d, ILayer* s) { d.BlendSoftLight(0, 0, 1, 1, s, 0, 0, 255); }, 0x40A01060},
      {"A colour key matches on the low 24 bits", 0x11223344, 0x00FF00FF,
       [](ILayer& d, ILayer* s) { d.CopyColorKey(0, 0, 1, 1, s, 0, 0, 0xFFFF00FF); }, 0x11223344},
      {"A colour key that differs copies the colour", 0x11223344, 0x00FF00FE,
       [](ILayer& d, ILayer* s) { d.CopyColorKey(0, 0, 1, 1, s, 0, 0, 0xFFFF00FF); }, 0x11FF00FE},
      {"MaskColorKey writes the value where the key matches", 0x11223344, 0x00FF00FF,
       [](ILayer& d, ILayer* s) { d.MaskColorKey(0, 0, 1, 1, s, 0, 0, 0xFFFF00FF, 0xCAFEBABE); },
       0xCAFEBABE},
      {"MaskColorKey clears where it does not", 0x11223344, 0x01FF00FE,
       [](ILayer& d, ILayer* s) { d.MaskColorKey(0, 0, 1, 1, s, 0, 0, 0xFFFF00FF, 0xCAFEBABE); },
       0x00000000},
      {"Grayscale of white is 254", 0xFFFFFFFF, 0,
       [](ILayer& d, ILayer*) { d.Grayscale(0, 0, 1, 1); }, 0xFFFEFEFE},
      // Only the first source visible: colour kept, alpha T[255 - 100][200] = 121.
      {"CrossFade with only the second source visible scales the alpha", 0xC8112233, 0x00445566,
       [](ILayer& d, ILayer* s) { d.CrossFade(0, 0, 1, 1, s, 0, 0, 100, &d); }, 0x79112233},
      {"BlendColor 255 sets the colour and keeps the alpha", 0x40000000, 0xFF123456,
       [](ILayer& d, ILayer*) { d.BlendColor(0, 0, 1, 1, 0xFF123456); }, 0x40123456},
      {"CopyAlphaFactor truncates", 0x10000000, 0xFF000000,
       [](ILayer& d, ILayer* s) { d.CopyAlphaFactor(0, 0, 1, 1, s, 0, 0, 0.5f); }, 0x7F000000},
      {"CopyAlphaFactor of NaN does nothing", 0x10000000, 0xFF000000,
       [](ILayer& d, ILayer* s) { d.CopyAlphaFactor(0, 0, 1, 1, s, 0, 0, NAN); }, 0x10000000},
      {"CompositeWeighted takes its weight modulo 256", 0x80000000, 0x80FFFFFF,
       [](ILayer& d, ILayer* s) { d.CompositeWeighted(0, 0, 1, 1, s, 0, 0, 255 + 256); },
       0xBFAAAAAA},
  };
  for (const PixelCase& c : cases) {
    // New layers for each case, so the result of one operation can't feed the next.
    auto dst = Layer(1, 1, {c.d});
    auto src = Layer(1, 1, {c.s});
    c.op(*dst, src.get());
    // Compared as hex text so that a failure prints the channels readably.
    EXPECT_EQ(Hex(GetPx(*dst, 0, 0)), Hex(c.expected)) << c.name;
  }
}

// The rows of a 2 x 2 layer land where their coordinates say, whatever the row order.
TEST_P(RasterOps, RowsFollowCoordinatesNotMemoryOrder) {
  auto dst = Layer(2, 2, {0, 0, 0, 0});
  // Four different values, so a swapped row or column shows up as the wrong number and not just as
  // a missing write.
  auto src = Layer(2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
  dst->Copy(0, 0, 2, 1, src.get(), 0, 1, 1);  // the source's bottom row to the top
  // Pixel (1, 1) is the last entry of the top-down list; pixel (0, 1) beside it must stay 0.
  dst->FillColor(1, 1, 1, 1, 0x11223344, 1);
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{0xFF000003, 0xFF000004, 0, 0x11223344}));
}

// A rectangle that leaves either layer only touches the pixels inside both.
TEST_P(RasterOps, RectanglesAreClippedAgainstBothLayers) {
  struct Rect {
    const char* name;
    // The destination rectangle, then the source position that lines up with its top-left corner
    // before clipping.
    int x, y, w, h, sx, sy;
    std::vector<uint32_t> expected;  // 3 x 2 destination, top row first
  };
  // S marks a written pixel and D an untouched one.
  const uint32_t S = 0xFF0000AA, D = 0x01010101;
  // Clipping one side moves the other along. With x = -2 and width 3, just destination column 0 is
  // left, fed from source column 2. A source start of (-2, -1) pushes the first written pixel to
  // (2, 1). A source start of (1, 1) leaves 2 x 1 source pixels, which land at the top left. The
  // huge cases make sums such as x + w or sx + w exceed int if they are formed carelessly: INT_MIN
  // + INT_MAX is -1, still outside, while INT_MAX wide from 0 covers the whole layer.
  const Rect rects[] = {
      {"inside", 0, 0, 3, 2, 0, 0, {S, S, S, S, S, S}},
      {"left of the destination", -2, 0, 3, 1, 0, 0, {S, D, D, D, D, D}},
      {"below the destination", 1, 1, 5, 5, 0, 0, {D, D, D, D, S, S}},
      {"source partly outside", 0, 0, 3, 2, 1, 1, {S, S, D, D, D, D}},
      {"negative source position", 0, 0, 3, 2, -2, -1, {D, D, D, D, D, S}},
      {"wholly outside", 5, 0, 3, 2, 0, 0, {D, D, D, D, D, D}},
      {"huge", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, {D, D, D, D, D, D}},
      {"huge size", 0, 0, INT_MAX, INT_MAX, 0, 0, {S, S, S, S, S, S}},
      {"huge source position", 0, 0, 3, 2, INT_MAX, INT_MAX, {D, D, D, D, D, D}},
      {"empty", 0, 0, 0, 2, 0, 0, {D, D, D, D, D, D}},
      {"negative", 0, 0, 3, -1, 0, 0, {D, D, D, D, D, D}},
  };
  for (const Rect& r : rects) {
    // Both layers are 3 x 2, so a rectangle with its source at (0, 0) is clipped the same way with
    // or without a source. That is what allows the fill to share the expected list.
    auto dst = Layer(3, 2, {D, D, D, D, D, D});
    auto src = Layer(3, 2, {S, S, S, S, S, S});
    dst->Copy(r.x, r.y, r.w, r.h, src.get(), r.sx, r.sy, 1);
    EXPECT_EQ(Pixels(*dst), r.expected) << r.name;
    auto one = Layer(3, 2, {D, D, D, D, D, D});
    one->FillColor(r.x, r.y, r.w, r.h, S, 1);
    // A fill has no source position, so the list applies to it just where the source offset is
    // zero.
    if (r.sx == 0 && r.sy == 0) {
      EXPECT_EQ(Pixels(*one), r.expected) << r.name << " (fill)";
    }
  }
}

TEST_P(RasterOps, NullOrEmptySourcesAreHarmless) {
  auto dst = Layer(2, 1, {1, 2});
  // Never given a size, so it has no pixel memory at all.
  CDIB empty;
  dst->BlendAlpha(0, 0, 2, 1, nullptr, 0, 0);
  dst->Composite(0, 0, 2, 1, &empty, 0, 0);
  // CrossFade takes two sources, and its last one is checked here as null and then as empty while
  // the first is valid.
  dst->CrossFade(0, 0, 2, 1, dst.get(), 0, 0, 100, nullptr);
  dst->CrossFade(0, 0, 2, 1, dst.get(), 0, 0, 100, &empty);
  // Here the empty layer is the destination, so there is nothing to write into.
  empty.Copy(0, 0, 2, 1, dst.get(), 0, 0, 1);
  empty.ClearAll();
  // The values 1 and 2 are still there, so none of the calls above wrote to the valid layer.
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{1, 2}));
}

// Which operations clear the uploaded flag of a texture layer, and when.
TEST(RasterOpsMarking, OnlyWritesOutsideTheFiveAlphaOperationsMarkTheLayer) {
  struct MarkCase {
    const char* name;
    std::function<void(ILayer& d, ILayer* s)> op;
    // True means the operation must set the flag to 0, so that the next Upload sends the pixels.
    bool marks;
  };
  // Marking follows the pixels reached, not the pixels changed. BlendMultiply at opacity 1 weighs
  // alpha 128 down to T[1][128] = 0 and changes nothing, yet it marks; at opacity 0 it stops
  // before the pixels and doesn't. An operation that turns into another at full strength takes
  // over that one's behaviour: CopyAlphaOpacity at 255 is a CopyAlpha and marks, AddAlphaOpacity
  // at 255 is an AddAlpha and does not. Empty, negative and fully clipped rectangles leave the
  // flag alone.
  const MarkCase cases[] = {
      {"Copy", [](ILayer& d, ILayer* s) { d.Copy(0, 0, 2, 2, s, 0, 0, 1); }, true},
      {"Copy of width 0", [](ILayer& d, ILayer* s) { d.Copy(0, 0, 0, 2, s, 0, 0, 1); }, false},
      {"Copy of height -1", [](ILayer& d, ILayer* s) { d.Copy(0, 0, 2, -1, s, 0, 0, 1); }, false},
      {"Copy wholly outside", [](ILayer& d, ILayer* s) { d.Copy(9, 9, 2, 2, s, 0, 0, 1); }, false},
      {"BlendConstant 0", [](ILayer& d, ILayer* s) { d.BlendConstant(0, 0, 2, 2, s, 0, 0, 0, 0); },
       false},
      {"BlendAlphaOpacity 0",
       [](ILayer& d, ILayer* s) { d.BlendAlphaOpacity(0, 0, 2, 2, s, 0, 0, 0); }, false},
      {"BlendMultiply 0", [](ILayer& d, ILayer* s) { d.BlendMultiply(0, 0, 2, 2, s, 0, 0, 0); },
       false},
      {"BlendMultiply 1", [](ILayer& d, ILayer* s) { d.BlendMultiply(0, 0, 2, 2, s, 0, 0, 1); },
       true},
      {"CopyAlphaFactor 0.5",
       [](ILayer& d, ILayer* s) { d.CopyAlphaFactor(0, 0, 2, 2, s, 0, 0, 0.5f); }, false},
      {"CopyAlphaFactor 1 (a CopyAlpha)",
       [](ILayer& d, ILayer* s) { d.CopyAlphaFactor(0, 0, 2, 2, s, 0, 0, 1.0f); }, true},
      {"CopyAlphaOpacity 0",
       [](ILayer& d, ILayer* s) { d.CopyAlphaOpacity(0, 0, 2, 2, s, 0, 0, 0); }, false},
      {"CopyAlphaOpacity 255 (a CopyAlpha)",
       [](ILayer& d, ILayer* s) { d.CopyAlphaOpacity(0, 0, 2, 2, s, 0, 0, 255); }, true},
      {"AddAlpha", [](ILayer& d, ILayer* s) { d.AddAlpha(0, 0, 2, 2, s, 0, 0); }, false},
      {"MultiplyAlpha", [](ILayer& d, ILayer* s) { d.MultiplyAlpha(0, 0, 2, 2, s, 0, 0); }, false},
      {"AddAlphaOpacity 255 (an AddAlpha)",
       [](ILayer& d, ILayer* s) { d.AddAlphaOpacity(0, 0, 2, 2, s, 0, 0, 255); }, false},
      {"CopyAlpha", [](ILayer& d, ILayer* s) { d.CopyAlpha(0, 0, 2, 2, s, 0, 0); }, true},
      {"FillAlpha", [](ILayer& d, ILayer*) { d.FillAlpha(0, 0, 2, 2, 9); }, true},
      {"HalveAlpha", [](ILayer& d, ILayer*) { d.HalveAlpha(0, 0, 2, 2); }, true},
      {"BlendColor of alpha 0", [](ILayer& d, ILayer*) { d.BlendColor(0, 0, 2, 2, 0x00FFFFFF); },
       true},
      {"ClearAll", [](ILayer& d, ILayer*) { d.ClearAll(); }, true},
  };
  for (const MarkCase& c : cases) {
    CTextureLayer dst(&TestDevice());
    dst.Create(2, 2, 0);
    auto src = MakeFilled(Kind::kDib, 2, 2, {0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF});
    // Brings the flag to 1 first. Starting from 0, a case that should mark would pass without the
    // operation doing anything.
    ASSERT_EQ(dst.Upload(), 0);
    ASSERT_EQ(dst.GetUploadedFlag(), 1);
    c.op(dst, src.get());
    EXPECT_EQ(dst.GetUploadedFlag(), c.marks ? 0 : 1) << c.name;
  }
}

// Every path, forced in turn, gives the same bytes (the broad check is elsewhere;
// this one keeps a failing path easy to read).
TEST(RasterPaths, EachPathCanBeForced) {
  for (RasterPath path : AllPaths()) {
    // Its destructor runs at the end of each turn, also on continue, so the next path starts from
    // the saved one.
    PathScope scope(path);
    if (!scope.ok()) {
      // AVX2 is the one path a machine may refuse; a refusal of the scalar or SSE2 path fails the
      // test.
      EXPECT_EQ(path, RasterPath::kAvx2);
      continue;
    }
    EXPECT_EQ(GetRasterPath(), path);
    // Nine pixels are one more than the eight that fit in an AVX2 register, and two SSE2 registers
    // of four also leave one over, so both the vector loop and the remainder are run.
    auto dst = MakeFilled(Kind::kDib, 9, 1, std::vector<uint32_t>(9, 0x80204060));
    auto src = MakeFilled(Kind::kDib, 9, 1, std::vector<uint32_t>(9, 0x80FFFFFF));
    // Worked through for the destination 0x80204060: 170 + T[85][32] = 180 (B4), 170 + T[85][64] =
    // 191 (BF) and 170 + T[85][96] = 202 (CA), with alpha 191 (BF). All nine pixels must agree, so
    // a remainder pixel computed differently stands out.
    dst->Composite(0, 0, 9, 1, src.get(), 0, 0);
    // a' = 128 + T[128][127] = 191, w' = 170; each channel 170 + T[85][d].
    EXPECT_EQ(Pixels(*dst), std::vector<uint32_t>(9, 0xBFB4BFCAu)) << PathName(path);
  }
}

}  // namespace
}  // namespace render::test

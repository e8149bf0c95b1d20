// Over compositing on rows wider than the vector kernels' blocks: every path gives
// the scalar path's bytes whatever the row width, the position of the remainder and
// the mix of opaque, empty and partly covered runs of pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "render/layer.h"
#include "render/raster_mix16.h"
#include "tests/render/layer_test_util.h"

namespace render::test {
namespace {

// Runs of pixels of one style, up to `longest` long, so groups of eight, and whole
// blocks of a row, are sometimes all opaque, all empty or all of a source alpha 0,
// and sometimes mixed.
std::vector<uint32_t> RunPixels(std::mt19937& rng, size_t count, size_t longest) {
  std::vector<uint32_t> out;
  while (out.size() < count) {
    const size_t run = 1 + rng() % longest;
    const uint32_t style = rng() % 4;
    for (size_t i = 0; i < run && out.size() < count; ++i) {
      const uint32_t colour = rng() & 0xFFFFFFu;
      switch (style) {
        case 0:
          out.push_back(RandomPixel(rng));
          break;
        case 1:
          out.push_back(colour | 0xFF000000u);
          break;
        case 2:
          out.push_back(colour);
          break;
        default:
          out.push_back(colour | (rng() & 0xFF000000u));
      }
    }
  }
  return out;
}

TEST(CompositeRows, EveryPathMatchesTheScalarPathOnWideRows) {
  std::mt19937 rng(424242);
  const int widths[] = {1, 7, 8, 9, 255, 256, 257, 263, 512, 520, 1283};
  const int opacities[] = {1, 128, 254, 255};
  for (int width : widths) {
    const int height = 3;
    const size_t count = static_cast<size_t>(width) * height;
    for (int trial = 0; trial < 8; ++trial) {
      const size_t longest = trial < 4 ? 40 : 700;
      const std::vector<uint32_t> d = RunPixels(rng, count, longest),
                                  s = RunPixels(rng, count, longest);
      const int o = opacities[trial % 4];
      // 0: Composite, 1: CompositeOpacity.
      for (int op = 0; op < 2; ++op) {
        std::vector<uint32_t> expected;
        for (RasterPath path : AllPaths()) {
          PathScope scope(path);
          if (!scope.ok()) continue;
          auto dl = MakeFilled(Kind::kDib, width, height, d);
          auto sl = MakeFilled(Kind::kDib, width, height, s);
          if (op == 0) {
            dl->Composite(0, 0, width, height, sl.get(), 0, 0);
          } else {
            dl->CompositeOpacity(0, 0, width, height, sl.get(), 0, 0, o);
          }
          const std::vector<uint32_t> got = Pixels(*dl);
          if (path == RasterPath::kScalar) {
            expected = got;
            continue;
          }
          for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(Hex(got[i]), Hex(expected[i]))
                << (op == 0 ? "Composite" : "CompositeOpacity") << " o=" << o << " width " << width
                << ", " << PathName(path) << " path, at pixel (" << i % width << "," << i / width
                << "), source " << Hex(s[i]) << " destination " << Hex(d[i]);
          }
        }
      }
    }
  }
}

// The vector kernels mix colours with one high multiply per product; every weight
// and channel value they can meet gives the table's product.
TEST(CompositeRows, HighMultiplyGivesTheTableProductForEveryWeightAndValue) {
  const MulTable& t = ILayer::GetMulTable();
  for (uint32_t v = 0; v <= 254; ++v) {
    const uint32_t m = detail::MixMultiplier(v);
    ASSERT_LT(m, 65536u);
    for (uint32_t x = 0; x <= 255; ++x) {
      ASSERT_EQ((x * m) >> 16, t[v][x]) << "v=" << v << " x=" << x;
    }
  }
  // 255 wraps to 0 in 16 bits, which gives 0.
  EXPECT_EQ(detail::MixMultiplier(255) & 0xFFFFu, 0u);
}

}  // namespace
}  // namespace render::test

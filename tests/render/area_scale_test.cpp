// The halftone stretch of captures: our area average against a plain
// reference written from the rule itself (exact rational overlaps per pixel
// pair, nothing shared with the implementation).
#include "render/area_scale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "render/dib.h"

namespace {

using render::CDIB;

void Fill(CDIB& layer, uint32_t seed) {
  std::mt19937 random(seed);
  for (int y = 0; y < layer.GetHeight(); ++y) {
    for (int x = 0; x < layer.GetWidth(); ++x) {
      uint8_t* p = layer.GetPixelPtr(x, y);
      for (int c = 0; c < 4; ++c) p[c] = static_cast<uint8_t>(random());
    }
  }
}

// The overlap of target pixel i ([i S, (i+1) S)) with source pixel j
// ([j T, (j+1) T)), in 1/T of a source pixel.
int64_t Overlap(int64_t i, int64_t j, int64_t s, int64_t t) {
  const int64_t lo = std::max(i * s, j * t);
  const int64_t hi = std::min((i + 1) * s, (j + 1) * t);
  return hi > lo ? hi - lo : 0;
}

// Every target pixel, by brute force over every source pixel.
std::vector<uint8_t> Reference(CDIB& src, int tw, int th) {
  const int sw = src.GetWidth(), sh = src.GetHeight();
  std::vector<uint8_t> out(static_cast<size_t>(tw) * th * 4);
  for (int ty = 0; ty < th; ++ty) {
    for (int tx = 0; tx < tw; ++tx) {
      uint64_t sum[3] = {0, 0, 0};
      // Only source pixels that can overlap (the overlap itself decides).
      const int y0 = static_cast<int>(int64_t{ty} * sh / th);
      const int y1 = std::min<int>(sh, static_cast<int>((int64_t{ty} + 1) * sh / th + 1));
      const int x0 = static_cast<int>(int64_t{tx} * sw / tw);
      const int x1 = std::min<int>(sw, static_cast<int>((int64_t{tx} + 1) * sw / tw + 1));
      for (int y = y0; y < y1; ++y) {
        const int64_t wy = Overlap(ty, y, sh, th);
        if (wy == 0) continue;
        for (int x = x0; x < x1; ++x) {
          const int64_t wx = Overlap(tx, x, sw, tw);
          if (wx == 0) continue;
          const uint8_t* p = src.GetPixelPtr(x, y);
          for (int c = 0; c < 3; ++c) sum[c] += static_cast<uint64_t>(wx * wy) * p[c];
        }
      }
      const uint64_t total = static_cast<uint64_t>(sw) * sh;
      uint8_t* o = &out[(static_cast<size_t>(ty) * tw + tx) * 4];
      for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((sum[c] + total / 2) / total);
      o[3] = 255;
    }
  }
  return out;
}

std::vector<uint8_t> Pixels(CDIB& layer) {
  std::vector<uint8_t> out;
  for (int y = 0; y < layer.GetHeight(); ++y) {
    const uint8_t* row = layer.GetPixelPtr(0, y);
    out.insert(out.end(), row, row + layer.GetWidth() * 4);
  }
  return out;
}

TEST(AreaScale, MatchesThePlainReference) {
  struct Case {
    int sw, sh, tw, th;
  };
  std::vector<Case> cases = {{1280, 720, 160, 90}, {3, 1, 2, 1}, {1, 1, 4, 3},
                             {5, 5, 5, 5},         {7, 3, 3, 7}, {2, 9, 5, 4}};
  std::mt19937 random(7);
  for (int i = 0; i < 12; ++i) {
    cases.push_back({static_cast<int>(random() % 40 + 1), static_cast<int>(random() % 40 + 1),
                     static_cast<int>(random() % 40 + 1), static_cast<int>(random() % 40 + 1)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th);
    CDIB src, dst;
    src.Create(c.sw, c.sh, 1);
    dst.Create(c.tw, c.th, 1);
    Fill(src, static_cast<uint32_t>(c.sw * 131 + c.sh));
    render::AreaScaleWhole(dst, src);
    EXPECT_EQ(Pixels(dst), Reference(src, c.tw, c.th));
  }
}

TEST(AreaScale, KnownValuesAndEqualSizesCopy) {
  // 3x1 to 2x1: pixel 0 takes 2/3 of the first and 1/3 of the second source pixel.
  CDIB src, dst;
  src.Create(3, 1, 1);
  dst.Create(2, 1, 1);
  const uint8_t values[3] = {0, 90, 255};
  for (int x = 0; x < 3; ++x) src.GetPixelPtr(x, 0)[2] = values[x];
  render::AreaScaleWhole(dst, src);
  EXPECT_EQ(dst.GetPixelPtr(0, 0)[2], 30);   // (2*0 + 1*90 + 1) / 3
  EXPECT_EQ(dst.GetPixelPtr(1, 0)[2], 200);  // (1*90 + 2*255 + 1) / 3 = 200
  EXPECT_EQ(dst.GetPixelPtr(0, 0)[3], 255);

  CDIB same;
  same.Create(3, 1, 1);
  src.GetPixelPtr(1, 0)[3] = 7;
  render::AreaScaleWhole(same, src);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(same.GetPixelPtr(x, 0)[2], values[x]);
    EXPECT_EQ(same.GetPixelPtr(x, 0)[3], 255);
  }
}

TEST(AreaScale, ClipsToBothLayers) {
  CDIB src, dst, whole;
  src.Create(8, 8, 1);
  Fill(src, 3);
  whole.Create(4, 4, 1);
  render::AreaScaleWhole(whole, src);
  // The target rectangle hangs off the target's top-left: the pixels that
  // exist are exactly those of the unclipped result.
  dst.Create(3, 3, 1);
  render::AreaScale(dst, -1, -1, 4, 4, src, 0, 0, 8, 8);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(0, std::memcmp(dst.GetPixelPtr(x, y), whole.GetPixelPtr(x + 1, y + 1), 4));
    }
  }
  // A source rectangle beyond the source and huge target sizes touch nothing
  // outside the layers (the sanitizers watch) and allocate only what exists.
  render::AreaScale(dst, 0, 0, 3, 3, src, 4, 4, 100, 100);
  render::AreaScale(dst, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, src, -5, -5, 8, 8);
  render::AreaScale(dst, 0, 0, 3, 3, src, 0, 0, 0, 5);
}

}  // namespace

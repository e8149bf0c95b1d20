// Sprites and containers as a player sees them: game folders with PNG
// pictures written here, scripts that place, order, fade, show, hide, copy
// and fill sprites and group them in containers, run through vuma-run; each
// captured frame is compared pixel for pixel with the frame computed here from
// the raster rules.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/modules/module_rig.h"
#include "tests/modules/snap_scene.h"
#include "tests/support/raster_reference.h"

namespace {

namespace raster = test_support::raster;
using modules::testing::Call;
using modules::testing::Keep;
using raster::Image;

constexpr int kW = 64;
constexpr int kH = 48;

// A picture with opaque, clear and partly transparent pixels in a pattern
// that differs by `seed`.
Image Pattern(int w, int h, uint32_t seed) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t v = (x * 37u + y * 91u + seed * 53u) & 0xFF;
      const uint32_t alpha = (x + y + seed) % 4 == 0 ? 0 : (x + seed) % 3 == 0 ? 255 : 40 + v / 2;
      image.at(x, y) = alpha << 24 | ((v * 3 + seed * 70) & 0xFF) << 16 |
                       ((v + seed * 20) & 0xFF) << 8 | ((255 - v) & 0xFF);
    }
  }
  return image;
}

// The root's blend of a software sprite at opacity `o`.
void Blend(Image& frame, const Image& picture, int x, int y, int o = 255) {
  raster::DrawImage(frame, picture, x, y, [o](uint32_t d, uint32_t s) {
    return raster::BlendAlphaOpacityPixel(d, s, o);
  });
}

Image Black() { return Image(kW, kH, 0xFF000000u); }

// The game of kW x kH (see SnapScene).
struct Scene : modules::testing::SnapScene {
  Scene() : SnapScene(kW, kH) {}
};

// Pixels that differ by more than `tolerance` in a channel, listed (at most 5).
std::string Differences(const Image& got, const Image& want, int tolerance = 0) {
  if (got.w != want.w || got.h != want.h) {
    return "size " + std::to_string(got.w) + "x" + std::to_string(got.h);
  }
  std::ostringstream out;
  int count = 0;
  for (int y = 0; y < want.h; ++y) {
    for (int x = 0; x < want.w; ++x) {
      bool differs = false;
      for (int c = 0; c < 4; ++c) {
        differs |= std::abs(raster::Ch(got.at(x, y), c) - raster::Ch(want.at(x, y), c)) > tolerance;
      }
      if (differs && count++ < 5) {
        out << std::hex << "(" << std::dec << x << "," << y << ") " << std::hex << got.at(x, y)
            << " want " << want.at(x, y) << "; ";
      }
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " pixels: " + out.str();
}

std::string Show(int n) { return Call(32, 4, {"S" + std::to_string(n), "1"}); }

TEST(SpriteFrames, SoftwareSpritesPlacedOrderedFadedShownAndHidden) {
  Scene scene;
  const Image a = Pattern(12, 10, 1), b = Pattern(10, 8, 2), c = Pattern(6, 6, 3);
  scene.Picture("a.png", a);
  scene.Picture("b.png", b);
  scene.Picture("c.png", c);
  scene.Run(
      // Sprite 3 has sprite 2's priority and comes later: it lies above it.
      // Sprite 4 has priority -1: it is shown but not drawn.
      "call 32 0 0 1 10 0 0\ncall 32 0 0 2 20 0 0\ncall 32 0 0 3 20 1 0\ncall 32 0 0 4 -1 0 0\n"
      "call 32 1 \"a.png\" 1\ncall 32 1 \"b.png\" 2\ncall 32 1 \"c.png\" 3\ncall 32 1 \"a.png\" "
      "4\n" +
      Call(32, 6, {"S1", "4", "4"}) + Call(32, 6, {"S2", "10", "8"}) +
      Call(32, 6, {"S3", "12", "9"}) + Call(32, 6, {"S4", "8", "6"}) + Show(1) + Show(2) + Show(3) +
      Show(4) + "snap placed\n" +
      // Sprite 4 back on the list under sprite 1; sprite 2 at 50 %; sprite 3
      // hidden; sprite 1 moved.
      Call(32, 5, {"S4", "5"}) + Call(32, 7, {"S2", "50"}) + Call(32, 4, {"S3", "0"}) +
      Call(32, 6, {"S1", "40", "30"}) + "snap changed\n" +
      // Sprite 3 gets a 5 x 4 picture filled from (1, 1) (cut at its edges),
      // sprite 4 a copy of sprite 2's picture.
      Call(32, 12, {"S3", "1", "1", "5", "4", "0x80FF00FF"}) + Call(32, 4, {"S3", "1"}) +
      Call(32, 11, {"S4", "S2"}) + "snap pictures\n");
  ASSERT_EQ(scene.output.status, 0) << scene.output.out << scene.output.err;
  ASSERT_EQ(scene.output.lines.size(), 4u) << scene.output.out;

  Image placed = Black();
  Blend(placed, a, 4, 4);
  Blend(placed, b, 10, 8);
  Blend(placed, c, 12, 9);
  EXPECT_EQ(Differences(scene.Frame("placed"), placed), "");

  Image changed = Black();
  Blend(changed, a, 8, 6);
  Blend(changed, a, 40, 30);
  Blend(changed, b, 10, 8, 127);
  EXPECT_EQ(Differences(scene.Frame("changed"), changed), "");

  Image filled(5, 4);
  for (int y = 1; y < 4; ++y) {
    for (int x = 1; x < 5; ++x) filled.at(x, y) = 0x80FF00FFu;
  }
  Image pictures = Black();
  Blend(pictures, b, 8, 6);
  Blend(pictures, a, 40, 30);
  Blend(pictures, b, 10, 8, 127);
  Blend(pictures, filled, 12, 9);
  EXPECT_EQ(Differences(scene.Frame("pictures"), pictures), "");
  EXPECT_NE(Differences(scene.Frame("placed"), scene.Frame("changed")), "");
}

TEST(SpriteFrames, AContainerWithTwoChildrenClippedFadedAndMoved) {
  Scene scene;
  const Image a = Pattern(12, 10, 4), b = Pattern(10, 8, 5), ground = Pattern(kW, kH, 6);
  scene.Picture("a.png", a);
  scene.Picture("b.png", b);
  scene.Picture("ground.png", ground);
  scene.Run("call 32 0 0 3 5 0 0\ncall 32 1 \"ground.png\" 3\n" + Show(3) +
            "call 33 0 0 1 6 5 30 20 10 0 0\n"
            "call 32 0 0 1 1 0 0\ncall 32 0 0 2 2 0 0\n"
            "call 32 1 \"a.png\" 1\ncall 32 1 \"b.png\" 2\n" +
            Call(32, 6, {"S1", "2", "2"}) + Call(32, 6, {"S2", "8", "6"}) + Show(1) + Show(2) +
            Call(33, 2, {"C1", "S2", "0"}) + Call(33, 2, {"C1", "S1", "0"}) +
            Call(33, 5, {"C1", "1"}) + "snap grouped\n" +
            Call(33, 12, {"C1", "3", "3", "15", "10", "0"}) + Call(33, 8, {"C1", "180"}) +
            Call(33, 7, {"C1", "20", "18"}) + "snap clipped\n");
  ASSERT_EQ(scene.output.status, 0) << scene.output.out << scene.output.err;
  ASSERT_EQ(scene.output.lines.size(), 3u) << scene.output.out;

  // The container's picture: cleared, the children composited at their own
  // opacity in priority order inside the clip; then blended once.
  auto compose = [&](int left, int top, int right, int bottom) {
    Image picture(30, 20);
    auto over = [](uint32_t d, uint32_t s) { return raster::CompositeOpacityPixel(d, s, 255); };
    raster::DrawImage(picture, a, 2, 2, over, left, top, right, bottom);
    raster::DrawImage(picture, b, 8, 6, over, left, top, right, bottom);
    return picture;
  };
  Image grouped = Black();
  Blend(grouped, ground, 0, 0);
  Blend(grouped, compose(0, 0, 30, 20), 6, 5);
  EXPECT_EQ(Differences(scene.Frame("grouped"), grouped), "");

  Image clipped = Black();
  Blend(clipped, ground, 0, 0);
  Blend(clipped, compose(3, 3, 18, 13), 20, 18, 180);
  EXPECT_EQ(Differences(scene.Frame("clipped"), clipped), "");
  EXPECT_NE(Differences(scene.Frame("grouped"), scene.Frame("clipped")), "");
}

TEST(SpriteFrames, TextureSpritesAtWholePositions) {
  Scene scene;
  const Image a = Pattern(12, 10, 7), b = Pattern(10, 8, 8), ground = Pattern(kW, kH, 9);
  scene.Picture("a.png", a);
  scene.Picture("b.png", b);
  scene.Picture("ground.png", ground);
  scene.Run("call 32 0 0 3 5 0 0\ncall 32 1 \"ground.png\" 3\n" + Show(3) +
            "call 32 0 0 1 10 2 0\ncall 32 0 0 2 20 2 1\n"
            "call 32 1 \"a.png\" 1\ncall 32 1 \"b.png\" 2\n" +
            Call(32, 6, {"S1", "3", "3"}) + Call(32, 6, {"S2", "9", "7"}) +
            Call(32, 7, {"S2", "60"}) + Show(1) + Show(2) + "snap textures\n");
  ASSERT_EQ(scene.output.status, 0) << scene.output.out << scene.output.err;
  Image want = Black();
  Blend(want, ground, 0, 0);
  Blend(want, a, 3, 3);
  Blend(want, b, 9, 7, 153);
  // The sprite batch blends within 2 of the exact rule where alpha is partial.
  EXPECT_EQ(Differences(scene.Frame("textures"), want, 2), "");
  EXPECT_NE(Differences(scene.Frame("textures"), Black(), 2), "") << "something was drawn";
}

TEST(SpriteFrames, AReleasedSpriteUsedAgainShowsTheBoxAndTheGameGoesOn) {
  Scene scene;
  scene.Run("call 32 0 0 1 10 0 0\n" + Call(32, 2, {"1"}) + Keep(0) + "call 32 0 1 1\n" +
            Call(32, 6, {"L0", "5", "5"}) + Call(32, 9, {"L0"}) +
            "jz hidden\ncall 0 16 \"visible?\"\nhidden:\ncall 0 16 \"went on\"\n");
  EXPECT_EQ(scene.output.status, 0) << scene.output.out << scene.output.err;
  ASSERT_EQ(scene.output.lines.size(), 4u) << scene.output.out;
  for (int i : {0, 1}) {
    EXPECT_NE(scene.output.lines[i].find(" スプライトオブジェクトを渡してください\\nstart.scd("),
              std::string::npos)
        << scene.output.lines[i];
  }
  EXPECT_NE(scene.output.lines[2].find(" went on"), std::string::npos) << scene.output.out;
  EXPECT_EQ(scene.output.lines[3].rfind("end ", 0), 0u);
}

TEST(SpriteFrames, AThrownErrorEndsTheRun) {
  Scene scene;
  scene.Run("call 32 0 0 1 10 0 0\ncall 32 2 4\ncall 0 16 \"not reached\"\n");
  EXPECT_EQ(scene.output.status, vuma_run::kExitError) << scene.output.out;
  ASSERT_EQ(scene.output.lines.size(), 2u) << scene.output.out;
  EXPECT_NE(scene.output.lines[0].find(" スプライト番号 4 は作成されていません\\nstart.scd("),
            std::string::npos)
      << scene.output.lines[0];
  const std::string& end = scene.output.lines[1];
  EXPECT_EQ(end.rfind("end ", 0), 0u);
  EXPECT_EQ(end.substr(end.size() - 6), " error");
}

}  // namespace

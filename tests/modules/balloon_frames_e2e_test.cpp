// Speech balloons as a player sees them: game folders with a 64 x 32 frame
// picture, scripts that create, show, fade and fill balloons with text, run
// through vuma-run with captures. The frame part is compared with the frame
// computed here from the raster rules (within the sprite batch's 2); the text
// is checked by where its ink lies and how opaque it is, not by its glyphs.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/freetype_glyphs.h"
#include "tests/modules/module_rig.h"
#include "tests/modules/snap_scene.h"
#include "tests/support/ci_skip.h"
#include "tests/support/raster_reference.h"

namespace {

namespace raster = test_support::raster;
using modules::testing::Call;
using modules::testing::Keep;
using raster::Image;

constexpr int kW = 160;
constexpr int kH = 100;

bool HaveFont() {
  platform::FreeTypeGlyphSource source(nullptr);
  return source.resolve("IPAGothic", 400).has_value();
}

// A frame with opaque, clear and partly transparent pixels.
Image Pattern(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t v = (x * 37u + y * 91u) & 0xFF;
      const uint32_t alpha = (x + y) % 5 == 0 ? 0 : x % 3 == 0 ? 255 : 60 + v / 2;
      image.at(x, y) = alpha << 24 | (v & 0x7F) << 16 | ((v + 40) & 0x7F) << 8 | 0x40;
    }
  }
  return image;
}

Image Black() { return Image(kW, kH, 0xFF000000u); }

void Blend(Image& frame, const Image& picture, int x, int y, int o = 255) {
  raster::DrawImage(frame, picture, x, y, [o](uint32_t d, uint32_t s) {
    return raster::BlendAlphaOpacityPixel(d, s, o);
  });
}

// The game of kW x kH (see SnapScene).
struct Scene : modules::testing::SnapScene {
  Scene() : SnapScene(kW, kH) {}
};

// Pixels inside [left, right) x [top, bottom) (`inside`) or outside it that
// differ by more than `tolerance` in a channel, listed (at most 5).
std::string Differences(const Image& got, const Image& want, int tolerance, int left = 0,
                        int top = 0, int right = 0, int bottom = 0, bool inside = false) {
  if (got.w != want.w || got.h != want.h) {
    return "size " + std::to_string(got.w) + "x" + std::to_string(got.h);
  }
  std::ostringstream out;
  int count = 0;
  for (int y = 0; y < want.h; ++y) {
    for (int x = 0; x < want.w; ++x) {
      const bool in = x >= left && x < right && y >= top && y < bottom;
      if (in != inside) continue;
      bool differs = false;
      for (int c = 0; c < 4; ++c) {
        differs |= std::abs(raster::Ch(got.at(x, y), c) - raster::Ch(want.at(x, y), c)) > tolerance;
      }
      if (differs && count++ < 5) {
        out << "(" << x << "," << y << ") " << std::hex << got.at(x, y) << " want " << want.at(x, y)
            << std::dec << "; ";
      }
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " pixels: " + out.str();
}

// Pixels with every colour channel at 200 or more: white ink at (nearly)
// full opacity; the frames here are far darker.
int WhitePixels(const Image& image) {
  int n = 0;
  for (uint32_t p : image.px)
    n += raster::Ch(p, 0) >= 200 && raster::Ch(p, 1) >= 200 && raster::Ch(p, 2) >= 200;
  return n;
}

// Balloon `n` of `frame` at (x, y), scale, priority 10, IPAGothic 12 in 14 x 14
// cells, white text, text offset (ox, oy).
std::string Create(int n, const std::string& frame, int x, int y, int scale, int ox, int oy) {
  return Call(52, 0,
              {"0",
               std::to_string(n),
               "\"" + frame + "\"",
               std::to_string(x),
               std::to_string(y),
               std::to_string(scale),
               "10",
               "\"IPAGothic\"",
               "12",
               "14",
               "14",
               "0",
               "6",
               "0",
               "0",
               "0",
               "0x00FFFFFF",
               "0",
               "0",
               "0",
               std::to_string(ox),
               std::to_string(oy)});
}

std::string Text(const std::string& text) {
  return Call(52, 10, {"0", "L0", "\"" + text + "\""}) +
         Call(52, 10, {"2", "L0", "\"" + text + "\""});
}

TEST(BalloonFrames, HiddenUntilShownFadedWholeThenFrameOnlyWithTextAboveIt) {
  if (!HaveFont()) VUMA_SKIP_UNLESS_CI() << "IPAGothic is not installed (fonts-ipafont-gothic)";
  Scene scene;
  const Image frame = Pattern(64, 32);
  scene.Picture("frame.png", frame);
  scene.Run(Create(1, "frame.png", 20, 30, 100, 6, 4) + Call(52, 1, {"1"}) + Keep(0) +
            "snap hidden\n" + Call(52, 3, {"L0", "1"}) + "snap shown\n" +
            Call(52, 6, {"L0", "50"}) + "snap faded\n" + Call(52, 6, {"L0", "100"}) +
            Call(52, 11, {"L0", "30"}) + "snap frame\n" + Text("吹き出し") + "snap text\n" +
            Call(52, 5, {"L0", "70", "50"}) + "snap moved\n");
  ASSERT_EQ(scene.output.status, 0) << scene.output.out << scene.output.err;
  ASSERT_EQ(scene.output.lines.size(), 7u) << scene.output.out;

  EXPECT_EQ(Differences(scene.Frame("hidden"), Black(), 0), "");
  Image shown = Black();
  Blend(shown, frame, 20, 30);
  EXPECT_EQ(Differences(scene.Frame("shown"), shown, 2), "");
  Image faded = Black();
  Blend(faded, frame, 20, 30, 127);
  EXPECT_EQ(Differences(scene.Frame("faded"), faded, 2), "");
  Image frame_only = Black();
  Blend(frame_only, frame, 20, 30, 76);
  EXPECT_EQ(Differences(scene.Frame("frame"), frame_only, 2), "");

  // The text: ink only in the frame's rectangle moved by (6, 4), white at
  // full opacity over the faded frame (function 11 left the text alone).
  const Image text = scene.Frame("text");
  EXPECT_EQ(Differences(text, frame_only, 2, 26, 34, 90, 66), "");
  EXPECT_NE(Differences(text, frame_only, 2, 26, 34, 90, 66, true), "") << "no text drawn";
  EXPECT_GT(WhitePixels(text), 10);
  // A move takes frame and text along, the text keeping its offset.
  Image moved_frame = Black();
  Blend(moved_frame, frame, 70, 50, 76);
  const Image moved = scene.Frame("moved");
  EXPECT_EQ(Differences(moved, moved_frame, 2, 76, 54, 140, 86), "");
  EXPECT_GT(WhitePixels(moved), 10);
}

TEST(BalloonFrames, AtTwoHundredPercentTheFrameAndTheTextCover128By64) {
  if (!HaveFont()) VUMA_SKIP_UNLESS_CI() << "IPAGothic is not installed (fonts-ipafont-gothic)";
  Scene scene;
  const uint32_t colour = 0xFF2050A0u;
  scene.Picture("solid.png", Image(64, 32, colour));
  scene.Run(Create(1, "solid.png", 10, 20, 200, 8, 6) + Call(52, 1, {"1"}) + Keep(0) +
            Call(52, 3, {"L0", "1"}) + "snap frame\n" +
            // A long text fills the rectangle, cut at its edges.
            Text("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも") +
            "snap text\n" + Call(52, 10, {"12", "L0", "-20", "-10"}) + "snap offset\n");
  ASSERT_EQ(scene.output.status, 0) << scene.output.out << scene.output.err;
  // The frame: 128 x 64 at (10, 20), solid inside (the edge row may be filtered).
  Image want = Black();
  for (int y = 20; y < 84; ++y) {
    for (int x = 10; x < 138; ++x) want.at(x, y) = colour;
  }
  EXPECT_EQ(Differences(scene.Frame("frame"), want, 2, 9, 19, 139, 85), "");
  EXPECT_EQ(Differences(scene.Frame("frame"), want, 2, 11, 21, 137, 83, true), "");
  // The text covers 128 x 64 at (18, 26): no ink outside it.
  const Image text = scene.Frame("text");
  EXPECT_EQ(Differences(text, want, 2, 18, 26, 146, 90), "");
  EXPECT_GT(WhitePixels(text), 50);
  // Sub 12 moves the text to the frame plus (-20, -10): ink now left of and
  // above the frame, none right of x = 118 or below y = 74.
  const Image offset = scene.Frame("offset");
  EXPECT_EQ(Differences(offset, want, 2, 0, 0, 118, 74), "");
  int left_of_frame = 0;
  for (int y = 10; y < 74; ++y) {
    for (int x = 0; x < 10; ++x) left_of_frame += raster::Ch(offset.at(x, y), 0) >= 100;
  }
  EXPECT_GT(left_of_frame, 0);
}

TEST(BalloonFrames, WrongValuesShowTheBoxAndUnknownNumbersEndTheRun) {
  Scene scene;
  scene.Picture("frame.png", Pattern(64, 32));
  scene.Run(Create(1, "frame.png", 0, 0, 100, 0, 0) + Create(1, "frame.png", 0, 0, 100, 0, 0) +
            "call 32 0 0 2 10 0 0\n" + Call(52, 3, {"S2", "1"}) +
            Call(52, 10, {"0", "S2", "\"x\""}) + Call(52, 1, {"1"}) + Keep(0) + "call 52 0 1 1\n" +
            Call(52, 7, {"L0"}) +
            "jz gone\ncall 0 16 \"visible?\"\ngone:\ncall 0 16 \"went on\"\n"
            "call 52 1 4\ncall 0 16 \"not reached\"\n");
  EXPECT_EQ(scene.output.status, vuma_run::kExitError) << scene.output.out << scene.output.err;
  const std::vector<std::string>& lines = scene.output.lines;
  ASSERT_EQ(lines.size(), 7u) << scene.output.out;
  EXPECT_NE(lines[0].find(" 吹き出し 1 は既に登録されています\\nstart.scd("), std::string::npos)
      << lines[0];
  for (int i : {1, 2, 3}) {
    EXPECT_NE(lines[i].find(" 吹き出しオブジェクトを渡してください\\nstart.scd("),
              std::string::npos)
        << lines[i];
  }
  EXPECT_NE(lines[4].find(" went on"), std::string::npos) << lines[4];
  EXPECT_NE(lines[5].find(" 吹き出し番号 4 は作成されていません\\nstart.scd("), std::string::npos)
      << lines[5];
  EXPECT_EQ(lines[6].rfind("end ", 0), 0u);
  EXPECT_EQ(lines[6].substr(lines[6].size() - 6), " error");
}

}  // namespace

// Numbers, scroll bars and sliders in a whole game run (vuma-run in-process),
// driven by the style module's stand-in (module 38, functions 5-7): each
// captured frame equals the one the test computes from the pieces' colours.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/style_module_stand_in.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tests/ui/controls_fixture.h"
#include "tests/ui/style_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace controls_fixture;
using test_game::GameFolder;

// Both captures must have exactly this size, and kScreenW is also the row stride of every pixel
// index below.
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// Width and height are set last, so any failure gives 0 x 0 and an empty vector, and the caller's
// size checks stop the test before it indexes that vector. BGRA bytes read as a little-endian
// uint32_t are 0xAARRGGBB, the same form as the colours in Screen.
std::vector<uint32_t> ReadPng(const fs::path& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  width = height = 0;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

// Changes the first match and leaves later ones alone, so a pattern must be long enough to pick
// its widget. A pattern that is not found fails the test but returns the text unchanged, and the
// run goes on.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The controls package with its widgets apart on the screen.
std::string ScreenPackage() {
  std::string text = style_test::ReadFixture("controls.json");
  text = Replace(text, R"("object":"digits","x":0,"y":0)", R"("object":"digits","x":300,"y":10)");
  text = Replace(text, R"("object":"track","x":0,"y":0,"w":16,"h":300)",
                 R"("object":"track","x":60,"y":20,"w":16,"h":300)");
  // The track picture and its slider's rect move by the same (100, 400), so the track keeps its
  // offset of (4, 2) inside the widget. The plain slider below moves as a pair too, by (100, 440).
  text = Replace(text, R"("object":"strack","x":4,"y":2)", R"("object":"strack","x":104,"y":402)");
  text = Replace(text, R"("rect":{"left":0,"top":0,"right":220,"bottom":16})",
                 R"("rect":{"left":100,"top":400,"right":320,"bottom":416})");
  text = Replace(text, R"("object":"strack","x":0,"y":0)", R"("object":"strack","x":100,"y":440)");
  text = Replace(text, R"("rect":{"left":0,"top":0,"right":110,"bottom":12})",
                 R"("rect":{"left":100,"top":440,"right":210,"bottom":452})");
  return text;
}

// Starts as opaque black, the colour expected wherever no widget draws.
struct Screen {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kScreenW * kScreenH, 0xFF000000u);
  // There is no clipping: the rectangle must lie inside the screen.
  void Fill(int x, int y, int w, int h, uint32_t colour) {
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) pixels[static_cast<size_t>(j) * kScreenW + i] = colour;
    }
  }
};

// The number (3 cells right-aligned), the scroll bar (knob rows from its
// top), the slider (front bar length, button position) and the plain slider.
Screen Expect(const std::vector<int>& cells, int knob_top, int knob_green, int front, int button) {
  // The fills run back to front, since a later one overwrites an earlier one. A cell of -1 stays
  // black.
  Screen s;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (cells[k] >= 0) s.Fill(300 + 4 * static_cast<int>(k), 10, 4, 6, Digit(cells[k]));
  }
  s.Fill(60, 20, 16, 300, kTrack);
  // The knob is a 10-row cap, the green rows and another cap. With knob_top 60 and knob_green 180
  // it covers rows 80 to 279: red from 80, green from 90, blue from 270.
  s.Fill(60, 20 + knob_top, 16, 10, kRed);
  s.Fill(60, 30 + knob_top, 16, knob_green, kGreen);
  s.Fill(60, 30 + knob_top + knob_green, 16, 10, kBlue);
  s.Fill(104, 402, 200, 10, kSTrack);
  // The front bar: left cap, middle pieces, then the right cap's two halves.
  const int left = std::min(front, 10);
  // A length of 50 gives 10 pixels of left cap, 30 of middle and 5 + 5 of right cap, ending at x =
  // 154. Lengths from 11 to 19 would need a cut right cap, which is not modelled here; the stages
  // use 50 and 100.
  s.Fill(104, 402, left, 12, kLeft);
  if (front >= 20) {
    s.Fill(114, 402, front - 20, 12, kLoop);
    s.Fill(104 + front - 10, 402, 5, 12, kRight1);
    s.Fill(104 + front - 5, 402, 5, 12, kRight2);
  }
  // The button starts one pixel right of the track's corner and one above it, hence 105 and 401.
  // It goes on after the front bar because it covers it.
  s.Fill(105 + button, 401, 8, 12, kKnob0);
  s.Fill(100, 440, 100, 10, kSTrack);
  s.Fill(100, 440, 8, 12, kKnob0);
  return s;
}

// The script sets two groups of values, each followed by a wait call, and the captures at 200 and
// 500 take one picture of each group.
TEST(ValueWidgetRuns, FunctionsFiveToSevenDrawWhatTheyAsk) {
  GameFolder game;
  game.AddScript("start.scd",
                 "call 38 0 0 \"controls.json\" 0\n"
                 "call 38 1 0 \"controls\"\n"
                 "call 38 7 0 \"controls\" \"num\" 42\n"
                 "call 38 5 0 \"controls\" \"sb\" 100\n"
                 "call 38 5 1 \"controls\" \"sb\" 60\n"
                 "call 38 6 0 \"controls\" \"sl\" 50\n"
                 "call 0 9 300\n"
                 "call 38 7 0 \"controls\" \"num\" -5\n"
                 "call 38 5 0 \"controls\" \"sb\" 500\n"
                 "call 38 5 1 \"controls\" \"sb\" 280\n"
                 "call 38 6 0 \"controls\" \"sl\" 250\n"
                 "call 38 5 8 \"controls\" \"sb\"\n"
                 "pushs \"knob=%d\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n"
                 "call 0 9 300\nend\n");
  game.Write();
  std::string settings = game.SystemInfo("start.scd", false);
  // Adds a member before the closing brace of the settings. The text starts with a comma, so the
  // object must already have a member.
  settings.insert(settings.rfind('}'), ", \"Loader\": [\"png\"]\n");
  std::ofstream(game.dir() / "SystemInfo.json", std::ios::binary) << settings;
  // Binary mode keeps the picture bytes as they are; WritePictures uses this same function.
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(game.dir() / name, std::ios::binary) << bytes;
  };
  for (const char* name : {"controls_set.json", "digits.json", "bar.json", "knob.json",
                           "scroll_parts.json", "slider_parts.json"}) {
    write(name, style_test::ReadFixture(name));
  }
  // Written under the name the script loads, and left out of the list above because its text is
  // the moved version.
  write("controls.json", ScreenPackage());
  WritePictures(write);

  auto options = test_game::Options(game);
  options.extra_modules = [](script::ModuleTable& table) {
    table.Set(CStyleModuleStandIn::kModule, &script::RunModule<CStyleModuleStandIn>);
  };
  options.captures.push_back({200, (game.dir() / "first.png").string()});
  options.captures.push_back({500, (game.dir() / "second.png").string()});
  const test_game::RunOutput r = test_game::RunGameFolder(options);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Must stop the test on a mismatch, since lines[0] is read next.
  ASSERT_EQ(r.lines.size(), 2u) << r.out;
  // With a range of 500 the 300-pixel track has no length to spare, so the knob shrinks to its two
  // caps: 10 + 10 = 20.
  EXPECT_NE(r.lines[0].find(" knob=20"), std::string::npos) << r.lines[0];

  struct Stage {
    const char* file;
    Screen want;
  };
  // In the first stage, range 100 leaves a knob of 300 - 100 = 200 rows, 180 of them green. 50%
  // puts the button at 100 of 200 and fills 50 of the front bar's 100 pixels.
  const Stage stages[] = {
      {"first.png", Expect({-1, 4, 2}, 60, 180, 50, 100)},
      // -5: a blank and a 5; the knob of the two caps at the track's end; 250% is 100%.
      {"second.png", Expect({-1, -1, 5}, 280, 0, 100, 200)},
  };
  for (const Stage& stage : stages) {
    SCOPED_TRACE(stage.file);
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> got = ReadPng(game.dir() / stage.file, width, height);
    ASSERT_EQ(width, kScreenW);
    ASSERT_EQ(height, kScreenH);
    int bad = 0;
    // Both loops stop after five wrong pixels, so a shifted picture does not flood the log.
    for (int y = 0; y < kScreenH && bad < 5; ++y) {
      for (int x = 0; x < kScreenW && bad < 5; ++x) {
        const uint32_t g = got[static_cast<size_t>(y) * kScreenW + x];
        const uint32_t w = stage.want.pixels[static_cast<size_t>(y) * kScreenW + x];
        if (g != w) {
          ADD_FAILURE() << x << "," << y << std::hex << ": " << g << " want " << w;
          ++bad;
        }
      }
    }
  }
}

}  // namespace

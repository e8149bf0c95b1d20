// Text areas in a whole game run (vuma-run in-process) on IPAGothic, named by
// its Windows alias "ＭＳ ゴシック": four areas of one style package (horizontal
// with ruby and line bound 1, vertical, centred in layout 4, bold with a
// border) whose script sets each text and then appends one character of the
// shown text per step. At every step's captured frame, ink lies only in the
// cells of the characters shown so far (ruby band included) and the newest
// cell holds some. The last frame's areas are compared with the goldens in
// tests/fixtures/ui/golden/ (VUMA_UPDATE_GOLDENS=1 rewrites them, with the
// FreeType version and font checksum in their README).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/unicode_utf8.h"
#include "platform/freetype_glyphs.h"
#include "tests/support/ci_skip.h"
#include "tests/ui/golden_files.h"
#include "tests/support/png_files.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tests/ui/style_game.h"
#include "tests/ui/style_test_support.h"
#include "ui/text_layout.h"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;

// Captured frames and goldens as 0xAARRGGBB pixels, top row first.
using Picture = test_support::raster::Image;
using test_support::ReadPng;

void WriteCrop(const Picture& from, int x0, int y0, int w, int h, const fs::path& path) {
  Picture crop(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) crop.at(x, y) = from.at(x0 + x, y0 + y);
  }
  ASSERT_TRUE(test_support::WritePng(path, crop)) << path;
}

// One area of the package: its element and how its cells lie on the screen.
struct AreaSpec {
  const char* name;
  int x, y, w, h;
  int cs, cx, cy, rubi_cs;
  bool rubi, bold, border, vertical;
  int layout, line_bound;
  uint32_t border_color;
  const char* text;  // UTF-8, "\r" the ruby marker
  // The screen cell of the i-th base character.
  int cell_x0, cell_y0, step_x, step_y, cell_w, cell_h;
};

const AreaSpec kAreas[] = {
    // 240 wide, cells 24: nine free cells and the tenth reserved; 。 hangs in it.
    {"h",
     16,
     16,
     240,
     72,
     24,
     24,
     24,
     12,
     true,
     false,
     false,
     false,
     0,
     1,
     0x000000,
     "\rかんじ\r漢字の「るび」です。",
     16,
     16,
     24,
     0,
     24,
     36},
    // One column from the right of a 48-wide area: x 24..48.
    {"v",
     300,
     16,
     48,
     192,
     24,
     24,
     24,
     0,
     false,
     false,
     false,
     true,
     0,
     0,
     0x000000,
     "ー。あい「か」",
     324,
     16,
     0,
     24,
     24,
     24},
    // Four characters centred: s = 96, x = (240 - 96) / 2, y = (96 - 24) / 2.
    {"c",   16, 120, 240,      96,         24,      24,       24, 0, false, false, false,
     false, 4,  2,   0x000000, "中央揃え", 16 + 72, 120 + 36, 24, 0, 24,    24},
    {"b",
     16,
     240,
     320,
     40,
     30,
     32,
     32,
     0,
     false,
     true,
     true,
     false,
     0,
     0,
     0x203080,
     "太字と縁取り",
     16,
     240,
     32,
     0,
     32,
     32},
};

std::string Element(const AreaSpec& a, int number) {
  std::ostringstream s;
  s << R"({"base":{"name":")" << a.name << R"(","no":)" << number
    << R"(,"atr":1,"fbShow":true,"fbGroup":false,"group":"","x":)" << a.x << R"(,"y":)" << a.y
    << R"(,"w":)" << a.w << R"(,"h":)" << a.h << R"(},"face":"ＭＳ ゴシック","cs":)" << a.cs
    << R"(,"cx":)" << a.cx << R"(,"cy":)" << a.cy << R"(,"rubi":)" << (a.rubi ? "true" : "false")
    << R"(,"rubi_face":"ＭＳ ゴシック","rubi_cs":)" << a.rubi_cs << R"(,"bold":)"
    << (a.bold ? "true" : "false") << R"(,"border":)" << (a.border ? "true" : "false")
    << R"(,"layout":)" << a.layout << R"(,"string":"","front_color":16777215,"border_color":)"
    << a.border_color << R"(,"line_bound":)" << a.line_bound << R"(,"vertical":)"
    << (a.vertical ? "true" : "false") << "}";
  return s.str();
}

std::string Package() {
  std::string areas;
  for (size_t i = 0; i < std::size(kAreas); ++i) {
    if (i != 0) areas += ",";
    areas += Element(kAreas[i], static_cast<int>(i + 1));
  }
  return R"({"package":"ui/set.json","group":[],"image":[],"button":[],"checkbox":[],)"
         R"("textarea":[)" +
         areas + R"(],"num":[],"input":[],"scrollbar":[],"slider":[]})";
}

// A script text literal for one UTF-8 piece.
std::string Literal(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t p = 0; p < text.size();) {
    const size_t n = base::utf8_char_length(text, p);
    out.push_back(text.substr(p, n));
    p += n;
  }
  return out;
}

constexpr int kSteps = 15;
constexpr int kTextureTolerance = 1;  // the longest text ("h") has 15 characters

std::string Script(bool texture) {
  std::string s = std::string("call 38 0 0 \"text.json\" ") + (texture ? "1" : "0") +
                  "\ncall 38 1 0 \"text\"\n";
  for (const AreaSpec& a : kAreas) {
    s += std::string("call 38 4 0 \"text\" \"") + a.name + "\" " + Literal(a.text) + "\n";
    s += std::string("call 38 4 2 \"text\" \"") + a.name + "\" \"\"\n";
  }
  for (int k = 0; k < kSteps; ++k) {
    for (const AreaSpec& a : kAreas) {
      const std::vector<std::string> chars = Characters(a.text);
      if (k < static_cast<int>(chars.size())) {
        s += std::string("call 38 4 4 \"text\" \"") + a.name + "\" " + Literal(chars[k]) + "\n";
      }
    }
    s += "call 0 16 \"step " + std::to_string(k) + "\"\ncall 0 9 60\n";
  }
  return s + "end\n";
}

void MakeGame(GameFolder& game, bool texture) {
  style_test::WriteStyleGame(game, Script(texture));
  style_test::WriteGameFile(game, "button.png",
                            style_test::SolidBlocksPng(24, 6, 8, {style_test::kFrames[0]}));
  style_test::WriteGameFile(game, "text.json", Package());
}

// The frames of the "step k" message boxes, in order.
std::vector<uint64_t> StepFrames(const test_game::RunOutput& r) {
  std::vector<uint64_t> frames;
  for (const std::string& line : r.lines) {
    if (line.rfind("messagebox ", 0) != 0 || line.find(" step ") == std::string::npos) continue;
    frames.push_back(std::stoull(line.substr(11)));
  }
  return frames;
}

using golden_files::FontStamp;

// One run of the package on memory pictures or on textures; only the memory
// run writes missing goldens.
void CheckRun(bool texture) {
  GameFolder game;
  MakeGame(game, texture);
  // A first run finds the frame of each step; the second captures mid-step.
  const test_game::RunOutput first = test_game::RunGameFolder(test_game::Options(game));
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const std::vector<uint64_t> steps = StepFrames(first);
  ASSERT_EQ(steps.size(), static_cast<size_t>(kSteps)) << first.out;

  auto options = test_game::Options(game);
  for (int k = 0; k < kSteps; ++k) {
    options.captures.push_back(
        {steps[k] + 30, (game.dir() / ("k" + std::to_string(k) + ".png")).string()});
  }
  const test_game::RunOutput r = test_game::RunGameFolder(options);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(StepFrames(r), steps);

  for (int k = 0; k < kSteps; ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    const Picture got = ReadPng(game.dir() / ("k" + std::to_string(k) + ".png"));
    ASSERT_EQ(got.w, 640);
    // Which screen pixels may hold ink: the cells of the base characters shown.
    std::vector<uint8_t> allowed(640 * 480, 0);
    for (const AreaSpec& a : kAreas) {
      const ui::LayoutText chars = ui::DecodeLayoutText(a.text);
      bool in_ruby = false;
      int base = 0;
      int newest = -1;
      for (int i = 0; i <= k && i < static_cast<int>(chars.size()); ++i) {
        const char32_t c = chars[i].code_point;
        if (c == ui::kRubyMarker) {
          in_ruby = !in_ruby;
          continue;
        }
        if (in_ruby) continue;
        const int x0 = a.cell_x0 + base * a.step_x;
        const int y0 = a.cell_y0 + base * a.step_y;
        for (int y = y0; y < y0 + a.cell_h; ++y) {
          for (int x = x0; x < x0 + a.cell_w; ++x) allowed[y * 640 + x] = 1;
        }
        if (i == k) newest = base;
        ++base;
      }
      if (newest >= 0) {
        // The newest cell shows something.
        const int x0 = a.cell_x0 + newest * a.step_x;
        const int y0 = a.cell_y0 + newest * a.step_y;
        int ink = 0;
        for (int y = y0; y < y0 + a.cell_h; ++y) {
          for (int x = x0; x < x0 + a.cell_w; ++x) ink += got.at(x, y) != 0xFF000000u ? 1 : 0;
        }
        EXPECT_GT(ink, 0) << a.name << " cell " << newest;
      }
    }
    int stray = 0;
    for (int y = 0; y < 480 && stray < 3; ++y) {
      for (int x = 0; x < 640 && stray < 3; ++x) {
        if (got.at(x, y) != 0xFF000000u && allowed[y * 640 + x] == 0) {
          ADD_FAILURE() << "ink outside the shown cells at " << x << "," << y;
          ++stray;
        }
      }
    }
  }

  // The last frame against the goldens, one crop per area.
  const fs::path folder = fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/ui/golden";
  const Picture last = ReadPng(game.dir() / ("k" + std::to_string(kSteps - 1) + ".png"));
  const bool update = std::getenv("VUMA_UPDATE_GOLDENS") != nullptr &&
                      std::string(std::getenv("VUMA_UPDATE_GOLDENS")) == "1";
  const std::string stamp = "- FreeType: `" + platform::FreeTypeGlyphSource::freetype_version() +
                            "`\n- IPAGothic: `" + FontStamp() + "`\n";
  std::ifstream readme_in(folder / "README.md");
  const std::string readme((std::istreambuf_iterator<char>(readme_in)),
                           std::istreambuf_iterator<char>());
  const bool same_machine = readme.find(stamp) != std::string::npos;
  for (const AreaSpec& a : kAreas) {
    const fs::path golden = folder / (std::string("textarea_") + a.name + ".png");
    if (!texture && (update || !fs::exists(golden))) {
      fs::create_directories(folder);
      WriteCrop(last, a.x, a.y, a.w, a.h, golden);
      if (!update) ADD_FAILURE() << "wrote " << golden << "; look at it, then check it in";
      continue;
    }
    const Picture want = ReadPng(golden);
    ASSERT_EQ(want.w, a.w) << golden;
    int bad = 0;
    for (int y = 0; y < a.h && bad < 3; ++y) {
      for (int x = 0; x < a.w && bad < 3; ++x) {
        // The sprite batch blends textures with its own rounding: one step
        // per channel either way.
        const uint32_t w = want.at(x, y);
        const uint32_t g = last.at(a.x + x, a.y + y);
        int diff = 0;
        for (int c = 0; c < 32; c += 8) {
          diff = std::max(
              diff, std::abs(static_cast<int>(w >> c & 0xFF) - static_cast<int>(g >> c & 0xFF)));
        }
        if (diff > (texture ? kTextureTolerance : 0)) {
          ADD_FAILURE() << a.name << " differs by " << diff << " at " << x << "," << y
                        << (same_machine
                                ? ""
                                : "; the goldens were made with another FreeType or font:\n" +
                                      readme + "this machine:\n" + stamp);
          ++bad;
        }
      }
    }
  }
  if (update && !texture) std::printf("stamp for the README:\n%s", stamp.c_str());
}

TEST(TextAreaRuns, TypedTextStaysInItsCellsAndMatchesTheGoldens) {
  if (FontStamp().empty()) {
    VUMA_SKIP_UNLESS_CI() << "IPAGothic is not installed (fonts-ipafont-gothic)";
  }
  CheckRun(false);
}

TEST(TextAreaRuns, TexturePicturesShowTheSameText) {
  if (FontStamp().empty()) {
    VUMA_SKIP_UNLESS_CI() << "IPAGothic is not installed (fonts-ipafont-gothic)";
  }
  CheckRun(true);
}

}  // namespace

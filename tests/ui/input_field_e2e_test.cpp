// The input field in a whole game run (vuma-run in-process) with scripted IME
// input: the script switches the field's IME on (module 38 function 8
// operation 0) and shows the committed text in a message box whenever the
// changed flag is set; the events compose か, かな, then 仮名 with both
// characters as the clause being converted, commit 仮名 and then あいうえ
// (cut at the limit of 5). In each captured frame the caret's pixels and the
// back colour of every cell are checked exactly, and the field against the
// goldens in tests/fixtures/ui/golden/ (VUMA_UPDATE_GOLDENS=1 rewrites them).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ci_skip.h"
#include "tests/support/png_files.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tests/ui/golden_files.h"
#include "tests/ui/style_game.h"
#include "tests/ui/style_test_support.h"

namespace {

namespace fs = std::filesystem;
using Picture = test_support::raster::Image;
using test_game::GameFolder;

// The field: six 24-pixel cells and room for the caret, at (16, 16). A
// character's glyph box is the 22-pixel square of its font size centred in
// its cell, filled in the back colour; the ring around it stays clear.
constexpr int kX = 16, kY = 16, kW = 160, kH = 24, kCell = 24;
constexpr int kBoxInset = 1, kBox = 22;
constexpr uint32_t kFront = 0xFFFFFF, kBack = 0x203060;
constexpr uint32_t kChFront = 0xFFFF00, kChBack = 0x800000;
constexpr uint32_t kBlack = 0xFF000000u;
// The caret (0xC0FFFFFF) drawn over the black screen.
constexpr uint32_t kCaretOnBlack = 0xFFC0C0C0u;

std::string Package() {
  return std::string(
             R"({"package":"ui/set.json","group":[],"image":[],"button":[],"checkbox":[],)"
             R"("textarea":[],"num":[],"scrollbar":[],"slider":[],"input":[{"base":{"name":"inp",)"
             R"("no":1,"atr":1,"fbShow":true,"fbGroup":false,"group":"","x":)") +
         std::to_string(kX) + R"(,"y":)" + std::to_string(kY) + R"(,"w":)" + std::to_string(kW) +
         R"(,"h":)" + std::to_string(kH) +
         R"(},"face":"ＭＳ ゴシック","cs":22,"cx":24,"cy":24,"bold":false,"border":false,)"
         R"("layout":0,"length":5,"cursor":true,"string":"","front_color":)" +
         std::to_string(kFront) + R"(,"back_color":)" + std::to_string(kBack) +
         R"(,"border_color":0,"chfront_color":)" + std::to_string(kChFront) +
         R"(,"chback_color":)" + std::to_string(kChBack) + R"(,"chborder_color":0}]})";
}

// Every frame: when the field changed, a box with its committed text.
std::string Script() {
  return ".locals 1\n"
         "call 38 0 0 \"input.json\" 0\n"
         "call 38 1 0 \"input\"\n"
         "call 38 8 0 \"input\" \"inp\"\n"
         "call 0 16 \"on\"\n"
         "push 0\npush 0\nassign.script\n"
         "top:\n"
         "call 38 8 5 \"input\" \"inp\"\n"
         "jz skip\n"
         "call 38 8 3 \"input\" \"inp\"\n"
         "pushs \"text=%s\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n"
         "skip:\n"
         "call 0 9 1\n"
         "push 0\npush 0\nread.script\npush 1\nadd\npush 0\nassign.script\n"
         "push 0\npush 0\nread.script\npush 60\nlt\n"
         "jz done\n"
         "jmp top\n"
         "done:\n"
         "end\n";
}

// One step of the input: its event, and what the field shows after it.
struct Step {
  const char* name;  // the golden's suffix
  int frame;
  const char* event;
  int cells;                     // characters shown
  std::vector<uint32_t> backs;   // the back colour of each shown cell
  const char* said;              // the box the changed flag brings
};

const Step kSteps[] = {
    {"ka", 100, "compose 1 か", 1, {kBack}, "text="},
    {"kana", 200, "compose 2 かな", 2, {kBack, kBack}, "text="},
    {"clause", 300, "compose 0,2 仮名", 2, {kChBack, kChBack}, "text="},
    {"commit", 400, "text 仮名", 2, {kBack, kBack}, "text=仮名"},
    {"limit", 500, "text あいうえ", 5, {kBack, kBack, kBack, kBack, kBack}, "text=仮名あいう"},
};
// A round of the script's loop takes some 30 frames: the capture comes after
// the round that saw the event.
constexpr int kCaptureDelay = 60;

// The frames and texts of the message boxes, in order.
std::vector<std::pair<uint64_t, std::string>> Boxes(const test_game::RunOutput& r) {
  std::vector<std::pair<uint64_t, std::string>> boxes;
  for (const std::string& line : r.lines) {
    if (line.rfind("messagebox ", 0) != 0) continue;
    size_t text = 11;
    for (int i = 0; i < 3; ++i) text = line.find(' ', text) + 1;
    // Without the script trace that follows the message.
    boxes.emplace_back(std::stoull(line.substr(11)),
                       line.substr(text, line.find("\\n", text) - text));
  }
  return boxes;
}

Picture Crop(const Picture& from, int x0, int y0, int w, int h) {
  Picture crop(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) crop.at(x, y) = from.at(x0 + x, y0 + y);
  }
  return crop;
}

// The caret's exact pixels at (x, kY): an I-beam with four-pixel bars at the
// top and bottom rows (columns 4-7) and a two-pixel stem (columns 5-6).
void ExpectCaret(const Picture& got, int x) {
  for (int dy = 0; dy < kCell; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      const bool bar = (dy == 0 || dy == kCell - 1) && dx >= 4;
      const bool stem = dx == 5 || dx == 6;
      const uint32_t want = bar || stem ? kCaretOnBlack : kBlack;
      ASSERT_EQ(got.at(x + dx, kY + dy), want) << "caret at " << dx << "," << dy;
    }
  }
}

TEST(InputFieldRuns, ScriptedCompositionsShowInTheirColoursAndCommitWithinTheLimit) {
  if (golden_files::FontStamp().empty()) {
    VUMA_SKIP_UNLESS_CI() << "IPAGothic is not installed (fonts-ipafont-gothic)";
  }
  GameFolder game;
  style_test::WriteStyleGame(game, Script());
  style_test::WriteGameFile(game, "button.png",
                            style_test::SolidBlocksPng(24, 6, 8, {style_test::kFrames[0]}));
  style_test::WriteGameFile(game, "input.json", Package());
  std::string events;
  for (const Step& s : kSteps) events += std::to_string(s.frame) + " " + s.event + "\n";
  style_test::WriteGameFile(game, "events.txt", events);

  auto options = test_game::Options(game);
  options.events_file = (game.dir() / "events.txt").string();
  for (const Step& s : kSteps) {
    options.captures.push_back({static_cast<uint64_t>(s.frame + kCaptureDelay),
                                (game.dir() / (std::string(s.name) + ".png")).string()});
  }
  const test_game::RunOutput r = test_game::RunGameFolder(options);
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  // The field was on before the first event; each event brought one box,
  // in its own frame.
  const auto boxes = Boxes(r);
  ASSERT_EQ(boxes.size(), std::size(kSteps) + 1) << r.out;
  EXPECT_EQ(boxes[0].second, "on");
  EXPECT_LT(boxes[0].first, static_cast<uint64_t>(kSteps[0].frame));
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    EXPECT_EQ(boxes[i + 1].second, kSteps[i].said) << i;
    EXPECT_GE(boxes[i + 1].first, static_cast<uint64_t>(kSteps[i].frame)) << i;
    EXPECT_LT(boxes[i + 1].first, static_cast<uint64_t>(kSteps[i].frame + kCaptureDelay)) << i;
  }

  const bool update = golden_files::UpdateRequested();
  const std::string stamp = golden_files::MachineStamp();
  const std::string readme = golden_files::Readme();
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.name);
    const Picture got = test_support::ReadPng(game.dir() / (std::string(s.name) + ".png"));
    ASSERT_EQ(got.w, 640);
    // Every shown cell: its glyph box's edge rows and columns exactly in the
    // back colour (the glyph lies inside), some ink of the glyph within, and
    // the ring around the box clear.
    for (int c = 0; c < s.cells; ++c) {
      const int x0 = kX + c * kCell;
      const uint32_t back = 0xFF000000u | s.backs[static_cast<size_t>(c)];
      int ink = 0;
      for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
          const uint32_t pixel = got.at(x0 + x, kY + y);
          const int bx = x - kBoxInset, by = y - kBoxInset;
          if (bx < 0 || by < 0 || bx >= kBox || by >= kBox) {
            EXPECT_EQ(pixel, kBlack) << "cell " << c << " ring " << x << "," << y;
          } else if (bx == 0 || by == 0 || bx == kBox - 1 || by == kBox - 1) {
            EXPECT_EQ(pixel, back) << "cell " << c << " box edge " << x << "," << y;
          } else {
            ink += pixel != back ? 1 : 0;
          }
        }
      }
      EXPECT_GT(ink, 20) << "cell " << c;
    }
    const int caret_x = kX + s.cells * kCell;
    ExpectCaret(got, caret_x);
    // Nothing else of the field covers the screen.
    for (int y = kY; y < kY + kH; ++y) {
      for (int x = caret_x + 8; x < kX + kW; ++x) ASSERT_EQ(got.at(x, y), kBlack) << x << "," << y;
    }

    const fs::path golden = golden_files::Folder() / (std::string("input_") + s.name + ".png");
    const Picture field = Crop(got, kX, kY, kW, kH);
    if (update || !fs::exists(golden)) {
      fs::create_directories(golden_files::Folder());
      ASSERT_TRUE(test_support::WritePng(golden, field)) << golden;
      if (!update) ADD_FAILURE() << "wrote " << golden << "; look at it, then check it in";
      continue;
    }
    const Picture want = test_support::ReadPng(golden);
    ASSERT_EQ(want.w, kW) << golden;
    ASSERT_EQ(want.h, kH) << golden;
    int bad = 0;
    for (int y = 0; y < kH && bad < 3; ++y) {
      for (int x = 0; x < kW && bad < 3; ++x) {
        if (want.at(x, y) != field.at(x, y)) {
          ADD_FAILURE() << "differs at " << x << "," << y
                        << (readme.find(stamp) != std::string::npos
                                ? ""
                                : "; the goldens were made with another FreeType or font:\n" +
                                      readme + "this machine:\n" + stamp);
          ++bad;
        }
      }
    }
  }
  if (update) std::printf("stamp for the README:\n%s", stamp.c_str());
}

}  // namespace

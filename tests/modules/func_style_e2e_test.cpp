// Module 38 in whole games run by the vuma-run binary: a package read from a
// folder is keyed by its base name, attached to a container (module 33),
// shown, captured and hit-tested; a missing widget answered Yes ends the game;
// an input field's IME switched on and off with scripted compositions; the
// demo's title menu answering clicks.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tests/ui/style_game.h"
#include "tests/ui/style_test_support.h"

namespace {

namespace fs = std::filesystem;
using style_test::kFrames;
using style_test::kGrey;
using test_game::GameFolder;

test_support::CommandOutput RunBinary(const GameFolder& game, const std::string& args) {
  const std::string command = "XDG_RUNTIME_DIR='" + game.dir().string() + "' " +
                              std::string(VUMA_RUN_EXE) + " '" + game.dir().string() + "' " + args +
                              " 2>/dev/null";
  return test_support::RunCommand(command);
}

// The texts of the message boxes, in order.
std::vector<std::string> Said(const std::string& out) {
  std::vector<std::string> said;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("messagebox ", 0) != 0) continue;
    size_t text = 11;
    for (int i = 0; i < 3; ++i) text = line.find(' ', text) + 1;
    said.push_back(line.substr(text, line.find("\\n", text) - text));
  }
  return said;
}

// Shows the value on top of the stack formatted by `format`.
std::string Show(const std::string& format) {
  return "pushs \"" + format + "\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}

// The menu package as ui/menu.style, its image set and pictures beside the settings.
void MakeGame(GameFolder& game, const std::string& script) {
  style_test::WriteStyleGame(game, script);
  fs::create_directories(game.dir() / "ui");
  style_test::WriteGameFile(game, "ui/menu.style", style_test::ReadFixture("menu.json"));
  style_test::WriteGameFile(game, "button.png",
                            style_test::SolidBlocksPng(24, 6, 8, {kFrames[0], kFrames[1], kFrames[2]}));
}

uint32_t PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

TEST(StyleModuleRuns, AFolderPackageInAContainerIsDrawnClippedAndHitTested) {
  GameFolder game;
  MakeGame(game,
           "call 38 0 0 \"ui/menu.style\" 0\n"
           "call 38 0 0 \"elsewhere/menu.json\" 0\n"  // registered: nothing is read
           "call 38 0 2 \"x\\\\menu.bin\"\n" +
               Show("registered=%d") +
               "call 33 0 0 1 8 4 48 40 30 0 0\n"
               "call 33 1 1\npushs \"menu\"\npush 2\npush 1\npush 38\ncallm\n"
               "push 1\ncall 33 1 1\npush 5\npush 33\ncallm\n"
               "call 38 1 0 \"menu\"\n"
               "call 38 1 4 \"menu\" 30 16\n" +
               Show("hit=%s") + "call 38 1 4 \"menu\" 50 36\n" + Show("hit=%s") +
               "call 38 1 4 \"menu\" 1 1\n" + Show("hit=%s") +
               "call 0 9 300\n"
               "call 38 2 1 \"menu\" \"none\"\n"
               "call 0 16 \"not reached\"\nend\n");
  const fs::path png = game.dir() / "frame.png";
  const test_support::CommandOutput r = RunBinary(game, "--answer 6 --capture 200:'" + png.string() + "'");
  EXPECT_EQ(r.status, 1) << r.out;  // the error end
  const std::vector<std::string> want = {"registered=1", "hit=menu:start", "hit=solo",
                                         "hit=",         "menu",           "強制終了しました。"};
  EXPECT_EQ(Said(r.out), want) << r.out;
  EXPECT_NE(r.out.find("スタイルパッケージ menu に none はありません\\nstart.scd("),
            std::string::npos)
      << r.out;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str())) << r.out;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  const int width = static_cast<int>(image.width);
  // The container at (8, 4), 48 x 40: the group's buttons and "solo" inside
  // it; "back" (below its bottom) and "check" (right of it) are cut away.
  style_test::Expected expected;
  for (int b = 0; b < 3; ++b) expected.Fill(28, 14 + 8 * b, 8, 6, kFrames[0]);
  expected.Fill(48, 34, 8, 6, kFrames[1]);
  int bad = 0;
  for (int y = 0; y < style_test::kH && bad < 4; ++y) {
    for (int x = 0; x < style_test::kW && bad < 4; ++x) {
      const uint32_t want_pixel = style_test::Pixel(*expected.picture, x, y);
      if (PixelAt(rgba, width, x, y) != want_pixel) {
        ADD_FAILURE() << x << "," << y << std::hex << ": " << PixelAt(rgba, width, x, y) << " want "
                      << want_pixel;
        ++bad;
      }
    }
  }
}

// The menu package with a top-level input field "in" (no limit).
void AddInputField(GameFolder& game) {
  std::string menu = style_test::ReadFixture("menu.json");
  menu.replace(
      menu.find(R"("input":[])"), 10,
      R"("input":[{"base":{"name":"in","no":9,"atr":0,"fbShow":true,"fbGroup":false,)"
      R"("group":"","x":0,"y":0,"w":64,"h":16},"face":"ＭＳ ゴシック","cs":16,"cx":16,)"
      R"("cy":16,"bold":false,"border":false,"layout":0,"length":-1,"cursor":true,)"
      R"("string":"","front_color":16777215,"back_color":0,"border_color":0,)"
      R"("chfront_color":0,"chback_color":0,"chborder_color":0}])");
  style_test::WriteGameFile(game, "ui/menu.style", menu);
}

TEST(StyleModuleRuns, TheInputFieldsImeGoesOnOnceAndOffCancellingItsComposition) {
  GameFolder game;
  const std::string text = "call 38 8 3 \"menu\" \"in\"\n" + Show("text=%s");
  const std::string changed = "call 38 8 5 \"menu\" \"in\"\n" + Show("changed=%d");
  MakeGame(game,
           "call 38 0 0 \"ui/menu.style\" 0\n"
           "call 38 8 1 \"menu\" \"in\"\n"  // off while off: nothing
           "call 38 8 0 \"menu\" \"in\"\n"
           "call 38 8 0 \"menu\" \"in\"\n"  // on while on: still one hook
           "call 0 16 \"on\"\n"
           "call 0 9 100\n" +
               text + changed + changed +
               "call 0 9 100\n"  // a composition is under way by now
               "call 38 8 1 \"menu\" \"in\"\n"
               "call 0 16 \"off\"\n" +
               text + changed +
               "call 0 9 100\n" +  // typed while off: the field never sees it
               text + "call 38 8 1 \"menu\" \"in\"\nend\n");
  AddInputField(game);
  const fs::path events = game.dir() / "events.txt";
  std::ofstream(events) << "30 compose 2 かな\n40 text 漢字\n200 compose 1 か\n350 text 字\n";
  const test_support::CommandOutput r = RunBinary(game, "--events '" + events.string() + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  // 漢字 once (one hook); the cancelled か is not committed, but its end
  // changed what the field shows.
  const std::vector<std::string> want = {"on",     "text=漢字", "changed=1", "changed=0",
                                         "off",    "text=漢字", "changed=1", "text=漢字"};
  EXPECT_EQ(Said(r.out), want) << r.out;
}

// The demo as the build assembles it: its title menu is a style package whose
// buttons answer clicks through the hit test. A click on "おわる" ends the game
// through the quit hook at once; one on "はじめる" starts the first scene well
// before the menu's own time-out would (its message comes within 5000 frames,
// which a run without a click does not reach).
TEST(StyleModuleRuns, TheDemosTitleMenuAnswersClicks) {
  const fs::path demo = fs::path(VUMA_BINARY_DIR) / "demo" / "game";
  ASSERT_TRUE(fs::exists(demo / "title.style")) << "the demo is not assembled in " << demo;
  struct Row {
    const char* name;
    int x, y;
    const char* first_box;
  };
  const Row rows[] = {
      {"quit", 640, 440, "フック: デモを終了します。"},
      {"start", 640, 350, "デモを始めます。"},
      {"nothing there", 100, 100, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::TempFolder folder("vuma-demo-menu");
    const fs::path events = folder.path() / "events.txt";
    std::ofstream(events) << "2500 mousemove " << row.x << " " << row.y
                          << "\n2501 mousedown left\n2505 mouseup left\n";
    const test_support::CommandOutput r = test_support::RunCommand(
        "XDG_RUNTIME_DIR='" + folder.path().string() + "' " + std::string(VUMA_RUN_EXE) + " '" +
        demo.string() + "' --frames 5000 --save-dir '" + (folder.path() / "save").string() +
        "' --events '" + events.string() + "' 2>/dev/null");
    const std::vector<std::string> said = Said(r.out);
    if (row.first_box == nullptr) {
      EXPECT_TRUE(said.empty()) << r.out;
      EXPECT_NE(r.out.find("end 5000 limit"), std::string::npos) << r.out;
    } else {
      ASSERT_FALSE(said.empty()) << r.out;
      EXPECT_EQ(said[0], row.first_box) << r.out;
    }
  }
}

}  // namespace

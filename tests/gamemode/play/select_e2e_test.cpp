// A four-way choice over two pages run as a player meets it: captions in
// Japanese, "next" and then box 0 clicked, the automatic save in the save
// folder, and frames captured at both pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/gamemode/play/backlog_seek_packages.h"
#include "tests/gamemode/play/play_game.h"
#include "tests/support/png_files.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

using play_test::PlayGame;

constexpr const char kThumbPackage[] = R"({"package":"play_set.json","group":[{"base":{"name":"box0","no":1,
"atr":100,"fbShow":true,"fbGroup":false,"group":"","x":0,"y":0,"w":0,"h":0},"edit":true}],
"image":[{"base":{"name":"thumb","no":2,"atr":0,"fbShow":true,"fbGroup":true,"group":"box0","type":1,"sub":0,
"object":"panel","x":0,"y":0,"w":160,"h":90}}],"button":[],"checkbox":[],"textarea":[],"num":[],"input":[],
"scrollbar":[],"slider":[]})";

std::string Click(int frame, const std::string& at) {
  return std::to_string(frame) + " mousemove " + at + "\n" + std::to_string(frame + 8) +
         " mousedown left\n" + std::to_string(frame + 16) + " mouseup left\n";
}

TEST(SelectEndToEnd, FourChoicesOverTwoPagesSaveAutomaticallyAndAnswerTheValuePlusOne) {
  PlayGame game;
  game.args.Set("ScreenFadeTime", 100).Set("ReadTextColour", 0x808080);
  game.h.ms_per_frame = 5;
  game.h.frames = 3000;
  game.h.events = "350 mousemove 10 10\n" + Click(500, "720 430") + Click(700, "520 110");
  test_support::TempFolder captures("select-e2e");
  const std::filesystem::path out = captures.path();
  const std::filesystem::path save = game.h.game.dir() / "saves";
  game.h.save_dir = save.string();
  game.h.captures = {{480, (out / "page0.png").string()}, {680, (out / "page1.png").string()}};
  game.h.after_write = [&] {
    play_test::WritePlayPackages(game.h.game.dir());
    std::ofstream(game.h.game.dir() / "ui/select.style") << play_test::Fixture("select.style");
    std::ofstream(game.h.game.dir() / "ui/saveload_box.style") << kThumbPackage;
  };
  game.packages = {"sysmenu", "dialog", "select", "saveload_box"};
  // A game in progress (saving allowed) with the automatic save on; the
  // shared flag file made first, as a game's start does.
  std::string script = "call 100 0 9 4\ncall 0 2 4 1\ncall 100 0 1 1 \"System:AutoSave\" 1\ncall 22 0\n";
  const char* captions[] = {"右の道を行く", "左の道を行く", "引き返す", "ここで待つ"};
  for (int i = 0; i < 4; ++i) {
    script += "push " + std::to_string(100 + i) + "\nchoice {\n text \"" + captions[i] + "\"\n}\n";
  }
  // The result shown as a message.
  script += "call 100 0 18 0\ncall 2 0 1 \"result=%d\"\ncall 0 16\n";
  game.Run(script, /*record_channels=*/true);
  const test_game::RunOutput& run = game.h.output;
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(test_game::MessageTexts(run.lines), (std::vector<std::string>{"result=104"})) << run.out;
  EXPECT_TRUE(std::filesystem::exists(save / "adv_thumb51.dat")) << run.out;
  const std::vector<uint8_t> index = test_game::ReadBytes(save / "adv_saveload.json");
  EXPECT_NE(std::string(index.begin(), index.end()).find("\"auto\": 50"), std::string::npos);
  ASSERT_TRUE(std::filesystem::exists(out / "page0.png")) << run.err;
  ASSERT_TRUE(std::filesystem::exists(out / "page1.png")) << run.err;
  // The captions are drawn: light pixels beside each box in use, none beside
  // a box without a choice.
  auto lit = [](const test_support::raster::Image& image, int box) {
    int count = 0;
    for (int y = 100 + 100 * box; y < 140 + 100 * box; ++y) {
      for (int x = 560; x < 860; ++x) count += (image.at(x, y) & 0xFF) > 0xC0 ? 1 : 0;
    }
    return count;
  };
  const test_support::raster::Image page0 = test_support::ReadPng(out / "page0.png");
  const test_support::raster::Image page1 = test_support::ReadPng(out / "page1.png");
  for (int box = 0; box < 3; ++box) EXPECT_GT(lit(page0, box), 20) << box;
  EXPECT_GT(lit(page1, 0), 20);
  EXPECT_EQ(lit(page1, 1), 0);
  if (const char* keep = std::getenv("VUMA_KEEP_CAPTURES")) {
    std::filesystem::copy_file(out / "page0.png", std::filesystem::path(keep) / "select_page0.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(out / "page1.png", std::filesystem::path(keep) / "select_page1.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The seek bar opened from the choice's menu (the comic presentation's seek
// button) over three rewind points, the current one 2; Global 2 counts the
// passes after point 1. The knob is dragged over the bar ("seek", x 100 to
// 300, index 0 at the right end: BarLength 10 x (300 - x) / 200) and let go.
TEST(SelectEndToEnd, TheDraggedKnobJumpsBackOrEndsTheChoiceAhead) {
  struct Case {
    const char* name;
    int release_x;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      // Index 1, older: play restarts at point 1 and meets the choice again.
      {"older", 275, {"result=1", "passes=2"}},
      // Index 4, newer: the choice ends with -2.
      {"newer", 210, {"result=-2", "passes=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayGame game;
    game.args.Set("ScreenFadeTime", 100).Set("SeekButtonsEnabled", 1).Set("PresentationMode", "comic");
    game.h.ms_per_frame = 5;
    game.h.frames = 4000;
    const std::string release = std::to_string(c.release_x) + " 540";
    game.h.events = Click(400, "1100 535") + "520 mousemove 250 540\n528 mousedown left\n536 mousemove " +
                    release + "\n544 mousemove " + release + "\n552 mouseup left\n" + Click(900, "520 110");
    game.h.after_write = [&] {
      play_test::WritePlayPackages(game.h.game.dir());
      play_test::WriteBacklogSeekPackages(game.h.game.dir());
      std::ofstream(game.h.game.dir() / "ui/select.style") << play_test::Fixture("select.style");
    };
    game.packages = {"sysmenu", "dialog", "select", "seek", "seek_thumb"};
    // A jump back keeps the Global bank through the shared flag file: the
    // game's flag banks are described, and the start makes the file.
    game.h.edit_system_info = [inner = game.h.edit_system_info](std::string info) {
      info = inner(info);
      const std::string system = "\"System\": {";
      info.insert(info.find(system) + system.size(),
                  "\"Flag\": {\"SystemNo\": 0, \"Name\": \"%save%flag%03d.dat\", \"Local\": 100, \"Global\": 100}, ");
      return info;
    };
    std::string script =
        "call 100 0 9 4\ncall 100 0 21 0 10\ncall 100 0 21 1 6\n"
        ".labels p0 p1 p2\nmarker 0 1\np0:\nmarker 1 1\np1:\n"
        "push 0\npush 2\nread.global\npush 1\nadd\npush 2\nassign.global\nmarker 2 1\np2:\n"
        "call 22 0\npush 0\nchoice {\n text \"A\"\n}\npush 1\nchoice {\n text \"B\"\n}\n"
        "call 100 0 18 0\ncall 2 0 1 \"result=%d\"\ncall 0 16\n"
        "push 0\npush 2\nread.global\ncall 2 0 1 \"passes=%d\"\ncall 0 16\n";
    game.Run(script, /*record_channels=*/true);
    const test_game::RunOutput& run = game.h.output;
    EXPECT_EQ(test_game::MessageTexts(run.lines), c.messages) << run.out;
  }
}

}  // namespace

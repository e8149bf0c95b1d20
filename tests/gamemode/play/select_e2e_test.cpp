// A four-way choice over two pages run as a player meets it: captions in
// Japanese, "next" and then box 0 clicked, the automatic save in the save
// folder, and frames captured at both pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

}  // namespace

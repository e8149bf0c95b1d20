// Start-up as both programs share it: the game folder is a full path however it
// was named, and the main window comes before the document, so a window that
// cannot be made is reported before any script runs.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;

TEST(StartUp, ARelativeGameFolderIsMadeAbsolute) {
  GameFolder game;
  game.AddScript("start.scd",
                 "call 15 0 4 \"%game%start.scd\"\n"  // 1: "%game%" names the folder itself
                 "pushs \"found=%d\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n"
                 "call 15 1 \"w\"\ncall 15 0 3 \"%save%w.json\"\nend\n");
  game.Write();
  vuma_run::RunOptions options = test_game::Options(game);
  options.save_dir.clear();  // the settings' "%game%save"
  std::error_code ec;
  fs::current_path(game.dir().parent_path(), ec);
  ASSERT_FALSE(ec);
  options.game_dir = game.dir().filename().string();
  const test_game::RunOutput r = test_game::RunGameFolder(options);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_FALSE(r.lines.empty());
  EXPECT_NE(r.lines[0].find(" 48 1 found=1\\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(game.dir() / "save" / "w.json")) << r.out;
  EXPECT_FALSE(fs::exists(game.dir() / game.dir().filename())) << "a save folder inside GAME/GAME";
}

TEST(StartUp, AWindowThatCannotBeMadeStopsBeforeTheScript) {
  GameFolder game;
  game.AddScript("start.scd", "call 0 16 \"the script ran\"\nend\n");
  game.Write();
  // A negative width is refused by the window host.
  std::string settings = game.SystemInfo("start.scd", false);
  const std::string window = "\"Window\": {\"width\": 640";
  settings.replace(settings.find(window), window.size(), "\"Window\": {\"width\": -4");
  std::ofstream(game.dir() / "SystemInfo.json", std::ios::binary) << settings;
  const test_game::RunOutput r = test_game::RunGameFolder(test_game::Options(game));
  EXPECT_EQ(r.status, vuma_run::kExitError);
  ASSERT_EQ(r.lines.size(), 2u) << r.out;
  EXPECT_EQ(r.lines[0], "messagebox 0 48 1 ウィンドウの作成に失敗しました");
  EXPECT_EQ(r.lines[1], "end 0 error");
}

}  // namespace

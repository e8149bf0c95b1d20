// The comic demo in the window: its scripted player (the headless run's
// clicks, replayed in real time from the window's first appearance) clicks
// through the first two pages, the third reads itself, and the game ends on
// its own with no message box on the way.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/tools/vuma/x_session.h"

namespace {

namespace fs = std::filesystem;

class ComicDemoWindow : public x_session::XSession {};

TEST_F(ComicDemoWindow, PlaysItsPagesToTheEnd) {
  const fs::path demo = fs::path(VUMA_BINARY_DIR) / "demo" / "comic" / "game";
  ASSERT_TRUE(fs::exists(demo / "page1.style")) << "the comic demo is not assembled in " << demo;
  test_game::GameFolder game;  // only for the engine's copy and the log
  fs::copy(demo, game.dir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove(game.dir() / "vuma");
  fs::remove_all(game.dir() / "save");
  Start(game);
  ASSERT_TRUE(WaitForMainWindow("VUMA コミック デモ", 1280, 720).has_value()) << Log();
  ScriptedPlayer player = ReadScriptedPlayer(fs::path(VUMA_BINARY_DIR) / "demo" / "comic" / "headless.events");
  player.start = std::chrono::steady_clock::now();
  ASSERT_TRUE(PlayToTheEnd("VUMA コミック デモ", player)) << "the comic demo did not end\n" << Log();
  EXPECT_EQ(m_exit_status, 0) << Log();
  EXPECT_EQ(player.next, player.events.size()) << "the demo ended before its player did";
  EXPECT_TRUE(x_session::MessageBoxLines(Log()).empty()) << Log();
}

}  // namespace

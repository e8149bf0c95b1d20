// The demo's title menu in the window: the player clicks "おわる" and the game
// ends through its quit hook, before the first scene starts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/vuma/x_session.h"

namespace {

namespace fs = std::filesystem;

class DemoMenu : public x_session::XSession {};

TEST_F(DemoMenu, ClickingQuitEndsTheGameThroughTheHook) {
  const fs::path demo = fs::path(VUMA_BINARY_DIR) / "demo" / "game";
  ASSERT_TRUE(fs::exists(demo / "title.style")) << "the demo is not assembled in " << demo;
  test_game::GameFolder game;  // only for the engine's copy and the log
  fs::copy(demo, game.dir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove(game.dir() / "vuma");
  fs::remove_all(game.dir() / "save");
  Start(game);
  ASSERT_TRUE(WaitForMainWindow("VUMA デモ", 1280, 720).has_value()) << Log();
  // Clicks on "おわる" until a box comes: a click during the opening movie
  // skips it, one on the menu chooses. Whichever box comes first tells.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  while (std::chrono::steady_clock::now() < end && Running() && !WaitForBox("VUMA デモ", 100)) {
    const std::optional<x_session::TopWindow> main = WaitForMainWindow("VUMA デモ", 1280, 720);
    if (main) ClickAt(main->id, 640, 440);
  }
  ASSERT_TRUE(PlayToTheEnd("VUMA デモ")) << "the demo did not end\n" << Log();
  EXPECT_EQ(m_exit_status, 0) << Log();
  const std::vector<std::string> boxes = x_session::MessageBoxLines(Log());
  ASSERT_FALSE(boxes.empty()) << Log();
  EXPECT_NE(boxes[0].find("フック: デモを終了します。"), std::string::npos) << Log();
}

}  // namespace

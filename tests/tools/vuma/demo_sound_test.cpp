// The demo in the window with SDL's "disk" audio driver: the music and the
// chime reach the device, written to the driver's file as the mix plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tools/vuma/x_session.h"

namespace {

namespace fs = std::filesystem;

class DemoSound : public x_session::XSession {};

TEST_F(DemoSound, TheMusicPlaysIntoTheDiskDriversFile) {
  const fs::path demo = fs::path(VUMA_BINARY_DIR) / "demo" / "game";
  ASSERT_TRUE(fs::exists(demo / "bgm.ogg")) << "the demo is not assembled in " << demo;
  test_game::GameFolder game;  // only for the engine's copy and the log
  fs::copy(demo, game.dir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove(game.dir() / "vuma");
  fs::remove_all(game.dir() / "save");
  const fs::path disk = game.dir() / "sound.raw";
  // The engine inherits these; SDL writes the device's stream to the file.
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", disk.c_str(), 1);
  Start(game);
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  ASSERT_TRUE(WaitForMainWindow("VUMA デモ", 1280, 720).has_value()) << Log();
  // The player the headless run has, clicking in real time from the window's
  // first appearance (later than the engine clock's start, never earlier).
  ScriptedPlayer player = ReadScriptedPlayer(fs::path(VUMA_BINARY_DIR) / "demo" / "headless.events");
  player.start = std::chrono::steady_clock::now();
  ASSERT_TRUE(PlayToTheEnd("VUMA デモ", player, kDemoTimeoutMs)) << "the demo did not end\n" << Log();
  EXPECT_EQ(m_exit_status, 0) << Log();

  // The demo's master format: 16-bit stereo at 44100 Hz.
  std::ifstream in(disk, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  const size_t frames = bytes.size() / 4;
  ASSERT_GT(frames, 44100u) << "less than a second was written";
  double sum = 0;
  size_t loud = 0;
  for (size_t i = 0; i < frames; ++i) {
    int16_t left = 0;
    std::memcpy(&left, bytes.data() + 4 * i, 2);
    sum += double(left) * left;
    loud += std::abs(left) > 1000;
  }
  const double rms = std::sqrt(sum / double(frames)) / 32768.0;
  // The music at -10 dB has an RMS of about 0.05; silence would be 0.
  EXPECT_GT(rms, 0.01);
  EXPECT_GT(loud, 44100u / 2);
}

}  // namespace

// The backlog run frame by frame with scripted input: opened over five
// recorded messages, the wheel turned up twice, the voiced row's button
// clicked, then closed with "base:back". Captures show the pages; the
// recording voice channel shows the replayed voice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/vuma_win_doc.h"
#include "gamemode/play/backlog.h"
#include "tests/gamemode/play/backlog_seek_packages.h"
#include "tests/gamemode/play/play_game.h"
#include "tests/support/png_files.h"

namespace {

namespace fs = std::filesystem;

std::string Messages() {
  std::string s = "call 24 0\ncall 23 0\ncall 0 2 0x10 1\ncall 0 2 0x800 1\n";
  for (int i = 1; i <= 5; ++i) {
    s += "text \"message " + std::to_string(i) + "\"\n";
    if (i == 3) s += "call 0 2 0x40 1\ncall 31 3 \"v03\" 0 1\n";
    s += "call 23 3\ncall 23 7 0 0 \"speaker " + std::to_string(i) + "\"\n";
  }
  return s;
}

class FramesGame : public play_test::PlayGame {
 public:
  FramesGame() {
    packages = {"sysmenu", "dialog", "log"};
    h.ms_per_frame = 5;
    h.frames = 4000;
    h.after_write = [this] {
      play_test::WritePlayPackages(h.game.dir());
      play_test::WriteBacklogSeekPackages(h.game.dir());
    };
    auto screen = h.edit_system_info;
    h.edit_system_info = [screen](std::string info) {
      info = screen(info);
      info.insert(info.find("\"GameTitle\""),
                  "\"BackLog\": 10, \"OneMes\": {\"Size\": 16, \"File\": \"%SAVE%read.dat\"}, ");
      return info;
    };
  }
};

// The colour of a capture at a point.
uint32_t At(const fs::path& png, int x, int y) {
  const auto image = test_support::ReadPng(png);
  return image.inside(x, y) ? image.at(x, y) & 0xFFFFFFu : 0xDEADu;
}

TEST(BacklogFrames, WheelVoiceAndCloseByScriptedInput) {
  // First run: the frame at which the game reaches the backlog.
  uint64_t open = 0;
  {
    FramesGame probe;
    probe.Check([&open] { open = gamemode_test::CurrentFrame(); });
    probe.Run(Messages() + play_test::kCheckpoint, true);
    ASSERT_TRUE(probe.AllChecked());
  }
  FramesGame game;
  const fs::path dir = game.h.game.dir();
  auto at = [open](int offset) { return std::to_string(open + offset); };
  // The fade-in ends 60 frames after the opening; the input cycle acts once
  // in four frames.
  game.h.events = at(90) + " mousemove 640 710\n" + at(120) + " wheel 1\n" + at(160) + " wheel 1\n" +
                  at(220) + " mousedown left 1020 470\n" + at(240) + " mouseup left 1020 470\n" +
                  at(280) + " mousedown left 1200 30\n" + at(300) + " mouseup left 1200 30\n";
  for (int offset : {30, 110, 150, 200, 400}) {
    game.h.captures.push_back({open + offset, (dir / ("log" + std::to_string(offset) + ".png")).string()});
  }
  bool closed = false;
  game.Check([] { gamemode::CurrentTempManager()->GetBackLog<gamemode::CExBackLog>()->Run(); });
  game.Check([&closed] {
    closed = !gamemode::CurrentTempManager()->GetBackLog<gamemode::CExBackLog>()->GetObject()->IsRunning();
  });
  // A wait after the close keeps the game running for the last capture.
  const auto& r = game.Run(Messages() + play_test::kCheckpoint + play_test::kCheckpoint + "call 200 10 2000\n", true);
  ASSERT_TRUE(game.AllChecked()) << r.out << r.err;
  EXPECT_TRUE(closed);
  // The voiced row's button replayed message 3's voice on channel 1.
  const std::vector<std::string> voice = game.h.Log("voice1 ");
  EXPECT_NE(std::find(voice.begin(), voice.end(), "Play(v03,0)"), voice.end()) << ::testing::PrintToString(voice);

  // Half way through the fade the rows are fading in; then the newest page
  // (row 0 is message 3 with its voice button), one page up (row 0 message
  // 2, no voice button; row 2 message 4), two pages up (message 3 in row 2
  // with its voice), and after the close nothing of the backlog.
  const uint32_t button = play_test::FaceColour(0, 0) & 0xFFFFFFu;
  const int voice_x = 1020, jump_x = 1020;
  struct Row {
    int offset;
    bool voice0, voice2;
  } rows[] = {{110, true, false}, {150, false, false}, {200, false, true}};
  for (const Row& row : rows) {
    const fs::path png = dir / ("log" + std::to_string(row.offset) + ".png");
    ASSERT_TRUE(fs::exists(png)) << png;
    EXPECT_EQ(At(png, jump_x, 120) , button) << row.offset;  // row 0's jump button
    EXPECT_EQ(At(png, voice_x, 170) == button, row.voice0) << row.offset;
    EXPECT_EQ(At(png, voice_x, 470) == button, row.voice2) << row.offset;
  }
  ASSERT_TRUE(fs::exists(dir / "log400.png"));
  EXPECT_NE(At(dir / "log400.png", jump_x, 120), button);
}

}  // namespace

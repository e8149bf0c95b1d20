// A load chosen on the save screen that the message window's system menu
// opened: the menu's screen runs in a modal wait, and the load must resume the
// game from the main loop, at the save's marker, with the game going on
// (library 3 runs after the resume and quits), not end the run with nothing
// left to run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/gamemode/play/save_load_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using save_screen_test::SaveScreenGame;

std::string Click(int frame, int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return std::to_string(frame) + " mousemove " + at + "\n" + std::to_string(frame + 6) +
         " mousedown left\n" + std::to_string(frame + 12) + " mouseup left\n";
}

std::string Show(const std::string& label) {
  return "push 0\npush 0\nread.local\npushs \"" + label +
         "=%d\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}

// Library 3, run after every resume: shows X (Local 0) and quits.
const std::string kHookLibrary = ".source \"hook\"\nfunction \"hook\" 3 0 0\n" + Show("loaded x") +
                                 "call 1 2 8\ncall 0 6\nreturn\nend function\nend\n";

TEST(SaveLoadFromTheMenu, ALoadFromTheMessageWindowsMenuResumesAtTheSavedMarker) {
  test_support::TempFolder folder;
  SaveScreenGame g;
  g.game.h.save_dir = (folder.path() / "save").string();
  g.game.h.local_epoch = *platform::parse_local_time("2024-05-01 12:00:00");
  g.game.args.Set(90, 1);
  g.game.packages.push_back("meswnd");
  auto edit = g.game.h.edit_system_info;
  g.game.h.edit_system_info = [edit](std::string info) {
    info = edit(info);
    info.insert(info.find("\"GameTitle\""),
                "\"Flag\": {\"Local\": 4, \"Global\": 1000, \"SystemNo\": 0, \"Name\": "
                "\"%SAVE%flag%02d.dat\"},\n\"OneMes\": {\"Size\": 10, \"File\": \"%SAVE%read.dat\"},\n");
    return info;
  };
  g.game.h.game.AddScript("hook.lib", kHookLibrary);
  g.game.Check([] { SaveScreenGame::SetFlags(gamemode::kFlagInGame); });
  // The menu's "saveload" (40-80 x 565-585) under the waiting message; box 2
  // saved, then loaded (the recording dialog says yes to every question).
  g.game.h.events = Click(400, 60, 575) + Click(600, 820, 371) + Click(760, 911, 371);
  g.game.Run(std::string(".labels m0\n") +
             "call 100 0 9 4\ncall 100 0 9 5\ncall 1 0 3 \"hook.lib\"\n" + play_test::kCheckpoint +
             "push 42\npush 0\nassign.local\nmarker 0 1\nm0:\n"
             "call 100 0 16 4 \"灯台が見える\" 0 1\ndrop\n" + Show("not loaded") + "end\n",
             /*record_channels=*/true);
  ASSERT_TRUE(g.game.AllChecked()) << g.game.h.output.out << g.game.h.output.err;
  EXPECT_EQ(g.kinds, (std::vector<int32_t>{10, 12})) << "the save's notice, then the load's question";
  EXPECT_EQ(test_game::MessageTexts(g.game.h.output.lines), (std::vector<std::string>{"loaded x=42"}))
      << g.game.h.output.out << g.game.h.output.err;
  EXPECT_NE(g.game.h.output.out.find(" quit"), std::string::npos) << g.game.h.output.out;
}

}  // namespace

// The cursor-over sound of the title, the save/load screen, the backlog and
// the seek bar, on the game's real effect channels: a named sound is played
// (its file is missing here, which the effect module reports: the hover
// reached the sound), and a game that leaves it empty, as many do, hears
// nothing and is told nothing (no " が見つかりません。" on every hover).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gamemode/play/backlog.h"
#include "gamemode/play/seek_bar.h"
#include "tests/gamemode/play/backlog_seek_packages.h"
#include "tests/gamemode/play/save_load_fixture.h"

namespace {

using play_test::PlayGame;
using save_screen_test::SaveScreenGame;

TEST(HoverSound, AnEmptyCursorOverSoundPlaysNothingAndShowsNothing) {
  struct Screen {
    const char* name;
    std::function<void()> hover;
  };
  const std::vector<Screen> screens = {
      {"title",
       [] { PlayGame::Manager()->GetTitle()->GetTitleObject()->SetElementState(CStringUTF8("start"), 1); }},
      {"save/load", [] { SaveScreenGame::Screen()->SetElementState(CStringUTF8("page:1"), 1); }},
      {"backlog",
       [] {
         PlayGame::Manager()->GetBackLog<gamemode::CExBackLog>()->GetBackLogObject()->SetElementState(
             CStringUTF8("base:back"), 1);
       }},
      {"seek bar",
       [] {
         PlayGame::Manager()->GetSeekFunc<gamemode::CExSeekFunc>()->GetSeekObject()->SetElementState(
             CStringUTF8("close"), 1);
       }},
  };
  for (const char* sound : {"over.wav", ""}) {
    for (const Screen& screen : screens) {
      SCOPED_TRACE(std::string(screen.name) + " with \"" + sound + "\"");
      SaveScreenGame g;
      g.game.packages.insert(g.game.packages.end(), {"log", "seek", "seek_thumb"});
      g.game.h.after_write = [&g] {
        play_test::WritePlayPackages(g.game.h.game.dir());
        save_screen_test::WriteSaveLoadPackages(g.game.h.game.dir());
        play_test::WriteBacklogSeekPackages(g.game.h.game.dir());
      };
      g.game.args.Set("CursorOverSound", sound);
      auto edit = g.game.h.edit_system_info;
      g.game.h.edit_system_info = [edit](std::string info) {
        info = edit(info);
        const std::string master = "\"bits\": 16}";
        info.insert(info.find(master) + master.size(), ", \"effect\": {\"cnt\": 2, \"format\": \"pcm\"}");
        return info;
      };
      g.game.Check(screen.hover);
      g.game.Run("call 30 0\ncall 100 0 19 1\n" + std::string(play_test::kCheckpoint));
      ASSERT_TRUE(g.game.AllChecked()) << g.game.h.output.out << g.game.h.output.err;
      const std::vector<std::string> boxes = g.game.h.Boxes();
      if (*sound == '\0') {
        EXPECT_TRUE(boxes.empty()) << g.game.h.output.out;
      } else {
        ASSERT_EQ(boxes.size(), 1u) << g.game.h.output.out;
        EXPECT_NE(boxes[0].find("over.wav"), std::string::npos) << boxes[0];
      }
    }
  }
}

}  // namespace

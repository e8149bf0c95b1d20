// The cursor-over sound of the extra screens (the menu's tabs, the music
// room's tracks, scene replay's scenes) when the game names one and when it
// names none: an unnamed sound is not played (a channel asked to play "" says
// " が見つかりません。" on every hover).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/app/vuma_win_doc.h"
#include "script/variable_table.h"
#include "tests/gamemode/extra/mode_packages.h"
#include "tests/support/gamemode_harness.h"
#include "tests/support/template_args.h"

namespace {

using namespace extra_test;

std::string Hover(int frame, int x, int y) {
  return std::to_string(frame) + " mousemove " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

std::string Click(int frame, int x, int y) {
  return std::to_string(frame) + " mousedown left " + std::to_string(x) + " " + std::to_string(y) +
         "\n" + std::to_string(frame + 8) + " mouseup left " + std::to_string(x) + " " +
         std::to_string(y) + "\n";
}

// The effect channel's plays of `name` while the player hovers the music
// room's track 0 and the scene tab, goes to scene replay by that tab, hovers
// scene 0 and the gallery tab, and leaves by "back".
int HoverPlays(const std::string& name) {
  gamemode_test::GameModeHarness h;
  h.style_packages = {"meswnd", "select", "sysmenu"};
  h.ms_per_frame = 10;
  h.frames = 3000;
  h.after_write = [&h] {
    WriteModePackages(h, MusicRoom(4), SceneReplay(4));
    std::ofstream(h.game.dir() / "sound.json")
        << R"({"t0": {"file": "bgm/t0.wav", "title": "First", "flag": 10}})";
    std::ofstream(h.game.dir() / "scene.json") << R"({"s0": {"flag": 20}})";
  };
  h.after_call = [](int32_t sub) {
    if (sub != 5) return;
    auto& bank = GetDocument()->GetVariableTable()->bank1;
    bank[10].SetInt(1);
    bank[20].SetInt(1);
  };
  test_support::TemplateArgs args;
  args.Set("ExtraButtonEnabled", 1).Set("CursorOverSound", name);
  h.events = Hover(380, 300, 450) + Hover(400, EntryX(0) + 2, EntryY(0) + 3) +
             Hover(440, TabX(0) + 2, kTabY + 3) + Click(460, TabX(0) + 2, kTabY + 3) +
             Hover(900, 300, 450) + Hover(920, EntryX(0) + 2, EntryY(0) + 3) +
             Hover(960, TabX(1) + 2, kTabY + 3) + Click(1000, TabX(3) + 2, kTabY + 3);
  h.Run(h.LoadPackages() + LoadModePackages() + args.AsmCall() + "call 200 0\ncall 200 5 1000\n" +
        "call 100 0 14 50 \"sound.json\"\ncall 100 0 22 4 \"scene.json\"\n" +
        "call 100 0 22 0 2\ncall 100 0 22 1\ncall 100 0 22 0 0\ncall 100 0 22 1\ncall 0 16\n");
  EXPECT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  // Scene replay was reached and left by "back".
  const std::vector<std::string> boxes = h.Boxes();
  EXPECT_FALSE(boxes.empty() || boxes.back().rfind("base:-1", 0) != 0) << h.output.out;
  int plays = 0;
  for (const std::string& line : h.Log("effect0 ")) plays += line == "Play(" + name + ",0)";
  return plays;
}

TEST(ExtraHoverSound, PlaysWhenNamedAndNeverWhenUnnamed) {
  // Track 0, the scene tab, scene 0 and the gallery tab each sound once.
  EXPECT_GE(HoverPlays("over.wav"), 4);
  EXPECT_EQ(HoverPlays(""), 0);
}

}  // namespace

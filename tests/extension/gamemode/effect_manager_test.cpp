// The effect manager shifts the template's background and every character by
// one offset and back, hidden characters too; without a started template it
// does nothing.
#include "extension/gamemode/effect_manager.h"

#include <gtest/gtest.h>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "tests/extension/scene_game.h"

namespace {

using namespace extension::testing;

constexpr uint32_t kBg = 0xFF204080;
constexpr uint32_t kA = 0xFF3060A0;

// Positions are recorded before the shift, during it and after the return to offset 0, then one
// rendered frame confirms that the shift reaches the screen.
TEST(EffectManager, ShiftsTheSceneAndPutsItBack) {
  Game game(32, 24);
  game.Png("bg.png", 8, 8, [](int, int) { return kBg; });
  game.File("chars/a.json", R"({"version":1,"file":["a.png"],"size":{"width":4,"height":6},
    "base":{"1":{"x":0,"y":0,"width":4,"height":6,"fileid":"a"}},"sub":{},"sub_map":{}})");
  game.Png("chars/a.png", 4, 6, [](int, int) { return kA; });
  // The probes live in the shared scene and capture this test's locals by reference, so they are
  // cleared here and again at the end.
  auto& probes = Scene().probes;
  probes.clear();
  std::vector<render::SpritePoint> at;
  // Puts the background at index 0 and the existing characters after it, skipping empty cells, so
  // the three lists can be compared index by index.
  auto record = [&at] {
    at.clear();
    at.push_back(Scene().image->GetVisibleBank()->GetPosition());
    for (const auto& entry : Scene().chars->GetEntries())
      if (entry) at.push_back(entry->display->GetPosition());
  };
  std::vector<render::SpritePoint> before, shifted, back;
  probes[1] = [&] {
    record();
    before = at;
  };
  probes[2] = [&] {
    record();
    shifted = at;
  };
  probes[3] = [&] {
    record();
    back = at;
    // The positions the script asked for, x 2 for the background and 20 for character 1, must
    // still stand after the shift and its return.
    EXPECT_EQ(Scene().image->GetX(), 2);
    EXPECT_EQ(Scene().chars->FindEntry(1)->shown_x, 20);
  };
  // Nothing made yet, then empty cells: nothing to shift.
  std::string code = Cmd(15, 0, {"8", "0"}) + Cmd(3, 0, {"3", "50", "0", "0"}) +
                     Cmd(15, 0, {"8", "0"}) + Cmd(2, 0, {"0", "0", "0", "0"}) +
                     Cmd(2, 1, {"\"bg.png\""}) + Cmd(2, 2, {"2", "1"}) + Cmd(2, 6) + Cmd(2, 7);
  // Character 1 is placed at x 20 and character 2 at x 40.
  for (int id = 1; id <= 2; ++id) {
    code += Cmd(3, 2, {"\"chars/a.json\"", "1", "100", std::to_string(id * 20), "10",
                       std::to_string(id)}) +
            Cmd(3, 4, {std::to_string(id)}) + Cmd(3, 5, {std::to_string(id), "0"});
  }
  // Character 2 hidden but not collected: it moves as well.
  code += Cmd(3, 11) + Cmd(3, 6, {"2", "0"}) + Cmd(3, 11) + Probe(1) + Cmd(15, 0, {"8", "0"}) +
          Probe(2) + Mark("shifted") + Cmd(15, 7) + Cmd(15, 0, {"0", "0"}) + Probe(3);
  const std::vector<Shot> shots = {{"shifted", 3}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  // One background and two characters make three; a count of two would mean the hidden character
  // had already been collected.
  ASSERT_EQ(before.size(), 3u);
  ASSERT_EQ(shifted.size(), 3u);
  // The offset is 8 across and 0 down, so x moves by 8 and y stays, and the second command with 0,
  // 0 brings back the recorded values instead of adding to the first.
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(shifted[i].x, before[i].x + 8) << i;
    EXPECT_EQ(shifted[i].y, before[i].y) << i;
    EXPECT_EQ(back[i].x, before[i].x) << i;
    EXPECT_EQ(back[i].y, before[i].y) << i;
  }
  const Picture frame = Frame(game, shots[0]);
  // The background placed at x 2 now starts at column 10, so column 9 is black.
  EXPECT_TRUE(Near(Pixel(frame, 10, 1), kBg));
  EXPECT_TRUE(Near(Pixel(frame, 9, 1), 0xFF000000, 0));
  // Character 1 is 4 wide and centred on its x: 20 + 8 - 4 / 2 = 26 is its first column, and 25 is
  // still black.
  EXPECT_TRUE(Near(Pixel(frame, 26, 10), kA));
  EXPECT_TRUE(Near(Pixel(frame, 25, 10), 0xFF000000, 0));
  probes.clear();
}

}  // namespace

// The cross-animation sync: its values, a background and two characters in
// one wait (cancelled by a right click to the end state), and the sync kept
// alive for the managers that queue into it after command 0 replaced it.
#include "extension/cross_anime.h"

#include <gtest/gtest.h>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "modules/anime_values.h"
#include "tests/extension/scene_game.h"

namespace {

using namespace extension::testing;

constexpr int kW = 32;
constexpr int kH = 24;
constexpr uint32_t kBg = 0xFF204080;
constexpr uint32_t kOverlay = 0xFFF0F000;
constexpr uint32_t kA = 0xFF3060A0;

void Fill(Game& game) {
  game.Png("bg.png", kW, kH, [](int, int) { return kBg; });
  game.Png("overlay.png", 4, 4, [](int, int) { return kOverlay; });
  game.File("chars/a.json", R"({"version":1,"file":["a.png"],"size":{"width":4,"height":6},
    "base":{"1":{"x":0,"y":0,"width":4,"height":6,"fileid":"a"}},"sub":{},"sub_map":{}})");
  game.Png("chars/a.png", 4, 6, [](int, int) { return kA; });
}

TEST(CrossAnime, ValuesBeforeTheFirstSyncAreEmpty) {
  Game game(kW, kH);
  Fill(game);
  auto& probes = Scene().probes;
  probes.clear();
  probes[1] = [] {
    CScriptVM* vm = GetDocument()->GetVM();
    const CScriptValue value = vm->Pop();
    EXPECT_TRUE(modules::IsEmptiedAnime(value));
    EXPECT_EQ(modules::AnimeOf(value), nullptr);
  };
  probes[2] = [] {
    // The image manager given the empty value made a sync of its own.
    EXPECT_NE(Scene().image->GetAnimation(), nullptr);
    EXPECT_EQ(Scene().cross->GetAnimation(), nullptr);
  };
  const std::string code = Cmd(99, 1) + Probe(1) + Mark("a") + Cmd(99, 2) + Mark("b") +
                           Cmd(99, 7) + Cmd(99, 1) + Keep(0) + Cmd(2, 0, {"0", "1", "0", "L0"}) +
                           Probe(2);
  const SceneRun run = RunScene(game, code);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_LE(run.Between("a", "b"), kNoWait);
  probes.clear();
}

// A background with an overlay cross-fades in while a character enters, all
// in one wait; a right click ends it in its final frame.
TEST(CrossAnime, OneWaitRunsTheBackgroundAndTheCharactersAndARightClickEndsIt) {
  Game game(kW, kH);
  Fill(game);
  std::string code = Cmd(99, 0) + Cmd(99, 1) + Keep(0) + Cmd(2, 0, {"0", "1", "990", "L0"}) +
                     Cmd(3, 0, {"2", "50", "990", "L0"});
  code += Cmd(2, 1, {"\"bg.png\""}) + Cmd(2, 5, {"\"overlay.png\"", "2", "3", "0"}) + Cmd(2, 6) +
          Cmd(2, 8, {"-1"});
  code += Cmd(3, 2, {"\"chars/a.json\"", "1", "100", "20", "10", "1"}) + Cmd(3, 4, {"1"}) +
          Cmd(3, 5, {"1", "-1"});
  code += Mark("run") + Cmd(99, 2) + Mark("done") + Cmd(2, 13) + "drop\n" + Cmd(3, 12);
  // Halfway: 496 ms after the start, which lies 994 frames before the mark
  // after the wait.
  const std::vector<Shot> shots = {{"done", -498}, {"done", 3}};
  // First run: the whole second, halfway pictures.
  const SceneRun full = RunScene(game, code, shots);
  ASSERT_EQ(full.run.end, "empty") << full.run.output.out;
  EXPECT_GE(full.Between("run", "done"), 990u);
  const Picture half = Frame(game, shots[0]);
  EXPECT_TRUE(Near(Pixel(half, 0, 0), 0xFF102040, 1)) << std::hex << Pixel(half, 0, 0);
  EXPECT_TRUE(Near(Pixel(half, 3, 4), 0xFF787800, 1)) << std::hex << Pixel(half, 3, 4);
  // The character at half opacity over the half-faded background.
  EXPECT_TRUE(Near(Pixel(half, 18, 10), 0xFF204070, 3)) << std::hex << Pixel(half, 18, 10);
  // Second: a right click 100 frames in cancels the wait to its end state.
  const uint64_t start = full.marks.at("run");
  const std::string events = std::to_string(start + 100) + " mousedown right 5 5\n" +
                             std::to_string(start + 102) + " mouseup right 5 5\n";
  const SceneRun cancelled = RunScene(game, code, {{"done", 3}}, events);
  ASSERT_EQ(cancelled.run.end, "empty") << cancelled.run.output.out;
  EXPECT_LE(cancelled.Between("run", "done"), 110u);
  const Picture end = Frame(game, {"done", 3});
  EXPECT_TRUE(Near(Pixel(end, 0, 0), kBg));
  EXPECT_TRUE(Near(Pixel(end, 3, 4), kOverlay));
  EXPECT_TRUE(Near(Pixel(end, 18, 10), kA));
  EXPECT_TRUE(Near(Pixel(end, 17, 10), kBg));
}

// Command 0 while the image and character managers hold the old sync: they
// keep queueing into it and running it, never into freed memory.
TEST(CrossAnime, ANewSyncLeavesTheOldOneToTheManagersThatHoldIt) {
  Game game(kW, kH);
  Fill(game);
  auto& probes = Scene().probes;
  probes.clear();
  std::weak_ptr<render::ISpriteAnime> old;
  probes[1] = [&] {
    old = extension::FindAnimeShare(Scene().cross->GetAnimation());
    EXPECT_FALSE(old.expired());
  };
  probes[2] = [&] {
    EXPECT_FALSE(old.expired()) << "held by the managers";
    EXPECT_EQ(Scene().image->GetAnimation(), old.lock().get());
    EXPECT_NE(Scene().cross->GetAnimation(), Scene().image->GetAnimation());
  };
  probes[3] = [&] { EXPECT_TRUE(old.expired()) << "freed with its last holder"; };
  std::string code = Cmd(99, 0) + Probe(1) + Cmd(99, 1) + Keep(0) +
                     Cmd(2, 0, {"0", "1", "300", "L0"}) + Cmd(3, 0, {"2", "50", "300", "L0"}) +
                     Cmd(99, 0) + Probe(2);
  code += Cmd(2, 1, {"\"bg.png\""}) + Cmd(2, 6) + Cmd(2, 8, {"-1"}) +
          Cmd(3, 2, {"\"chars/a.json\"", "1", "100", "20", "10", "1"}) + Cmd(3, 4, {"1"}) +
          Cmd(3, 5, {"1", "-1"}) + Mark("a") + Cmd(2, 16) + Mark("b") + Cmd(99, 2) + Mark("c") +
          Cmd(2, 13) + "drop\n" + Cmd(3, 12);
  code += Cmd(2, 0, {"0", "1", "300", "0"}) + Cmd(3, 0, {"2", "50", "300", "0"}) + Probe(3);
  const std::vector<Shot> shots = {{"b", 3}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_GE(run.Between("a", "b"), 300u);
  EXPECT_LE(run.Between("b", "c"), kNoWait) << "the new sync has nothing queued";
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[0]), 18, 10), kA));
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[0]), 0, 0), kBg));
  probes.clear();
}

}  // namespace

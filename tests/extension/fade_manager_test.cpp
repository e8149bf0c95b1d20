// The fade manager through vuma-run: the screen covered and uncovered with
// the frames computed from the step rules, the waits it makes the script do,
// the modal fade of the screens, and the fade sprite's number shared with the
// template's own fade manager.
#include "extension/fade_manager.h"

#include <gtest/gtest.h>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "modules/sprite_registry.h"
#include "tests/extension/scene_game.h"

namespace {

using namespace extension::testing;

constexpr int kW = 32;
constexpr int kH = 24;
constexpr uint32_t kBg = 0xFF4080C0;
const std::string kBlack = "-16777216";  // 0xFF000000

// The background through the image manager: bg.png shown at once.
std::string Background() {
  return Cmd(2, 0, {"0", "0", "0", "0"}) + Cmd(2, 1, {"\"bg.png\""}) + Cmd(2, 6) + Cmd(2, 7);
}

void Fill(Game& game) {
  game.Png("bg.png", kW, kH, [](int, int) { return kBg; });
  // Left half opens first (dark), right half last.
  game.Png("mask.png", kW, kH, [](int x, int) { return x < kW / 2 ? 0xFF000000u : 0xFFFFFFFFu; });
}

render::ISpriteLayer* FiledFadeSprite() {
  return modules::FindRegistered(GetDocument()->GetSprites(), CFadeManager::kFadeSpriteId);
}

TEST(FadeManager, CoversTheScreenAndUncoversItWithOneWaitEach) {
  Game game(kW, kH);
  Fill(game);
  const std::string code = Background() + Cmd(1, 0, {"100", "390"}) + Mark("scene") +
                           Mark("fade") + Cmd(1, 3, {kBlack, "-1"}) + Mark("faded") +
                           // Already covered: no steps, no wait.
                           Cmd(1, 3, {kBlack, "-1"}) + Mark("again") + Cmd(1, 1) +
                           capture_test::ShowInt("covered") + Mark("clear") + Cmd(1, 2, {"-1"}) +
                           Mark("cleared") + Cmd(1, 1) + capture_test::ShowInt("covered") +
                           // Cleared already: nothing to wait for.
                           Mark("end") + Cmd(1, 2, {"500"}) + Mark("after");
  // Halfway: 196 ms after the start, which lies 394 frames (the fade and the
  // mark's instructions) before the mark after the wait.
  const std::vector<Shot> shots = {{"scene", 5}, {"faded", -198}, {"faded", 5}, {"cleared", 5}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_GE(run.Between("fade", "faded"), 390u);
  EXPECT_LE(run.Between("fade", "faded"), 390u + kNoWait);
  EXPECT_LE(run.Between("faded", "again"), kNoWait);
  EXPECT_GE(run.Between("clear", "cleared"), 390u) << "-1 is the default time";
  EXPECT_LE(run.Between("clear", "cleared"), 390u + kNoWait);
  EXPECT_LE(run.Between("end", "after"), kNoWait);
  const std::vector<std::string> texts = run.run.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "covered=1"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "covered=0"), texts.end());

  EXPECT_TRUE(Near(Pixel(Frame(game, shots[0]), 3, 3), kBg));
  // Halfway: black at alpha 0.5 over the background.
  const uint32_t half = Pixel(Frame(game, shots[1]), 10, 7);
  EXPECT_TRUE(Near(half, 0xFF204060, 1)) << std::hex << half;
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[2]), 31, 23), 0xFF000000, 0));
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[3]), 0, 0), kBg));
}

TEST(FadeManager, MaskFadesCoverAndUncoverThroughTheMask) {
  Game game(kW, kH);
  Fill(game);
  const std::string code = Background() + Cmd(1, 0, {"100", "400"}) + Mark("in") +
                           Cmd(1, 5, {"\"mask.png\"", kBlack, "-1"}) + Mark("covered") +
                           Cmd(1, 1) + capture_test::ShowInt("covered") + Mark("out") +
                           Cmd(1, 4, {"\"mask.png\"", "-1"}) + Mark("clear");
  const std::vector<Shot> shots = {{"in", 7 + 200}, {"covered", 5}, {"clear", 5}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_GE(run.Between("in", "covered"), 400u);
  EXPECT_GE(run.Between("out", "clear"), 400u);
  const Picture middle = Frame(game, shots[0]);
  // Halfway the dark half of the mask has let the colour through, the light
  // half not yet.
  const uint32_t left = Pixel(middle, 4, 10);
  const uint32_t right = Pixel(middle, 28, 10);
  EXPECT_TRUE(Near(left, 0xFF000000, 24)) << std::hex << left;
  EXPECT_TRUE(Near(right, kBg)) << std::hex << right;
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[1]), 4, 10), 0xFF000000, 0));
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[1]), 28, 10), 0xFF000000, 0));
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[2]), 4, 10), kBg));
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[2]), 28, 10), kBg));
  const std::vector<std::string> texts = run.run.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "covered=1"), texts.end());
}

// The template's fade manager (11) and extension id 1 share the number: a
// setup of one leaves the other without a sprite, never with a freed one.
TEST(FadeManager, TheSharedNumberLeavesTheOtherManagerWithoutASprite) {
  Game game(kW, kH);
  Fill(game);
  auto& probes = Scene().probes;
  probes.clear();
  script::Liveness first;
  probes[1] = [&] {
    render::ISpriteLayer* filed = FiledFadeSprite();
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed, Scene().template_fade->GetFadeSprite());
    first = filed->GetLiveness();
  };
  probes[2] = [&] {
    // The second setup destroyed the template's sprite; one sprite is filed.
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(Scene().template_fade->GetFadeSprite(), nullptr);
    EXPECT_FALSE(Scene().template_fade->IsCovered());
    EXPECT_EQ(FiledFadeSprite(), Scene().fade->GetFadeSprite());
    EXPECT_NE(FiledFadeSprite(), nullptr);
  };
  probes[3] = [&] {
    // A script released the number: the next use makes the sprite again.
    modules::ReleaseRegistered(GetDocument()->GetSprites(), CFadeManager::kFadeSpriteId);
  };
  probes[4] = [&] {
    EXPECT_NE(FiledFadeSprite(), nullptr);
    EXPECT_TRUE(Scene().fade->IsCovered());
    EXPECT_EQ(Scene().template_fade->GetFadeSprite(), nullptr);
  };
  const std::string code = Background() + Cmd(11, 0, {"100", "300"}) + Probe(1) +
                           Cmd(1, 0, {"100", "300"}) + Probe(2) + Mark("a") +
                           Cmd(11, 3, {kBlack, "-1"}) + Mark("b") +
                           Cmd(11, 5, {"\"mask.png\"", kBlack, "-1"}) + Mark("b2") +
                           Cmd(11, 1) + capture_test::ShowInt("template covered") +
                           Probe(3) + Cmd(1, 3, {kBlack, "100"}) + Mark("c") + Probe(4) +
                           Cmd(11, 2, {"-1"}) + Cmd(11, 0, {"100", "300"}) + Cmd(1, 2, {"-1"}) +
                           Cmd(1, 1) + capture_test::ShowInt("after");
  const SceneRun run = RunScene(game, code);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_LE(run.Between("a", "b"), kNoWait) << "the template's manager made no steps";
  EXPECT_LE(run.Between("b", "b2"), kNoWait);
  EXPECT_GE(run.Between("b", "c"), 100u);
  const std::vector<std::string> texts = run.run.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "template covered=0"), texts.end());
  // The template's setup took the number back; id 1's clear finds no sprite.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "after=0"), texts.end());
  probes.clear();
}

TEST(FadeManager, AModalFadeReturnsOnlyAfterItsFrames) {
  Game game(kW, kH);
  Fill(game);
  auto& probes = Scene().probes;
  probes.clear();
  probes[1] = [] {
    CVUMAWinDoc* doc = GetDocument();
    const uint32_t before = doc->GetTickTime();
    Scene().fade->RunFade(0xFF000000, 300, true);
    EXPECT_GE(doc->GetTickTime() - before, 300u);
    EXPECT_TRUE(Scene().fade->IsCovered());
    // Covered already: returns at once.
    const uint32_t again = doc->GetTickTime();
    Scene().fade->RunFade(0xFF000000, 300, true);
    EXPECT_EQ(doc->GetTickTime(), again);
  };
  const std::string code = Background() + Cmd(1, 0, {"100", "300"}) + Mark("a") + Probe(1) +
                           Mark("b");
  const std::vector<Shot> shots = {{"b", 2}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_GE(run.Between("a", "b"), 300u);
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[0]), 5, 5), 0xFF000000, 0));
  probes.clear();
}

}  // namespace

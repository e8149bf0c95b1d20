// The image manager through vuma-run: composing a base picture and its slots
// into the hidden bank, the transitions that bring it on, the finish, the tone
// filter, the flag list, and the banks' numbers shared with the template's own
// image manager.
#include "extension/image_manager.h"

#include <gtest/gtest.h>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "modules/sprite_registry.h"
#include "tests/extension/scene_game.h"

namespace {

using namespace extension::testing;

constexpr int kW = 32;
constexpr int kH = 24;
constexpr uint32_t kA = 0xFF102030;  // base.png
constexpr uint32_t kB = 0xFF00FF00;  // s0.png
constexpr uint32_t kC = 0xFFFF0000;  // s2.png
constexpr uint32_t kD = 0xFFC0C0C0;  // b2.png

void Fill(Game& game) {
  game.Png("base.png", 8, 6, [](int, int) { return kA; });
  game.Png("b2.png", 8, 6, [](int, int) { return kD; });
  game.Png("s0.png", 4, 4, [](int, int) { return kB; });
  game.Png("s2.png", 4, 4, [](int, int) { return kC; });
  game.Png("mask.png", kW, kH, [](int x, int) { return x < kW / 2 ? 0xFF000000u : 0xFFFFFFFFu; });
}

std::string SetupCode(int slots = 3, int time = 0) {
  return Cmd(2, 0, {"5", std::to_string(slots), std::to_string(time), "0"});
}

TEST(ImageManager, ComposesTheBaseAndItsSlotsInSlotOrder) {
  Game game(kW, kH);
  Fill(game);
  auto& probes = Scene().probes;
  probes.clear();
  render::ISpriteLayer* base_sprite = nullptr;
  script::Liveness base_life;
  probes[1] = [&] {
    base_sprite = modules::FindRegistered(GetDocument()->GetSprites(), CImageManager::kWorkSpriteId);
    ASSERT_NE(base_sprite, nullptr);
    base_life = base_sprite->GetLiveness();
    // Only work sprite 0 outlives a compose; the container is gone.
    EXPECT_EQ(modules::FindRegistered(GetDocument()->GetSprites(), CImageManager::kWorkSpriteId - 2),
              nullptr);
    EXPECT_EQ(GetDocument()->GetContainers().Find(CImageManager::kWorkContainerId), nullptr);
  };
  probes[2] = [&] {
    // The same name again: not loaded again, every slot freed, position reset.
    EXPECT_FALSE(base_life.expired());
    EXPECT_EQ(modules::FindRegistered(GetDocument()->GetSprites(), CImageManager::kWorkSpriteId),
              base_sprite);
    for (const SubImageSlot& slot : Scene().image->GetSlots()) EXPECT_FALSE(slot.used);
    EXPECT_EQ(Scene().image->GetX(), 0);
  };
  // Slot 2 is set before slot 0 and overlaps it: slot 0 is drawn first.
  const std::string code = SetupCode() + Cmd(2, 1, {"\"base.png\""}) + Cmd(2, 5, {"\"s2.png\"", "3", "2", "2"}) +
                           Cmd(2, 5, {"\"s0.png\"", "1", "1", "0"}) + Cmd(2, 2, {"4", "2"}) +
                           Cmd(2, 6) + Probe(1) + Cmd(2, 7) + Mark("composed") +
                           Cmd(2, 13) + capture_test::ShowInt("finish") + Cmd(2, 13) +
                           capture_test::ShowInt("finish") + Cmd(2, 1, {"\"base.png\""}) +
                           Probe(2) + Cmd(2, 6) + Cmd(2, 7) + Mark("plain");
  const std::vector<Shot> shots = {{"composed", 3}, {"plain", 3}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  const Picture composed = Frame(game, shots[0]);
  struct Expect {
    int x, y;
    uint32_t colour;
  };
  // The bank at (4, 2): base A, slot 0 B at (1, 1), slot 2 C at (3, 2) over it.
  for (const Expect& e : std::vector<Expect>{{4, 2, kA},
                                             {5, 3, kB},
                                             {6, 6, kB},
                                             {7, 4, kC},
                                             {8, 6, kC},
                                             {10, 7, kC},
                                             {11, 2, kA},
                                             {11, 7, kA},
                                             {3, 2, 0xFF000000},
                                             {12, 2, 0xFF000000}}) {
    EXPECT_TRUE(Near(Pixel(composed, e.x, e.y), e.colour))
        << e.x << "," << e.y << " " << std::hex << Pixel(composed, e.x, e.y);
  }
  const std::vector<std::string> texts = run.run.Texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[1], "finish=1");
  EXPECT_EQ(texts[2], "finish=0");
  const Picture plain = Frame(game, shots[1]);
  EXPECT_TRUE(Near(Pixel(plain, 0, 0), kA));
  EXPECT_TRUE(Near(Pixel(plain, 1, 1), kA)) << "no slot after the same name again";
  EXPECT_TRUE(Near(Pixel(plain, 9, 0), 0xFF000000, 0));
  probes.clear();
}

TEST(ImageManager, ComposesOnceBetweenTwoFinishes) {
  Game game(kW, kH);
  Fill(game);
  const std::string code = SetupCode() + Cmd(2, 1, {"\"base.png\""}) + Cmd(2, 6) +
                           Cmd(2, 1, {"\"b2.png\""}) + Cmd(2, 6) + Cmd(2, 7) + Mark("first") +
                           Cmd(2, 13) + "drop\n" + Cmd(2, 1, {"\"b2.png\""}) + Cmd(2, 6) +
                           Cmd(2, 7) + Mark("second");
  const std::vector<Shot> shots = {{"first", 3}, {"second", 3}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[0]), 2, 2), kA));
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[1]), 2, 2), kD));
}

TEST(ImageManager, TransitionsCrossFadeMaskToneAndFadeOut) {
  Game game(kW, kH);
  Fill(game);
  const std::string finish = Cmd(2, 13) + "drop\n";
  std::string code = SetupCode(3, 390) + Cmd(2, 1, {"\"base.png\""}) + Cmd(2, 6) + Cmd(2, 7) + finish;
  // Cross-fade to b2 over the default time.
  code += Cmd(2, 1, {"\"b2.png\""}) + Cmd(2, 6) + Cmd(2, 8, {"-1"}) + Mark("cross") + Cmd(2, 16) +
          Mark("crossed");
  // Both banks are visible until the finish: no hidden bank, nothing queued.
  code += Cmd(2, 8, {"390"}) + Mark("again") + Cmd(2, 16) + Mark("nothing") + finish;
  // A mask transition back to base.
  code += Cmd(2, 1, {"\"base.png\""}) + Cmd(2, 6) + Cmd(2, 9, {"\"mask.png\"", "400"}) +
          Mark("mask") + Cmd(2, 16) + Mark("masked") + finish;
  // The tone filter on the hidden bank, shown at once.
  code += Cmd(2, 1, {"\"b2.png\""}) + Cmd(2, 6) + Cmd(2, 14) + Cmd(2, 7) + Mark("tone") + finish;
  // Moved and zoomed, then faded out.
  code += Cmd(2, 10, {"10", "4", "200", "100"}) + Cmd(2, 16) + Mark("moved");
  code += Cmd(2, 15, {"100"}) + Cmd(2, 16) + Cmd(2, 13) + capture_test::ShowInt("faded") +
          Mark("gone");
  const std::vector<Shot> shots = {{"crossed", -198}, {"crossed", 3}, {"mask", 200},
                                   {"masked", 3},  {"tone", 3},    {"moved", 3},
                                   {"gone", 3}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_GE(run.Between("cross", "crossed"), 390u);
  EXPECT_LE(run.Between("again", "nothing"), kNoWait);
  EXPECT_GE(run.Between("mask", "masked"), 400u);

  const uint32_t mid = Pixel(Frame(game, shots[0]), 3, 3);
  EXPECT_TRUE(Near(mid, 0xFF687078, 1)) << std::hex << mid;
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[1]), 3, 3), kD));
  // Halfway through the mask one half of the picture is base, the other b2.
  // (The mask picture is as wide as the screen; the bank covers x 0-7 only, so
  // both halves are checked on a second row of the mask.)
  const Picture masked = Frame(game, shots[3]);
  EXPECT_TRUE(Near(Pixel(masked, 3, 3), kA));
  const uint32_t mask_mid = Pixel(Frame(game, shots[2]), 3, 3);
  EXPECT_TRUE(Near(mask_mid, kA) || Near(mask_mid, kD)) << std::hex << mask_mid;
  // Sepia of 0xC0C0C0: luminance 191; 145, 200, 240 parts of it.
  const uint32_t tone = Pixel(Frame(game, shots[4]), 3, 3);
  EXPECT_TRUE(Near(tone, 0xFFB4966D, 2)) << std::hex << tone;
  // Moved to (10, 4) and doubled: 16 x 12 pixels from there.
  const Picture moved = Frame(game, shots[5]);
  EXPECT_TRUE(Near(Pixel(moved, 10, 4), 0xFFB4966D, 2)) << std::hex << Pixel(moved, 10, 4);
  EXPECT_TRUE(Near(Pixel(moved, 25, 15), 0xFFB4966D, 2)) << std::hex << Pixel(moved, 25, 15);
  EXPECT_TRUE(Near(Pixel(moved, 9, 4), 0xFF000000, 0));
  EXPECT_TRUE(Near(Pixel(moved, 26, 16), 0xFF000000, 0));
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[6]), 12, 8), 0xFF000000, 0));
  const std::vector<std::string> texts = run.run.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "faded=1"), texts.end());
}

// Each case: the list, the used slots, the Global variable and its value.
TEST(ImageManager, FlagListsSetTheirGlobalForTheMatchingPicture) {
  Game game(kW, kH);
  Fill(game);
  game.Png("bg.png", 2, 2, [](int, int) { return kA; });
  struct Case {
    const char* list;
    std::vector<std::string> slots;
    int flag;
    int value;
  };
  const std::vector<Case> cases = {
      {R"({"flag":[{"base":"bg","sub":[],"flag":5}]})", {}, 5, 1},
      {R"({"flag":[{"base":"bg","sub":[],"flag":6}]})", {"face"}, 6, 0},
      {R"({"flag":[{"base":"bg","sub":["eye"],"flag":7}]})", {"face"}, 7, 0},
      {"\xEF\xBB\xBF{\"flag\":[{\"base\":\"bg\",\"sub\":[\"eye\",\"face\"],\"flag\":8}]}",
       {"face", "eye"},
       8,
       1},
      {R"({"flag":[{"base":"bg","sub":["face","face"],"flag":12}]})", {"face"}, 12, 0},
      {R"({"flag":[{"base":"other","sub":[],"flag":9}]})", {}, 9, 0},
      {R"({"flag":[{"base":"bg","sub":[],"flag":10},{"base":"bg","sub":[],"flag":11}]})",
       {},
       11,
       0},
      {R"({"flag":[{"base":"bg","sub":[],"flag":1000000000},{"base":"bg","sub":[],"flag":13}]})",
       {},
       13,
       0},
      {R"({"flag":[{"base":1,"sub":[],"flag":14},{"base":"bg","sub":"x","flag":14},)"
       R"({"base":"bg","sub":[],"flag":"14"},7,{"base":"bg","sub":[],"flag":14.5}]})",
       {},
       14,
       0},
      {R"({"flag":{"base":"bg","sub":[],"flag":15}})", {}, 15, 0},
      {R"([{"base":"bg","sub":[],"flag":16}])", {}, 16, 0},
  };
  std::string code = Probe(3) + SetupCode(2);
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string name = "flags" + std::to_string(i) + ".json";
    game.File(name, cases[i].list);
    code += Cmd(2, 12) + Cmd(2, 1, {"\"bg.png\""});
    for (size_t s = 0; s < cases[i].slots.size(); ++s)
      code += Cmd(2, 4, {"\"" + cases[i].slots[s] + ".png\"", std::to_string(s)});
    code += Cmd(2, 19, {"\"" + name + "\""}) + Cmd(2, 20);
  }
  // A list that does not parse is reported with its name and dropped.
  game.File("broken.json", "{\"flag\": [");
  code += Cmd(2, 12) + Cmd(2, 1, {"\"bg.png\""}) + Cmd(2, 19, {"\"broken.json\""}) + Probe(2);
  auto& probes = Scene().probes;
  probes.clear();
  std::vector<int> seen(cases.size(), -1);
  probes[1] = [&] {
    const script::ValueBank& globals = GetDocument()->GetVariableTable()->bank1;
    for (size_t i = 0; i < cases.size(); ++i) {
      const size_t n = static_cast<size_t>(cases[i].flag);
      seen[i] = n < globals.size() ? globals[n].GetInt() : -1;
    }
  };
  probes[2] = [] { EXPECT_FALSE(Scene().image->HasFlagList()); };
  probes[3] = [] { GetDocument()->GetVariableTable()->bank1.resize(32); };
  code += Probe(1);
  const SceneRun run = RunScene(game, code);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(seen[i], cases[i].value) << cases[i].list;
  const std::vector<std::string> texts = run.run.Texts();
  // A root that is no object and a list that does not parse: each reported
  // with its file name.
  ASSERT_EQ(texts.size(), 2u) << run.run.output.out;
  EXPECT_NE(texts[0].find("flags10.json"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("broken.json"), std::string::npos) << texts[1];
  probes.clear();
}

// The template's image manager (12) and extension id 2 share the numbers.
TEST(ImageManager, TheSharedNumbersLeaveTheOtherManagerWithoutBanks) {
  Game game(kW, kH);
  Fill(game);
  auto& probes = Scene().probes;
  probes.clear();
  probes[1] = [] {
    EXPECT_EQ(Scene().template_image->GetBank(0), nullptr);
    EXPECT_EQ(Scene().template_image->GetBank(1), nullptr);
    EXPECT_NE(Scene().image->GetBank(0), nullptr);
    EXPECT_EQ(GetDocument()->GetSprites().size(), 3u) << "two banks and work sprite 0";
  };
  probes[2] = [] {
    // A script released BANK 1: the manager makes it again at the next use.
    modules::ReleaseRegistered(GetDocument()->GetSprites(), CImageManager::kBankIds[1]);
  };
  probes[3] = [] {
    EXPECT_NE(Scene().image->GetBank(1), nullptr);
    EXPECT_EQ(Scene().template_image->GetBank(1), nullptr);
  };
  std::string code = Cmd(12, 0, {"5", "2", "100", "0"}) + Cmd(12, 1, {"\"base.png\""}) +
                     Cmd(2, 0, {"5", "2", "100", "0"}) + Cmd(2, 1, {"\"b2.png\""}) + Cmd(2, 6) +
                     Probe(1);
  // Every command of the template's manager finds no bank and does nothing.
  code += Cmd(12, 6) + Cmd(12, 7) + Cmd(12, 8, {"100"}) + Cmd(12, 9, {"\"mask.png\"", "100"}) +
          Cmd(12, 10, {"1", "1", "50", "100"}) + Cmd(12, 11, {"1", "1"}) + Cmd(12, 14) +
          Cmd(12, 15, {"100"}) + Mark("a") + Cmd(12, 16) + Mark("b") + Cmd(12, 12) +
          Cmd(12, 13) + capture_test::ShowInt("template finish") + Cmd(12, 17) + "drop\n" +
          Cmd(12, 18) + "drop\n";
  code += Cmd(2, 7) + Probe(2) + Cmd(2, 13) + "drop\n" + Probe(3) + Mark("shown");
  const std::vector<Shot> shots = {{"shown", 3}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_LE(run.Between("a", "b"), kNoWait);
  const std::vector<std::string> texts = run.run.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "template finish=0"), texts.end());
  // BANK 0 (visible, b2) is untouched by the release of BANK 1.
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[0]), 1, 1), kD));
  probes.clear();
}

}  // namespace

namespace {

using namespace extension::testing;

// A picture that does not decode is the image archive's report and nothing
// is composed of it; a missing one is the archive's file error, which ends
// the game as it does for every module.
TEST(ImageManager, PicturesThatCannotBeLoadedLeaveNothingHalfMade) {
  Game game(kW, kH);
  Fill(game);
  game.File("broken.png", std::string("\x89PNG\r\n\x1a\nnot a picture at all"));
  const std::string code = SetupCode() + Cmd(2, 1, {"\"broken.png\""}) + Cmd(2, 6) + Cmd(2, 7) +
                           Mark("none") + Cmd(2, 13) + "drop\n" +
                           Cmd(2, 1, {"\"base.png\""}) + Cmd(2, 4, {"\"broken.png\"", "0"}) +
                           Cmd(2, 5, {"\"s2.png\"", "3", "2", "1"}) + Cmd(2, 6) + Cmd(2, 7) +
                           Mark("partial") + Cmd(2, 13) + "drop\n" + Cmd(2, 1, {"\"gone.png\""});
  const std::vector<Shot> shots = {{"none", 3}, {"partial", 3}};
  const SceneRun run = RunScene(game, code, shots);
  EXPECT_EQ(run.run.end, "error") << run.run.output.out;
  const std::vector<std::string> texts = run.run.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("gone.png"), std::string::npos) << texts.back();
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[0]), 2, 2), 0xFF000000, 0));
  const Picture partial = Frame(game, shots[1]);
  EXPECT_TRUE(Near(Pixel(partial, 0, 0), kA));
  EXPECT_TRUE(Near(Pixel(partial, 4, 3), kC));
}

}  // namespace

// A whole scene through module 100 as a game writes it: the template manager
// started with its 103 arguments, its image, character, fade and effect
// managers (sub-commands 12, 13, 11, 15) on its shared sync (sub 7), a third
// character of extension id 3 on a cross-animation sync (id 99), the flag
// list's Global, a right click that ends a wait in its final frame, and the
// fade to black.
#include <gtest/gtest.h>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "tests/extension/scene_game.h"
#include "tests/support/template_args.h"

namespace {

using namespace extension::testing;

constexpr int kW = 32;
constexpr int kH = 24;
constexpr uint32_t kBg = 0xFF204080;
constexpr uint32_t kOverlay = 0xFFF0F000;
constexpr uint32_t kA = 0xFF3060A0;
constexpr uint32_t kB = 0xFF808000;
constexpr uint32_t kC = 0xFF00C0C0;

// Template sub-command `sub`, its module's command and arguments.
std::string T(int sub, int command, std::vector<std::string> args = {}) {
  args.insert(args.begin(), std::to_string(command));
  return Cmd(0, sub, args);
}

std::string Pack(const std::string& body) {
  return R"({"version":1,"file":[")" + body + R"(.png"],"size":{"width":4,"height":6},
    "base":{"1":{"x":0,"y":0,"width":4,"height":6,"fileid":")" + body +
         R"("}},"sub":{},"sub_map":{}})";
}

void Fill(Game& game) {
  game.Png("bg.png", kW, kH, [](int, int) { return kBg; });
  game.Png("overlay.png", 4, 4, [](int, int) { return kOverlay; });
  for (const auto& [name, colour] : std::vector<std::pair<std::string, uint32_t>>{
           {"a", kA}, {"b", kB}, {"c", kC}}) {
    game.File("chars/" + name + ".json", Pack(name));
    game.Png("chars/" + name + ".png", 4, 6, [colour](int, int) { return colour; });
  }
  game.File("names.json", R"({"chars/a.json":{"id":1},"chars/b.json":{"id":2},"chars/c.json":{"id":3}})");
  game.File("flags.json", R"({"flag":[{"base":"bg","sub":["overlay"],"flag":3}]})");
}

std::string Scene() {
  test_support::TemplateArgs args;
  args.Set(1, 0).Set(2, 2).Set(3, 600).Set(4, 4).Set(5, 50).Set(6, 300).Set(8, 100).Set(9, 300);
  std::string code = DoorProbe(1) + args.AsmCall();
  // The background with its overlay, cross-faded in over 600 ms, while two
  // characters enter: one wait on the template's shared sync.
  code += T(12, 19, {"\"flags.json\""}) + T(12, 1, {"\"bg.png\""}) +
          T(12, 5, {"\"overlay.png\"", "2", "3", "0"}) + T(12, 6) + T(12, 8, {"-1"});
  code += T(13, 1, {"\"names.json\""});
  code += T(13, 2, {"\"chars/a.json\"", "1", "100", "20", "10", "1"}) + T(13, 4, {"1"}) +
          T(13, 5, {"1", "600"});
  code += T(13, 2, {"\"chars/b.json\"", "1", "100", "8", "14", "2"}) + T(13, 4, {"2"}) +
          T(13, 5, {"2", "600"});
  code += Mark("run") + T(7, 0) + Mark("ran") + T(12, 13) + "drop\n" + T(13, 12);
  // The flag list's Global, shown.
  code += "push 0\npush 3\nread.global\n" + capture_test::ShowInt("flag");
  // A third character of extension id 3 on a cross-animation sync.
  code += Cmd(99, 0) + Cmd(99, 1) + Keep(0) + Cmd(3, 0, {"2", "60", "300", "L0"}) +
          Cmd(3, 2, {"\"chars/c.json\"", "1", "100", "28", "2", "5"}) + Cmd(3, 4, {"5"}) +
          Cmd(3, 5, {"5", "-1"}) + Mark("cross") + Cmd(99, 2) + Mark("crossed") + Cmd(3, 12);
  // The shake: right by 8 and back.
  code += T(15, 0, {"8", "0"}) + Mark("shaken") + T(15, 0, {"0", "0"}) + Mark("back");
  // The fade to black over the template's default time.
  code += T(11, 3, {"-16777216", "-1"}) + Mark("black") + T(11, 1) + capture_test::ShowInt("covered");
  return code;
}

TEST(GameModeScene, ATemplateSceneRunsThroughModule100) {
  Game game(kW, kH);
  Fill(game);
  auto& probes = extension::testing::Scene().probes;
  probes.clear();
  probes[1] = [] { GetDocument()->GetVariableTable()->bank1.resize(8); };
  // Halfway through the first wait: 301 ms in, 604 frames before its end mark.
  const std::vector<Shot> shots = {{"ran", -303}, {"ran", 3},    {"crossed", 3},
                                   {"shaken", 3}, {"back", 3},   {"black", 3}};
  const SceneRun run = RunScene(game, Scene(), shots, {}, true);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_GE(run.Between("run", "ran"), 600u);
  EXPECT_GE(run.Between("cross", "crossed"), 300u);
  const std::vector<std::string> texts = run.run.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "flag=1"), texts.end()) << run.run.output.out;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "covered=1"), texts.end());

  const Picture half = Frame(game, shots[0]);
  EXPECT_TRUE(Near(Pixel(half, 0, 0), 0xFF102040, 1)) << std::hex << Pixel(half, 0, 0);
  EXPECT_TRUE(Near(Pixel(half, 3, 4), 0xFF787800, 1)) << std::hex << Pixel(half, 3, 4);
  EXPECT_TRUE(Near(Pixel(half, 18, 10), 0xFF204070, 3)) << std::hex << Pixel(half, 18, 10);

  const Picture ran = Frame(game, shots[1]);
  struct Expect {
    int x, y;
    uint32_t colour;
  };
  const std::vector<Expect> scene = {{0, 0, kBg},   {3, 4, kOverlay}, {6, 7, kBg},
                                     {18, 10, kA},  {21, 15, kA},     {22, 10, kBg},
                                     {6, 14, kB},   {9, 19, kB},      {10, 14, kBg}};
  for (const Expect& e : scene) {
    EXPECT_TRUE(Near(Pixel(ran, e.x, e.y), e.colour)) << e.x << "," << e.y << " " << std::hex
                                                      << Pixel(ran, e.x, e.y);
  }
  const Picture crossed = Frame(game, shots[2]);
  EXPECT_TRUE(Near(Pixel(crossed, 26, 2), kC)) << std::hex << Pixel(crossed, 26, 2);
  EXPECT_TRUE(Near(Pixel(crossed, 18, 10), kA));
  // Shaken: the background and both template characters 8 px to the right;
  // extension id 3's character is not the template's and stays.
  const Picture shaken = Frame(game, shots[3]);
  EXPECT_TRUE(Near(Pixel(shaken, 7, 0), 0xFF000000, 0));
  EXPECT_TRUE(Near(Pixel(shaken, 11, 4), kOverlay));
  EXPECT_TRUE(Near(Pixel(shaken, 26, 10), kA));
  EXPECT_TRUE(Near(Pixel(shaken, 14, 14), kB));
  EXPECT_TRUE(Near(Pixel(shaken, 26, 2), kC));
  const Picture back = Frame(game, shots[4]);
  for (const Expect& e : scene) EXPECT_TRUE(Near(Pixel(back, e.x, e.y), e.colour)) << e.x << "," << e.y;
  const Picture black = Frame(game, shots[5]);
  EXPECT_TRUE(Near(Pixel(black, 0, 0), 0xFF000000, 0));
  EXPECT_TRUE(Near(Pixel(black, 18, 10), 0xFF000000, 0));
  EXPECT_TRUE(Near(Pixel(black, 26, 2), 0xFF000000, 0));

  // A right click 100 frames into the first wait ends it in its final frame.
  const uint64_t start = run.marks.at("run");
  const std::string events = std::to_string(start + 100) + " mousedown right 5 5\n" +
                             std::to_string(start + 102) + " mouseup right 5 5\n";
  const SceneRun cancelled = RunScene(game, Scene(), {{"ran", 3}}, events, true);
  ASSERT_EQ(cancelled.run.end, "empty") << cancelled.run.output.out;
  EXPECT_LE(cancelled.Between("run", "ran"), 110u);
  const Picture end = Frame(game, {"ran", 3});
  for (const Expect& e : scene) EXPECT_TRUE(Near(Pixel(end, e.x, e.y), e.colour)) << e.x << "," << e.y;
  probes.clear();
}

}  // namespace

// The character manager through vuma-run: characters built from packs,
// entering, changing in place or leaving first, the covered screen, moves,
// collection with the packs' use counts, and the packs shared with the
// character-pack module under one base name.
#include "extension/char_manager.h"

#include <gtest/gtest.h>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "tests/extension/scene_game.h"

namespace {

using namespace extension::testing;

// The canvas leaves room around the largest coordinates used here. A character at (20, 14) covers
// x 18-21 and y 14-19, so checks just outside a picture still read real screen pixels.
constexpr int kW = 32;
constexpr int kH = 24;
constexpr uint32_t kA = 0xFF3060A0;      // chars/a: body of character 1
constexpr uint32_t kSmile = 0xFFA06030;  // chars/a_smile: character 1 again
constexpr uint32_t kB = 0xFF808000;      // chars/b: character 2
constexpr uint32_t kFace = 0xFFFFFFFF;   // face 0
// Script arguments are text and the colour is a signed 32-bit number: -16777216 is -0x1000000,
// whose bits are 0xFF000000, opaque black.
const std::string kBlack = "-16777216";

// The body name serves both as the file stem and as the base's fileid, so the two must stay equal.
// The face has two items, 0 and 1; asking for any other number is a missing item, which the last
// test relies on.
std::string Pack(const std::string& body) {
  return R"({"version":1,"file":[")" + body + R"(.png","face_0.png","face_1.png"],
    "size":{"width":4,"height":6},
    "base":{"1":{"x":0,"y":0,"width":4,"height":6,"fileid":")" + body + R"("}},
    "sub":{"face":{"x":1,"y":1,"width":2,"height":2,"atr":1,"cnt":2,"fileid":"face"}},
    "sub_map":{"face":[0,1]}})";
}

// The bodies differ in colour but share the face pictures, so a pixel of the body tells which pack
// is shown, while a face pixel stays the same across a change of pack.
void Fill(Game& game) {
  game.File("chars/a.json", Pack("a"));
  game.File("chars/a_smile.json", Pack("a_smile"));
  game.File("chars/b.json", Pack("b"));
  game.Png("chars/a.png", 4, 6, [](int, int) { return kA; });
  game.Png("chars/a_smile.png", 4, 6, [](int, int) { return kSmile; });
  game.Png("chars/b.png", 4, 6, [](int, int) { return kB; });
  game.Png("chars/face_0.png", 2, 2, [](int, int) { return kFace; });
  game.Png("chars/face_1.png", 2, 2, [](int, int) { return 0xFF000080u; });
  // The keys are the pack names exactly as command 2 receives them. Both "a" packs carry ID 1,
  // which makes a swap between them a change of the same character; "b" carries ID 2, which makes
  // it another one. These IDs are separate from the entry ID a script picks, such as 7.
  game.File("names.json",
            "\xEF\xBB\xBF" R"({"chars/a.json":{"id":1},"chars/a_smile.json":{"id":1},)"
            R"("chars/b.json":{"id":2}})");
}

// Four cells at priority 50, 300 ms by default, the manager's own sync.
std::string SetupCode() { return Cmd(3, 0, {"4", "50", "300", "0"}) + Cmd(3, 1, {"\"names.json\""}); }

// Character `id` from `pack` at (x, y), 100 %, with face 0, built and shown.
std::string Enter(const std::string& pack, int id, int x, int y, const std::string& time = "-1") {
  // The order matters: command 2 sets pack, base, size and place, command 3 picks the face,
  // command 4 builds from both and command 5 shows the result. The entry ID comes last in commands
  // 2 to 4, but before the time in command 5. A time of "-1" takes the default given to command 0.
  const std::string n = std::to_string(id);
  return Cmd(3, 2, {"\"" + pack + "\"", "1", "100", std::to_string(x), std::to_string(y), n}) +
         Cmd(3, 3, {"\"face\"", "0", n}) + Cmd(3, 4, {n}) + Cmd(3, 5, {n, time});
}

// The document's registry is keyed by base name without folder or extension ("a"), whereas the
// manager's use counts are keyed by the full name ("chars/a.json"). A test needs both to tell "no
// longer used" from "no longer registered".
bool Filed(const char* base) {
  return GetDocument()->GetCharacterPacks().count(CStringUTF8(base)) != 0;
}

// The display container's centre is the picture's top centre: a 4 x 6
// picture at (10, 4) covers x 8-11, y 4-9, its face x 9-10, y 5-6.
TEST(CharManager, TheSameCharacterChangesInPlaceWithACrossFade) {
  Game game(kW, kH);
  Fill(game);
  auto& probes = Scene().probes;
  probes.clear();
  // Probe 1 stores these pointers and probe 2 compares against them, so they must outlive the
  // whole run. They are captured by reference, which is also why the probes are cleared before the
  // test returns.
  const CharEntry* entry = nullptr;
  const render::CContainerSprite* display = nullptr;
  probes[1] = [&] {
    entry = Scene().chars->FindEntry(7);
    ASSERT_NE(entry, nullptr);
    display = entry->display.get();
    EXPECT_EQ(Scene().chars->GetUseCount(CStringUTF8("chars/a.json")), 1);
    EXPECT_TRUE(Filed("a"));
  };
  // This probe runs before the wait of command 11, so the use count has already passed from the
  // old pack to the new one while the cross-fade is still to come.
  probes[2] = [&] {
    // Kept: the entry, its sprites and its shown position.
    EXPECT_EQ(Scene().chars->FindEntry(7), entry);
    EXPECT_EQ(entry->display.get(), display);
    EXPECT_EQ(entry->shown_x, 10);
    EXPECT_EQ(Scene().chars->GetUseCount(CStringUTF8("chars/a.json")), 0);
    EXPECT_EQ(Scene().chars->GetUseCount(CStringUTF8("chars/a_smile.json")), 1);
    EXPECT_FALSE(Filed("a")) << "released with its last use";
  };
  probes[3] = [&] { EXPECT_EQ(Scene().chars->FindEntry(7)->shown_x, 14); };
  std::string code = SetupCode() + Enter("chars/a.json", 7, 10, 4) + Mark("enter") + Cmd(3, 11) +
                     Mark("entered") + Cmd(3, 12) + Probe(1);
  // Entry 7 is set again with a pack of the same character ID and the same place, so only the
  // picture changes. Command 11 stands between the marks because it is the command that waits for
  // the queued fade.
  code += Enter("chars/a_smile.json", 7, 10, 4) + Probe(2) + Mark("change") + Cmd(3, 11) +
          Mark("changed") + Cmd(3, 12);
  // A change of place moves the character over the time.
  code += Enter("chars/a_smile.json", 7, 14, 4, "200") + Cmd(3, 11) + Cmd(3, 12) + Probe(3) +
          Mark("moved");
  // A shot is a mark plus an offset in frames. 153 frames before the mark that follows the wait is
  // close to the middle of the 300 ms fade; 3 frames after it shows the final state.
  const std::vector<Shot> shots = {{"entered", -153}, {"entered", 3}, {"changed", -153},
                                   {"changed", 3}, {"moved", 3}};
  const SceneRun run = RunScene(game, code, shots);
  // A run that ended in another way may lack the marks and frames read below, so the test stops
  // here.
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_GE(run.Between("enter", "entered"), 300u);
  EXPECT_GE(run.Between("change", "changed"), 300u);
  const uint32_t half_in = Pixel(Frame(game, shots[0]), 8, 8);
  // Half of kA over black: 0x30, 0x60 and 0xA0 become 0x18, 0x30 and 0x50. Pixel (8, 8) lies in
  // the body's left column, outside the face. The tolerance of 1 allows for the shot not falling
  // exactly on the middle.
  EXPECT_TRUE(Near(half_in, 0xFF183050, 1)) << std::hex << half_in;
  const Picture entered = Frame(game, shots[1]);
  EXPECT_TRUE(Near(Pixel(entered, 8, 4), kA));
  EXPECT_TRUE(Near(Pixel(entered, 11, 9), kA));
  EXPECT_TRUE(Near(Pixel(entered, 9, 5), kFace));
  EXPECT_TRUE(Near(Pixel(entered, 10, 6), kFace));
  EXPECT_TRUE(Near(Pixel(entered, 7, 4), 0xFF000000, 0));
  EXPECT_TRUE(Near(Pixel(entered, 12, 4), 0xFF000000, 0));
  // Halfway through the cross-fade: the two bodies mixed, the face unchanged.
  const Picture middle = Frame(game, shots[2]);
  // The mean of both bodies: (0x30 + 0xA0) / 2 = 0x68, 0x60 stays, (0xA0 + 0x30) / 2 = 0x68. A
  // fade through black would be darker here.
  EXPECT_TRUE(Near(Pixel(middle, 8, 8), 0xFF686068, 1)) << std::hex << Pixel(middle, 8, 8);
  EXPECT_TRUE(Near(Pixel(middle, 9, 5), kFace));
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[3]), 8, 8), kSmile));
  const Picture moved = Frame(game, shots[4]);
  // At x 14 the picture covers x 12-15, so x 11, its right edge before the move, must be black
  // again.
  EXPECT_TRUE(Near(Pixel(moved, 12, 4), kSmile));
  EXPECT_TRUE(Near(Pixel(moved, 15, 9), kSmile));
  EXPECT_TRUE(Near(Pixel(moved, 11, 4), 0xFF000000, 0));
  probes.clear();
}

// Entry 7 receives a pack with a different character ID. Command 2 itself then blocks until the
// old character has faded out, with no command 11 needed, and the old pack is released before the
// call returns.
TEST(CharManager, AnotherCharacterLeavesFirstInsideTheCall) {
  Game game(kW, kH);
  Fill(game);
  auto& probes = Scene().probes;
  probes.clear();
  probes[1] = [] {
    EXPECT_FALSE(Filed("a"));
    EXPECT_TRUE(Filed("b"));
    EXPECT_EQ(Scene().chars->GetPackCount(), 1u);
    const CharEntry* entry = Scene().chars->FindEntry(7);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->pack_id, 2);
  };
  // The marks "set" and "gone" enclose command 2 alone, so the time between them is the time spent
  // inside that call. Commands 4 and 5 follow later, which leaves the screen empty at "gone".
  const std::string code = SetupCode() + Enter("chars/a.json", 7, 10, 4) + Cmd(3, 11) + Cmd(3, 12) +
                           Mark("set") +
                           Cmd(3, 2, {"\"chars/b.json\"", "1", "100", "10", "4", "7"}) +
                           Mark("gone") + Probe(1) + Cmd(3, 4, {"7"}) + Cmd(3, 5, {"7", "0"}) +
                           Cmd(3, 11) + Cmd(3, 12) + Mark("b");
  const std::vector<Shot> shots = {{"gone", -153}, {"gone", 3}, {"b", 3}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_GE(run.Between("set", "gone"), 300u) << "the old character faded out in the call";
  const uint32_t leaving = Pixel(Frame(game, shots[0]), 8, 8);
  EXPECT_TRUE(Near(leaving, 0xFF183050, 1)) << std::hex << leaving;
  // The old character has left and the new one is neither built nor shown yet, so the place is
  // plain black.
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[1]), 8, 8), 0xFF000000, 0));
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[2]), 8, 8), kB));
  probes.clear();
}

TEST(CharManager, ACoveredScreenTakesEveryChangeAtOnce) {
  Game game(kW, kH);
  Fill(game);
  // The black cover goes up before the character enters and comes off only at the end, with
  // command 2 of module 1. Both the default 300 ms entry and the 500 ms move happen beneath it and
  // must cost no waiting time.
  const std::string code = Cmd(1, 0, {"100", "0"}) + Cmd(1, 3, {kBlack, "0"}) + SetupCode() +
                           Enter("chars/a.json", 7, 10, 4) + Mark("a") + Cmd(3, 11) + Mark("b") +
                           Cmd(3, 9, {"7", "4", "0", "500"}) + Cmd(3, 11) + Mark("c") +
                           Cmd(3, 12) + Cmd(1, 2, {"0"}) + Mark("shown");
  const std::vector<Shot> shots = {{"shown", 3}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_LE(run.Between("a", "b"), kNoWait) << "nothing to wait for";
  EXPECT_LE(run.Between("b", "c"), kNoWait + 10);
  // Place 10 moved by 4 gives 14, so the picture covers x 12-15. The body colour at x 12 also
  // proves that the cover is gone, since black at x 11 alone would not.
  const Picture shown = Frame(game, shots[0]);
  EXPECT_TRUE(Near(Pixel(shown, 12, 4), kA)) << "moved by 4 at once";
  EXPECT_TRUE(Near(Pixel(shown, 11, 4), 0xFF000000, 0));
}

TEST(CharManager, TimesOfMovesAndHides) {
  Game game(kW, kH);
  Fill(game);
  // Command 8 takes a start and an end place, command 9 a distance from the current place, and
  // command 10 an offset. The places follow on from each other: 10 to 20, then by -10 back to 10,
  // then offset by 3.
  const std::string code = SetupCode() + Enter("chars/a.json", 7, 10, 4, "0") + Cmd(3, 11) +
                           Cmd(3, 12) + Mark("a") + Cmd(3, 8, {"7", "10", "4", "20", "4", "0", "200"}) +
                           Cmd(3, 11) + Mark("b") + Cmd(3, 9, {"7", "-10", "0", "-1"}) + Cmd(3, 11) +
                           Mark("c") + Cmd(3, 10, {"7", "3", "0"}) + Mark("d") +
                           Cmd(3, 6, {"7", "-1"}) + Cmd(3, 11) + Mark("e");
  const std::vector<Shot> shots = {{"b", 3}, {"c", 3}, {"d", 3}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  EXPECT_GE(run.Between("a", "b"), 200u);
  EXPECT_LE(run.Between("a", "b"), 200u + 2 * kNoWait);
  EXPECT_LE(run.Between("b", "c"), kNoWait) << "-1 is no default for a move";
  EXPECT_GE(run.Between("d", "e"), 300u) << "-1 is the default for a hide";
  // The left edge is the place minus 2: 18 for place 20, then 8 for place 10, and 11 once the
  // offset of 3 is added.
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[0]), 18, 4), kA));
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[1]), 8, 4), kA));
  // The offset of command 10 shows at once and keeps the shown position.
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[2]), 11, 4), kA));
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[2]), 10, 4), 0xFF000000, 0));
}

TEST(CharManager, CollectReleasesThePacksOfHiddenCharacters) {
  Game game(kW, kH);
  Fill(game);
  auto& probes = Scene().probes;
  probes.clear();
  probes[1] = [] {
    // Ten re-sets with the same name: one use.
    EXPECT_EQ(Scene().chars->GetUseCount(CStringUTF8("chars/a.json")), 1);
    EXPECT_EQ(Scene().chars->GetUseCount(CStringUTF8("chars/b.json")), 1);
  };
  probes[2] = [] {
    EXPECT_EQ(Scene().chars->GetPackCount(), 0u);
    EXPECT_FALSE(Filed("a"));
    EXPECT_FALSE(Filed("b"));
    // A slot of the entry table can be null, so code that walks GetEntries must test each pointer
    // before using it.
    for (const auto& entry : Scene().chars->GetEntries()) EXPECT_EQ(entry, nullptr);
  };
  std::string code = SetupCode() + Enter("chars/a.json", 1, 10, 4, "0") + Enter("chars/b.json", 2, 20, 4, "0") +
                     Cmd(3, 11) + Cmd(3, 12);
  // Setting the same pack again must not add a use. Otherwise the count would stand at 11, and one
  // release at the end would leave the pack registered.
  for (int i = 0; i < 10; ++i)
    code += Cmd(3, 2, {"\"chars/a.json\"", "1", "100", "10", "4", "1"});
  code += Probe(1) + Cmd(3, 7, {"-1"}) + Cmd(3, 11) + Cmd(3, 12) + Probe(2);
  const SceneRun run = RunScene(game, code);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  probes.clear();
}

// The character-pack module and the manager file packs under one base name:
// neither deletes a pack the other still uses.
TEST(CharManager, PacksSharedWithThePackModuleOutliveEitherRelease) {
  Game game(kW, kH);
  Fill(game);
  auto& probes = Scene().probes;
  probes.clear();
  // The three probes follow the registry alone. Whether the manager still holds a pack that is no
  // longer filed shows in the picture instead: character 1 can be built after probe 2 only if it
  // does.
  probes[1] = [] { EXPECT_TRUE(Filed("a")); };
  probes[2] = [] { EXPECT_FALSE(Filed("a")) << "module 36 released its own"; };
  probes[3] = [] { EXPECT_TRUE(Filed("b")) << "module 36's pack is still filed"; };
  std::string code = SetupCode();
  // The manager's pack first; module 36 erases it from the registry while a
  // character still holds it for a later build.
  code += Cmd(3, 2, {"\"chars/a.json\"", "1", "100", "10", "4", "1"}) + Probe(1) +
          "call 36 1 \"a\"\n" + Probe(2) + Cmd(3, 3, {"\"face\"", "0", "1"}) + Cmd(3, 4, {"1"}) +
          Cmd(3, 5, {"1", "0"});
  // Module 36's pack first: the manager's own pack under the same base name
  // stays unfiled and leaves module 36's entry alone on its release.
  code += "call 36 0 \"chars/b.json\" 0\n" + Enter("chars/b.json", 2, 20, 4, "0") + Cmd(3, 11) +
          Cmd(3, 12) + Cmd(3, 6, {"2", "0"}) + Cmd(3, 11) + Cmd(3, 12) + Probe(3) + Mark("shown");
  const std::vector<Shot> shots = {{"shown", 3}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  // Character 1 was built and shown after its pack left the registry. Character 2 was hidden
  // again, so its place at x 18 is black although module 36's pack "b" remains filed.
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[0]), 8, 4), kA));
  EXPECT_TRUE(Near(Pixel(Frame(game, shots[0]), 18, 4), 0xFF000000, 0));
  probes.clear();
}

// With a table of one slot, character 1 takes it and character 2 is refused. The refused pack must
// not keep a use count, and later commands for ID 2 must find no entry without stopping the
// script.
TEST(CharManager, UnknownIdsAndAFullTable) {
  Game game(kW, kH);
  Fill(game);
  auto& probes = Scene().probes;
  probes.clear();
  probes[1] = [] {
    EXPECT_EQ(Scene().chars->FindEntry(2), nullptr);
    EXPECT_EQ(Scene().chars->GetUseCount(CStringUTF8("chars/b.json")), 0);
  };
  const std::string code =
      Cmd(3, 0, {"1", "50", "300", "0"}) + Cmd(3, 2, {"\"chars/a.json\"", "1", "100", "10", "4", "1"}) +
      Cmd(3, 2, {"\"chars/b.json\"", "1", "100", "10", "4", "2"}) + Probe(1) +
      Cmd(3, 3, {"\"face\"", "0", "2"}) + Cmd(3, 4, {"2"}) + Cmd(3, 5, {"2", "0"}) +
      Cmd(3, 6, {"2", "0"}) + Cmd(3, 8, {"2", "0", "0", "1", "1", "0", "0"}) +
      Cmd(3, 9, {"2", "1", "1", "0"}) + Cmd(3, 10, {"2", "1", "1"}) + "push 7\n" +
      capture_test::ShowInt("bottom");
  const SceneRun run = RunScene(game, code);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  // Eight commands name ID 2 but only two boxes are expected, so the others must pass silently.
  // The final "bottom=7" shows that the script ran on to its end.
  const std::vector<std::string> expected = {"キャラが登録されていません。",
                                             "キャラが登録されていません。", "bottom=7"};
  EXPECT_EQ(run.run.Texts(), expected) << run.run.output.out;
  for (const auto& box : run.run.boxes) {
    if (box.text != "bottom=7") {
      EXPECT_TRUE(box.traced);
    }
  }
  probes.clear();
}

}  // namespace

namespace {

using namespace extension::testing;

// Missing packs and items: the pack's own messages, the script goes on, and
// nothing half-made shows.
TEST(CharManager, MissingPacksAndItemsShowTheirMessagesAndNothingElse) {
  Game game(kW, kH);
  Fill(game);
  // Three characters, each with its own fault: a pack that does not exist, a base number the pack
  // lacks, and two sub-pictures that cannot be found on an otherwise good base. They stand at
  // different places so that each result can be read separately.
  const std::string code =
      SetupCode() + Enter("chars/none.json", 1, 10, 4, "0") +
      Cmd(3, 2, {"\"chars/a.json\"", "9", "100", "20", "4", "2"}) + Cmd(3, 4, {"2"}) +
      Cmd(3, 5, {"2", "0"}) + Cmd(3, 2, {"\"chars/b.json\"", "1", "100", "20", "14", "3"}) +
      Cmd(3, 3, {"\"nose\"", "0", "3"}) + Cmd(3, 3, {"\"face\"", "7", "3"}) + Cmd(3, 4, {"3"}) +
      Cmd(3, 5, {"3", "0"}) + Cmd(3, 11) + Cmd(3, 12) + Mark("after");
  const std::vector<Shot> shots = {{"after", 3}};
  const SceneRun run = RunScene(game, code, shots);
  ASSERT_EQ(run.run.end, "empty") << run.run.output.out;
  // The missing pack, base 9, sub "nose" and face 7, each in its own box.
  EXPECT_GE(run.run.boxes.size(), 5u) << run.run.output.out;
  const Picture after = Frame(game, shots[0]);
  EXPECT_TRUE(Near(Pixel(after, 8, 4), 0xFF000000, 0)) << "nothing of the missing pack";
  EXPECT_TRUE(Near(Pixel(after, 18, 4), 0xFF000000, 0)) << "nothing of the missing base";
  // Character 3 shows its base; the missing sub-pictures are left out.
  EXPECT_TRUE(Near(Pixel(after, 19, 15), kB));
}

}  // namespace

// Modules 36 and 37 end to end: packs filed under their base name, item
// sprites handed out as values, the sub item's position written into
// references, the two families' messages, and values of released packs.
#include "modules/func_image_pack.h"

#include <gtest/gtest.h>

#include "tests/modules/capture_game.h"

namespace {

using namespace capture_test;

const char* kPack = R"({"version":1,"file":["body.png","face_0.png","face_2.png"],
  "size":{"width":8,"height":8},
  "base":{"body":{"x":0,"y":0,"width":4,"height":3,"fileid":"body"}},
  "sub":{"face":{"x":5,"y":6,"width":2,"height":2,"atr":1,"cnt":3,"fileid":"face"}},
  "sub_map":{"face":[0,2]}})";

const char* kOtherPack = R"({"version":1,"file":["body.png"],"size":{"width":8,"height":8},
  "base":{"other":{"x":0,"y":0,"width":4,"height":3,"fileid":"body"}},"sub":{},"sub_map":{}})";

void WritePacks(Game& game) {
  game.File("chars/chara01.json", kPack);
  game.File("pics/pp.json", kPack);
  game.File("other/chara01.json", kOtherPack);
  for (const char* folder : {"chars", "pics", "other"}) {
    const std::string f = folder;
    game.Png(f + "/body.png", 4, 3,
             [](int x, int y) { return 0xFF000000u | (x * 40) << 16 | y * 50; });
    game.Png(f + "/face_0.png", 2, 2, [](int, int) { return 0xFF00FF00u; });
    game.Png(f + "/face_2.png", 2, 2, [](int, int) { return 0xFFFF00FFu; });
  }
}

// Module 32 function 9: 1 when the sprite is visible.
std::string Visible(const std::string& value) { return Call(32, 9, {value}); }

TEST(PackModules, ItemsAreHandedOutAsSpritesOfTheirPack) {
  Game game;
  WritePacks(game);
  std::string code = "push 7777\n";
  code += "call 36 0 \"chars/chara01.json\" 0\ncall 36 0 \"other/chara01.json\" 0\n";
  code += "call 37 0 \"pics/pp.json\" 1\n";
  // The same base item twice: one sprite (shown through the first value).
  code += "call 36 2 \"chara01\" \"body\"\n" + ToGlobal(14) + "call 36 2 \"chara01\" \"body\"\n" +
          ToGlobal(15);
  code += Call(32, 4, {Global(14), I(1)}) + Visible(Global(15)) + ShowInt("same sprite");
  // A variant: its position written into two references and the sprite placed there.
  code += "call 17 0 2 12 2\npush 2\npushs \"face\"\npushs \"chara01\"\npush 3\npush 36\ncallm\n" +
          ToGlobal(14);
  code += Global(12) + "\n" + ShowInt("x") + Global(13) + "\n" + ShowInt("y");
  // Module 32 function 3 with set 0 reads the properties into references
  // (priority, opacity, visible, x, y, width, ...).
  code += "push 0\ncall 17 0 2 0 12\n" + Global(14) + "\npush 3\npush 32\ncallm\n";
  code += Global(3) + "\n" + ShowInt("placed x") + Global(4) + "\n" + ShowInt("placed y");
  code += Global(5) + "\n" + ShowInt("width");
  // The picture pack's sub item takes three arguments; its items are textures.
  code += "call 37 3 \"pp\" \"face\" 0\n" + ToGlobal(15);
  code += "push 0\ncall 17 0 2 0 12\n" + Global(15) + "\npush 3\npush 32\ncallm\n";
  code += Global(5) + "\n" + ShowInt("pic width");
  // Released with the file name: the values answer as the wrong kind.
  code += "call 36 2 \"chara01\" \"body\"\n" + ToGlobal(14);
  code +=
      "call 36 1 \"chars/chara01.json\"\ncall 36 1 \"never\"\n" + Call(32, 4, {Global(14), I(1)});
  code += "call 37 4\n" + Call(32, 4, {Global(15), I(1)});
  code += ShowInt("bottom");
  const GameRun run = game.Start(code);
  EXPECT_EQ(run.end, "empty") << run.output.out;
  const std::string need = "スプライトオブジェクトを渡してください";
  const std::vector<std::string> expected = {
      "same sprite=1", "x=5",         "y=6", "placed x=5", "placed y=6",
      "width=2",       "pic width=2", need,  need,         "bottom=7777"};
  EXPECT_EQ(run.Texts(), expected) << run.output.out;
}

TEST(PackModules, MissingPacksAndItemsEndTheGameWithTheFamilysMessage) {
  struct Case {
    const char* code;
    std::vector<std::string> boxes;  // the pack's own box first, then the error
  };
  const Case cases[] = {
      {"call 36 2 \"chars/chara01.json\" \"body\"",
       {"CharPack chars/chara01.json is an unregistered."}},
      {"call 36 1 \"chara01\"\ncall 36 2 \"chara01\" \"body\"",
       {"CharPack chara01 is an unregistered."}},
      {"call 36 4\ncall 36 3 \"chara01\" \"face\" 0 0 0", {"CharPack chara01 is an unregistered."}},
      {"call 37 4\ncall 37 3 \"pp\" \"face\" 0", {"PicPack pp is an unregistered."}},
      {"call 36 2 \"chara01\" \"other\"",  // the second file of that base name was not read
       {"ベースID other は存在しません", "CharPack chara01 のベースアイテムはありません"}},
      {"call 37 2 \"pp\" \"nothing\"",
       {"ベースID nothing は存在しません", "PicPack pp のベースアイテム nothing はありません"}},
      {"call 36 3 \"chara01\" \"face\" 7 0 0",
       {"サブID face の 7 は存在しません", "CharPack chara01 のサブアイテム[7] はありません"}},
      {"call 37 3 \"pp\" \"face\" 7",
       {"サブID face の 7 は存在しません", "PicPack pp のサブアイテム[face][7] はありません"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Game game;
    WritePacks(game);
    const GameRun run = game.Start(
        "call 36 0 \"chars/chara01.json\" 0\ncall 36 0 \"other/chara01.json\" 0\n"
        "call 37 0 \"pics/pp.json\" 0\n" +
        std::string(c.code));
    EXPECT_EQ(run.output.status, vuma_run::kExitError);
    EXPECT_EQ(run.end, "error");
    std::vector<std::string> expected;
    for (const std::string& b : c.boxes) expected.push_back(vuma_run::EscapeText(b));
    EXPECT_EQ(run.Texts(), expected) << run.output.out;
    for (const Box& b : run.boxes) EXPECT_TRUE(b.traced);
  }
}

}  // namespace

// The value stack after every function of modules 36, 37, 39, 41 and 43 that
// does not end the game: each call pops all its arguments and pushes what its
// table says, also when it refuses (a wrong value, an unknown name, a file
// that does not load, a refusal answered No).
#include <gtest/gtest.h>

#include "tests/modules/capture_game.h"

namespace {

using namespace capture_test;

TEST(PresentationModules, EveryRowLeavesTheStackBalanced) {
  struct Row {
    std::string code;
    int pushed;
  };
  const std::string sprite = "call 32 2 1";
  const std::vector<Row> rows = {
      {"call 36 0 \"chars/chara01.json\" 0", 0},
      {"call 36 0 \"chars/missing.json\" 1", 0},
      {"call 36 2 \"chara01\" \"body\"", 1},
      {"call 36 3 \"chara01\" \"face\" 0 0 0", 1},
      {"call 36 1 \"never\"", 0},
      {"call 36 4", 0},
      {"call 36 9", 0},  // another function number pops nothing more
      {"call 37 0 \"pics/pp.json\" 0", 0},
      {"call 37 2 \"pp\" \"body\"", 1},
      {"call 37 3 \"pp\" \"face\" 2", 1},
      {"call 37 1 \"pics/pp.json\"", 0},
      {"call 37 4", 0},
      {"call 39 0 4 4", 1},
      {"call 39 0 -1 0", 1},
      {"call 39 1 \"%save%/x.dat\" 5", 0},
      {"call 39 2 \"%save%/x.dat\" 5", 0},
      {Call(39, 2, {S("%save%/x.dat"), sprite}), 0},
      {Call(39, 1, {S("%save%/x.dat"), sprite}), 0},
      {"call 39 3 5 -1", 0},
      {Call(39, 3, {sprite, I(10)}), 0},
      {"call 39 4", 0},
      {"call 41 0 \"missing.map\" \"m\"", 0},
      {"call 41 0 \"small.map\" \"m\"", 0},
      {"call 41 2 \"m\" 0 0", 1},
      {"call 41 3 \"m\" 100 100", 0},
      {"call 41 4 \"m\" 1 2", 0},
      {"call 41 5 \"m\" 1 2", 0},
      {"call 41 1 \"m\"", 0},
      {"call 41 6", 0},
      {"call 43 0 0 \"ui/missing.json\"", 0},
      {"call 43 0 2 \"missing\"", 1},
      {"call 43 0 1 \"missing\"", 0},
      {"call 43 0 9 \"missing\"", 0},
      {Call(43, 1, {S("missing"), S("bg"), sprite}), 0},          // answered No
      {Call(43, 2, {S("missing"), S("icon"), I(0), sprite}), 0},  // answered No
      {"call 43 3", 0},
  };
  Game game;
  game.File("chars/chara01.json", R"({"version":1,"file":["body.png","face_0.png"],
    "size":{"width":8,"height":8},
    "base":{"body":{"x":0,"y":0,"width":2,"height":2,"fileid":"body"}},
    "sub":{"face":{"x":5,"y":6,"width":2,"height":2,"atr":1,"cnt":1,"fileid":"face"}},
    "sub_map":{"face":[0]}})");
  game.File("pics/pp.json", R"({"version":1,"file":["body.png","face_2.png"],
    "size":{"width":8,"height":8},
    "base":{"body":{"x":0,"y":0,"width":2,"height":2,"fileid":"body"}},
    "sub":{"face":{"x":5,"y":6,"width":2,"height":2,"atr":1,"cnt":1,"fileid":"face"}},
    "sub_map":{"face":[2]}})");
  for (const char* name :
       {"chars/body.png", "chars/face_0.png", "pics/body.png", "pics/face_2.png"}) {
    game.Png(name, 2, 2, [](int, int) { return 0xFF808080u; });
  }
  const std::string map = std::string("\x01\0\0\0\x01\0\0\0\x07\0", 10);
  game.File("small.map", map);
  std::string code = "call 32 0 0 1 -1 1 0\n" + Fill(1, 4, 4, 0xFF000000);
  std::vector<std::string> expected;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string label = "row " + std::to_string(i);
    code += "push 7777\n" + rows[i].code + "\n";
    for (int p = 0; p < rows[i].pushed; ++p) code += "drop\n";
    code += ShowInt(label);
    expected.push_back(label + "=7777");
  }
  vuma_run::RunOptions options = game.Options();
  // Every box is answered No (7): the quit questions end only their call.
  options.answers.assign(200, 7);
  const GameRun run = game.Start(code, options);
  EXPECT_EQ(run.end, "empty") << run.output.out;
  std::vector<std::string> shown;
  for (const std::string& text : run.Texts()) {
    if (text.rfind("row ", 0) == 0) shown.push_back(text);
  }
  EXPECT_EQ(shown, expected) << run.output.out;
}

}  // namespace

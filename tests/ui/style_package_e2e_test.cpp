// Style packages in whole game runs (vuma-run in-process, the engine's own
// modules): a broken package asks whether to end the game (No: the style
// module asks once more, the package is not registered and nothing is drawn;
// Yes: the game ends), and a menu whose script polls the pointer (module 19),
// hit-tests and sets the hover frame of the button under it, captured frame by
// frame in memory and in texture sprites.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/png_files.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tests/ui/style_game.h"
#include "tests/ui/style_test_support.h"

namespace {

namespace fs = std::filesystem;
using style_test::kFrames;
using style_test::kGrey;
using test_game::GameFolder;

// A game folder with the menu fixtures, the PNG loader and `script` as start.scd.
void MakeGame(GameFolder& game, const std::string& script, const std::string& menu) {
  style_test::WriteStyleGame(game, script);
  style_test::WriteGameFile(game, "big.json", style_test::ReadFixture("big.json"));
  style_test::WriteGameFile(game, "menu.json", menu);
  style_test::WriteGameFile(game, "button.png",
                            style_test::SolidBlocksPng(24, 6, 8, {kFrames[0], kFrames[1], kFrames[2]}));
}

// Shows the integer on top of the stack as "registered=%d".
const char* kShowRegistered =
    "pushs \"registered=%d\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";

TEST(StylePackageRuns, ABrokenPackageAsksAndNoLeavesNothing) {
  const std::string menu = style_test::ReadFixture("menu.json");
  struct Case {
    const char* label;
    std::string text;
    const char* message;
  };
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = menu;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const Case cases[] = {
      {"missing key", replaced(R"("atr":10,)", ""), "solo に atr オブジェクトがありません。"},
      {"broken JSON", menu.substr(0, 40), "menu.json\\nJSON 構文エラー"},
      {"missing group", replaced(R"("group":"menu")", R"("group":"gone")"),
       "start のグループ gone がありません。"},
      {"no array", replaced(R"("slider":[])", R"("slider":{})"),
       "menu.json\\n slider オブジェクトが配列ではありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GameFolder game;
    MakeGame(game,
             std::string("call 38 0 0 \"menu.json\" 0\ncall 38 1 0 \"menu\"\ncall 38 0 2 \"menu.json\"\n") +
                 kShowRegistered + "call 0 9 300\nend\n",
             c.text);
    auto options = test_game::Options(game);
    options.answers = {7, 7, 7};
    options.captures.push_back({150, (game.dir() / "after.png").string()});
    const test_game::RunOutput r = test_game::RunGameFolder(options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The loader's question, the module's two (not found, then not
    // registered for the show), the registered=0 box and the end.
    ASSERT_EQ(r.lines.size(), 5u) << r.out;
    const std::string& asked = r.lines[0];
    EXPECT_EQ(asked.rfind("messagebox ", 0), 0u) << asked;
    EXPECT_NE(asked.find(" 52 7 " + std::string(c.message)), std::string::npos) << asked;
    EXPECT_NE(asked.find("\\nstart.scd("), std::string::npos) << asked;  // the trace
    EXPECT_EQ(asked.substr(asked.size() - std::string("\\n強制終了しますか？").size()),
              "\\n強制終了しますか？");
    EXPECT_NE(r.lines[1].find(" 52 7 スタイルパッケージ menu.json が見つかりません。\\n"),
              std::string::npos)
        << r.lines[1];
    EXPECT_NE(r.lines[2].find(" 52 7 スタイルパッケージ menu は登録されていません\\n"),
              std::string::npos)
        << r.lines[2];
    EXPECT_NE(r.lines[3].find(" registered=0\\n"), std::string::npos) << r.lines[3];
    const test_support::raster::Image after = test_support::ReadPng(game.dir() / "after.png");
    ASSERT_EQ(after.w, 640);
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) ASSERT_EQ(after.at(x, y), 0xFF000000u) << x << "," << y;
    }
  }
  // Yes ends the game.
  GameFolder game;
  MakeGame(game, "call 38 0 0 \"menu.json\" 0\ncall 0 16 \"not reached\"\nend\n",
           menu.substr(0, 40));
  auto options = test_game::Options(game);
  options.answers = {6};
  const test_game::RunOutput r = test_game::RunGameFolder(options);
  EXPECT_EQ(r.status, vuma_run::kExitError) << r.out;
  ASSERT_GE(r.lines.size(), 2u) << r.out;
  EXPECT_NE(r.lines[r.lines.size() - 2].find("強制終了しました。"), std::string::npos) << r.out;
  EXPECT_NE(r.lines.back().find(" error"), std::string::npos) << r.out;
}

// The menu's script: show the package, then for ever read the pointer, ask
// which widget lies under it and, when that changed, put the old one back to
// frame 0, the new one to frame 1 (the hover frame) and say its name (the
// empty name, over nothing, names no widget and is not set).
std::string HoverScript(bool texture) {
  return std::string(".locals 4\n") + "call 38 0 0 \"menu.json\" " + (texture ? "1" : "0") +
         "\n"
         "call 38 1 0 \"menu\"\n"
         "pushs \"\"\npush 3\nassign.script\n"
         "loop:\n"
         "call 17 0 2 0 2\npush 2\npush 19\ncallm\n"
         "push 0\npush 1\nread.script\npush 0\npush 0\nread.script\n"
         "pushs \"menu\"\npush 4\npush 1\npush 38\ncallm\n"
         "push 2\nassign.script\n"
         "push 0\npush 2\nread.script\npush 0\npush 3\nread.script\nne\njz loop\n"
         "push 0\npush 3\nread.script\npushs \"\"\nne\njz fresh\n"
         "push 0\npush 0\npush 3\nread.script\npushs \"menu\"\npush 8\npush 2\npush 38\ncallm\n"
         "fresh:\n"
         "push 0\npush 2\nread.script\npushs \"\"\nne\njz said\n"
         "push 1\npush 0\npush 2\nread.script\npushs \"menu\"\npush 8\npush 2\npush 38\ncallm\n"
         "said:\n"
         "push 0\npush 2\nread.script\npush 16\npush 0\ncallm\n"
         "push 0\npush 2\nread.script\npush 3\nassign.script\n"
         "jmp loop\n";
}

TEST(StylePackageRuns, TheMenuFollowsThePointer) {
  // The pointer's stops: over start, load, quit, the lone button, then nothing.
  struct Stop {
    int frame, x, y;
    const char* name;
  };
  const Stop stops[] = {{400, 22, 12, "menu:start"}, {800, 25, 20, "menu:load"},
                        {1200, 27, 31, "menu:quit"}, {1600, 41, 31, "solo"},
                        {2000, 60, 2, ""}};
  for (bool texture : {false, true}) {
    SCOPED_TRACE(texture);
    GameFolder game;
    MakeGame(game, HoverScript(texture), style_test::ReadFixture("menu.json"));
    std::ofstream events(game.dir() / "events.txt");
    for (const Stop& stop : stops) events << stop.frame << " mousemove " << stop.x << " " << stop.y << "\n";
    events.close();
    auto options = test_game::Options(game);
    options.events_file = (game.dir() / "events.txt").string();
    options.frames = 2400;
    for (const Stop& stop : stops) {
      options.captures.push_back({static_cast<uint64_t>(stop.frame + 390),
                                  (game.dir() / ("f" + std::to_string(stop.frame) + ".png")).string()});
    }
    const test_game::RunOutput r = test_game::RunGameFolder(options);
    EXPECT_EQ(r.status, vuma_run::kExitLimit) << r.out << r.err;
    // The names said, in order (the pointer starts at (0, 0), over nothing).
    std::vector<std::string> said;
    for (const std::string& line : r.lines) {
      if (line.rfind("messagebox ", 0) != 0) continue;
      const size_t text = line.find(' ', line.find(' ', line.find(' ', 11) + 1) + 1) + 1;
      said.push_back(line.substr(text, line.find("\\n", text) - text));
    }
    std::vector<std::string> want;
    for (const Stop& stop : stops) want.push_back(stop.name);
    EXPECT_EQ(said, want) << r.out;

    for (size_t i = 0; i < std::size(stops); ++i) {
      SCOPED_TRACE(stops[i].frame);
      const test_support::raster::Image got = test_support::ReadPng(game.dir() / ("f" + std::to_string(stops[i].frame) + ".png"));
      ASSERT_EQ(got.w, 640);
      style_test::Expected expected = [&] {
        style_test::Expected e;
        e.Fill(2, 40, 4, 3, kGrey).Fill(50, 2, 4, 3, kGrey);
        const char* names[] = {"menu:start", "menu:load", "menu:quit"};
        for (int b = 0; b < 3; ++b) {
          e.Fill(20, 10 + 8 * b, 8, 6, std::string(stops[i].name) == names[b] ? kFrames[1] : kFrames[0]);
        }
        // "solo" shows frame 1 from its file, and frame 0 once the pointer left it.
        e.Fill(40, 30, 8, 6, i == 4 ? kFrames[0] : kFrames[1]);
        return e;
      }();
      int bad = 0;
      for (int y = 0; y < style_test::kH && bad < 4; ++y) {
        for (int x = 0; x < style_test::kW && bad < 4; ++x) {
          const uint32_t want_pixel = style_test::Pixel(*expected.picture, x, y);
          if (got.at(x, y) != want_pixel) {
            ADD_FAILURE() << x << "," << y << std::hex << ": " << got.at(x, y) << " want " << want_pixel;
            ++bad;
          }
        }
      }
    }
  }
}

}  // namespace

// Module 41 end to end: area maps loaded from the data files, placed, centred
// and scaled by scripts, hit tests printed; the errors and their end lines.
#include "modules/func_area.h"

#include <gtest/gtest.h>

#include "tests/modules/capture_game.h"

namespace {

using capture_test::Game;
using capture_test::Q;
using capture_test::ShowInt;

// 4 x 3: 0x0102 at the top-left, a cell of no area in the middle row.
std::string AreaMapBytes() {
  // Row by row, four cells to a row: cell (x, y) is at index y * 4 + x, so (1, 2) is index 9,
  // which holds 8. The first cell has two different bytes, so a reader that swapped them would
  // give 513 instead of 258.
  const uint16_t cells[] = {0x0102, 1, 2, 3, 4, 5, 0xFFFF, 6, 7, 8, 9, 10};
  std::string bytes;
  // Writes the low byte first whatever the host's byte order, so the 4 of the width becomes 04 00
  // 00 00.
  auto put32 = [&bytes](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
  };
  put32(4);
  put32(3);
  // The cells follow width and height with no padding, low byte first: 0x0102 is stored as 02 01.
  for (uint16_t c : cells) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// All cases run in one script on one area. The labels tie a failing result to its case, since the
// results come back as one list.
TEST(AreaModule, HitTestsAtPositionsCentresAndScales) {
  struct Case {
    const char* label;
    int px, py, cx, cy, sx, sy;  // position, centre, scale percent
    int x, y;                    // the point
    int expected;
  };
  // The minimum is computed because 2147483648 doesn't fit an int, so it can't be written as a
  // negated int literal.
  const int max = 2147483647, min = -2147483647 - 1;
  // The cell is (point - position + centre) / whole scale. "doubled, last cell" takes 7 / 2 = 3
  // and 5 / 2 = 2, the cell holding 10. In the last two rows 32-bit arithmetic would wrap onto the
  // map: max - min becomes -1, so the point at -1 would hit the top-left cell.
  const Case cases[] = {
      {"top-left", 0, 0, 0, 0, 100, 100, 0, 0, 258},
      {"no-area cell", 0, 0, 0, 0, 100, 100, 2, 1, 65535},
      {"bottom-right", 0, 0, 0, 0, 100, 100, 3, 2, 10},
      {"right of the map", 0, 0, 0, 0, 100, 100, 4, 0, 65535},
      {"left of the map", 0, 0, 0, 0, 100, 100, -1, 0, 65535},
      {"centre at the position", 100, 100, 1, 2, 100, 100, 100, 100, 8},
      {"centre, top-left", 100, 100, 1, 2, 100, 100, 99, 98, 258},
      {"doubled", 0, 0, 0, 0, 200, 200, 1, 1, 258},
      {"doubled, next cell", 0, 0, 0, 0, 200, 200, 2, 0, 1},
      {"doubled, last cell", 0, 0, 0, 0, 200, 200, 7, 5, 10},
      {"doubled, outside", 0, 0, 0, 0, 200, 200, 8, 0, 65535},
      {"150 is 1.0", 0, 0, 0, 0, 150, 250, 3, 0, 3},
      {"150 is 1.0, outside", 0, 0, 0, 0, 150, 250, 4, 0, 65535},
      {"250 is 2.0", 0, 0, 0, 0, 150, 250, 0, 5, 7},
      {"250 is 2.0, outside", 0, 0, 0, 0, 150, 250, 0, 6, 65535},
      {"99 is an empty map", 0, 0, 0, 0, 99, 100, 0, 0, 65535},
      {"negative is an empty map", 0, 0, 0, 0, -100, 100, 0, 0, 65535},
      {"at the int32 limit", max, max, 0, 0, 100, 100, max, max, 258},
      {"no wrap from the far corner", max, max, 0, 0, 100, 100, min, min, 65535},
      {"no wrap of position minus centre", max, 0, min, 0, 100, 100, -1, 0, 65535},
  };
  Game game;
  game.File("maps/small.map", AreaMapBytes());
  std::string code = "call 41 0 \"maps/small.map\" \"m\"\n";
  std::vector<std::string> expected;
  // Scale, position and centre stay with the area between calls, so a case sets all three again
  // before its hit test. Otherwise it would inherit values from the case before.
  for (const Case& c : cases) {
    code += "call 41 3 \"m\" " + std::to_string(c.sx) + " " + std::to_string(c.sy) + "\n";
    code += "call 41 4 \"m\" " + std::to_string(c.px) + " " + std::to_string(c.py) + "\n";
    code += "call 41 5 \"m\" " + std::to_string(c.cx) + " " + std::to_string(c.cy) + "\n";
    code += "call 41 2 \"m\" " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
    code += ShowInt(c.label);
    expected.push_back(std::string(c.label) + "=" + std::to_string(c.expected));
  }
  // An empty map comes back with the next good scale.
  code += "call 41 3 \"m\" 99 100\ncall 41 3 \"m\" 100 100\ncall 41 4 \"m\" 0 0\n";
  code += "call 41 5 \"m\" 0 0\ncall 41 2 \"m\" 0 0\n" + ShowInt("rebuilt");
  expected.push_back("rebuilt=258");
  // Released, the name can be filed again.
  code += "call 41 1 \"m\"\ncall 41 0 \"maps/small.map\" \"m\"\ncall 41 2 \"m\" 3 2\n" +
          ShowInt("again");
  expected.push_back("again=10");
  const capture_test::GameRun run = game.Start(code);
  EXPECT_EQ(run.end, "empty") << run.output.out;
  // Comparing the whole lists also catches a missing, extra or misplaced text.
  EXPECT_EQ(run.Texts(), expected);
}

TEST(AreaModule, NamesTakenOrUnknownEndTheGameAndAFailedLoadFilesNothing) {
  struct Case {
    const char* code;
    const char* message;  // the last box: the error that ended the game
  };
  const Case cases[] = {
      {"call 41 0 \"a.map\" \"m\"\ncall 41 0 \"b.map\" \"m\"", "既に m は登録されています."},
      {"call 41 1 \"nothing\"", "nothing は登録されていません."},
      {"call 41 2 \"nothing\" 0 0", "nothing は登録されていません."},
      {"call 41 3 \"nothing\" 100 100", "nothing は登録されていません."},
      {"call 41 4 \"nothing\" 0 0", "nothing は登録されていません."},
      {"call 41 5 \"nothing\" 0 0", "nothing は登録されていません."},
      // A missing file is reported by the reader and files nothing.
      {"call 41 0 \"missing.map\" \"m\"\ncall 41 2 \"m\" 0 0", "m は登録されていません."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A new game for each row, because the error ends the game and names filed by one row must not
    // reach the next.
    Game game;
    game.File("a.map", AreaMapBytes());
    game.File("b.map", AreaMapBytes());
    const capture_test::GameRun run = game.Start(c.code);
    EXPECT_EQ(run.output.status, vuma_run::kExitError);
    EXPECT_EQ(run.end, "error");
    // Stops here when no box was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(run.boxes.empty()) << run.output.out;
    // The recorded box text is in escaped form, so the expected message is escaped before
    // comparing.
    EXPECT_EQ(run.boxes.back().text, vuma_run::EscapeText(c.message));
    EXPECT_TRUE(run.boxes.back().traced);
  }
}

}  // namespace

// Package screens end to end through the vuma-run executable: a game whose
// start-up script loads menu.package, pushes two values and starts it. Every
// handler shows "ev N" and its arguments; handler 10 stops the package; the
// start-up script then shows "back" with the value the stop passed. The
// events files play clicks, keys, the wheel, taps, flicks and drags.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;

// A handler that shows "ev N" followed by its `argc` arguments (argument 0
// first). `extra` runs after the box.
std::string Handler(int event, int argc, const std::string& extra = "") {
  std::string s =
      "function \"menu.package\" " + std::to_string(event) + " " + std::to_string(argc) + " 0\n";
  // The format module takes its first value from the top of the stack.
  for (int i = argc - 1; i >= 0; --i)
    s += "  push 0\n  push " + std::to_string(i) + "\n  read.frame\n";
  std::string format = "ev " + std::to_string(event);
  for (int i = 0; i < argc; ++i) format += " %d";
  s += "  pushs \"" + format + "\"\n  push " + std::to_string(argc) +
       "\n  push 0\n  push 2\n  callm\n  push 16\n  push 0\n  callm\n";
  return s + extra + "  return\nend function\n";
}

// The arguments each event carries.
int ArgumentsOf(int event) {
  if (event == 1) return 2;
  if (event == 2 || event == 4) return 2;
  if (event == 3 || event >= 17) return 0;
  if (event == 8) return 1;
  return 3;
}

// Handler 10 stops the screen with 0. Handler 8 resets the wheel after its
// third run (local 0 counts them).
std::string Package(const std::set<int>& events, const std::map<int, int>& argc_override = {}) {
  std::string s = ".source \"menu\"\n.locals 1\n";
  for (int event : events) {
    const auto found = argc_override.find(event);
    const int argc = found != argc_override.end() ? found->second : ArgumentsOf(event);
    std::string extra;
    if (event == 10) extra = "  call 12 4 \"menu\" 0\n";
    if (event == 8) {
      extra =
          "  push 0\n  push 0\n  read.script\n  push 1\n  add\n  push 0\n  assign.script\n"
          "  push 0\n  push 0\n  read.script\n  push 3\n  lt\n  jz reset\n  return\n"
          "reset:\n  call 19 5 0\n";
    }
    s += Handler(event, argc, extra);
  }
  return s + "end\n";
}

std::set<int> AllBut(std::set<int> left_out) {
  std::set<int> events;
  for (int e = 1; e <= 21; ++e) {
    if (!left_out.count(e)) events.insert(e);
  }
  return events;
}

// Loads the package, pushes 1 then 2 and starts it; shows "back" and what the
// stop left on the stack.
std::string Startup(const std::string& before = "", const std::string& after = "") {
  return "call 12 0 0 \"menu.package\"\n" + before +
         "push 1\npush 2\ncall 12 3 \"menu\"\n"
         "pushs \"back %d\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n" +
         after + "end\n";
}

struct Box {
  int frame;
  std::string text;  // the first line
  bool operator==(const Box&) const = default;
};

struct Result {
  int status = -1;
  std::vector<Box> boxes;
  std::vector<std::string> messages;
  std::string end;
  std::string out;
  std::string err;
};

Result RunVumaRun(const GameFolder& game, const std::string& events, int ms_per_frame = 1,
                  int frames = 20000) {
  std::ofstream(game.dir() / "input.events") << events;
  const test_support::TempFolder scratch("vuma-package-err");
  const std::string command =
      "XDG_RUNTIME_DIR='" + game.dir().string() + "' " + std::string(VUMA_RUN_EXE) + " '" +
      game.dir().string() + "' --save-dir '" + (game.dir() / "save").string() + "' --frames " +
      std::to_string(frames) + " --ms-per-frame " + std::to_string(ms_per_frame) + " --events '" +
      (game.dir() / "input.events").string() + "' 2>'" + (scratch.path() / "err").string() + "'";
  const test_support::CommandOutput ran = test_support::RunCommand(command);
  Result r;
  r.status = ran.status;
  r.out = ran.out;
  r.err = scratch.read("err");
  static const std::regex box(R"(messagebox (\d+) \d+ -?\d+ (.*))");
  static const std::regex end(R"(end \d+ (\w+))");
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, box)) {
      const std::string text = m[2];
      r.boxes.push_back({std::stoi(m[1]), text.substr(0, text.find("\\n"))});
      r.messages.push_back(r.boxes.back().text);
    } else if (std::regex_match(line, m, end)) {
      r.end = m[1];
    }
  }
  return r;
}

using Lines = std::vector<std::string>;

// The pointer rests at (100, 200) from frame 1 on; Escape at the end stops
// the screen.
constexpr const char kPointer[] = "1 mousemove 100 200\n";

struct Case {
  const char* name;
  std::set<int> handlers;
  std::string events;
  Lines expected;
  int ms_per_frame;
  std::string before;  // start-up code before the package starts
};

TEST(PackageScreenE2E, EventsReachTheirHandlers) {
  const std::set<int> no_idle = AllBut({2});
  const Case cases[] = {
      {"only handlers 1, 3 and 10: presses latch and release silently",
       {1, 3, 10},
       std::string(kPointer) +
           "20 mousedown left\n30 mouseup left\n40 keydown 0x1C\n50 keyup 0x1C\n"
           "60 touchdown 5 5\n70 touchup 5 5\n80 wheel 1\n100 keydown 0x01\n",
       {"ev 1 2 1", "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       ""},
      {"Enter with left down fires only the left button; Enter alone fires 9",
       no_idle,
       std::string(kPointer) +
           "20 mousedown left\n21 keydown 0x1C\n60 mouseup left\n100 keyup 0x1C\n"
           "150 keydown 0x9C\n180 keyup 0x9C\n220 keydown 0x01\n",
       {"ev 1 2 1", "ev 6 100 200 1", "ev 6 100 200 0", "ev 9 100 200 1", "ev 9 100 200 0",
        "ev 9 100 200 1", "ev 9 100 200 0", "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       ""},
      {"Backspace and the arrows; numeric-pad 0 is Escape",
       no_idle,
       std::string(kPointer) +
           "20 keydown 0x0E\n40 keyup 0x0E\n80 keydown 0xC8\n100 keyup 0xC8\n"
           "140 keydown 0xD0\n160 keyup 0xD0\n200 keydown 0xCB\n220 keyup 0xCB\n"
           "260 keydown 0xCD\n280 keyup 0xCD\n320 keydown 0x52\n",
       {"ev 1 2 1", "ev 11 100 200 1", "ev 11 100 200 0", "ev 12 100 200 1", "ev 12 100 200 0",
        "ev 13 100 200 1", "ev 13 100 200 0", "ev 14 100 200 1", "ev 14 100 200 0",
        "ev 15 100 200 1", "ev 15 100 200 0", "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       ""},
      {"right button",
       no_idle,
       std::string(kPointer) + "20 mousedown right\n60 mouseup right\n100 keydown 0x01\n",
       {"ev 1 2 1", "ev 7 100 200 1", "ev 7 100 200 0", "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       ""},
      {"Ctrl is the skip button only in ctrl mode",
       no_idle,
       std::string(kPointer) +
           "20 keydown 0x1D\n60 keyup 0x1D\n100 keydown 0x9D\n140 keyup 0x9D\n200 keydown 0x01\n",
       {"ev 1 2 1", "ev 16 100 200 1", "ev 16 100 200 0", "ev 16 100 200 1", "ev 16 100 200 0",
        "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       "call 0 2 0x200 1\n"},
      {"without ctrl mode Ctrl fires nothing",
       no_idle,
       std::string(kPointer) + "20 keydown 0x1D\n60 keyup 0x1D\n100 keydown 0x01\n",
       {"ev 1 2 1", "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       ""},
      {"the wheel fires 8 every cycle until the handler resets the count",
       no_idle,
       std::string(kPointer) + "20 wheel -1\n200 keydown 0x01\n",
       {"ev 1 2 1", "ev 8 -1", "ev 8 -1", "ev 8 -1", "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       ""},
      {"a key that is down holds the wheel back",
       no_idle,
       std::string(kPointer) + "20 keydown 0x0E\n22 wheel 2\n100 keyup 0x0E\n250 keydown 0x01\n",
       {"ev 1 2 1", "ev 11 100 200 1", "ev 11 100 200 0", "ev 8 1", "ev 8 1", "ev 8 1",
        "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       ""},
      {"a tap",
       no_idle,
       std::string(kPointer) + "20 touchdown 300 300\n40 touchup 300 300\n100 keydown 0x01\n",
       {"ev 1 2 1", "ev 4 100 200", "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       ""},
      {"four flicks",
       AllBut({2, 5}),
       std::string(kPointer) + "40 touchdown 300 300\n46 touchmove 300 100\n46 touchup 300 100\n"
                               "80 touchdown 300 100\n86 touchmove 300 300\n86 touchup 300 300\n"
                               "120 touchdown 300 300\n126 touchmove 100 300\n126 touchup 100 300\n"
                               "160 touchdown 100 300\n166 touchmove 300 300\n166 touchup 300 300\n"
                               "200 keydown 0x01\n",
       {"ev 1 2 1", "ev 19", "ev 20", "ev 17", "ev 18", "ev 10 100 200 1", "ev 3", "back 0"},
       10,
       ""},
      // The touch lands, moves and lifts while the open handler runs: the
      // first step that sees it sees a move. It still ends as a flick, and
      // the screen goes on hearing other input.
      {"a flick no step saw land",
       AllBut({2, 5}),
       std::string(kPointer) + "5 touchdown 300 300\n5 touchmove 300 100\n5 touchup 300 100\n"
                               "100 keydown 0x01\n",
       {"ev 1 2 1", "ev 19", "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       ""},
      {"a flick no step saw land, with a drag handler",
       no_idle,
       std::string(kPointer) + "5 touchdown 300 300\n5 touchmove 300 100\n5 touchup 300 100\n"
                               "150 keydown 0x01\n",
       {"ev 1 2 1", "ev 5 100 200 1", "ev 19", "ev 5 100 200 0", "ev 10 100 200 1", "ev 3",
        "back 0"},
       1,
       ""},
      {"a drag",
       no_idle,
       std::string(kPointer) + "20 touchdown 300 300\n40 touchmove 340 300\n60 touchmove 400 300\n"
                               "300 touchup 400 300\n400 keydown 0x01\n",
       {"ev 1 2 1", "ev 5 100 200 1", "ev 5 100 200 0", "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       ""},
      {"mouse and touch at once: the held button keeps the touch out",
       no_idle,
       std::string(kPointer) +
           "20 mousedown left\n30 touchdown 300 300\n40 touchup 300 300\n60 mouseup left\n"
           "100 keydown 0x01\n",
       {"ev 1 2 1", "ev 6 100 200 1", "ev 6 100 200 0", "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       ""},
      {"keys no binding knows",
       no_idle,
       std::string(kPointer) + "20 keydown 0x1E\n30 keydown 0x39\n40 keyup 0x1E\n50 keyup 0x39\n"
                               "100 keydown 0x01\n",
       {"ev 1 2 1", "ev 10 100 200 1", "ev 3", "back 0"},
       1,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.AddScript("menu.package", Package(c.handlers));
    game.AddScript("start.scd", Startup(c.before));
    game.Write("start.scd", /*packed=*/true);
    const Result r = RunVumaRun(game, c.events, c.ms_per_frame);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.end, "empty") << r.out;
    EXPECT_EQ(r.messages, c.expected) << r.out;
  }
}

// Holding the left button over three cycles of a screen with an idle
// handler. Handler 2 takes 16 frames (its instructions, one a frame), so a
// cycle is 19 frames. The press fires 6 once; while the button is held every
// step 0 fires the idle event; the release fires 6 with 0 in the next step 0
// instead of the idle event, whose next run comes a whole cycle later.
TEST(PackageScreenE2E, HoldingTheLeftButtonFiresOncePerPressAndRelease) {
  GameFolder game;
  game.AddScript("menu.package", Package(AllBut({})));
  game.AddScript("start.scd", Startup());
  game.Write("start.scd", /*packed=*/true);
  const Result r = RunVumaRun(
      game, std::string(kPointer) + "60 mousedown left\n130 mouseup left\n200 keydown 0x01\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.boxes, (std::vector<Box>{{24, "ev 1 2 1"},
                                       {40, "ev 2 100 200"},
                                       {59, "ev 2 100 200"},
                                       {79, "ev 6 100 200 1"},
                                       {96, "ev 2 100 200"},
                                       {115, "ev 2 100 200"},
                                       {134, "ev 2 100 200"},
                                       {156, "ev 6 100 200 0"},
                                       {172, "ev 2 100 200"},
                                       {191, "ev 2 100 200"},
                                       {210, "ev 2 100 200"},
                                       {230, "ev 10 100 200 1"},
                                       {237, "ev 3"},
                                       {245, "back 0"}}))
      << r.out;
}

// Without an idle handler a cycle is four frames and keys are read only in
// its third step: of four presses of one frame each, starting on four
// consecutive frames, exactly one is seen.
TEST(PackageScreenE2E, AnIdleCycleTakesFourFrames) {
  int seen = 0;
  for (int first = 100; first < 104; ++first) {
    SCOPED_TRACE(first);
    GameFolder game;
    game.AddScript("menu.package", Package({1, 3, 10}));
    game.AddScript("start.scd", Startup());
    game.Write("start.scd", /*packed=*/true);
    const Result r = RunVumaRun(game,
                                std::string(kPointer) + std::to_string(first) + " keydown 0x01\n" +
                                    std::to_string(first + 1) + " keyup 0x01\n",
                                1, 400);
    if (r.end == "empty") {
      ++seen;
      EXPECT_EQ(r.messages, (Lines{"ev 1 2 1", "ev 10 100 200 1", "ev 3", "back 0"})) << r.out;
    } else {
      EXPECT_EQ(r.end, "limit") << r.out;
    }
  }
  EXPECT_EQ(seen, 1);
}

std::string LargeWindow(const GameFolder& game) {
  std::string settings = game.SystemInfo("start.scd", true);
  const std::string window = "\"Window\": {\"width\": 640, \"height\": 480}";
  settings.replace(settings.find(window), window.size(),
                   "\"Window\": {\"width\": 1280, \"height\": 960}");
  return settings;
}

std::string ShowTop(const std::string& format) {
  return "pushs \"" + format + "\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}

TEST(PackageScreenE2E, OpeningStoppingAndBadInput) {
  const std::set<int> no_idle = AllBut({2});
  // Handler 9 starts the screen again while it runs; or never ends.
  const std::string restarting = Package({1, 3, 10}).substr(0, Package({1, 3, 10}).size() - 4) +
                                 Handler(9, 3, "  call 12 3 \"menu\"\n") + "end\n";
  const std::string looping = Package({1, 3, 10}).substr(0, Package({1, 3, 10}).size() - 4) +
                              Handler(9, 3, "forever:\n  jmp forever\n") + "end\n";
  const struct {
    const char* name;
    std::string package;
    std::string startup;
    std::string events;
    Lines expected;
    std::string end;
    bool large_window;
  } cases[] = {
      {"a handler without parameters gets an empty frame",
       Package(no_idle, {{6, 0}}),
       Startup(),
       std::string(kPointer) + "20 mousedown left\n40 mouseup left\n100 keydown 0x01\n",
       {"ev 1 2 1", "ev 6", "ev 6", "ev 10 100 200 1", "ev 3", "back 0"},
       "empty",
       false},
      {"fewer values than the open handler declares: the box, then integer 0",
       Package(no_idle, {{1, 4}}),
       Startup(),
       std::string(kPointer) + "100 keydown 0x01\n",
       {"Stack does not exist.", "ev 1 2 1 0 0", "ev 10 100 200 1", "ev 3", "back 0"},
       "empty",
       false},
      {"a package without function 1 takes nothing from the stack",
       Package(AllBut({1, 2})),
       Startup("", ShowTop("left %d") + ShowTop("left %d")),
       std::string(kPointer) + "100 keydown 0x01\n",
       {"ev 10 100 200 1", "ev 3", "back 0", "left 2", "left 1"},
       "empty",
       false},
      {"started again after its end",
       Package({1, 3, 10}),
       Startup("", "push 3\npush 4\ncall 12 3 \"menu\"\n" + ShowTop("again %d")),
       std::string(kPointer) + "100 keydown 0x01\n101 keyup 0x01\n200 keydown 0x01\n",
       {"ev 1 2 1", "ev 10 100 200 1", "ev 3", "back 0", "ev 1 4 3", "ev 10 100 200 1", "ev 3",
        "again 0"},
       "empty",
       false},
      {"started again by its own handler",
       restarting,
       Startup(),
       std::string(kPointer) + "100 keydown 0x1C\n",
       {"ev 1 2 1", "ev 9 100 200 1", "Plugin menu.package is in use.", "ev 3"},
       "error",
       false},
      {"a handler that never ends holds the screen",
       looping,
       Startup(),
       std::string(kPointer) + "100 keydown 0x1C\n200 keydown 0x01\n",
       {"ev 1 2 1", "ev 9 100 200 1", "ev 3"},
       "limit",
       false},
      {"a package with no handlers waits",
       ".source \"menu\"\nend\n",
       Startup(),
       std::string(kPointer) + "20 mousedown left\n40 mouseup left\n100 keydown 0x01\n",
       {},
       "limit",
       false},
      {"a window at twice the logical size: positions stay logical",
       Package(no_idle),
       Startup(),
       "1 mousemove 101 201\n20 mousedown left\n40 mouseup left\n100 keydown 0x01\n",
       {"ev 1 2 1", "ev 6 101 201 1", "ev 6 101 201 0", "ev 10 101 201 1", "ev 3", "back 0"},
       "empty",
       true},
  };
  // A run that ends otherwise (an error, the frame limit) still ends the
  // screen on its way out: its close handler runs last.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.AddScript("menu.package", c.package);
    game.AddScript("start.scd", c.startup);
    game.Write("start.scd", /*packed=*/true);
    if (c.large_window) std::ofstream(game.dir() / "SystemInfo.json") << LargeWindow(game);
    const Result r = RunVumaRun(game, c.events, 1, 1000);
    EXPECT_EQ(r.end, c.end) << r.out << r.err;
    EXPECT_EQ(r.status, c.end == "empty" ? 0 : c.end == "error" ? 1 : 3) << r.out;
    EXPECT_EQ(r.messages, c.expected) << r.out;
  }
}

}  // namespace

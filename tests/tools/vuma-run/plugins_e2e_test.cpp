// Script plug-ins end to end: game folders with libraries, packages, tasks
// and hook libraries, assembled with scdb-asm and run through vuma-run. The
// printed message boxes (their first lines; the rest is the script trace) and
// the end line tell what the plug-ins did.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;

// Shows the value on top of the stack formatted with `format` (module 2 sub 0
// formats it, module 0 sub 16 shows it).
std::string Show(const std::string& format) {
  return "pushs \"" + format + "\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}
std::string Say(const std::string& text) { return "call 0 16 \"" + text + "\"\n"; }

struct Result {
  int status = -1;
  std::vector<std::string> messages;  // first lines of the boxes, as printed
  std::vector<std::string> traces;    // what followed the first line
  std::vector<std::string> texts;     // whole texts, as printed
  std::string end;                    // "empty", "quit", "error", "limit"
  std::string out;
};

Result RunPlugins(const GameFolder& game, const std::string& events = "") {
  vuma_run::RunOptions options = test_game::Options(game);
  if (!events.empty()) {
    const fs::path file = game.dir() / "events.txt";
    std::ofstream(file) << events;
    options.events_file = file.string();
  }
  const test_game::RunOutput run = test_game::RunGameFolder(options);
  Result r;
  r.status = run.status;
  r.out = run.out;
  static const std::regex box(R"(messagebox \d+ \d+ -?\d+ (.*))");
  static const std::regex end(R"(end \d+ (\w+))");
  for (const std::string& line : run.lines) {
    std::smatch m;
    if (std::regex_match(line, m, box)) {
      const std::string text = m[1];
      const size_t cut = text.find("\\n");
      r.messages.push_back(text.substr(0, cut));
      r.texts.push_back(text);
      r.traces.push_back(cut == std::string::npos ? std::string() : text.substr(cut));
    } else if (std::regex_match(line, m, end)) {
      r.end = m[1];
    }
  }
  return r;
}

// util.lib: 0 (A, B) -> A - B, run nested; 1 writes "changed" through its
// reference argument; 2 (call mode 0) hands a reference to its local 0 to 1
// and shows what it reads back.
constexpr const char* kUtil =
    R"(
.source "util"
.locals 1
    function "util" 0 2 1
        push 0
        push 1
        read.frame
        push 0
        push 0
        read.frame
        sub
        return
    end function
    function "util" 1 1 1
        pushs "changed"
        push 0
        assign.frame
        return
    end function
    function "util" 2 0 0
        pushs "before"
        push 0
        assign.script
        push 0
        push 0
        read.script
        push 1
        pushs "util"
        push 2
        push 11
        callm
        push 0
        push 0
        read.script
)"
    "        pushs \"ref=%s\"\n        push 1\n        push 0\n        push 2\n"
    "        callm\n        push 16\n        push 0\n        callm\n"
    "        return\n    end function\n    end\n";

// counter.thread: 0 (start) zeroes the count, 1 adds one to local 0, 2 shows
// local 0.
constexpr const char* kCounter = R"(
.locals 1
    function "counter.thread" 0 0 1
        push 0
        push 0
        assign.script
        return
    end function
    function "counter.thread" 1 0 1
        push 0
        push 0
        read.script
        push 1
        add
        push 0
        assign.script
        return
    end function
    function "counter.thread" 2 0 1
        push 0
        push 0
        read.script
)"
                                 "        pushs \"count=%d\"\n        push 1\n        push 0\n"
                                 "        push 2\n        callm\n        push 16\n        push 0\n"
                                 "        callm\n        return\n    end function\n    end\n";

// menu.package: 0 runs at load, 1 opens the screen and closes it at once with
// its argument (or, for 0, with a reference to a local holding "bye"), 3 says
// the screen ended.
constexpr const char* kMenu = R"(
.locals 1
    function "menu.package" 0 0 1
        call 0 16 "menu init"
        return
    end function
    function "menu.package" 1 1 1
        call 0 16 "menu open"
        push 0
        push 0
        read.frame
        jz by_reference
        push 0
        push 0
        read.frame
        pushs "menu"
        push 4
        push 12
        callm
        return
    by_reference:
        pushs "bye"
        push 0
        assign.script
        push 0
        push 0
        read.script
        pushs "menu"
        push 4
        push 12
        callm
        return
    end function
    function "menu.package" 3 0 1
        call 0 16 "menu closed"
        return
    end function
    end
)";

// hook.lib: loaded once (says so), 0 is the quit hook (serves the request
// itself), 1 and 5 say who they are.
constexpr const char* kHook = R"(
    call 0 16 "hook loaded"
    function "hook" 0 0 0
        call 0 16 "hook quit"
        call 1 2 1
        return
    end function
    function "hook" 1 0 0
        call 0 16 "hook 1"
        return
    end function
    function "hook" 5 0 0
        call 0 16 "hook 5"
        return
    end function
    end
)";

void AddPlugins(GameFolder& game) {
  game.AddScript("util.lib", kUtil);
  game.AddScript("counter.thread", kCounter);
  game.AddScript("menu.package", kMenu);
  game.AddScript("hook.lib", kHook);
}

TEST(PluginsE2E, EveryKindRunsInOneGame) {
  GameFolder game;
  AddPlugins(game);
  game.AddScript("start.scd",
                 // Libraries: the query before and after loading, loading twice,
                 // a call by value and one by reference.
                 "call 11 0 1 \"util\"\n" + Show("loaded=%d") +
                     "call 11 0 0 \"util.lib\"\ncall 11 0 0 \"util.lib\"\n"
                     "call 11 0 1 \"util\"\n" +
                     Show("loaded=%d") + "call 11 2 \"util\" 0 3 10\n" + Show("sub=%d") +
                     "call 11 2 \"util\" 2\n" +
                     // A package screen, twice: closed with 5, then with a reference.
                     "call 12 0 0 \"menu.package\"\n"
                     "call 12 3 \"menu\" 5\n" +
                     Show("result=%d") + "call 12 3 \"menu\" 0\n" + Show("result=%s") +
                     // Two tasks from one file: c1 runs for 1000 ms (ten runs of an
                     // interval of 100, the first at once), c2 five frames longer
                     // and then 500 ms more.
                     "call 14 0 0 \"counter.thread\" \"c1.thread\"\n"
                     "call 14 0 0 \"counter.thread\" \"c2.thread\"\n"
                     "call 14 3 \"c2.thread\" 100\ncall 14 3 \"c1.thread\" 100\n"
                     "call 0 9 1000\ncall 14 2 \"c1\" 2\ncall 14 4 \"c1.thread\"\n"
                     "call 0 9 500\ncall 14 2 \"c2\" 2\ncall 14 4 \"c2.thread\"\n"
                     // Stopping a task never started, and one stopped: nothing to say.
                     "call 14 4 \"c1.thread\"\n"
                     "call 14 2 \"c1\" 2\n"
                     // Hooks: one file under two numbers, then a run as a run object.
                     "call 1 0 5 \"Hook.LIB\"\ncall 1 0 1 \"hook.lib\"\n"
                     "call 1 0 2 \"menu.package\"\n"
                     "call 1 1 5\n" +
                     Say("after hook") + "end\n");
  game.Write();
  const Result r = RunPlugins(game);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.end, "empty");
  EXPECT_EQ(r.messages,
            (std::vector<std::string>{
                "loaded=0", "loaded=1", "sub=7", "ref=changed", "menu init", "menu open",
                "menu closed", "result=5", "menu open", "menu closed", "result=bye", "count=10",
                "count=16", "count=0", "hook loaded",
                "Hook の登録はファンクションファイルを指定してください", "hook 5", "after hook"}))
      << r.out;
}

TEST(PluginsE2E, TheQuitHookRunsInsteadOfTheQuitQuestion) {
  GameFolder game;
  AddPlugins(game);
  game.AddScript("start.scd", "call 1 0 0 \"hook.lib\"\ncall 0 9 100\n" + Say("went on") + "end\n");
  game.Write();
  const Result r = RunPlugins(game, "20 close\n60 close\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.messages,
            (std::vector<std::string>{"hook loaded", "hook quit", "hook quit", "went on"}))
      << r.out;
}

TEST(PluginsE2E, ATaskRunsOnTheSecondFrameValueStack) {
  GameFolder game;
  AddPlugins(game);
  // probe.thread's function 1 shows the type of argument 0 of the frame values
  // in use, and then calls a library function of its own, which gets its
  // argument table there. The main script meanwhile waits inside a library
  // function whose argument 0 is the text "main".
  game.AddScript("probe.thread",
                 "function \"probe.thread\" 1 0 1\n"
                 "  push 1\n  push 0\n  read.frame\n" +
                     Show("type=%d") + "  call 11 2 \"util\" 0 3 10\n" + Show("sub=%d") +
                     "  call 14 4 \"probe.thread\"\n  return\nend function\nend\n");
  game.AddScript("wait.lib",
                 "function \"wait\" 0 1 0\n  call 0 9 50\n  push 1\n  push 0\n  read.frame\n" +
                     Show("main type=%d") + "  return\nend function\nend\n");
  game.AddScript("start.scd",
                 "call 11 0 0 \"util.lib\"\ncall 11 0 0 \"wait.lib\"\n"
                 "call 14 0 0 \"probe.thread\" \"probe.thread\"\n"
                 "call 14 3 \"probe.thread\" 10\ncall 11 2 \"wait\" 0 \"main\"\nend\n");
  game.Write();
  const Result r = RunPlugins(game);
  EXPECT_EQ(r.status, 0) << r.out;
  // The task found no frame values of its own (the read's error and a 0), not
  // the waiting function's text; it stopped itself during its own run.
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Plugin probe.thread is a registered.",
                                                  "Variable 0 of scope 3 does not exist.", "type=0",
                                                  "sub=7", "main type=1"}))
      << r.out;
}

TEST(PluginsE2E, MenuCommandsRunTheirHooks) {
  GameFolder game;
  // Each hook says who it is and serves its request (title 2, configuration
  // 4, game menu command 0x10).
  std::string hooks;
  for (const auto& [id, mask] : {std::pair{1, 2}, {2, 4}, {8, 0x10}}) {
    hooks += "function \"menu\" " + std::to_string(id) + " 0 0\n" +
             Say("hook " + std::to_string(id)) + "  call 1 2 " + std::to_string(mask) +
             "\n  return\nend function\n";
  }
  game.AddScript("menu.lib", hooks + "end\n");
  game.AddScript("start.scd",
                 "call 1 0 1 \"menu.lib\"\ncall 1 0 2 \"menu.lib\"\ncall 1 0 8 \"menu.lib\"\n"
                 "call 0 2 0x08 1\ncall 0 9 200\n" +
                     Say("went on") + "end\n");
  game.Write();
  // Title, configuration (allowed by flag 0x08), and a game menu command.
  const Result r = RunPlugins(game, "60 command 40001\n100 command 40006\n140 command 30003\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.messages, (std::vector<std::string>{"hook 1", "hook 2", "hook 8", "went on"}))
      << r.out;
}

// One refusal per game: the message's first line, and the game ends with it.
TEST(PluginsE2E, RefusalsGiveTheirMessageWithTheTrace) {
  const struct {
    const char* name;
    std::string code;
    std::string first_line;
  } cases[] = {
      {"unregistered id", "call 11 0 0 \"util.lib\"\ncall 11 2 \"util\" 3",
       "Plugin util.lib ID:3 is an unregistered function."},
      {"open twice", "call 12 0 0 \"twice.package\"\ncall 12 3 \"twice\"",
       "Plugin twice.package is in use."},
      {"close never opened", "call 12 0 0 \"menu.package\"\ncall 12 4 \"menu\" 1",
       "Plugin menu.package は使用できません"},
      {"close never loaded", "call 12 4 \"none\" 1", "Plugin none.package is an unregistered."},
      {"start twice",
       "call 14 0 0 \"counter.thread\" \"c.thread\"\ncall 14 3 \"c.thread\" 100\n"
       "call 14 3 \"c.thread\" 100",
       "Plugin c.thread is in use."},
      {"start unregistered", "call 14 3 \"c.thread\" 100", "Plugin c.thread is an unregistered."},
      {"user animation unregistered", "call 13 3 \"fx\"", "Plugin fx.anime is an unregistered."},
      {"missing file", "call 11 0 0 \"none.lib\"",
       "none.lib\\nファイルが見つかりません\\nstart.scd("},
      {"damaged file", "call 11 0 0 \"bad.lib\"", "bad.lib\\nスクリプトファイルが壊れています"},
      // Plug-ins never come from the save folder, also when it lies in the
      // game folder; nor from outside the game folder.
      {"save folder", "call 11 0 0 \"save/evil.lib\"", "save/evil.lib\\nファイルが見つかりません"},
      {"save folder, other case", "call 11 0 0 \"SAVE\\\\Evil.lib\"",
       "SAVE\\\\Evil.lib\\nファイルが見つかりません"},
      {"save macro", "call 11 0 0 \"%save%/evil.lib\"",
       "%save%/evil.lib\\nファイルが見つかりません"},
      {"script from the save folder", "call 10 0 \"save/evil.lib\"",
       "save/evil.lib\\nファイルが見つかりません"},
      {"parent folder", "call 11 0 0 \"../util.lib\"", "../util.lib\\nファイルが見つかりません"},
      {"hook from the save folder", "call 1 0 0 \"save/evil.lib\"",
       "save/evil.lib\\nファイルが見つかりません"},
      {"task from the save folder", "call 14 0 0 \"save/evil.lib\" \"t\"",
       "save/evil.lib\\nファイルが見つかりません"},
      // A hook library in a folder is loaded under "sys/hook2.lib", so its
      // functions (defined under "hook2.lib") find no plug-in, and the hook
      // calls "hook2.lib".
      {"folder hook", "call 1 0 4 \"Sys\\\\Hook2.lib\"\ncall 1 1 4",
       "Plugin hook2.lib is an unregistered.\\n"},
      // A library that calls itself run nested, without end.
      {"nesting cap", "call 11 0 0 \"rec.lib\"\ncall 11 2 \"rec\" 0",
       "Nested script calls are too deep.\\n"},
  };
  for (const auto& c : cases) {
    if (c.first_line.empty()) continue;
    SCOPED_TRACE(c.name);
    GameFolder game;
    AddPlugins(game);
    game.AddScript("start.scd", c.code + "\n" + Say("not reached") + "end\n");
    game.AddScript(
        "twice.package",
        ".source \"twice\"\nfunction \"twice.package\" 1 0 1\n  call 12 3 \"twice\"\n"
        "  return\nend function\nend\n");
    game.AddRawScript("bad.lib", {'S', 'C', 'D', 'B', 1, 0});
    game.AddScript("sys/hook2.lib", "function \"hook2\" 4 0 0\n  return\nend function\nend\n");
    game.AddScript("save/evil.lib", "call 0 16 \"evil ran\"\nend\n");
    game.AddScript("rec.lib",
                   "function \"rec\" 0 0 1\n  call 11 2 \"rec\" 0\n  return\nend function\nend\n");
    game.Write();
    const Result r = RunPlugins(game);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.end, "error");
    ASSERT_FALSE(r.messages.empty()) << r.out;
    EXPECT_EQ(r.texts.back().rfind(c.first_line, 0), 0u) << r.out;
    // The open handler runs in a frame of its own above the waiting script.
    const char* where = std::string(c.name) == "open twice" ? "twice(" : "start.scd(";
    EXPECT_NE(r.traces.back().find(where), std::string::npos) << r.out;
    if (std::string(c.name) == "folder hook") {
      // The load's own refusal came first, in a plain box.
      ASSERT_EQ(r.messages.size(), 2u) << r.out;
      EXPECT_EQ(r.texts[0], "Plugin hook2.lib is an unregistered.");
    }
  }
}

}  // namespace

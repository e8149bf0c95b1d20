// Extension 10 (package screens that react to style widgets by name) in whole
// games run headless in-process through module 100. The game loads ui/menu.style (a
// group "menu" of buttons start, load and quit at (20, 10), (20, 18), (20, 26),
// 8 x 6 each, and a button "solo" at (40, 30)) and registers menu.package,
// whose functions 30, 31 and 32 show their arguments in a box; function 30
// also sets the hovered button's state, so captured frames show it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "extension/ex_func_package.h"
#include "tests/support/png_files.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tests/ui/style_game.h"
#include "tests/ui/style_test_support.h"

namespace {

namespace fs = std::filesystem;
using style_test::kFrames;
using test_game::GameFolder;

// ---- the spec parser ----

TEST(ExPackageSpec, ScriptSpecsAreCheckedBeforeUse) {
  struct Case {
    const char* spec;
    bool valid;
    const char* file_name;
    int32_t id;
  } cases[] = {
      {"pack:menu:30", true, "menu.package", 30},
      {"lib:util:2", true, "util.lib", 2},
      {"task:clock:1", true, "clock.thread", 1},
      {"anm:fx:0", true, "fx.anime", 0},
      {"other:raw.bin:7", true, "raw.bin", 7},  // any other kind: the name unchanged
      {"pack:menu:-1", true, "menu.package", -1},
      {"pack:menu:2147483647", true, "menu.package", 2147483647},
      // Fewer or more parts, empty parts, and ids that are not 32-bit decimals.
      {"", false, "", 0},
      {"pack:menu", false, "", 0},
      {"pack", false, "", 0},
      {"pack:menu:1:2", false, "", 0},
      {":menu:1", false, "", 0},
      {"pack::1", false, "", 0},
      {"pack:menu:", false, "", 0},
      {"pack:menu:x", false, "", 0},
      {"pack:menu:0x10", false, "", 0},
      {"pack:menu: 1", false, "", 0},
      {"pack:menu:+1", false, "", 0},
      {"pack:menu:2147483648", false, "", 0},
      {"pack:menu:99999999999999999999", false, "", 0},
  };
  for (const Case& c : cases) {
    expackage::ScriptTarget target;
    EXPECT_EQ(expackage::ParseScriptSpec(CStringUTF8(c.spec), target), c.valid) << c.spec;
    if (c.valid) {
      EXPECT_EQ(target.file_name.str(), c.file_name) << c.spec;
      EXPECT_EQ(target.id, c.id) << c.spec;
    }
  }
}

// ---- whole games ----

struct Box {
  int frame;
  std::string text;  // the first line
};

struct Result {
  int status = -1;
  std::vector<Box> boxes;
  std::string out;
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Box& b : boxes) texts.push_back(b.text);
    return texts;
  }
};

// Shows the value on top of the stack formatted by `format`.
std::string Show(const std::string& format) {
  return "pushs \"" + format + "\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}

// Function `id` of menu.package: shows `format` with its `argc` arguments.
// `extra` runs after the box.
std::string Function(int id, int argc, const std::string& format, const std::string& extra = "") {
  std::string s = "function \"menu.package\" " + std::to_string(id) + " " + std::to_string(argc) +
                  " 0\n";
  for (int i = argc - 1; i >= 0; --i) s += "  push 0\n  push " + std::to_string(i) + "\n  read.frame\n";
  s += "  pushs \"" + format + "\"\n  push " + std::to_string(argc) +
       "\n  push 0\n  push 2\n  callm\n  push 16\n  push 0\n  callm\n";
  return s + extra + "  return\nend function\n";
}

// Function 30's tail: state (argument 1) of the widget named by argument 0 in
// "menu", unless the name is empty or names another package's widget.
constexpr const char kSetState[] =
    "  push 0\n  push 0\n  read.frame\n  pushs \"menu:start\"\n  eq\n"
    "  push 0\n  push 0\n  read.frame\n  pushs \"menu:load\"\n  eq\n  lor\n  jz skip\n"
    "  push 0\n  push 1\n  read.frame\n  push 0\n  push 0\n  read.frame\n"
    "  pushs \"menu\"\n  push 8\n  push 2\n  push 38\n  callm\n"
    "skip:\n";

struct Package {
  bool idle_handler = false;  // menu.package has its own function 2
  std::string enter;          // function 9's code after its box ("" : no function 9)
};

std::string PackageSource(const Package& p) {
  std::string s = ".source \"menu\"\n" + Function(30, 2, "hover %s %d", kSetState) +
                  Function(31, 4, "decide %s %d %d %d") + Function(32, 4, "cancel %s %d %d %d") +
                  Function(33, 2, "other hover %s %d") +
                  Function(10, 3, "close", "  call 100 10 4 \"menu\" 0\n");
  if (p.idle_handler) s += Function(2, 0, "idle");
  if (!p.enter.empty()) s += Function(9, 3, "enter %d %d %d", p.enter);
  return s + "end\n";
}

// Registration: mode 0, the file, the hit list and the three specs.
std::string Register(const std::string& hit_list, const std::string& hover = "pack:menu:30",
                     const std::string& decide = "pack:menu:31",
                     const std::string& cancel = "pack:menu:32") {
  return "call 100 10 0 0 \"menu.package\" \"" + hit_list + "\" \"" + hover + "\" \"" + decide +
         "\" \"" + cancel + "\"\n";
}

// Loads both style packages and shows menu (and other, which then covers it),
// registers, runs the screen and shows "back" with the value its close left.
std::string Startup(const std::string& registration, bool show_other = false) {
  return "call 38 0 0 \"ui/menu.style\" 0\ncall 38 0 0 \"ui/other.style\" 0\n"
         "call 38 1 0 \"menu\"\n" +
         std::string(show_other ? "call 38 1 0 \"other\"\n" : "") + registration +
         "call 100 10 3 \"menu\"\n" + Show("back %d") + "end\n";
}

// The style game with ui/menu.style and ui/other.style: the same widgets at
// the same places, in other.style named "grp", "begin" and so on.
void MakeGame(GameFolder& game, const std::string& startup, const Package& package,
              bool large_window) {
  game.AddScript("menu.package", PackageSource(package));
  style_test::WriteStyleGame(game, startup);
  fs::create_directories(game.dir() / "ui");
  const std::string menu = style_test::ReadFixture("menu.json");
  style_test::WriteGameFile(game, "ui/menu.style", menu);
  std::string other = std::regex_replace(menu, std::regex("\"menu\""), "\"grp\"");
  other = std::regex_replace(other, std::regex("\"start\""), "\"begin\"");
  style_test::WriteGameFile(game, "ui/other.style", other);
  style_test::WriteGameFile(
      game, "button.png", style_test::SolidBlocksPng(24, 6, 8, {kFrames[0], kFrames[1], kFrames[2]}));
  if (large_window) {
    std::ifstream in(game.dir() / "SystemInfo.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string settings = text.str();
    const std::string window = "\"Window\": {\"width\": 640, \"height\": 480}";
    settings.replace(settings.find(window), window.size(),
                     "\"Window\": {\"width\": 1280, \"height\": 960}");
    style_test::WriteGameFile(game, "SystemInfo.json", settings);
  }
}

Result RunMenu(const GameFolder& game, const std::string& events,
           std::vector<vuma_run::CaptureRequest> captures = {}, uint64_t frames = 4000) {
  std::ofstream(game.dir() / "input.events") << events;
  auto options = test_game::Options(game);
  options.frames = frames;
  options.events_file = (game.dir() / "input.events").string();
  options.captures = std::move(captures);
  const test_game::RunOutput ran = test_game::RunGameFolder(options);
  Result r;
  r.status = ran.status;
  r.out = ran.out;
  static const std::regex box(R"(messagebox (\d+) \d+ -?\d+ (.*))");
  for (const std::string& line : ran.lines) {
    std::smatch m;
    if (!std::regex_match(line, m, box)) continue;
    const std::string text = m[2];
    r.boxes.push_back({std::stoi(m[1]), text.substr(0, text.find("\\n"))});
  }
  return r;
}

using Texts = std::vector<std::string>;

// The pointer visits start, load, nothing and solo; then a left click and a
// right click on solo, and Escape (the package's own function 10) ends it.
#define VISITS_AND_CLICKS                  \
  "5 mousemove 22 12\n"                     \
  "300 mousemove 22 20\n"                   \
  "600 mousemove 300 300\n"                 \
  "900 mousemove 42 32\n"                   \
  "1200 mousedown left\n1300 mouseup left\n" \
  "1500 mousedown right\n1600 mouseup right\n"
constexpr const char kTour[] = VISITS_AND_CLICKS "1800 keydown 0x01\n1810 keyup 0x01\n";
// Keys held long enough for a poll step that an idle handler's script delays:
// Enter, then Escape.
constexpr const char kTourWithEnter[] = VISITS_AND_CLICKS
    "1700 keydown 0x1C\n1760 keyup 0x1C\n1800 keydown 0x01\n1860 keyup 0x01\n";
#undef VISITS_AND_CLICKS

size_t IndexOf(const Result& r, const std::string& text) {
  for (size_t i = 0; i < r.boxes.size(); ++i) {
    if (r.boxes[i].text == text) return i;
  }
  ADD_FAILURE() << "no box " << text << "\n" << r.out;
  return 0;
}

TEST(ExPackageScreen, HoverDecideAndCancelGetTheWidgetsName) {
  const Texts tour = {"hover  0",           "hover menu:start 1", "hover menu:start 0",
                      "hover menu:load 1",  "hover menu:load 0",  "hover  1",
                      "hover  0",           "hover solo 1",       "decide solo 42 32 1",
                      "decide solo 42 32 0", "cancel solo 42 32 1", "cancel solo 42 32 0",
                      "close",              "back 0"};
  // The arguments are logical pixels also in a window twice the screen's size.
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "1280 x 960 window" : "640 x 480 window");
    GameFolder game;
    MakeGame(game, Startup(Register("ui/menu.style")), {}, large);
    const fs::path start_frame = game.dir() / "start.png";
    const fs::path load_frame = game.dir() / "load.png";
    const Result r = RunMenu(game, kTour, {{280, start_frame.string()}, {580, load_frame.string()}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.Texts(), tour) << r.out;
    if (r.Texts() != tour) continue;
    // Leaving one widget and entering the next: the enter call comes with the
    // next idle step after the leave call's function has ended (its 24
    // instructions, then one poll step).
    for (const char* leave : {"hover menu:start 0", "hover menu:load 0", "hover  0"}) {
      const size_t i = IndexOf(r, leave);
      EXPECT_GT(r.boxes[i + 1].frame, r.boxes[i].frame) << leave;
      EXPECT_LT(r.boxes[i + 1].frame - r.boxes[i].frame, 60) << leave;
    }
    // The frames show the hovered button in its state 1.
    struct Shot {
      const fs::path& file;
      uint32_t start, load;
    } shots[] = {{start_frame, kFrames[1], kFrames[0]}, {load_frame, kFrames[0], kFrames[1]}};
    for (const Shot& shot : large ? std::span<const Shot>() : std::span<const Shot>(shots)) {
      const test_support::raster::Image image = test_support::ReadPng(shot.file);
      ASSERT_EQ(image.w, 640) << shot.file;
      EXPECT_EQ(image.at(24, 13), shot.start) << shot.file;
      EXPECT_EQ(image.at(24, 21), shot.load) << shot.file;
      EXPECT_EQ(image.at(24, 29), kFrames[0]) << shot.file;  // quit, never hovered
    }
  }
}

TEST(ExPackageScreen, OwnHandlersWinAndEmptySpecsCallNothing) {
  struct Case {
    const char* name;
    Package package;
    std::string registration;
    Texts expected;
  } cases[] = {
      {"its own idle handler: no hover calls at all",
       Package{true, ""},
       Register("ui/menu.style"),
       {"decide solo 42 32 1", "decide solo 42 32 0", "cancel solo 42 32 1",
        "cancel solo 42 32 0", "decide solo 42 32 1", "decide solo 42 32 0", "close", "back 0"}},
      {"empty specs: nothing is called",
       {},
       Register("ui/menu.style", "", "", ""),
       {"close", "back 0"}},
      {"a package with its own Enter handler keeps it; the decide spec gets the clicks",
       Package{false, "  call 100 10 4 \"menu\" 5\n"},
       Register("ui/menu.style", ""),
       {"decide solo 42 32 1", "decide solo 42 32 0", "cancel solo 42 32 1",
        "cancel solo 42 32 0", "enter 42 32 1", "back 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    MakeGame(game, Startup(c.registration), c.package, false);
    // Enter ends the screen before Escape when function 9 is there.
    const Result r = RunMenu(game, kTourWithEnter);
    EXPECT_EQ(r.status, 0) << r.out;
    // The idle handler's own box shows in every cycle; only the rest is compared.
    Texts texts;
    for (const std::string& t : r.Texts()) {
      if (t != "idle") texts.push_back(t);
    }
    EXPECT_EQ(texts, c.expected) << r.out;
  }
}

TEST(ExPackageScreen, TheHitListIsTestedInItsOrder) {
  struct Case {
    const char* hit_list;
    const char* first;  // the name hovered over start
  } cases[] = {
      {"ui/menu.style:ui/other.style", "menu:start"},
      {"ui/other.style:ui/menu.style", "grp:begin"},
      {"elsewhere\\\\other.bin:menu", "grp:begin"},  // folders and extensions are dropped
      // Empty parts, packages never loaded and ":" alone are passed over.
      {"::ui/none.style:ui/menu.style", "menu:start"},
      {":", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit_list);
    GameFolder game;
    MakeGame(game, Startup(Register(c.hit_list), /*show_other=*/true), {}, false);
    const Result r = RunMenu(game, "5 mousemove 22 12\n300 keydown 0x01\n305 keyup 0x01\n");
    EXPECT_EQ(r.status, 0) << r.out;
    const Texts expected = std::string(c.first).empty()
                               ? Texts{"close", "back 0"}
                               : Texts{"hover  0", "hover " + std::string(c.first) + " 1", "close",
                                       "back 0"};
    EXPECT_EQ(r.Texts(), expected) << r.out;
  }
}

TEST(ExPackageScreen, RegistrationQueriesAndTheStackAfterEveryCommand) {
  // Each command runs above a marker that must still be on top afterwards:
  // registering again keeps the first spec (hover stays function 30), the
  // query pushes its answer, commands 5 and 99 pop nothing more, and the
  // close leaves its value for the script that waited.
  const std::string before =
      "pushs \"mark\"\n" + Register("ui/other.style", "pack:menu:33") + Show("%s") +
      "pushs \"mark\"\ncall 100 10 0 1 \"menu\"\n" + Show("registered %d") + Show("%s") +
      "pushs \"mark\"\ncall 100 10 0 1 \"none\"\n" + Show("registered %d") + Show("%s") +
      "pushs \"mark\"\ncall 100 10 5\n" + Show("%s") +
      "pushs \"mark\"\ncall 100 10 99\n" + Show("%s") +
      "pushs \"mark\"\ncall 100 10 2 \"menu\" 31 \"direct\" 1 2 3\n" + Show("%s") +
      "pushs \"mark\"\n";
  const std::string startup = "call 38 0 0 \"ui/menu.style\" 0\ncall 38 1 0 \"menu\"\n" +
                              Register("ui/menu.style") + before +
                              "call 100 10 3 \"menu\"\n" + Show("back %d") + Show("%s") + "end\n";
  GameFolder game;
  MakeGame(game, startup, {}, false);
  const Result r = RunMenu(game, "5 mousemove 22 12\n300 keydown 0x01\n305 keyup 0x01\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const Texts expected = {"mark", "registered 1", "mark", "registered 0", "mark", "mark",
                          "mark", "decide direct 1 2 3", "mark", "hover  0",
                          "hover menu:start 1", "close", "back 0", "mark"};
  EXPECT_EQ(r.Texts(), expected) << r.out;
}

TEST(ExPackageScreen, RefusalsAndBadSpecs) {
  struct Case {
    const char* name;
    std::string startup;
    Package package;
    std::string events;
    int status;
    Texts expected;
    std::string trace;  // a text the output holds
  } cases[] = {
      {"a malformed spec: the message at each call, nothing runs, the screen goes on",
       Startup(Register("ui/menu.style", "pack:menu")),
       {},
       "5 mousemove 22 12\n300 keydown 0x01\n305 keyup 0x01\n",
       0,
       {"スクリプト指定 pack:menu が正しくありません。",
        "スクリプト指定 pack:menu が正しくありません。", "close", "back 0"},
       "スクリプト指定 pack:menu が正しくありません。\\n"},
      {"a spec naming a function the package lacks: the plug-in error ends the game",
       Startup(Register("ui/menu.style", "pack:menu:77")),
       {},
       "5 mousemove 22 12\n",
       1,
       {"Plugin menu.package ID:77 is an unregistered function."},
       ""},
      {"a spec naming a plug-in that is not loaded",
       Startup(Register("ui/menu.style", "lib:util:1")),
       {},
       "5 mousemove 22 12\n",
       1,
       {"Plugin util.lib is an unregistered."},
       ""},
      {"running an unregistered package",
       "call 100 10 3 \"nothing\"\nend\n",
       {},
       "",
       1,
       {"Plugin nothing.package is an unregistered."},
       "\\nstart.scd("},
      {"running the package again from its own handler",
       Startup(Register("ui/menu.style", "")),
       Package{false, "  call 100 10 3 \"menu\"\n"},
       "5 mousemove 22 12\n300 keydown 0x1C\n305 keyup 0x1C\n",
       1,
       {"enter 22 12 1", "Plugin menu.package is in use."},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    MakeGame(game, c.startup, c.package, false);
    const Result r = RunMenu(game, c.events);
    EXPECT_EQ(r.status, c.status) << r.out;
    Texts texts = r.Texts();
    // The error end adds its own last box.
    if (c.status == 1 && texts.size() > c.expected.size()) texts.resize(c.expected.size());
    EXPECT_EQ(texts, c.expected) << r.out;
    if (!c.trace.empty()) {
      EXPECT_NE(r.out.find(c.trace), std::string::npos) << r.out;
    }
  }
}

TEST(ExPackageScreen, APackageThatFailsToLoadGivesTheLoadersError) {
  // The loader's error ends the game before anything is registered or run.
  for (const char* file : {"missing.package", "bad.package"}) {
    SCOPED_TRACE(file);
    GameFolder game;
    game.AddRawScript("bad.package", {'S', 'C', 'D', 'B', 1, 0});
    MakeGame(game,
             "call 100 10 0 0 \"" + std::string(file) +
                 "\" \"ui/menu.style\" \"pack:menu:30\" \"\" \"\"\n" + Show("not reached") +
                 "end\n",
             {}, false);
    const Result r = RunMenu(game, "");
    EXPECT_EQ(r.status, 1) << r.out;
    ASSERT_FALSE(r.boxes.empty()) << r.out;
    EXPECT_EQ(r.boxes[0].text, file) << r.out;
    EXPECT_EQ(r.boxes.size(), 1u) << r.out;  // nothing ran after the refusal
  }
}

}  // namespace

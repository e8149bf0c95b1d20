// The window module end to end through vuma-run: a game folder binds Alt+A to
// its menu command 5, loads the fixture window-event plug-in (a shared object
// built from tests/fixtures/platform/window_event_plugin.c, copied into the
// game folder) and runs while the scripted events reach the window. A probe
// module reports what the frame served: the active request, the game command
// and the handler libraries it ran; the plug-in's own counters say what it
// saw. Then the plug-in paths that must be refused, each with its message.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/app/ex_context.h"
#include "core/app/main_window.h"
#include "core/app/vuma_win_app.h"
#include "script/func.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;

// What the probe saw, per call, and the handler libraries the frame ran.
struct Observation {
  uint64_t frame;
  uint32_t active;
  uint16_t game_command;
};
struct LibraryRun {
  int32_t number;
  uint64_t frame;
};
std::vector<Observation> g_seen;
std::vector<LibraryRun> g_runs;

// Module 43 in these games: sub 0 records, sub 1 registers handler libraries 8
// and 9 with a caller that only records (what a library does is its own
// business; here only that the frame runs it matters).
class Probe : public CFunc {
 public:
  explicit Probe(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript&) override {
    const int32_t sub = PopInt();
    CVUMAWinApp* app = GetApp();
    if (sub == 1) {
      ExContext* ex = GetExContext();
      ex->SetLibrary(8, "menu");
      ex->SetLibrary(9, "signal");
      ex->SetLibraryCaller([](const CStringUTF8&, int32_t function, bool) {
        g_runs.push_back({function, GetApp()->GetCurrentFrameNumber()});
      });
      return;
    }
    g_seen.push_back({app->GetCurrentFrameNumber(), GetExContext()->ActiveSystemRequest(),
                      GetView() ? GetView()->GetGameCommand() : uint16_t{0}});
  }
};

// The plug-in's counters, read through a handle of the test's own: the
// engine's load of the same file finds this one, so the counters outlive the
// game's run.
class PluginCounters {
 public:
  explicit PluginCounters(const fs::path& file)
      : m_handle(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~PluginCounters() {
    if (m_handle) dlclose(m_handle);
  }
  int32_t Read(const char* name) const {
    auto function = reinterpret_cast<int32_t (*)()>(dlsym(m_handle, name));
    return function ? function() : -1;
  }
  bool ok() const { return m_handle != nullptr; }

 private:
  void* m_handle;
};

vuma_run::RunOptions ProbedOptions(const GameFolder& game) {
  auto options = test_game::Options(game);
  options.frames = 5000;
  options.extra_modules = [](script::ModuleTable& table) {
    table.Set(43, &script::RunModule<Probe>);
  };
  return options;
}

TEST(WindowModulesEndToEnd, BoundKeyAndPluginSignalAreServedOncePerFrame) {
  g_seen.clear();
  g_runs.clear();
  GameFolder game;
  fs::copy_file(WINDOW_EVENT_PLUGIN, game.dir() / "event.so");
  PluginCounters counters(game.dir() / "event.so");
  ASSERT_TRUE(counters.ok()) << dlerror();
  const int32_t messages_before = counters.Read("FixtureMessages");

  // Each pass records, lets the next request be served (the handler would
  // clear the active request when done), and waits for the next frame.
  game.AddScript("start.scd",
                 ".locals 1\n.labels loop done\n"
                 "call 43 1\n"
                 "call 18 2 0x10 \"A\" 5\ncall 18 3\n"
                 "call 18 1 \"%GAME%Event.so\"\n"
                 "loop:\n"
                 "call 43 0\ncall 0 4 0x30 0\ncall 0 9 1\n"
                 "push 0\npush 0\nread.script\npush 1\nadd\npush 0\nassign.script\n"
                 "push 0\npush 0\nread.script\npush 12\nlt\njz done\njmp loop\n"
                 "done:\ncall 18 7\nend\n");
  game.Write();
  {
    std::ofstream events(game.dir() / "events.txt");
    // The script executes one instruction per frame: it has bound the key
    // and loaded the plug-in well before frame 60.
    events << "60 keydown 0x38\n60 keydown 0x1E\n61 keyup 0x1E\n61 keyup 0x38\n"
              "100 mousemove 10 10\n100 mousemove 11 10\n100 mousemove 12 10\n"
              "150 mousemove 20 20\n200 mousemove 30 30\n";
  }
  auto options = ProbedOptions(game);
  options.events_file = (game.dir() / "events.txt").string();
  const auto r = test_game::RunGameFolder(options);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(r.out.find("messagebox") == std::string::npos) << r.out;

  // Alt+A became menu command 30005: request 0x10 once, library 8 once.
  int menu_runs = 0;
  for (const LibraryRun& run : g_runs) menu_runs += run.number == 8;
  EXPECT_EQ(menu_runs, 1);
  bool saw_command = false;
  for (const Observation& o : g_seen) {
    if (o.active == CVUMAWinApp::kRequestMenuCommand) saw_command = o.game_command == 5;
  }
  EXPECT_TRUE(saw_command);

  // Every message that reached the plug-in answered 1 from "Check"; the frame
  // served the signal at most once per frame, calling "GetEventCode" first.
  const int32_t messages = counters.Read("FixtureMessages") - messages_before;
  EXPECT_GE(messages, 5) << "the mouse moves at least";
  std::vector<uint64_t> signal_frames;
  for (const LibraryRun& run : g_runs) {
    if (run.number == 9) signal_frames.push_back(run.frame);
  }
  ASSERT_FALSE(signal_frames.empty());
  for (size_t i = 1; i < signal_frames.size(); ++i) {
    EXPECT_LT(signal_frames[i - 1], signal_frames[i]) << "one serve per frame";
  }
  EXPECT_LT(signal_frames.size(), static_cast<size_t>(messages))
      << "frame 20's three moves: one serve";
  EXPECT_EQ(counters.Read("FixtureGetEventCodeCalls"), static_cast<int32_t>(signal_frames.size()));
  EXPECT_EQ(counters.Read("FixtureClearEventCodeCalls"), 1) << "sub 7";
}

TEST(WindowModulesEndToEnd, WithoutAPluginNoSignalIsRaised) {
  g_seen.clear();
  g_runs.clear();
  GameFolder game;
  game.AddScript(
      "start.scd",
      ".locals 1\n.labels loop done\ncall 43 1\nloop:\ncall 0 9 1\n"
      "push 0\npush 0\nread.script\npush 1\nadd\npush 0\nassign.script\n"
      "push 0\npush 0\nread.script\npush 10\nlt\njz done\njmp loop\ndone:\ncall 18 7\nend\n");
  game.Write();
  {
    std::ofstream events(game.dir() / "events.txt");
    events << "5 mousemove 10 10\n6 keydown 0x1E\n7 keyup 0x1E\n8 mousedown left\n9 mouseup left\n";
  }
  auto options = ProbedOptions(game);
  options.events_file = (game.dir() / "events.txt").string();
  const auto r = test_game::RunGameFolder(options);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(g_runs.empty());
}

TEST(WindowModulesEndToEnd, PluginPathsOutsideTheGameFolderOrInTheSaveFolderAreRefused) {
  GameFolder game;
  test_support::TempFolder outside{"vuma-plugin-outside"};
  fs::create_directories(game.dir() / "save");
  fs::create_directories(game.dir() / "plugins");
  fs::copy_file(WINDOW_EVENT_PLUGIN, game.dir() / "save" / "event.so");
  fs::copy_file(WINDOW_EVENT_PLUGIN, outside.path() / "event.so");
  fs::copy_file(NO_EXPORTS_PLUGIN, game.dir() / "bare.so");
  fs::create_symlink(outside.path() / "event.so", game.dir() / "link.so");
  { std::ofstream(game.dir() / "windows.dll") << "MZ\x90"; }
  const std::string save = (game.dir() / "save").string() + "/";
  const std::string dir = game.dir().string() + "/";
  const struct {
    const char* script_path;
    std::string shown;  // empty: loads without a word
  } cases[] = {
      {"%save%event.so", save + "event.so"},
      {"%game%save\\event.so", dir + "save/event.so"},
      {"..\\event.so", "..\\event.so"},
      {"%game%..\\event.so", "%game%..\\event.so"},
      {"%game%link.so", "%game%link.so"},  // a link out is refused like ".."
      {"%game%plugins", dir + "plugins"},
      {"%game%windows.dll", dir + "windows.dll"},
      {"%game%missing.so", dir + "missing.so"},
      {"%game%bare.so", ""},  // no exports: loads, and does nothing
  };
  std::string code;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    std::string quoted;
    for (const char* p = c.script_path; *p; ++p) quoted += *p == '\\' ? "\\\\" : std::string(1, *p);
    code += "call 18 1 \"" + quoted + "\"\n";
    if (!c.shown.empty()) expected.push_back(c.shown + " が存在しません。");
  }
  // An absolute path is refused too; its text is the folder the test made.
  const std::string absolute = (outside.path() / "event.so").string();
  code += "call 18 1 \"" + absolute + "\"\n";
  expected.push_back(absolute + " が存在しません。");
  game.AddScript("start.scd", code + "call 18 7\nend\n");
  game.Write();
  const auto r = test_game::RunGameFolder(test_game::Options(game));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> shown;
  for (const std::string& line : r.lines) {
    if (line.rfind("messagebox ", 0) == 0) shown.push_back(line);
  }
  ASSERT_EQ(shown.size(), expected.size()) << r.out;
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string& line = shown[i];
    // "messagebox <frame> <type> <answer> <text>", the text with its trace.
    EXPECT_NE(line.find(" " + vuma_run::EscapeText(expected[i] + "\nstart.scd(")),
              std::string::npos)
        << line << "\nexpected: " << expected[i];
  }
}

}  // namespace

// One engine, two programs: each game of the table runs once through the
// headless runner and once through the player on a private X server (every
// box answered with Return, the default button, as the runner answers a box
// with no scripted answer by its first button). Both must show the same boxes
// with the same answers, write the same save-folder files and end the same way.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>

#include "tests/support/temp_folder.h"
#include "tests/tools/vuma/x_session.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

namespace fs = std::filesystem;

struct GameCase {
  const char* name;
  const char* script;
  int status;    // the exit status both programs give
  size_t boxes;  // how many boxes both show
};

const GameCase kGames[] = {
    {"modules of several kinds",
     "call 0 9 20\n"
     "call 2 0 2 \"%d-%s\" 5 \"x\"\n"
     "call 15 1 \"out\"\n"
     "call 15 2 \"out\" \"name\" 128\n"
     "pushs \"name\"\npushs \"out\"\npush 7\npush 15\ncallm\n"
     "call 15 0 3 \"%save%out.json\"\n"
     "call 15 0 2 \"%save%out.json\"\n"
     "call 15 6 \"out\" \"name\"\n"  // read back from the file: pushes "5-x"
     "push 16\npush 0\ncallm\n"     // shown by the system module
     "call 0 16 \"done\"\n"
     "end\n",
     0, 2},
    {"a module's own error report", "call 15 6 \"nodoc\" \"a\"\ncall 0 16 \"after\"\nend\n", 0, 2},
    {"sprites and a container on screen",
     ".locals 1\n"
     "call 32 0 0 1 10 0 0\n"
     "push 0xFFFF0000\npush 48\npush 64\npush 2\npush 2\ncall 32 2 1\npush 12\npush 32\ncallm\n"
     "push 1\ncall 32 2 1\npush 4\npush 32\ncallm\n"
     "call 33 0 0 1 10 10 100 80 20 0 0\n"
     "push 0\ncall 32 2 1\ncall 33 1 1\npush 2\npush 33\ncallm\n"
     "push 1\ncall 33 1 1\npush 5\npush 33\ncallm\n"
     "call 0 14\ncall 0 9 20\n"
     "call 32 2 1\npush 0\nassign.script\ncall 32 0 1 1\n"
     "push 0\npush 0\nread.script\npush 9\npush 32\ncallm\n"  // released: a box, then 0
     "call 0 16 \"done\"\n"
     "end\n",
     0, 2},
    {"an engine error ends the game", "call 0 16 \"before\"\ncall 42 0\ncall 0 16 \"never\"\nend\n", 1, 2},
};

void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }

struct Outcome {
  std::vector<std::string> boxes;          // "messagebox <type> <answer> <text>"
  std::map<std::string, std::string> saves;  // save-folder file -> bytes
  int status = -1;
};

std::map<std::string, std::string> SaveFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).string()] = x_session::ReadAll(entry.path());
    }
  }
  return files;
}

Outcome RunHeadless(const fs::path& dir, const std::string& options = "") {
  Outcome outcome;
  const std::string command = "XDG_RUNTIME_DIR='" + dir.string() + "' " + VUMA_RUN_EXE + " '" +
                              dir.string() + "' " + options + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int raw = ::pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // The runner's lines carry the frame number after the word; the player's do not.
  static const std::regex frame(R"(^messagebox \d+ )");
  for (const std::string& line : x_session::MessageBoxLines(out)) {
    outcome.boxes.push_back(std::regex_replace(line, frame, "messagebox "));
  }
  outcome.saves = SaveFiles(dir / "save");
  return outcome;
}

class VumaMatchesRunner : public x_session::XSession,
                          public ::testing::WithParamInterface<GameCase> {};

TEST_P(VumaMatchesRunner, SameBoxesSameFilesSameEnd) {
  const GameCase& c = GetParam();
  test_game::GameFolder headless_game;
  headless_game.AddScript("start.scd", c.script);
  headless_game.Write();
  const Outcome headless = RunHeadless(headless_game.dir());
  ASSERT_EQ(headless.status, c.status) << c.name;
  ASSERT_EQ(headless.boxes.size(), c.boxes) << c.name;

  test_game::GameFolder player_game;
  player_game.AddScript("start.scd", c.script);
  player_game.Write();
  Start(player_game);
  ASSERT_TRUE(WaitForMainWindow("Test", 640, 480).has_value()) << c.name << "\n" << Log();
  ASSERT_TRUE(PlayToTheEnd("Test")) << c.name << ": the game did not end; windows:"
      << x_session::Describe(x_session::ListWindows(m_display)) << "\n" << Log();
  Outcome player;
  player.status = m_exit_status;
  player.boxes = x_session::MessageBoxLines(Log());
  player.saves = SaveFiles(player_game.dir() / "save");

  EXPECT_EQ(player.boxes, headless.boxes) << c.name;
  EXPECT_EQ(player.status, headless.status) << c.name << "\n" << Log();
  EXPECT_EQ(player.saves, headless.saves) << c.name;
}

// The demo as the build assembles it, copied twice (its save folder lies inside).
class DemoInBothPrograms : public x_session::XSession {};

TEST_F(DemoInBothPrograms, ShowsTheSameBoxesAndEnds) {
  const fs::path demo = fs::path(VUMA_BINARY_DIR) / "demo" / "game";
  ASSERT_TRUE(fs::exists(demo / "SystemInfo.json")) << "the demo is not assembled in " << demo;
  test_support::TempFolder headless_copy, player_copy;
  for (const fs::path& to : {headless_copy.path(), player_copy.path()}) {
    fs::copy(demo, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(to / "vuma");
    fs::remove_all(to / "save");
  }
  const fs::path events = fs::path(VUMA_BINARY_DIR) / "demo" / "headless.events";
  const Outcome headless = RunHeadless(headless_copy.path(), "--events '" + events.string() + "'");
  ASSERT_EQ(headless.status, 0);
  ASSERT_FALSE(headless.boxes.empty());

  test_game::GameFolder player_game;  // only for the engine's copy and the log
  fs::copy(player_copy.path(), player_game.dir(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  Start(player_game);
  ASSERT_TRUE(WaitForMainWindow("VUMA デモ", 1280, 720).has_value()) << Log();
  // The headless run's scripted player, clicking in real time.
  ScriptedPlayer player = ReadScriptedPlayer(events);
  player.start = std::chrono::steady_clock::now();
  ASSERT_TRUE(PlayToTheEnd("VUMA デモ", player, kDemoTimeoutMs)) << "the demo did not end\n" << Log();
  EXPECT_EQ(x_session::MessageBoxLines(Log()), headless.boxes);
  EXPECT_EQ(m_exit_status, 0) << Log();
  // The options the player changed (the music room's volume, one switch by
  // the mouse and one by the keys on the configuration screen) were saved,
  // alike in both programs.
  const std::string settings = "adv_systemstatus.json";
  ASSERT_EQ(headless.saves.count(settings), 1u);
  const std::string& saved = headless.saves.at(settings);
  for (const char* option : {"\"MusicVolume\": 0.8,", "\"AutoSkipIcon\": false,", "\"Shooting\": true,"}) {
    EXPECT_NE(saved.find(option), std::string::npos) << option << "\n" << saved;
  }
  EXPECT_EQ(SaveFiles(player_game.dir() / "save")[settings], saved);
}

INSTANTIATE_TEST_SUITE_P(Games, VumaMatchesRunner, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<GameCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

}  // namespace

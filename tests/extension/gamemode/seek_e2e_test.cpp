// Rewind points, the game-mode save files and the system commands end to end
// through the runner with a save folder of the test's own: a game records
// three messages and saves seek file 1, the next run loads it and jumps back;
// system commands save and quit, resume save and load across two runs, and
// restart with the configured start-up script.
#include <gtest/gtest.h>

#include <fstream>

#include "extension/gamemode/module_factory.h"
#include "script/variable_table.h"
#include "tests/support/template_args.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

// These games load no style packages: no message container, no system menu.
vuma_run::RunOptions GameOptions(const test_game::GameFolder& game) {
  vuma_run::RunOptions options = test_game::Options(game);
  options.game_modules = [](gamemode::GameModeFactory& factory) {
    factory.Set(gamemode::GameModeCell::kMessageContainer, {});
    factory.Set(gamemode::GameModeCell::kSysMenu, {});
    factory.Set(gamemode::GameModeCell::kMesWnd, {});
  };
  return options;
}

namespace fs = std::filesystem;
using test_game::GameFolder;

// Banks of 4 and 3 (shared file number 0), a read record of 10 messages.
void WriteSettings(GameFolder& game, const std::string& startup) {
  std::string info = game.SystemInfo(startup, false);
  info.insert(info.find("\"GameTitle\""),
              "\"Flag\": {\"Local\": 4, \"Global\": 3, \"SystemNo\": 0, \"Name\": "
              "\"%SAVE%flag%02d.dat\"},\n\"OneMes\": {\"Size\": 10, \"File\": "
              "\"%SAVE%read.dat\"},\n");
  std::ofstream(game.dir() / "SystemInfo.json") << info;
}

// The template manager's start: an "adv" game with the seek feature on and
// "restarted.scd" as command 1's start-up script.
std::string StartTemplate() {
  test_support::TemplateArgs args;
  args.Set(90, 1).Set(97, "restarted.scd");
  return args.AsmCall();
}

std::string Show(const std::string& label, const std::string& produce) {
  return produce + "\npushs \"" + label +
         "=%d\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}
std::string Local(int i) { return "push 0\npush " + std::to_string(i) + "\nread.local"; }
std::string Global(int i) { return "push 0\npush " + std::to_string(i) + "\nread.global"; }
std::string SetLocal(int i, int v) {
  return "push " + std::to_string(v) + "\npush " + std::to_string(i) + "\nassign.local\n";
}
std::string SetGlobal(int i, int v) {
  return "push " + std::to_string(v) + "\npush " + std::to_string(i) + "\nassign.global\n";
}

// Library 3 (run after a resume) shows Local 0 and Global 0, then quits.
const std::string kHookLibrary =
    ".source \"hook\"\n"
    "function \"hook\" 3 0 0\n" +
    Show("local", Local(0)) + Show("global", Global(0)) +
    "call 1 2 8\ncall 0 6\nreturn\nend function\nend\n";

// Global value i of the shared flag file.
int32_t SharedGlobal(const fs::path& save, int i) {
  const std::vector<uint8_t> bytes = test_game::ReadBytes(save / "adv_savedata000.dat");
  script::ByteReader in(bytes);
  CVariableTable table;
  if (!table.ReadFrom(in) || table.bank1.size() <= static_cast<size_t>(i)) return -1;
  return table.bank1[static_cast<size_t>(i)].GetIntDeref();
}

bool EndsWithQuit(const std::vector<std::string>& lines) {
  return !lines.empty() && lines.back().rfind("end ", 0) == 0 &&
         lines.back().size() > 5 && lines.back().substr(lines.back().size() - 5) == " quit";
}

TEST(SeekEndToEnd, ASavedHistoryLoadsAndJumpsBackKeepingGlobal) {
  GameFolder game;
  game.AddScript("hook.lib", kHookLibrary);
  game.AddScript("start.scd", ".labels m0 m1 m2\n" + StartTemplate() +
                                  "call 100 0 9 4\ncall 1 0 3 \"hook.lib\"\n" + SetLocal(0, 1) +
                                  "marker 0 1\nm0:\nmarker 1 1\nm1:\n" + SetLocal(0, 2) +
                                  "marker 2 1\nm2:\ncall 100 0 8 0 1\nend\n");
  game.AddScript("second.scd", StartTemplate() + "call 100 0 9 4\ncall 1 0 3 \"hook.lib\"\n" +
                                   "call 100 0 8 1 1\n" + SetGlobal(0, 7) + SetLocal(0, 99) +
                                   "call 100 0 8 6 1\n" + Show("not reached", "push 0") + "end\n");
  game.Write();
  WriteSettings(game, "start.scd");
  const test_game::RunOutput first = test_game::RunGameFolder(GameOptions(game));
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_TRUE(test_game::MessageTexts(first.lines).empty()) << first.out;
  const fs::path save = game.dir() / "save";
  ASSERT_TRUE(fs::exists(save / "adv_0001.seek")) << first.out;

  WriteSettings(game, "second.scd");
  const test_game::RunOutput second = test_game::RunGameFolder(GameOptions(game));
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  // Point 1 had Local 1; Global 7 was set just before the jump.
  EXPECT_EQ(test_game::MessageTexts(second.lines), (std::vector<std::string>{"local=1", "global=7"}))
      << second.out;
  EXPECT_EQ(SharedGlobal(save, 0), 7);
  EXPECT_TRUE(EndsWithQuit(second.lines)) << second.out;
}

TEST(SeekEndToEnd, SaveAndQuitLeaveTheReadRecordFlagsAndSettings) {
  GameFolder game;
  game.AddScript("start.scd", StartTemplate() + "call 100 0 9 4\ncall 100 0 9 5\n" +
                                  SetGlobal(0, 3) + "call 24 3 1\ncall 100 0 9 0\n" +
                                  Show("not reached", "push 0") + "end\n");
  game.Write();
  WriteSettings(game, "start.scd");
  const test_game::RunOutput run = test_game::RunGameFolder(GameOptions(game));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(test_game::MessageTexts(run.lines).empty()) << run.out;
  EXPECT_TRUE(EndsWithQuit(run.lines)) << run.out;
  const fs::path save = game.dir() / "save";
  EXPECT_EQ(test_game::ReadBytes(save / "read.dat"), (std::vector<uint8_t>{0x40, 0}));
  EXPECT_EQ(SharedGlobal(save, 0), 3);
  EXPECT_TRUE(fs::exists(save / "adv_systemstatus.json"));
}

TEST(SeekEndToEnd, ResumeSaveThenLoadInTheNextRunThenRestart) {
  GameFolder game;
  // The first run saves the resume slot at m0; the second loads it, which
  // goes on at m0 with the first run's Local bank, then restarts.
  game.AddScript("start.scd", ".labels m0\n" + StartTemplate() +
                                  "call 100 0 9 4\ncall 100 0 9 5\n" + SetLocal(0, 42) +
                                  "marker 0 1\nm0:\n" + Global(0) +
                                  "\npush 1\neq\njz save\n" + Show("local", Local(0)) +
                                  "call 24 3 2\ncall 100 0 9 1\nend\n"
                                  "save:\ncall 100 0 9 2\nend\n");
  game.AddScript("second.scd", StartTemplate() + "call 100 0 9 4\ncall 100 0 9 5\n" +
                                   SetGlobal(0, 1) + SetLocal(0, 0) + "call 100 0 9 3\n" +
                                   Show("not reached", "push 0") + "end\n");
  game.AddScript("restarted.scd", Show("restarted", "push 1") + "end\n");
  game.Write();
  WriteSettings(game, "start.scd");
  const test_game::RunOutput first = test_game::RunGameFolder(GameOptions(game));
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const fs::path save = game.dir() / "save";
  for (const char* name : {"adv_savedata099.dat", "adv_0099.seek", "adv_0999.seek"}) {
    EXPECT_TRUE(fs::exists(save / name)) << name << "\n" << first.out;
  }

  WriteSettings(game, "second.scd");
  const test_game::RunOutput second = test_game::RunGameFolder(GameOptions(game));
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(test_game::MessageTexts(second.lines), (std::vector<std::string>{"local=42", "restarted=1"}))
      << second.out;
  // The restart saved the read record first (message 2 marked after the load).
  EXPECT_EQ(test_game::ReadBytes(save / "read.dat"), (std::vector<uint8_t>{0x20, 0}));
}

}  // namespace

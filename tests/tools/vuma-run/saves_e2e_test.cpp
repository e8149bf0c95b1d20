// History, flags and saves end to end through vuma-run: a game that records
// three messages, stores jump points, sets backup records and both banks,
// saves slot 1, changes everything, loads slot 1 and then jumps back to a
// history entry. Each resume is checked by what the game shows, and the save
// folder by its bytes. A soak kills a game that saves every frame and finds
// its slot whole every time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "script/variable_table.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;

// The settings of these games: banks of 4 and 3, slot names flagNN.dat in
// the save folder, history of 3.
void WriteSettings(GameFolder& game, const std::string& startup = "start.scd") {
  std::string info = game.SystemInfo(startup, false);
  info.insert(info.find("\"GameTitle\""),
              "\"Flag\": {\"Local\": 4, \"Global\": 3, \"SystemNo\": 0, \"Name\": "
              "\"%SAVE%flag%02d.dat\"},\n\"BackLog\": 3,\n");
  std::ofstream(game.dir() / "SystemInfo.json") << info;
}

// Code that shows `label=<value>`, the value left on the stack by `produce`
// and formatted with `conversion`.
std::string Show(const std::string& label, const std::string& produce, const char* conversion) {
  return produce + "\npushs \"" + label + "=" + conversion +
         "\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}
std::string Local(int i) { return "push 0\npush " + std::to_string(i) + "\nread.local"; }
std::string Global(int i) { return "push 0\npush " + std::to_string(i) + "\nread.global"; }
std::string SetLocal(int i, const std::string& v) {
  return v + "\npush " + std::to_string(i) + "\nassign.local\n";
}
std::string SetGlobal(int i, int v) {
  return "push " + std::to_string(v) + "\npush " + std::to_string(i) + "\nassign.global\n";
}

const std::string kGame =
    ".labels m1 m2 m3 m4\n"
    "call 27 0\ncall 23 0\ncall 0 2 0x10 1\n" +
    SetLocal(0, "push 10") + SetGlobal(1, 100) +
    "call 28 2 \"bak\" 1 2 \"x\" 5\n"
    "marker 0 0\n"
    "m1:\n" +
    Global(0) +
    "\npush 2\neq\njz first\njmp after_jump\nfirst:\n"
    "text \"one\"\ncall 23 3\ncall 23 4 0\n"
    "marker 1 1\nm2:\ntext \"two\"\ncall 23 3\n"
    "marker 2 2\nm3:\ntext \"three\"\ncall 23 3\n" +
    SetLocal(0, "push 20") +
    "call 28 2 \"bak\" 2 1 7\n"
    "marker 3 3\n"
    "m4:\n" +
    Global(0) +
    "\npush 1\neq\njz save\njmp after_load\nsave:\n"
    "call 27 1 1\n" +
    SetLocal(0, "push 99") + "call 28 5\n" + SetGlobal(0, 1) + SetGlobal(1, 555) +
    "call 27 3\ncall 27 2 1\n" + Show("not reached", "push 0", "%d") +
    "end\n"
    "after_load:\n" +
    Show("local", Local(0), "%d") + Show("global", Global(1), "%d") +
    Show("bak1", "call 28 1 \"bak\" 1 0", "%s") + Show("bak2", "call 28 1 \"bak\" 2 0", "%d") +
    Show("entries", "call 23 9", "%d") +
    "call 23 5 0\ndrop\n" +  // empties the text buffer of the messages shown so far
    Show("entry0", "call 23 5 0", "%s") + Show("entry1", "call 23 5 1", "%s") +
    Show("entry2", "call 23 5 2", "%s") + SetGlobal(0, 2) + SetLocal(0, "push 77") +
    "call 23 6 2\n" + Show("not reached", "push 0", "%d") +
    "end\n"
    "after_jump:\n" +
    Show("local", Local(0), "%d") + Show("global", Global(1), "%d") +
    Show("bak1", "call 28 1 \"bak\" 1 1", "%d") + Show("bak2", "call 28 0 \"bak\" 2", "%d") +
    "end\n";

TEST(SavesEndToEnd, SaveLoadAndJumpBack) {
  GameFolder game;
  game.AddScript("start.scd", kGame);
  game.Write();
  WriteSettings(game);
  const test_game::RunOutput run = test_game::RunGameFolder(test_game::Options(game));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(test_game::MessageTexts(run.lines),
            (std::vector<std::string>{// after the slot load: Local and backup as saved,
                                      // Global from the system flag file
                                      "local=20", "global=555", "bak1=x", "bak2=7", "entries=3",
                                      "entry0=three", "entry1=two", "entry2=one",
                                      // after the jump to the first message's entry
                                      "local=10", "global=555", "bak1=5", "bak2=0"}))
      << run.out;
  EXPECT_EQ(run.lines.back().substr(run.lines.back().rfind(' ') + 1), "empty");

  // The save folder: the slot as saved (the variable table at the fourth
  // marker, then the snapshot with the backup records and the message stack)
  // and the system flag file with the last Global values.
  CVariableTable vars;
  vars.name = CStringUTF8("start.scd");
  vars.marker = 3;
  vars.flag_word = 7 | 0x10;
  vars.bank0.resize(4);
  vars.bank0[0] = CScriptValue(20);
  vars.bank1.resize(3);
  vars.bank1[1] = CScriptValue(100);
  CFlagTable flags;
  flags.Set(CFlagRecord{CStringUTF8("bak"), 1, {CScriptValue("x"), CScriptValue(5)}});
  flags.Set(CFlagRecord{CStringUTF8("bak"), 2, {CScriptValue(7)}});
  flags.Set(CFlagRecord{CStringUTF8("message stack"),
                        0,
                        {CScriptValue("start.scd"), CScriptValue(3), CScriptValue(1)}});
  std::vector<uint8_t> slot = vars.Serialize();
  const std::vector<uint8_t> table = flags.Serialize();
  slot.insert(slot.end(), table.begin(), table.end());
  EXPECT_EQ(test_game::ReadBytes(game.dir() / "save/flag01.dat"), slot);

  CVariableTable system;
  system.name = CStringUTF8("start.scd");
  system.bank0.resize(4);
  system.bank1.resize(3);
  system.bank1[0] = CScriptValue(2);
  system.bank1[1] = CScriptValue(555);
  EXPECT_EQ(test_game::ReadBytes(game.dir() / "save/flag00.dat"), system.Serialize());
}

// A slot file that is cut short is refused with the read message; the game
// goes on as it was.
TEST(SavesEndToEnd, ADamagedSlotIsRefusedAndTheGameGoesOn) {
  GameFolder game;
  game.AddScript("start.scd", ".labels a\na:\ncall 27 0\n" + SetLocal(0, "push 3") +
                                  "call 27 2 1\n" + Show("local", Local(0), "%d") + "end\n");
  game.Write();
  WriteSettings(game);
  fs::create_directories(game.dir() / "save");
  std::ofstream(game.dir() / "save/flag01.dat", std::ios::binary)
      << std::string("\x0a\0\0\0sta", 7);
  const test_game::RunOutput run = test_game::RunGameFolder(test_game::Options(game));
  EXPECT_EQ(run.status, 0);
  const std::string slot = (game.dir() / "save/flag01.dat").string();
  EXPECT_EQ(test_game::MessageTexts(run.lines),
            (std::vector<std::string>{slot + " の読み込みに失敗しました。", "local=3"}));
}

// The soak: a game saving slot 1 over and over, both Local values always
// equal, killed at a random moment; the slot always parses whole with equal
// values. 100 rounds, 1,000 with SOAK=1.
TEST(SavesEndToEnd, KilledWhileSavingTheSlotStaysWhole) {
  GameFolder game;
  game.AddScript("start.scd", ".labels a\na:\ncall 27 0\nmarker 0 0\nloop:\n" +
                                  SetLocal(0, Local(0) + "\npush 1\nadd") + SetLocal(1, Local(0)) +
                                  "call 27 1 1\njmp loop\n");
  game.Write();
  WriteSettings(game);
  const char* soak = std::getenv("SOAK");
  const int rounds = soak && std::string(soak) == "1" ? 1000 : 100;
  std::mt19937 random(12345);
  const fs::path slot = game.dir() / "save/flag01.dat";
  const auto start_game = [&]() {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("XDG_RUNTIME_DIR", game.dir().c_str(), 1);
      const std::string save = (game.dir() / "save").string();
      ::execl(VUMA_RUN_EXE, VUMA_RUN_EXE, game.dir().c_str(), "--save-dir", save.c_str(),
              "--frames", "100000000", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return child;
  };
  // How long this machine takes to reach the first save (start-up under the
  // sanitizers, and however loaded the machine is): the kills fall after it.
  const auto first_start = std::chrono::steady_clock::now();
  const pid_t first = start_game();
  ASSERT_GE(first, 0);
  while (!fs::exists(slot) &&
         std::chrono::steady_clock::now() - first_start < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto to_first_save = std::chrono::steady_clock::now() - first_start;
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  ASSERT_TRUE(fs::exists(slot)) << "the game never saved";
  fs::remove(slot);
  int saved_rounds = 0;
  for (int round = 0; round < rounds; ++round) {
    const pid_t child = start_game();
    ASSERT_GE(child, 0);
    std::this_thread::sleep_for(
        to_first_save / 2 +
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (!fs::exists(slot)) continue;  // killed before its first save
    ++saved_rounds;
    const std::vector<uint8_t> bytes = test_game::ReadBytes(slot);
    script::ByteReader in(bytes);
    CVariableTable vars;
    CFlagTable flags;
    ASSERT_TRUE(vars.ReadFrom(in)) << "round " << round;
    ASSERT_TRUE(flags.Load(in)) << "round " << round;
    ASSERT_EQ(vars.bank0.size(), 4u);
    EXPECT_EQ(vars.bank0[0].GetInt(), vars.bank0[1].GetInt()) << "round " << round;
    EXPECT_NE(flags.Find("message stack", 0), nullptr) << "round " << round;
  }
  EXPECT_GT(saved_rounds, rounds / 2);
  // Killed writers leave their temporary files; a run that saves to the end
  // removes them all.
  vuma_run::RunOptions options = test_game::Options(game);
  options.frames = 200;
  EXPECT_EQ(test_game::RunGameFolder(options).status, 3);
  for (const auto& entry : fs::directory_iterator(game.dir() / "save")) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

}  // namespace

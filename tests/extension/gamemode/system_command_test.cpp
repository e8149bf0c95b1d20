// The template manager's system commands on a started engine: what each one
// leaves in the save folder, the event it ends with, and the resume save and
// load giving back the game's Local bank and its rewind points.
#include "extension/gamemode/system_command.h"

#include <gtest/gtest.h>

#include "core/base/exceptions.h"
#include "extension/gamemode/ex_func_flag.h"
#include "tests/extension/gamemode/game_mode_game.h"

namespace {

using gamemode::CExFuncFlag;
using gamemode::CExFuncOneMes;
using gamemode_test::GameModeGame;
using save_test::ReadBytes;

class SystemCommand : public GameModeGame {
 protected:
  void SetUp() override {
    StartGameMode();
    parts.seek = seek.get();
    parts.write_save_load_json = [this] { calls.push_back("slot index"); };
    parts.mark_resume_point = [this] { calls.push_back("resume point"); };
    parts.write_settings = [this] { calls.push_back("settings"); };
    parts.set_start_script = [this] { calls.push_back("start script"); };
  }
  int Command(int32_t command) {
    return Event([&] { gamemode::SystemCommand(vm(), &context, parts, command); });
  }
  std::filesystem::path File(const char* name) const { return save_dir / name; }

  gamemode::SystemCommandParts parts;
  std::vector<std::string> calls;
};

TEST_F(SystemCommand, BanksAndReadRecordThenSaveAndQuit) {
  EXPECT_EQ(Command(4), -1);
  ASSERT_EQ(vars().bank1.size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(File("adv_savedata000.dat")));
  EXPECT_EQ(Command(5), -1);
  EXPECT_EQ(ReadBytes(File("read.dat")), (std::vector<uint8_t>{0, 0}));
  CExFuncOneMes(vm(), &context).MarkRead(1);
  vars().bank1[0] = CScriptValue(8);
  EXPECT_EQ(Command(0), script::kEventQuit);
  EXPECT_EQ(calls, (std::vector<std::string>{"slot index", "settings"}));
  EXPECT_EQ(ReadBytes(File("read.dat")), (std::vector<uint8_t>{0x40, 0}));
  CVariableTable system;
  ASSERT_TRUE(CExFuncFlag(vm(), &context).ReadFlagFile(0, system));
  EXPECT_EQ(system.bank1[0].GetIntDeref(), 8);
  // Other commands do nothing.
  for (int32_t command : {-1, 6, 100}) EXPECT_EQ(Command(command), -1) << command;
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SystemCommand, ARestartSavesTheReadRecordFirst) {
  Command(4);
  Command(5);
  CExFuncOneMes(vm(), &context).MarkRead(8);
  EXPECT_EQ(Command(1), script::kEventRestart);
  EXPECT_EQ(calls, std::vector<std::string>{"start script"});
  EXPECT_EQ(ReadBytes(File("read.dat")), (std::vector<uint8_t>{0, 0x80}));
}

TEST_F(SystemCommand, AReadRecordFailureIsTheOperationsOwnAndNothingFollows) {
  Command(4);
  try {
    Command(0);
    ADD_FAILURE() << "no error";
  } catch (const CExecException& e) {
    EXPECT_EQ(e.str(), "既読バッファが作成されていません。");
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(SystemCommand, ResumeSaveAndLoadGiveBackTheGame) {
  Command(4);
  Command(5);
  vars().bank0[0] = CScriptValue(21);
  Marker(0);
  vars().bank0[0] = CScriptValue(22);
  Marker(2);
  EXPECT_EQ(Command(2), -1);
  for (const char* name : {"adv_0999.seek", "adv_0099.seek", "adv_savedata099.dat"}) {
    EXPECT_TRUE(std::filesystem::exists(File(name))) << name;
  }
  EXPECT_EQ(ReadBytes(File("adv_0999.seek")), ReadBytes(File("adv_0099.seek")));
  // The index is written with its resume flag set, so "continue" is offered.
  EXPECT_EQ(calls, (std::vector<std::string>{"resume point", "slot index"}));
  // The game goes on and changes; file 999 is damaged, which the load never
  // sees (it reads 999, then 99, which replaces it).
  vars().bank0[0] = CScriptValue(0);
  Marker(3);
  seek->ClearPoints();
  save_test::WriteBytes(File("adv_0999.seek"), {1, 2, 3});
  ASSERT_EQ(Command(3), script::kEventResume);
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 22);
  EXPECT_EQ(vars().marker, 2);
  EXPECT_EQ(seek->GetPointCount(), 2u);
  EXPECT_EQ(seek->GetCurrentIndex(), -1);
  // The damaged file 999 was reported.
  EXPECT_EQ(TakeMessages().size(), 1u);
}

}  // namespace

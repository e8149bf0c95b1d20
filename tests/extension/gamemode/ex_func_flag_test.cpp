// The game mode's file names, its read record and its backlog jump, on a
// started engine.
#include "extension/gamemode/ex_func_flag.h"

#include <gtest/gtest.h>

#include "core/base/exceptions.h"
#include "platform/files.h"
#include "tests/extension/gamemode/game_mode_game.h"

namespace {

using gamemode::CExFuncBacklog;
using gamemode::CExFuncFlag;
using gamemode::CExFuncOneMes;
using gamemode::CSeekManager;
using gamemode_test::GameModeGame;
using save_test::ReadBytes;
using save_test::Settings;
using save_test::WriteBytes;

class GameModeFiles : public GameModeGame {};

// Checks how mode name and number become file names, including numbers wider than their padding
// and names with format characters.
TEST_F(GameModeFiles, NamesOfFlagFilesReadRecordsAndSeekFiles) {
  Settings s;
  s.save_folder = "sa%dve%";  // a '%' in the folder is an ordinary character
  StartGameMode(s);
  const std::string folder = save_dir.string() + "/";
  struct Case {
    const char* mode;
    int32_t n;
    std::string flag_file, read_record, seek_file;
  };
  // Flag files pad the number to three digits and seek files to four, so 7 gives 007 and 0007,
  // while 12345 is kept whole. The mode is lowered to small letters, a "%d" inside it is copied as
  // it stands, and the base flag name pads to two digits.
  const Case cases[] = {
      {"adv", 7, "adv_savedata007.dat", "read.dat", "adv_0007.seek"},
      {"adv", 1234, "adv_savedata1234.dat", "read.dat", "adv_1234.seek"},
      {"ADV", 3, "adv_savedata003.dat", "read.dat", "adv_0003.seek"},
      {"a%d", 12345, "a%d_savedata12345.dat", "read.dat", "a%d_12345.seek"},
      // An empty mode name keeps the base flag names ("System" "Flag" "Name").
      {"", 7, "flag07.dat", "_onemes.dat", "_0007.seek"},
  };
  for (const Case& c : cases) {
    gamemode::TemplateContext names;
    names.PresentationMode = CStringUTF8(c.mode);
    EXPECT_EQ(CExFuncFlag(vm(), &names).GetFlagFileName(c.n).str(), folder + c.flag_file) << c.mode;
    EXPECT_EQ(CExFuncOneMes(vm(), &names).GetReadFileName().str(), folder + c.read_record) << c.mode;
    EXPECT_EQ(CSeekManager(&names).GetSeekFileName(c.n).str(), folder + c.seek_file) << c.mode;
  }
  // A mode name that would leave the save folder names no file.
  gamemode::TemplateContext away;
  // The refusal shows as an empty name, so a caller has to test for that before opening the file.
  away.PresentationMode = CStringUTF8("../x");
  EXPECT_TRUE(CExFuncFlag(vm(), &away).GetFlagFileName(1).IsEmpty());
}

// Follows the read record between the document's buffer and read.dat: the set-up, marks saved and
// loaded, a short file and a missing one.
TEST_F(GameModeFiles, ReadRecordCreatesLoadsAndSaves) {
  StartGameMode();
  const std::filesystem::path file = save_dir / "read.dat";
  CExFuncOneMes(vm(), &context).InitReadRecord();
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{0, 0}));  // (10 + 7) / 8 zero bytes
  {
    CExFuncOneMes record(vm(), &context);
    // Marks fill each byte from its highest bit down. Message 0 sets 0x80 in byte 0; message 9 is
    // byte 9 / 8 = 1, bit 9 % 8 = 1 from the top, which is 0x40.
    record.MarkRead(0);
    record.MarkRead(9);
    record.SaveReadRecord();
  }
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{0x80, 0x40}));
  // An existing file is left alone by the set-up and read by the load.
  CExFuncOneMes(vm(), &context).InitReadRecord();
  // The set-up clears the buffer in memory even when the file exists, so the saved marks return
  // only with the load that follows.
  EXPECT_EQ(*doc->GetReadBuffer(), (std::vector<uint8_t>{0, 0}));
  CExFuncOneMes(vm(), &context).LoadReadRecord();
  EXPECT_EQ(*doc->GetReadBuffer(), (std::vector<uint8_t>{0x80, 0x40}));
  // A short file fills the front.
  WriteBytes(file, {0x01});
  CExFuncOneMes(vm(), &context).LoadReadRecord();
  // Byte 0 comes from the file and byte 1 keeps the 0x40 of the previous load, since loading does
  // not clear the buffer first.
  EXPECT_EQ(*doc->GetReadBuffer(), (std::vector<uint8_t>{0x01, 0x40}));

  auto failure = [&](const std::function<void()>& action) -> std::string {
    try {
      action();
    } catch (const CExecException& e) {
      return e.str();
    }
    return "<none>";
  };
  std::filesystem::remove(file);
  // Unlike the set-up, the load does not create a missing file but throws with its path.
  EXPECT_EQ(failure([&] { CExFuncOneMes(vm(), &context).LoadReadRecord(); }),
            file.string() + " がありません。");
  // The failure travels by the exception alone; no message box was opened on the way.
  EXPECT_TRUE(TakeMessages().empty());
}

class EmptyReadRecord : public GameModeGame, public ::testing::WithParamInterface<int32_t> {};

// With a record size of 0 or below there is no buffer, and set-up, load and save each throw the
// same message.
TEST_P(EmptyReadRecord, CanBeNeitherSavedNorLoaded) {
  Settings s;
  s.one_mes_size = GetParam();
  StartGameMode(s);
  auto failure = [&](const std::function<void()>& action) -> std::string {
    try {
      action();
    } catch (const CExecException& e) {
      return e.str();
    }
    return "<none>";
  };
  const std::string message = "既読バッファが作成されていません。";
  EXPECT_EQ(failure([&] { CExFuncOneMes(vm(), &context).InitReadRecord(); }), message);
  EXPECT_EQ(failure([&] { CExFuncOneMes(vm(), &context).LoadReadRecord(); }), message);
  EXPECT_EQ(failure([&] { CExFuncOneMes(vm(), &context).SaveReadRecord(); }), message);
  // The set-up must fail before it creates the file, or an empty record would be left in the save
  // folder.
  EXPECT_FALSE(std::filesystem::exists(save_dir / "read.dat"));
}

INSTANTIATE_TEST_SUITE_P(SizeZeroOrNegative, EmptyReadRecord, ::testing::Values(0, -5));

// Fault hook that refuses whichever step of an atomic file write it is asked about, so the write
// fails.
bool FailEveryStep(platform::AtomicFileStep) { return false; }

TEST_F(GameModeFiles, BacklogJumpRestoresLocalAndKeepsGlobal) {
  StartGameMode();
  CExFuncFlag(vm(), &context).InitBanks();
  Run("call 0 2 0x10 1");
  // Each round copies the live flags to the snapshot before the message is recorded, so the
  // entries hold Local 10, 11 and 12 with markers 0, 1 and 2. Entries count from the newest: 0 is
  // 12, 1 is 11 and 2 is 10.
  for (int i = 0; i < 3; ++i) {
    vars().bank0[0] = CScriptValue(10 + i);
    vars().marker = i;
    doc->GetSnapshotFlagTable().Assign(doc->GetLiveFlagTable());
    Run("text \"m\"\ncall 23 3");
    Run("call 23 4 0");
  }
  ASSERT_EQ(doc->GetBacklog().GetCount(), 3u);
  // Both banks now differ from what was recorded: a jump has to overwrite the 99 and keep the 4.
  vars().bank0[0] = CScriptValue(99);
  vars().bank1[0] = CScriptValue(4);

  // Entry 3 of three: the message with the trace, and nothing changes.
  EXPECT_EQ(Event([&] { CExFuncBacklog(vm(), &context).JumpToEntry(3); }), -1);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{
                                doc->FormatScriptError(CStringUTF8("履歴番号 3 は不正です")).str()});
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 99);

  // Entry 1 (the second newest) holds Local 11 at label 1.
  ASSERT_EQ(Event([&] { CExFuncBacklog(vm(), &context).JumpToEntry(1); }), script::kEventResume);
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 11);
  EXPECT_EQ(vars().marker, 1);
  EXPECT_EQ(vars().bank1[0].GetIntDeref(), 4);
  CVariableTable system;
  // The jump also wrote the Global values to flag file 0, which is read into a separate table so
  // the live one is not touched.
  ASSERT_TRUE(CExFuncFlag(vm(), &context).ReadFlagFile(0, system));  // adv_savedata000.dat
  EXPECT_EQ(system.bank1[0].GetIntDeref(), 4);
  EXPECT_TRUE(std::filesystem::exists(save_dir / "adv_savedata000.dat"));
  EXPECT_TRUE(TakeMessages().empty());

  // The shared file cannot be written: Global 5 is kept all the same.
  vars().bank1[0] = CScriptValue(5);
  // The hook is global to the process. It is removed right after the jump and before the ASSERT,
  // which could otherwise return with it still installed.
  platform::set_atomic_file_fault_hook(&FailEveryStep);
  const int event = Event([&] { CExFuncBacklog(vm(), &context).JumpToEntry(0); });
  platform::set_atomic_file_fault_hook(nullptr);
  ASSERT_EQ(event, script::kEventResume);
  // Entry 0 still holds 12, so the earlier jump to entry 1 did not drop the newer entry.
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 12);
  EXPECT_EQ(vars().bank1[0].GetIntDeref(), 5);
  // The failed write is reported in one message and does not stop the jump.
  EXPECT_EQ(TakeMessages().size(), 1u);
}

}  // namespace

// The seek manager on a started engine: points recorded by the message
// markers, records shared while the Local bank stays, the jump back with the
// Global bank kept (also when the shared flag file cannot be written), the
// seek files, and damaged or missing files.
#include "extension/gamemode/seek_manager.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "extension/gamemode/ex_func_flag.h"
#include "platform/files.h"
#include "tests/extension/gamemode/game_mode_game.h"

namespace {

using gamemode::CExFuncFlag;
using gamemode::CSeekManager;
using gamemode_test::GameModeGame;
using save_test::ReadBytes;
using save_test::WriteBytes;

class SeekManager : public GameModeGame {
 protected:
  void SetUp() override {
    StartGameMode();
    CExFuncFlag(vm(), &context).InitBanks();
  }
  std::filesystem::path SeekPath(const char* name) const { return save_dir / name; }
  std::filesystem::path SystemFile() const { return save_dir / "adv_savedata000.dat"; }
};

TEST_F(SeekManager, RecordsShareWhileTheLocalBankStays) {
  Marker(0);
  Marker(1);
  EXPECT_EQ(seek->GetPointCount(), 2u);
  EXPECT_EQ(seek->GetRecordCount(), 1u);
  // A Global change alone shares the record too.
  vars().bank1[0] = CScriptValue(5);
  Marker(2);
  EXPECT_EQ(seek->GetRecordCount(), 1u);
  // A Local change adds one.
  vars().bank0[0] = CScriptValue(7);
  Marker(3, 2);
  ASSERT_EQ(seek->GetPointCount(), 4u);
  ASSERT_EQ(seek->GetRecordCount(), 2u);
  EXPECT_EQ(seek->GetPoint(3).record_index, 1);
  EXPECT_EQ(seek->GetPoint(3).message_id, 3);
  EXPECT_EQ(seek->GetPoint(3).kind, 2);
  EXPECT_EQ(seek->GetRecord(1).bank0[0].GetIntDeref(), 7);
  const CFlagRecord* stack = seek->GetPoint(3).flags.Find("message stack", 0);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->values[0].GetText(), "scene.scd");
  EXPECT_EQ(stack->values[1].GetIntDeref(), 3);

  // The same message again updates its point: the count stays.
  Marker(1, 3);
  EXPECT_EQ(seek->GetPointCount(), 4u);
  EXPECT_EQ(seek->GetPoint(1).record_index, 1);
  EXPECT_EQ(seek->GetPoint(1).kind, 3);
  EXPECT_EQ(SeekCommand(3), 1);  // the current point
  EXPECT_EQ(SeekCommand(5), 3);

  // 0x1000 suspends recording.
  vars().flag_word |= 0x1000;
  vars().bank0[0] = CScriptValue(8);
  Marker(0);
  EXPECT_EQ(seek->GetRecordCount(), 2u);
  EXPECT_EQ(seek->GetPoint(0).record_index, 0);
  vars().flag_word &= ~0x1000u;

  // 0x2000 is in no record, shares a record all the same, and stays set.
  Marker(0);
  ASSERT_EQ(seek->GetRecordCount(), 3u);
  vars().flag_word |= 0x2000;
  Marker(2);
  EXPECT_EQ(seek->GetRecordCount(), 3u);
  vars().bank0[0] = CScriptValue(9);
  Marker(3);
  ASSERT_EQ(seek->GetRecordCount(), 4u);
  for (size_t i = 0; i < seek->GetRecordCount(); ++i) {
    EXPECT_EQ(seek->GetRecord(i).flag_word & 0x2000, 0u) << i;
  }
  EXPECT_NE(vars().flag_word & 0x2000, 0u);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SeekManager, PreviousPointsAndTheCurrentOne) {
  EXPECT_EQ(SeekCommand(3), -1);
  EXPECT_EQ(SeekCommand(5), -1);
  EXPECT_EQ(SeekCommand(4, {1}), -1);
  Marker(0, 1);
  Marker(1, 2);
  Marker(2, 1);
  Marker(3, 2);
  struct Case {
    int current_label;
    int kind;
    int32_t expected;
  };
  // The current point is made again by passing its marker.
  const Case cases[] = {{3, 1, 2}, {3, 2, 1}, {2, 1, 0}, {1, 1, 0}, {0, 1, -1}, {0, 2, -1}};
  for (const Case& c : cases) {
    Marker(c.current_label, c.current_label % 2 + 1);
    EXPECT_EQ(SeekCommand(4, {c.kind + 0x100}), c.expected)
        << "from " << c.current_label << " kind " << c.kind;
  }
  EXPECT_EQ(SeekCommand(7), -99);  // an unknown sub does nothing
  SeekCommand(2);
  EXPECT_EQ(seek->GetPointCount(), 0u);
  EXPECT_EQ(seek->GetRecordCount(), 0u);
  EXPECT_EQ(SeekCommand(3), -1);
}

TEST_F(SeekManager, AJumpCutsTheHistoryRestoresLocalAndKeepsGlobal) {
  vars().bank0[0] = CScriptValue(1);
  Marker(0);
  vars().bank0[0] = CScriptValue(2);
  Marker(1);
  doc->GetLiveFlagTable().Set(CFlagRecord{CStringUTF8("bak"), 1, {CScriptValue(4)}});
  vars().bank0[0] = CScriptValue(3);
  Marker(2);
  Marker(3);
  ASSERT_EQ(seek->GetRecordCount(), 3u);
  // Everything changes; Global 6 is earned just before the jump.
  vars().bank0[0] = CScriptValue(99);
  vars().bank1[0] = CScriptValue(6);
  doc->GetLiveFlagTable().Clear();
  vars().marker = 0;

  ASSERT_EQ(Event([&] { SeekCommand(6, {1}); }), script::kEventResume);
  EXPECT_EQ(seek->GetPointCount(), 2u);
  EXPECT_EQ(seek->GetRecordCount(), 2u);
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 2);
  EXPECT_EQ(vars().bank1[0].GetIntDeref(), 6);
  EXPECT_EQ(vars().marker, 1);
  // The live table is point 1's snapshot, which had no backup record yet.
  EXPECT_EQ(doc->GetLiveFlagTable().Find("bak", 1), nullptr);
  ASSERT_EQ(doc->GetScriptStack().size(), 1u);
  EXPECT_EQ(doc->GetScriptStack()[0]->GetName(), "scene.scd");
  EXPECT_EQ(doc->GetScriptStack()[0]->GetIP(), 6u);  // label b
  // The shared flag file holds the Global value.
  CVariableTable system;
  CExFuncFlag(vm(), &context).ReadFlagFile(0, system);
  EXPECT_EQ(system.bank1[0].GetIntDeref(), 6);
  EXPECT_EQ(SeekCommand(3), -1);  // the next marker sets the current point
  EXPECT_TRUE(TakeMessages().empty());

  // Outside the list: nothing from the menu's -1, a message from a script.
  seek->JumpTo(vm(), -1);
  seek->JumpTo(vm(), 2);
  EXPECT_EQ(Event([&] { SeekCommand(6, {5}); }), -1);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{
                                doc->FormatScriptError(CStringUTF8("シーク番号 5 は不正です")).str()});
  EXPECT_EQ(seek->GetPointCount(), 2u);
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 2);
}

bool FailEveryStep(platform::AtomicFileStep) { return false; }

TEST_F(SeekManager, GlobalIsKeptWhenTheSharedFileCannotBeWritten) {
  Marker(0);
  Marker(1);
  vars().bank1[0] = CScriptValue(6);
  vars().bank1[2] = CScriptValue("earned");
  platform::set_atomic_file_fault_hook(&FailEveryStep);
  const int event = Event([&] { seek->JumpTo(vm(), 0); });
  platform::set_atomic_file_fault_hook(nullptr);
  ASSERT_EQ(event, script::kEventResume);
  EXPECT_EQ(vars().bank1[0].GetIntDeref(), 6);
  EXPECT_EQ(vars().bank1[2].GetText(), "earned");
  // The failed write was reported, and the old file is whole.
  const std::vector<std::string> messages = TakeMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages[0].find("の作成に失敗しました。"), std::string::npos);
  CVariableTable system;
  CExFuncFlag(vm(), &context).ReadFlagFile(0, system);
  EXPECT_EQ(system.bank1[0].GetIntDeref(), 0);
}

// A point updated in place may use a later record than the points after it:
// a jump keeps that record, so a later jump to the point stays in bounds.
TEST_F(SeekManager, APointUpdatedInPlaceKeepsItsRecord) {
  vars().bank0[0] = CScriptValue(10);
  Marker(0);  // A, record 0
  vars().bank0[0] = CScriptValue(11);
  Marker(1);  // B, record 1
  vars().bank0[0] = CScriptValue(12);
  Marker(0);  // A again, record 2
  ASSERT_EQ(seek->GetPoint(0).record_index, 2);
  ASSERT_EQ(Event([&] { seek->JumpTo(vm(), 1); }), script::kEventResume);
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 11);
  EXPECT_EQ(seek->GetRecordCount(), 3u);
  ASSERT_EQ(Event([&] { seek->JumpTo(vm(), 0); }), script::kEventResume);
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 12);
  EXPECT_EQ(seek->GetPointCount(), 1u);
  EXPECT_EQ(seek->GetRecordCount(), 3u);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SeekManager, SeekFilesRoundTripAndLoadWithoutACurrentPoint) {
  vars().bank0[1] = CScriptValue("text");
  Marker(0);
  vars().bank0[0] = CScriptValue(4);
  Marker(2, 2);
  Marker(3);
  SeekCommand(0, {1});
  const std::vector<uint8_t> saved = ReadBytes(SeekPath("adv_0001.seek"));
  ASSERT_FALSE(saved.empty());

  CSeekManager fresh(&context);
  fresh.LoadSeekFile(vm(), 1);
  EXPECT_EQ(fresh.GetPointCount(), 3u);
  EXPECT_EQ(fresh.GetRecordCount(), 2u);
  EXPECT_EQ(fresh.GetCurrentIndex(), -1);
  EXPECT_EQ(fresh.GetCurrentKind(), -1);
  EXPECT_EQ(fresh.FindPreviousPoint(2), 1);
  fresh.SaveSeekFile(vm(), 2);
  EXPECT_EQ(ReadBytes(SeekPath("adv_0002.seek")), saved);
  // A loaded point is found again by its message: passing it updates it.
  fresh.RecordPoint(vm(), 1);  // the marker is still at label d
  EXPECT_EQ(fresh.GetPointCount(), 3u);
  EXPECT_EQ(fresh.GetCurrentIndex(), 2);

  // A missing file is an empty history without a word.
  SeekCommand(1, {7});
  EXPECT_EQ(seek->GetPointCount(), 0u);
  EXPECT_TRUE(TakeMessages().empty());

  // With seek off, saving writes nothing and loading keeps the points.
  SeekCommand(1, {1});
  context.SeekButtonsEnabled = false;
  Marker(1);
  EXPECT_EQ(seek->GetPointCount(), 3u);
  SeekCommand(0, {3});
  EXPECT_FALSE(std::filesystem::exists(SeekPath("adv_0003.seek")));
  SeekCommand(1, {7});
  EXPECT_EQ(seek->GetPointCount(), 3u);
  context.SeekButtonsEnabled = true;

  // A damaged file: the read message and an empty history.
  std::vector<uint8_t> damaged = saved;
  damaged.resize(damaged.size() - 1);
  WriteBytes(SeekPath("adv_0004.seek"), damaged);
  SeekCommand(1, {4});
  EXPECT_EQ(seek->GetPointCount(), 0u);
  EXPECT_EQ(seek->GetRecordCount(), 0u);
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{(save_dir / "adv_0004.seek").string() + " の読み込みに失敗しました。"});
}

// A point whose message stack names a script the game lacks is refused as a
// slot naming it is: the message, and nothing changes.
TEST_F(SeekManager, APointNamingAMissingScriptIsRefused) {
  std::vector<uint8_t> bytes = save_test::HexFixture("seek_one_point.hex");
  WriteBytes(SeekPath("adv_0005.seek"), bytes);
  seek->LoadSeekFile(vm(), 5);
  ASSERT_EQ(seek->GetPointCount(), 1u);
  vars().bank0[0] = CScriptValue(3);
  EXPECT_EQ(Event([&] { seek->JumpTo(vm(), 0); }), -1);
  EXPECT_EQ(TakeMessages().size(), 1u);
  EXPECT_EQ(seek->GetPointCount(), 1u);
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 3);
  EXPECT_EQ(vars().name, "scene.scd");
}

TEST_F(SeekManager, MarkersCallOnlyTheConnectedManager) {
  CSeekManager other(&context);
  Marker(0);
  EXPECT_EQ(seek->GetPointCount(), 1u);
  EXPECT_EQ(other.GetPointCount(), 0u);
  {
    CSeekManager gone(&context);
    gone.ConnectToMarkers();
  }
  Marker(1);  // no manager is called (a freed one would be a use after free)
  EXPECT_EQ(seek->GetPointCount(), 1u);
  seek->ConnectToMarkers();
  Marker(1);
  EXPECT_EQ(seek->GetPointCount(), 2u);
}

int g_step = 0;
int g_end_at = -1;

bool CountOrEnd(platform::AtomicFileStep) {
  if (g_step++ == g_end_at) ::_exit(0);
  return true;
}

TEST_F(SeekManager, KilledWhileSavingTheFileIsOldOrNew) {
  Marker(0);
  seek->SaveSeekFile(vm(), 1);
  const std::vector<uint8_t> old_bytes = ReadBytes(SeekPath("adv_0001.seek"));
  vars().bank0[0] = CScriptValue(5);
  Marker(1);
  g_step = 0;
  g_end_at = -1;
  platform::set_atomic_file_fault_hook(&CountOrEnd);
  seek->SaveSeekFile(vm(), 1);
  platform::set_atomic_file_fault_hook(nullptr);
  const int steps = g_step;
  ASSERT_GE(steps, 4);
  const std::vector<uint8_t> new_bytes = ReadBytes(SeekPath("adv_0001.seek"));
  ASSERT_NE(new_bytes, old_bytes);
  for (int k = 0; k < steps; ++k) {
    WriteBytes(SeekPath("adv_0001.seek"), old_bytes);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_step = 0;
      g_end_at = k;
      platform::set_atomic_file_fault_hook(&CountOrEnd);
      seek->SaveSeekFile(vm(), 1);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "step " << k;
    const std::vector<uint8_t> bytes = ReadBytes(SeekPath("adv_0001.seek"));
    EXPECT_TRUE(bytes == old_bytes || bytes == new_bytes) << "step " << k;
  }
}

}  // namespace

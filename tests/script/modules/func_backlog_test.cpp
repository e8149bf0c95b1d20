// Module 23 over a started engine: messages recorded by the VM into entries,
// trimming, closing and clearing, entry texts re-run safely, values and voice
// marks, invalid numbers, and the jump back to an entry.
#include "script/modules/func_backlog.h"

#include <gtest/gtest.h>

#include "script/modules/func_flag.h"
#include "tests/script/modules/save_game.h"

namespace {

using save_test::SaveGame;

constexpr const char kHistoryOn[] = "call 0 2 0x10 1\n";

class BacklogModule : public SaveGame {
 protected:
  void SetUp() override { Start(); }
  CBacklogList& list() { return doc->GetBacklog(); }
  // One message: its text, then the close; the text is taken off the buffer
  // as the message window takes it.
  void Message(const std::string& text) {
    Run("text \"" + text + "\"\ncall 23 3");
    doc->GetTextBuffer() = CStringUTF8();
  }
  // Sub-function 5 of entry n: the pushed text, or "<none>" when nothing was pushed.
  std::string EntryText(int32_t n) {
    const size_t depth = stack().size();
    Call<CFuncBacklog>(5, {CScriptValue(n)});
    if (stack().size() == depth) return "<none>";
    std::string text = stack().back().GetText().str();
    stack().pop_back();
    return text;
  }
  int32_t PopResult() {
    const int32_t v = stack().back().GetIntDeref();
    stack().pop_back();
    return v;
  }
  std::string InvalidMessage(int32_t n) {
    return doc->FormatScriptError(FormatString("履歴番号 %d は不正です", n)).str();
  }
};

TEST_F(BacklogModule, CapacityKeepsTheNewestMessages) {
  Run(kHistoryOn);
  Call<CFuncBacklog>(0);
  for (const char* m : {"one", "two", "three", "four"}) Message(m);
  ASSERT_EQ(list().GetCount(), 3u);
  EXPECT_EQ(EntryText(0), "four");
  EXPECT_EQ(EntryText(1), "three");
  EXPECT_EQ(EntryText(2), "two");
  // The text instruction with its terminator, and the end the close appends.
  EXPECT_EQ(list().GetEntry(0)->code, (std::vector<uint8_t>{20, 'f', 'o', 'u', 'r', 0, 0, 0}));

  // A lowered capacity trims at the next message instead of letting the list grow.
  list().SetCapacity(2);
  Message("five");
  EXPECT_EQ(list().GetCount(), 2u);
  EXPECT_EQ(EntryText(1), "four");

  // Capacity 0 keeps every entry.
  list().SetCapacity(0);
  for (int i = 0; i < 5; ++i) Message("more");
  EXPECT_EQ(list().GetCount(), 7u);
  Call<CFuncBacklog>(9);
  EXPECT_EQ(PopResult(), 7);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(BacklogModule, CloseAndClear) {
  // History off: sub-function 3 does nothing at all.
  vars().flag_word |= script::kFlagHistoryEntryOpen | script::kFlagHistoryRecordCode;
  Call<CFuncBacklog>(3);
  EXPECT_EQ(vars().flag_word & 0x60u, 0x60u);
  // History on without an entry: it only clears 0x20 and 0x40.
  vars().flag_word |= script::kFlagHistoryOn;
  Call<CFuncBacklog>(3);
  EXPECT_EQ(vars().flag_word & 0x70u, 0x10u);
  EXPECT_EQ(list().GetCount(), 0u);

  // Clearing while an entry is open ends it: the next message opens its own.
  Run("text \"open\"");
  doc->GetTextBuffer() = CStringUTF8();
  ASSERT_EQ(list().GetCount(), 1u);
  Call<CFuncBacklog>(1);
  EXPECT_EQ(vars().flag_word & 0x60u, 0u);
  list().MarkVoice(vars().flag_word | script::kFlagHistoryRecordCode);  // nothing to mark
  Message("after");
  ASSERT_EQ(list().GetCount(), 1u);
  EXPECT_EQ(EntryText(0), "after");
  EXPECT_EQ(list().GetEntry(0)->voice_mark, 0);
}

TEST_F(BacklogModule, EntryTextsRunACopyWithHistoryOff) {
  Run(kHistoryOn);
  Call<CFuncBacklog>(0);
  Message("a");
  Message("b");
  Run("text \"c\"");  // the newest entry is still open
  doc->GetTextBuffer() = CStringUTF8();
  // The open entry's text ends (its record ends with an end instruction);
  // the text buffer before the call is part of the pushed text and is emptied.
  doc->GetTextBuffer() = CStringUTF8("pre-");
  EXPECT_EQ(EntryText(0), "pre-c");
  EXPECT_TRUE(doc->GetTextBuffer().IsEmpty());
  // The list is full and history on: re-running the oldest entry opens no
  // entry, drops nothing, records nothing and keeps every number.
  Call<CFuncBacklog>(3);
  const CBacklogEntry* oldest = list().GetEntry(2);
  EXPECT_EQ(EntryText(2), "a");
  ASSERT_EQ(list().GetCount(), 3u);
  EXPECT_EQ(list().GetEntry(2), oldest);
  EXPECT_EQ(list().GetEntry(0)->code, (std::vector<uint8_t>{20, 'c', 0, 0, 0}));
  EXPECT_EQ(vars().flag_word & 0x70u, 0x10u);
  // Escape-1 code inside a message is recorded and re-run too.
  Run("text \"x\"\nescape 1 {\n text \"y\"\n}\ncall 23 3");
  doc->GetTextBuffer() = CStringUTF8();
  EXPECT_EQ(EntryText(0), "x\ry\r");
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(BacklogModule, ValuesVoiceMarksAndInvalidNumbers) {
  Run(kHistoryOn);
  Message("m");
  // Value: mode 1 of an entry never set is integer 0; mode 0 stores.
  Call<CFuncBacklog>(7, {CScriptValue(1), CScriptValue(0)});
  EXPECT_EQ(PopResult(), 0);
  Call<CFuncBacklog>(7, {CScriptValue(0), CScriptValue(0), CScriptValue("Ann")});
  Call<CFuncBacklog>(7, {CScriptValue(1), CScriptValue(0)});
  EXPECT_EQ(stack().back().GetText(), "Ann");
  stack().pop_back();
  // The voice mark follows the recording bits.
  Call<CFuncBacklog>(8, {CScriptValue(0)});
  EXPECT_EQ(PopResult(), 0);
  list().MarkVoice(vars().flag_word | script::kFlagHistorySuspended);
  Call<CFuncBacklog>(8, {CScriptValue(0)});
  EXPECT_EQ(PopResult(), 1);
  EXPECT_TRUE(TakeMessages().empty());

  struct Case {
    int32_t sub;
    std::vector<CScriptValue> args;
    int32_t n;
    size_t pushed;
  } cases[] = {
      {4, {CScriptValue(1)}, 1, 0},
      {5, {CScriptValue(1)}, 1, 0},  // n = count
      {6, {CScriptValue(-1)}, -1, 0},
      {7, {CScriptValue(0), CScriptValue(5), CScriptValue(9)}, 5, 0},  // mode 0 pops v too
      {7, {CScriptValue(1), CScriptValue(5)}, 5, 0},
      {8, {CScriptValue(-1)}, -1, 1},
  };
  for (const Case& c : cases) {
    stack().clear();
    for (auto it = c.args.rbegin(); it != c.args.rend(); ++it) vm().Push(*it);
    vm().PushInt(c.sub);
    script::RunModule<CFuncBacklog>(vm(), *doc->GetScriptStack().back());
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{InvalidMessage(c.n)}) << c.sub;
    ASSERT_EQ(stack().size(), c.pushed) << c.sub;
    if (c.pushed) {
      EXPECT_EQ(stack().back().GetIntDeref(), 0);
    }
  }
}

TEST_F(BacklogModule, JumpRestoresTheEntryAndKeepsGlobal) {
  Call<CFuncFlag>(0);
  Run(kHistoryOn);
  vars().marker = 1;
  vars().bank0[0] = CScriptValue(11);
  doc->GetLiveFlagTable().Set(CFlagRecord{CStringUTF8("rec"), 1, {CScriptValue(5)}});
  doc->GetSnapshotFlagTable().Assign(doc->GetLiveFlagTable());
  Message("there");
  Call<CFuncBacklog>(4, {CScriptValue(0)});
  // Everything changes; the Global value 4 is live when the jump starts.
  vars().bank0[0] = CScriptValue(22);
  vars().bank1[0] = CScriptValue(4);
  doc->GetLiveFlagTable().Clear();
  doc->GetSnapshotFlagTable().Clear();
  vars().marker = 0;
  ASSERT_TRUE(Call<CFuncBacklog>(6, {CScriptValue(0)}));
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 11);
  EXPECT_EQ(vars().bank1[0].GetIntDeref(), 4);  // written to the system file and read back
  EXPECT_EQ(vars().marker, 1);
  ASSERT_NE(doc->GetLiveFlagTable().Find("rec", 1), nullptr);
  ASSERT_EQ(doc->GetScriptStack().size(), 1u);
  EXPECT_EQ(doc->GetScriptStack()[0]->GetIP(), 6u);  // label 1 of start.scd
  EXPECT_TRUE(TakeMessages().empty());
}

}  // namespace

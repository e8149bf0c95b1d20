// Module 28 on the live flag table: the record table of the module's own
// edge list, values kept as integers and texts only, and counts past the stack.
#include "script/modules/func_backup.h"

#include <gtest/gtest.h>

#include "tests/script/modules/save_game.h"

namespace {

using save_test::SaveGame;

class BackupModule : public SaveGame {
 protected:
  void SetUp() override { Start(); }
  std::vector<std::pair<std::string, int>> Records() {
    std::vector<std::pair<std::string, int>> out;
    for (const CFlagRecord& r : doc->GetLiveFlagTable().GetRecords()) {
      out.emplace_back(r.name.str(), r.number);
    }
    return out;
  }
  // Sub-function 1: the pushed value.
  CScriptValue Get(const char* name, int32_t number, int32_t index) {
    Call<CFuncBackup>(1, {CScriptValue(name), CScriptValue(number), CScriptValue(index)});
    CScriptValue v = stack().back();
    stack().pop_back();
    return v;
  }
};

TEST_F(BackupModule, StoresReadsAndRemovesRecords) {
  // The value pushed last is value 0: 20 before 10.
  Call<CFuncBackup>(
      2, {CScriptValue("a"), CScriptValue(1), CScriptValue(2), CScriptValue(20), CScriptValue(10)});
  EXPECT_EQ(Get("a", 1, 0).GetIntDeref(), 20);
  EXPECT_EQ(Get("a", 1, 1).GetIntDeref(), 10);
  EXPECT_EQ(Get("b", 1, 0).GetIntDeref(), -1);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(Get("a", 1, 2).GetIntDeref(), 0);
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{
                doc->FormatScriptError(CStringUTF8("parent[a]のchild[1]の2は存在しません")).str()});
  // 65536 names the same record as 0; 65537 as 1.
  EXPECT_EQ(Get("a", 65537, 0).GetIntDeref(), 20);

  // A smaller count replaces the values; count 0 stores a record of none.
  Call<CFuncBackup>(2, {CScriptValue("a"), CScriptValue(1), CScriptValue(1), CScriptValue(30)});
  EXPECT_EQ(doc->GetLiveFlagTable().Find("a", 1)->values.size(), 1u);
  Call<CFuncBackup>(2, {CScriptValue("a"), CScriptValue(65536), CScriptValue(0)});
  Call<CFuncBackup>(0, {CScriptValue("a"), CScriptValue(0)});
  EXPECT_EQ(stack().back().GetIntDeref(), 1);
  stack().pop_back();

  // Only integers and texts are kept: a sprite value is stored as 0, a
  // reference to a text as the text.
  vars().bank0.resize(1);
  vars().bank0[0] = CScriptValue("ref");
  CScriptValue sprite;
  sprite.SetType(4);
  sprite.SetInt(77);
  Call<CFuncBackup>(2, {CScriptValue("a"), CScriptValue(2), CScriptValue(2), sprite,
                        vars().bank0.MakeReference(0)});
  const CFlagRecord* kept = doc->GetLiveFlagTable().Find("a", 2);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->values[0].GetType(), CScriptValue::kTypeInt);
  EXPECT_EQ(kept->values[0].GetInt(), 0);
  EXPECT_EQ(kept->values[1].GetType(), CScriptValue::kTypeText);
  EXPECT_EQ(kept->values[1].GetOwnText(), "ref");
  EXPECT_FALSE(kept->values[1].HasReference());

  // Removal of one record, then of a name.
  Call<CFuncBackup>(2, {CScriptValue("b"), CScriptValue(1), CScriptValue(0)});
  using R = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(Records(), (R{{"a", 0}, {"a", 1}, {"a", 2}, {"b", 1}}));
  Call<CFuncBackup>(3, {CScriptValue("a"), CScriptValue(2)});
  EXPECT_EQ(Records(), (R{{"a", 0}, {"a", 1}, {"b", 1}}));
  Call<CFuncBackup>(4, {CScriptValue("a")});
  EXPECT_EQ(Records(), (R{{"b", 1}}));
  Call<CFuncBackup>(5);
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(stack().empty());
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(BackupModule, ACountPastTheStackStoresNothing) {
  vm().PushInt(1);
  vm().PushInt(2);
  Call<CFuncBackup>(2, {CScriptValue("big"), CScriptValue(1), CScriptValue(0x7FFFFFFF)});
  EXPECT_EQ(
      TakeMessages(),
      std::vector<std::string>{doc->FormatScriptError(CStringUTF8("Stack does not exist.")).str()});
  EXPECT_TRUE(stack().empty());
  EXPECT_TRUE(Records().empty());
}

}  // namespace

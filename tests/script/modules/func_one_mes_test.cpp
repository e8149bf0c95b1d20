// Module 24: the read record's bits and file, byte for byte; bounds; a short
// file; the record used before it exists; failed saves.
#include "script/modules/func_one_mes.h"

#include <gtest/gtest.h>

#include "core/base/exceptions.h"
#include "platform/files.h"
#include "tests/script/modules/save_game.h"

namespace {

using save_test::HexFixture;
using save_test::ReadBytes;
using save_test::SaveGame;
using save_test::WriteBytes;

class ReadRecordModule : public SaveGame {
 protected:
  void SetUp() override { Start(); }
  std::filesystem::path File() const { return save_dir / "read.dat"; }
  int32_t Test(int32_t n) {
    Call<CFuncOneMes>(4, {CScriptValue(n)});
    const int32_t v = stack().back().GetIntDeref();
    stack().pop_back();
    return v;
  }
};

TEST_F(ReadRecordModule, MarksTestsAndSavesBits) {
  Call<CFuncOneMes>(0);
  EXPECT_EQ(ReadBytes(File()), (std::vector<uint8_t>{0, 0}));  // created: (10 + 7) / 8 bytes
  Call<CFuncOneMes>(3, {CScriptValue(0)});
  Call<CFuncOneMes>(3, {CScriptValue(9)});
  Call<CFuncOneMes>(2);
  EXPECT_EQ(ReadBytes(File()), HexFixture("read_record.hex"));
  EXPECT_EQ(Test(0), 1);
  EXPECT_EQ(Test(1), 0);
  EXPECT_EQ(Test(15), 0);  // inside the second byte: no message
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(Test(16), 0);
  EXPECT_EQ(Test(-1), 0);
  Call<CFuncOneMes>(3, {CScriptValue(16)});
  EXPECT_EQ(
      TakeMessages(),
      (std::vector<std::string>{
          doc->FormatScriptError(CStringUTF8("Trying to check beyond the read buffer.\nn = 16"))
              .str(),
          doc->FormatScriptError(
                 CStringUTF8("Trying to check beyond the read buffer.\nn = 4294967295"))
              .str(),
          doc->FormatScriptError(CStringUTF8("Trying to register beyond the read buffer.\nn = 16"))
              .str()}));
  // Clearing keeps the size; loading brings the bits back; a second create
  // leaves the file.
  Call<CFuncOneMes>(5);
  EXPECT_EQ(doc->GetReadBuffer()->size(), 2u);
  EXPECT_EQ(Test(0), 0);
  Call<CFuncOneMes>(1);
  EXPECT_EQ(Test(9), 1);
  Call<CFuncOneMes>(0);
  EXPECT_EQ(ReadBytes(File()), HexFixture("read_record.hex"));
}

TEST_F(ReadRecordModule, AShortFileFillsTheFront) {
  Call<CFuncOneMes>(0);
  Call<CFuncOneMes>(3, {CScriptValue(15)});
  WriteBytes(File(), {0x80});  // a record of fewer messages (an older game)
  Call<CFuncOneMes>(1);
  EXPECT_EQ(*doc->GetReadBuffer(), (std::vector<uint8_t>{0x80, 0x01}));
  // A longer one gives only the record's bytes.
  WriteBytes(File(), {0x01, 0x02, 0x03});
  Call<CFuncOneMes>(1);
  EXPECT_EQ(*doc->GetReadBuffer(), (std::vector<uint8_t>{0x01, 0x02}));
}

TEST_F(ReadRecordModule, EngineErrors) {
  auto message = [&](int32_t sub) -> std::string {
    try {
      Call<CFuncOneMes>(sub, {CScriptValue(0)});
    } catch (const CStringUTF8& e) {
      return e.str();
    }
    return "<none>";
  };
  for (int32_t sub : {1, 2, 3, 4, 5}) {
    stack().clear();
    EXPECT_EQ(message(sub), "既読バッファが作成されていません。") << sub;
  }
  Call<CFuncOneMes>(0);
  std::filesystem::remove(File());
  EXPECT_EQ(message(1), File().string() + " がありません。");
  // A failed save keeps the old file and says so: a file that cannot be
  // made, or a write that fails on the way.
  Call<CFuncOneMes>(2);
  const std::vector<uint8_t> old = ReadBytes(File());
  Call<CFuncOneMes>(3, {CScriptValue(3)});
  platform::set_atomic_file_fault_hook(
      [](platform::AtomicFileStep s) { return s != platform::AtomicFileStep::kTemporaryCreated; });
  EXPECT_EQ(message(2), File().string() + " の作成に失敗しました。");
  for (auto step : {platform::AtomicFileStep::kWrite, platform::AtomicFileStep::kFlush,
                    platform::AtomicFileStep::kRename}) {
    static platform::AtomicFileStep failing;
    failing = step;
    platform::set_atomic_file_fault_hook([](platform::AtomicFileStep s) { return s != failing; });
    EXPECT_EQ(message(2), "既読データの保存に失敗しました");
    EXPECT_EQ(ReadBytes(File()), old);
  }
  platform::set_atomic_file_fault_hook(nullptr);
  EXPECT_EQ(ReadBytes(File()), old);
}

}  // namespace

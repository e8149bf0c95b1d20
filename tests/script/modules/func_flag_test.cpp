// Module 27 over a started engine: the system flag file, slot files byte for
// byte, the resume from a slot, damaged files refused with nothing changed,
// the name template, and failed writes that keep the old file.
#include "script/modules/func_flag.h"

#include <gtest/gtest.h>

#include <random>

#include "core/base/path_macros.h"
#include "platform/files.h"
#include "script/modules/func_backup.h"
#include "script/modules/save_files.h"
#include "tests/script/modules/save_game.h"

namespace {

using save_test::HexFixture;
using save_test::ReadBytes;
using save_test::SaveGame;
using save_test::Settings;
using save_test::WriteBytes;

class FlagModule : public SaveGame {
 protected:
  // Banks sized, the values of the slot fixture set, one backup record and
  // the marker at label 1, the snapshot taken as a message marker takes it.
  void SetUpGame() {
    Call<CFuncFlag>(0);
    vars().bank0[0] = CScriptValue(5);
    vars().bank0[1] = CScriptValue("a");
    for (int i = 0; i < 3; ++i) vars().bank1[i] = CScriptValue(i + 1);
    vars().marker = 1;
    Call<CFuncBackup>(2, {CScriptValue("bak"), CScriptValue(7), CScriptValue(2), CScriptValue(20),
                          CScriptValue(10)});
    doc->GetSnapshotFlagTable().Assign(doc->GetLiveFlagTable());
  }
  std::vector<uint8_t> State() {
    std::vector<uint8_t> bytes = vars().Serialize();
    const std::vector<uint8_t> snapshot = doc->GetSnapshotFlagTable().Serialize();
    const std::vector<uint8_t> live = doc->GetLiveFlagTable().Serialize();
    bytes.insert(bytes.end(), snapshot.begin(), snapshot.end());
    bytes.insert(bytes.end(), live.begin(), live.end());
    return bytes;
  }
};

TEST_F(FlagModule, FirstStartCreatesTheSystemFileOfZeros) {
  Start();
  Call<CFuncFlag>(0);
  EXPECT_EQ(ReadBytes(SlotPath(0)), HexFixture("system_first_start.hex"));
  ASSERT_EQ(vars().bank0.size(), 4u);
  ASSERT_EQ(vars().bank1.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(vars().bank1[i].GetIntDeref(), 0);
  EXPECT_TRUE(TakeMessages().empty());
  // A second start reads the file (nothing is written over it).
  vars().bank1[0] = CScriptValue(9);
  Call<CFuncFlag>(0);
  EXPECT_EQ(vars().bank1[0].GetIntDeref(), 0);
  EXPECT_EQ(ReadBytes(SlotPath(0)), HexFixture("system_first_start.hex"));
}

TEST_F(FlagModule, SlotFileIsByteExactAndLoadsBack) {
  Start();
  SetUpGame();
  EXPECT_FALSE(Call<CFuncFlag>(1, {CScriptValue(1)}));
  EXPECT_EQ(ReadBytes(SlotPath(1)), HexFixture("slot01.hex"));
  // The system flag file takes the main script's name; its Global values stay.
  CVariableTable system;
  std::vector<uint8_t> bytes = ReadBytes(SlotPath(0));
  script::ByteReader in(bytes);
  ASSERT_TRUE(system.ReadFrom(in));
  EXPECT_EQ(system.name, "start.scd");
  EXPECT_EQ(system.bank1[0].GetInt(), 0);

  // Change everything; the Global bank goes to the system file as 7 8 9.
  vars().bank0[0] = CScriptValue(99);
  vars().marker = 0;
  for (int i = 0; i < 3; ++i) vars().bank1[i] = CScriptValue(7 + i);
  Call<CFuncFlag>(3);
  for (int i = 0; i < 3; ++i) vars().bank1[i] = CScriptValue(-1);
  doc->GetLiveFlagTable().Clear();
  doc->GetSnapshotFlagTable().Clear();
  doc->AttachScript(doc->LoadScript("other.scd", 0).release());

  ASSERT_TRUE(Call<CFuncFlag>(2, {CScriptValue(1)}));
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 5);
  EXPECT_EQ(vars().bank0[1].GetText(), "a");
  EXPECT_EQ(vars().marker, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(vars().bank1[i].GetIntDeref(), 7 + i) << i;
  const CFlagRecord* backup = doc->GetLiveFlagTable().Find("bak", 7);
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(backup->values[0].GetInt(), 20);
  // The scripts are rebuilt: start.scd at label 1 ("second", code offset 6).
  ASSERT_EQ(doc->GetScriptStack().size(), 1u);
  EXPECT_EQ(doc->GetScriptStack()[0]->GetName(), "start.scd");
  EXPECT_EQ(doc->GetScriptStack()[0]->GetIP(), 6u);
  EXPECT_EQ(Call<CFuncFlag>(7), false);  // an unknown sub-function does nothing
}

// Through the frame: the load's resume rebuilds the scripts and then runs the
// script library registered under 3 through the extension context's caller.
TEST_F(FlagModule, ALoadRunsLibraryThreeAfterTheResume) {
  Start();
  SetUpGame();
  Call<CFuncFlag>(1, {CScriptValue(1)});
  std::vector<std::pair<std::string, int32_t>> calls;
  ExContext* ex = app->GetExContext();
  ex->SetLibrary(3, "after");
  ex->SetLibraryCaller([&](const CStringUTF8& library, int32_t function, bool as_run_object) {
    EXPECT_TRUE(as_run_object);
    calls.emplace_back(library.str(), function);
  });
  doc->AttachScript(doc->LoadScript("load.scd", 0).release());
  vars().bank0[0] = CScriptValue(0);
  std::mt19937 generator(1);
  for (int frame = 0; frame < 10 && calls.empty(); ++frame) ASSERT_TRUE(app->RunFrame(generator));
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, int32_t>>{{"after.lib", 3}}));
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 5);
  ASSERT_EQ(doc->GetScriptStack().size(), 1u);
  EXPECT_EQ(doc->GetScriptStack()[0]->GetName(), "start.scd");
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(FlagModule, ASystemFileOfTenValuesAgainstTwelve) {
  Settings s;
  s.global = 12;
  Start(s);
  CVariableTable ten;
  ten.bank1.resize(10);
  for (int i = 0; i < 10; ++i) ten.bank1[i] = CScriptValue(i + 1);
  WriteBytes(SlotPath(0), ten.Serialize());
  Call<CFuncFlag>(0);
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{SlotName(0) + " が壊れている可能性があります"});
  ASSERT_EQ(vars().bank1.size(), 12u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(vars().bank1[i].GetIntDeref(), i + 1);
  EXPECT_EQ(vars().bank1[10].GetIntDeref(), 0);
  EXPECT_EQ(vars().bank1[11].GetIntDeref(), 0);

  // Saving the Global bank grows the file's bank: all twelve are kept.
  vars().bank1[11] = CScriptValue(12);
  Call<CFuncFlag>(3);
  TakeMessages();
  CVariableTable written;
  std::vector<uint8_t> bytes = ReadBytes(SlotPath(0));
  script::ByteReader in(bytes);
  ASSERT_TRUE(written.ReadFrom(in));
  ASSERT_EQ(written.bank1.size(), 12u);
  EXPECT_EQ(written.bank1[11].GetInt(), 12);
}

// Cut at every byte, counts and lengths that lie, and message stacks that
// name what is not there: each refused with the read message naming the
// file and no trace, every table as it was, no resume.
TEST_F(FlagModule, DamagedSlotsChangeNothing) {
  Start();
  SetUpGame();
  const std::vector<uint8_t> good = HexFixture("slot01.hex");
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  for (size_t cut = 0; cut < good.size(); ++cut) {
    cases.push_back({"cut at " + std::to_string(cut), {good.begin(), good.begin() + cut}});
  }
  auto patched = [&](const char* name, size_t at, std::vector<uint8_t> word) {
    Case c{name, good};
    std::copy(word.begin(), word.end(), c.bytes.begin() + at);
    cases.push_back(std::move(c));
  };
  patched("name length past the end", 0, {0xff, 0xff, 0xff, 0x7f});
  patched("bank 0 count past the file", 22, {0x00, 0x00, 0x00, 0x10});
  patched("bank 1 count past the file", 75, {0xff, 0xff, 0xff, 0xff});
  patched("a text length past the end", 46, {0xf0, 0xff, 0xff, 0xff});
  patched("a lying flag-table size", 115, {0xff, 0x00, 0x00, 0x00});
  patched("a flag-table size short of its records", 115, {0x08, 0x00, 0x00, 0x00});
  patched("record count past the table", 119, {0x00, 0x01, 0x00, 0x00});
  patched("record name length past the table", 123, {0x40, 0x00, 0x00, 0x00});
  patched("record value count past the table", 132, {0xff, 0xff, 0x00, 0x00});
  patched("message stack names a missing script", 195, {'x'});
  patched("message stack label outside the script", 208, {0x09});
  patched("message stack without a position", 204, {0x01});  // position becomes a text
  for (const Case& c : cases) {
    WriteBytes(SlotPath(1), c.bytes);
    TakeMessages();
    const std::vector<uint8_t> before = State();
    EXPECT_FALSE(Call<CFuncFlag>(2, {CScriptValue(1)})) << c.name;
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{SlotName(1) + " の読み込みに失敗しました。"})
        << c.name;
    EXPECT_EQ(State(), before) << c.name;
    EXPECT_TRUE(stack().empty()) << c.name;
  }
  // Bytes after the slot are not part of it.
  std::vector<uint8_t> longer = good;
  longer.push_back(0x55);
  WriteBytes(SlotPath(1), longer);
  EXPECT_TRUE(Call<CFuncFlag>(2, {CScriptValue(1)}));
  EXPECT_TRUE(TakeMessages().empty());
  // A missing slot is refused too.
  EXPECT_FALSE(Call<CFuncFlag>(2, {CScriptValue(42)}));
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{SlotName(42) + " の読み込みに失敗しました。"});
}

TEST_F(FlagModule, ADamagedSystemFileLosesNoGlobalValue) {
  Start();
  Call<CFuncFlag>(0);
  for (int i = 0; i < 3; ++i) vars().bank1[i] = CScriptValue(i + 1);
  const std::vector<uint8_t> good = ReadBytes(SlotPath(0));
  const std::vector<uint8_t> cut(good.begin(), good.begin() + 30);

  // Cut anywhere, reading it changes no bank.
  for (size_t at = 0; at < good.size(); ++at) {
    WriteBytes(SlotPath(0), std::vector<uint8_t>(good.begin(), good.begin() + at));
    Call<CFuncFlag>(0);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{SlotName(0) + " の読み込みに失敗しました。"})
        << at;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vars().bank1[i].GetIntDeref(), i + 1) << at;
  }
  WriteBytes(SlotPath(0), cut);

  // Saving a slot leaves it as it is.
  Call<CFuncFlag>(1, {CScriptValue(2)});
  TakeMessages();
  EXPECT_EQ(ReadBytes(SlotPath(0)), cut);
  EXPECT_FALSE(ReadBytes(SlotPath(2)).empty());

  // Saving the Global bank writes a whole new file with every live value.
  Call<CFuncFlag>(3);
  TakeMessages();
  CVariableTable written;
  std::vector<uint8_t> bytes = ReadBytes(SlotPath(0));
  script::ByteReader in(bytes);
  ASSERT_TRUE(written.ReadFrom(in));
  EXPECT_EQ(written.bank0.size(), 4u);
  ASSERT_EQ(written.bank1.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(written.bank1[i].GetInt(), i + 1);
}

TEST(FlagFileName, TemplatesWithExactlyOneIntegerConversion) {
  base::set_macro_save_folder(CStringUTF8("/tmp/sa%dve"));
  struct Case {
    const char* pattern;
    int32_t no;
    const char* expected;  // empty: refused
  } cases[] = {
      {"%SAVE%flag%02d.dat", 3, "/tmp/sa%dve/flag03.dat"},
      {"%save%Slot%d.DAT", 12, "/tmp/sa%dve/slot12.dat"},
      {"%SAVE%flag%%%03d.dat", 1, "/tmp/sa%dve/flag%001.dat"},
      {"%SAVE%flag%x.dat", 255, "/tmp/sa%dve/flagff.dat"},
      {"%SAVE%flag.dat", 1, ""},
      {"%SAVE%%d_%d.dat", 1, ""},
      {"%SAVE%%s.dat", 1, ""},
      {"%SAVE%%n.dat", 1, ""},
      {"%SAVE%%f.dat", 1, ""},
      {"%SAVE%..%c.dat", 0, ""},
      {"%SAVE%../%d.dat", 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(script::FormatFlagFileName(CStringUTF8(c.pattern), c.no).str(), c.expected)
        << c.pattern;
  }
  base::set_macro_save_folder(CStringUTF8());
}

TEST_F(FlagModule, ARefusedTemplateIsNamedInTheMessage) {
  Settings s;
  s.name = "%SAVE%%s.dat";
  Start(s);
  Call<CFuncFlag>(0);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"%SAVE%%s.dat の作成に失敗しました。"});
  Call<CFuncFlag>(2, {CScriptValue(1)});
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"%SAVE%%s.dat の読み込みに失敗しました。"});
}

TEST_F(FlagModule, APercentInTheSaveFolderIsLiteral) {
  Settings s;
  s.save_folder = "a%b";
  Start(s);
  SetUpGame();
  EXPECT_FALSE(Call<CFuncFlag>(1, {CScriptValue(1)}));
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(ReadBytes(save_dir / "flag01.dat"), HexFixture("slot01.hex"));
  EXPECT_TRUE(Call<CFuncFlag>(2, {CScriptValue(1)}));
}

// A write that fails at any step shows the create message and leaves the old
// slot byte for byte, with no other file beside it.
platform::AtomicFileStep g_failing_step;
int g_steps_seen = 0;
int g_fail_at = -1;

bool FailAt(platform::AtomicFileStep step) {
  g_failing_step = step;
  return g_steps_seen++ != g_fail_at;
}

TEST_F(FlagModule, FailedWritesKeepTheOldSlot) {
  Start();
  SetUpGame();
  Call<CFuncFlag>(1, {CScriptValue(1)});
  const std::vector<uint8_t> old_slot = ReadBytes(SlotPath(1));
  const std::vector<uint8_t> old_system = ReadBytes(SlotPath(0));
  vars().bank0[0] = CScriptValue(6);
  // The system flag file's write comes first (5 steps), then the slot's.
  for (int k = 5; k < 9; ++k) {
    g_steps_seen = 0;
    g_fail_at = k;
    platform::set_atomic_file_fault_hook(&FailAt);
    TakeMessages();
    Call<CFuncFlag>(1, {CScriptValue(1)});
    platform::set_atomic_file_fault_hook(nullptr);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{SlotName(1) + " の作成に失敗しました。"})
        << "step " << k;
    EXPECT_EQ(ReadBytes(SlotPath(1)), old_slot) << "step " << k;
    EXPECT_EQ(ReadBytes(SlotPath(0)), old_system) << "step " << k;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(save_dir)) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, 2u) << "step " << k;
  }
}

}  // namespace

// The value (26), date (3) and file-name (4) modules.
#include "script/modules/func_value.h"

#include <gtest/gtest.h>

#include "core/base/path_macros.h"
#include "script/modules/func_date.h"
#include "script/modules/func_file_name.h"
#include "script/modules/time_source.h"
#include "tests/script/modules/data_module_host.h"

namespace {

using script::testing::DataModuleTest;

struct Case {
  const char* code;
  const char* result;  // the one text pushed
};

class ValueModuleTest : public DataModuleTest {};

TEST_F(ValueModuleTest, FormatsAndFullWidth) {
  // The arguments are the format, one integer and a mode. Mode 1 widens digits and spaces after
  // formatting, so the padding of "%3d" becomes full-width too, while letters, '-', '.' and '%'
  // stay as they are. Modes 0 and 2 change nothing.
  const Case cases[] = {
      {"call 26 0 \"%3d\" 7 1", "　　７"},
      {"call 26 0 \"%3d\" 7 0", "  7"},
      {"call 26 0 \"%3d\" 7 2", "  7"},
      {"call 26 0 \"%d\" 1234 1", "１２３４"},
      {"call 26 0 \"%03d\" 5 0", "005"},
      {"call 26 0 \"%d\" -12 1", "-１２"},  // no table entry: kept
      {"call 26 0 \"No.%x%%\" 255 1", "No.ff%"},
      {"call 26 0 \"Vol %d%\" 80 0", "Vol 80%"},  // a lone '%' stands as written
      {"call 26 0 \"a%cb\" 0 0", "a"},            // a %c of 0 ends the text
      {"call 26 0 \"%s\" 5 0", ""},               // refused: not an integer conversion
      {"call 26 0 \"%n\" 5 0", ""},
      {"call 26 0 \"%d%d\" 5 0", ""},  // one integer only
  };
  for (const Case& c : cases) {
    stack().clear();
    host.messages.clear();
    Run(c.code);
    ASSERT_EQ(stack().size(), 1u) << c.code;
    EXPECT_EQ(stack()[0].ResolveText(), c.result) << c.code;
    // An empty result appears in this table just for refused formats, so it doubles as the sign
    // that one message is due.
    EXPECT_EQ(host.messages.size(), std::string(c.result).empty() ? 1u : 0u) << c.code;
  }
}

// Gives the date test a known moment, so that every field can be compared exactly.
class FixedTime : public script::TimeSource {
 public:
  script::LocalTime Now() override {
    // Sunday 4 January 2026, 13:05:09.876
    return script::LocalTime{2026, 1, 4, 0, 13, 5, 9, 876};
  }
};

TEST_F(ValueModuleTest, DateWritesThroughReferencesInPopOrder) {
  FixedTime fixed;
  script::SetTimeSource(&fixed);
  // Slot 7 is left out and the milliseconds go to slot 8, which shows that each reference is
  // followed to its own target. Slot 8 starts as text to show that the write changes the type as
  // well.
  script::ValueBank bank(9);
  bank[8] = CScriptValue("was text");
  // Pushed last-first: slot 0 is popped first and gets the year. The fifth
  // argument is a plain value: its write is lost.
  for (int slot = 7; slot >= 0; --slot) {
    if (slot == 4) {
      vm.PushInt(-5);
    } else {
      vm.Push(bank.MakeReference(slot == 7 ? 8 : static_cast<uint32_t>(slot)));
    }
  }
  Run("call 3 0");
  // The source is set by pointer and `fixed` is local, so it must be withdrawn before this test
  // returns. Later tests read the time through the same global setting.
  script::SetTimeSource(nullptr);
  EXPECT_TRUE(stack().empty());
  EXPECT_EQ(bank[0].GetIntDeref(), 2026);
  EXPECT_EQ(bank[1].GetIntDeref(), 1);
  EXPECT_EQ(bank[2].GetIntDeref(), 4);
  EXPECT_EQ(bank[3].GetIntDeref(), 0) << "Sunday";
  // The hour, 13, is the fifth value, and it went to the plain -5 instead of this slot.
  EXPECT_EQ(bank[4].GetIntDeref(), 0) << "not passed by reference";
  EXPECT_EQ(bank[5].GetIntDeref(), 5);
  EXPECT_EQ(bank[6].GetIntDeref(), 9);
  EXPECT_EQ(bank[8].GetType(), CScriptValue::kTypeInt);
  EXPECT_EQ(bank[8].GetIntDeref(), 876);
}

TEST_F(ValueModuleTest, SystemTimeIsInRange) {
  // This reads the real clock, so only ranges can be checked.
  script::LocalTime t = script::GetTimeSource().Now();
  EXPECT_GE(t.year, 2000);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day_of_week >= 0 && t.day_of_week <= 6);
  EXPECT_TRUE(t.milliseconds >= 0 && t.milliseconds <= 999);
}

TEST_F(ValueModuleTest, FileNameParts) {
  const std::string long_name(300, 'n');
  // Four backslashes here are two in the script and one in the path. The name is split at its last
  // dot, and the extension keeps that dot. A dot in a folder name does not count, and a drive
  // colon ends the folder part just as a slash or backslash does.
  const Case cases[] = {
      {"call 4 1 \"Data\\\\Archive.tar.gz\"", "Archive.tar"},
      {"call 4 2 \"Data\\\\Archive.tar.gz\"", ".gz"},
      {"call 4 2 \"Data.d\\\\README\"", ""},
      {"call 4 1 \"C:foo.TXT\"", "foo"},
      {"call 4 1 \"a/b\\\\c.d/e.f\"", "e"},
      {"call 4 0 \"name.txt\"", ""},
      // The folder part is text: lower-cased, separators as written, nothing looked up.
      {"call 4 0 \"Save\\\\Slot\\\\A.DAT\"", "save\\slot\\"},
      {"call 4 0 \"Save/Slot\\\\A.DAT\"", "save/slot\\"},
      {"call 4 0 \"C:\\\\Dir\\\\F.TXT\"", "c:\\dir\\"},
  };
  for (const Case& c : cases) {
    stack().clear();
    Run(c.code);
    ASSERT_EQ(stack().size(), 1u) << c.code;
    EXPECT_EQ(stack()[0].ResolveText(), c.result) << c.code;
  }
  stack().clear();
  Run("call 4 1 \"dir\\\\" + long_name + ".ext\"");
  EXPECT_EQ(stack()[0].ResolveText(), long_name) << "no 260-character limit";
  stack().clear();
  // Sub 3 is unknown here: it takes only its own number and leaves the 1 in place.
  Run("push 1\ncall 4 3");
  EXPECT_EQ(StackText(), (std::vector<std::string>{"1"}));
}

}  // namespace

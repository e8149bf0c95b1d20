#include "script/modules/func_string.h"

#include <gtest/gtest.h>

#include "script/modules/format_script_text.h"
#include "tests/script/modules/data_module_host.h"

namespace {

using script::testing::DataModuleTest;

class StringModuleTest : public DataModuleTest {};

struct Case {
  const char* code;
  std::vector<std::string> stack;  // texts quoted, integers in decimal
};

TEST_F(StringModuleTest, SubFunctionsThroughTheVm) {
  const std::string k1024(1024, 'x');
  const Case cases[] = {
      // Formatting: values in pop order; no slot leaves the format untouched.
      {"call 2 0 0 \"100%%\"", {"\"100%%\""}},
      {"call 2 0 1 \"%d%%\" 5", {"\"5%\""}},
      {"call 2 0 3 \"%s-%03d-%x\" \"ab\" 7 255", {"\"ab-007-ff\""}},
      {"call 2 0 -4 \"%d\"", {"\"%d\""}},
      // A '%' that starts no conversion stands as written and takes no value.
      {"call 2 0 1 \"Vol %d%\" 5", {"\"Vol 5%\""}},
      {"call 2 0 2 \"100%! %d/%d\" 1 2", {"\"100%! 1/2\""}},
      // A %c of 0 ends the text.
      {"call 2 0 2 \"a%cb%d\" 0 7", {"\"a\""}},
      // Split at one character; empty parts kept, no final empty part.
      {"call 2 3 \"a,,b,\" \",\" 1", {"\"\""}},
      {"call 2 3 \"a,,b,\" \",\" 2", {"\"b\""}},
      {"call 2 3 \"a,,b,\" \",\" 3", {"\"\""}},
      {"call 2 3 \"a,,b,\" \",\" -1", {"\"\""}},
      {"call 2 3 \"a,,b,\" \",,\" 0", {"\"a,,b,\""}},
      {"call 2 3 \"あ、い\" \"、\" 1", {"\"い\""}},
      // strtol in base 10, clamped to 32 bits.
      {"call 2 4 \" 12abc\"", {"12"}},
      {"call 2 4 \"-7\"", {"-7"}},
      {"call 2 4 \"abc\"", {"0"}},
      {"call 2 4 \"１２\"", {"0"}},
      {"call 2 4 \"99999999999\"", {"2147483647"}},
      {"call 2 4 \"-99999999999\"", {"-2147483648"}},
      {"call 2 4 42", {"0"}},  // an integer value has no text
      // The last character, whole.
      {"call 2 5 \"abc\"", {"\"ab\""}},
      {"call 2 5 \"aあ\"", {"\"a\""}},
      {"call 2 5 \"x\"", {"\"\""}},
      {"call 2 5 \"\"", {"\"\""}},
      // FormatScriptText through the module.
      {"call 2 2 0 \"A\\rhidden\\rB\"", {"\"AB\""}},
      {"call 2 2 1 \"\\\\r x\\\\r\"", {"\"\r x\r\""}},
      {"call 2 2 7 \"abc\"", {"\"\""}},
      // Unknown sub-functions pop nothing more.
      {"push 9\ncall 2 6", {"9"}},
  };
  for (const Case& c : cases) {
    stack().clear();
    Run(c.code);
    EXPECT_EQ(StackText(), c.stack) << c.code;
    EXPECT_TRUE(TakeMessages().empty()) << c.code;
  }
}

TEST_F(StringModuleTest, TextBufferSelectors) {
  host.text = "line";
  Run("call 2 1 0\ncall 2 1 0");
  EXPECT_EQ(StackText(), (std::vector<std::string>{"\"line\"", "\"\""}));
  stack().clear();
  Run("push 1\npush 2\ncall 2 1 5 \"abc\"");
  EXPECT_EQ(StackText(), (std::vector<std::string>{"1", "2"})) << "appending pushes nothing";
  EXPECT_EQ(host.text.str(), "abc");
}

TEST_F(StringModuleTest, OutputIsCutAt1024BytesOnAWholeCharacter) {
  // 1,023 ASCII bytes and then a three-byte character: the cut may not split it.
  Run("call 2 0 1 \"%1023d\\xE3\\x81\\x82tail\" 1");
  ASSERT_EQ(stack().size(), 1u);
  EXPECT_EQ(stack()[0].ResolveText().size(), 1023u);
  stack().clear();
  Run("call 2 0 1 \"%2000d\" 1");
  EXPECT_EQ(stack()[0].ResolveText(), std::string(1024, ' '));
  stack().clear();
  // A width far past the cut is never built in full.
  Run("call 2 0 2 \"%s%500000d%500000d%500000d\" \"a\" 1");
  EXPECT_EQ(stack()[0].ResolveText().size(), 1024u);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(StringModuleTest, MismatchedConversionsAreScriptErrorsNeverReads) {
  const char* codes[] = {
      "call 2 0 1 \"%s\" 5",         // text conversion on an integer slot
      "call 2 0 1 \"%d %d\" 5",      // more conversions than slots
      "call 2 0 1 \"%n\" 5",         // never served
      "call 2 0 1 \"%d\" \"text\"",  // integer conversion on a text slot
      "call 2 0 1 \"%1$d\" 5",       // positional arguments
  };
  for (const char* code : codes) {
    stack().clear();
    Run(code);
    EXPECT_EQ(StackText(), (std::vector<std::string>{"\"\""})) << code;
    const std::vector<std::string> shown = TakeMessages();
    ASSERT_EQ(shown.size(), 1u) << code;
    EXPECT_NE(shown[0].find("書式"), std::string::npos) << shown[0];
  }
}

TEST_F(StringModuleTest, MissingValuesReadAsZeroWithTheEmptyStackError) {
  Run("call 2 0 1 \"f%d\"");
  EXPECT_EQ(StackText(), (std::vector<std::string>{"\"f0\""}));
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Stack does not exist."}));
  // A huge count shows the error for a few values, not for ever.
  stack().clear();
  Run("call 2 0 0x7FFFFFFF \"f%d\"");
  const std::vector<std::string> shown = TakeMessages();
  EXPECT_GE(shown.size(), 1u);
  EXPECT_LE(shown.size(), 8u);
  EXPECT_EQ(StackText(), (std::vector<std::string>{"\"f0\""}));
}

TEST(StringModule, ObjectIdsAndCuts) {
  int a = 0;
  EXPECT_EQ(CFuncString::ObjectId(&a), CFuncString::ObjectId(&a));
  EXPECT_EQ(CFuncString::CutAtCharacter("abc", 2), "ab");
  EXPECT_EQ(CFuncString::CutAtCharacter("a\xE3\x81\x82", 2), "a");
  EXPECT_EQ(CFuncString::CutAtCharacter("a\xE3\x81\x82", 3), "a");
  EXPECT_EQ(CFuncString::CutAtCharacter("a\xE3\x81\x82", 4), "a\xE3\x81\x82");
  EXPECT_EQ(CFuncString::CutAtCharacter("\x80\x80\x80\x80\x80", 3), "\x80\x80\x80");
}

TEST(FormatScriptText, Modes) {
  struct TextCase {
    int32_t mode;
    const char* in;
    const char* out;
  };
  const TextCase cases[] = {
      {0, "A\rsome text\rB", "AB"},
      {0, "A\rnever closed", "A"},
      {0, "line\nnext", "line\nnext"},
      {1, "\\n", "\n"},
      {1, "\\rx\\r", "\rx\r"},
      {1, "\\t", ""},
      {1, "a\\\\b", "ab"},       // a literal backslash cannot be written
      {1, "\\r\\nx", "\rnx\r"},  // inside a section: escaped char copied, closed at the end
      {1, "\\あb", "b"},         // a multi-byte character goes whole with its backslash
      {1, "end\\", "end"},
      {2, "abc", ""},
      {-1, "abc", ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(FormatScriptText(c.mode, CStringUTF8(c.in)).str(), c.out) << c.mode << " " << c.in;
  }
}

}  // namespace

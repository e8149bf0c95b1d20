// The safe formatter and the engine's FormatString over it: C-compatible
// output for what it serves, and a refusal (never a read of a missing or
// mistyped argument) for everything else.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "core/base/safe_format.h"
#include "core/base/string_utf8.h"

namespace {

using base::FormatArg;
using base::FormatError;
using base::FormatMode;

// Sets just the mode and leaves the other options at their defaults; tests that need an output
// limit call safe_format directly.
base::FormatResult fmt(const char* format, std::vector<FormatArg> args,
                       FormatMode mode = FormatMode::kAny) {
  base::FormatOptions options;
  options.mode = mode;
  return base::safe_format(format, args, options);
}

TEST(SafeFormat, MatchesTheCLibraryForWhatItServes) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
  };
  // Narrow lengths wrap as in C: %hhd of 300 gives 300 - 256 = 44, %hd of 70000 gives 70000 -
  // 65536 = 4464, and %hhu of 257 gives 1. Each star takes an argument ahead of the value, so
  // three starred conversions use six. A star width of -4 means left-aligned in 4 columns, giving
  // "1" and three spaces. In the last float row 2.5 becomes +2, because an exact tie rounds to the
  // even digit.
  const Case cases[] = {
      {"plain", {}, "plain"},
      {"%d|%i|%5d|%-5d|%05d|%+d|% d", {42, -7, 3, 3, -3, 9, 9}, "42|-7|    3|3    |-0003|+9| 9"},
      {"%u %x %X %#x %o %#o", {4000000000u, 255, 255, 255, 8, 8}, "4000000000 ff FF 0xff 10 010"},
      {"%d", {-1}, "-1"},
      {"%u", {-1}, "4294967295"},  // an int read as unsigned, as C does
      {"%lld %lu %zu",
       {int64_t{-5000000000}, uint64_t{5000000000}, size_t{7}},
       "-5000000000 5000000000 7"},
      {"%hhd %hd %hhu", {300, 70000, 257}, "44 4464 1"},
      {"%.3d|%8.3d", {7, 7}, "007|     007"},
      {"%*d|%-*d|%.*d", {4, 1, 4, 2, 3, 5}, "   1|2   |005"},
      {"%*d", {-4, 1}, "1   "},
      {"%c%c", {'o', 'k'}, "ok"},
      {"%s, %s!", {"hello", std::string_view("world")}, "hello, world!"},
      {"[%5s][%-5s][%.2s]", {"ab", "ab", "abcdef"}, "[   ab][ab   ][ab]"},
      {"%s", {u"あい"}, "あい"},
      {"%ls", {std::u16string_view(u"x")}, "x"},
      {"%s", {static_cast<const char*>(nullptr)}, "(null)"},
      {"%f %.2f %e %g %G",
       {1.5, 2.345, 1000.0, 0.0001, 1e20},
       "1.500000 2.35 1.000000e+03 0.0001 1E+20"},
      {"%8.3f|%-8.1f|%+.0f", {3.14159, 2.0, 2.5}, "   3.142|2.0     |+2"},
      {"%a", {1.0}, "0x1p+0"},
      {"100%%", {}, "100%"},
      {"%p %p", {base::PointerId{0x1234}, nullptr}, "0x1234 (nil)"},
      {"%s の読み込みに失敗しました。", {"a.png"}, "a.png の読み込みに失敗しました。"},
      {"%d", {1, 2, 3}, "1"},  // extra arguments are ignored
  };
  for (const Case& c : cases) {
    const base::FormatResult r = fmt(c.format, c.args);
    ASSERT_TRUE(r.ok()) << c.format << ": " << base::format_error_text(r.error);
    EXPECT_EQ(r.text, c.expected) << c.format;
  }
}

TEST(SafeFormat, RefusesWhatCannotBeServedSafely) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    FormatError error;
    size_t offset;
  };
  // The offset is that of the '%' opening the refused conversion: in "%d %d" with one argument the
  // second conversion starts at 3. In "%*d" with just 5, the star uses up the 5 as the width and
  // the value is what is missing.
  const Case cases[] = {
      {"ab%n", {0}, FormatError::kPercentN, 2},
      {"%hn", {0}, FormatError::kPercentN, 0},
      {"%d %d", {1}, FormatError::kMissingArgument, 3},
      {"%s", {}, FormatError::kMissingArgument, 0},
      {"%*d", {5}, FormatError::kMissingArgument, 0},
      {"%s", {5}, FormatError::kTypeMismatch, 0},
      {"%d", {"five"}, FormatError::kTypeMismatch, 0},
      {"%f", {5}, FormatError::kTypeMismatch, 0},
      {"%d", {1.0}, FormatError::kTypeMismatch, 0},
      {"%p", {5}, FormatError::kTypeMismatch, 0},
      {"%*d", {"w", 1}, FormatError::kTypeMismatch, 0},
      {"%1$d", {1}, FormatError::kBadConversion, 0},
      {"%'d", {1}, FormatError::kBadConversion, 0},
      // A literal '%' takes no argument, so the conversion after it still needs one.
      {"%y%d", {}, FormatError::kMissingArgument, 2},
      {"100%!%n", {0}, FormatError::kPercentN, 5},
      {"%*y", {}, FormatError::kMissingArgument, 0},
      {"%5%", {}, FormatError::kBadConversion, 0},
      {"%lc", {65}, FormatError::kBadConversion, 0},
      {"%Ld", {1}, FormatError::kBadConversion, 0},
      {"%99999999999d", {1}, FormatError::kTooLong, 0},
      {"%.99999999999f", {1.0}, FormatError::kTooLong, 0},
      {"%2000000d", {1}, FormatError::kTooLong, 0},
      {"%*d", {2000000, 1}, FormatError::kTooLong, 0},
  };
  for (const Case& c : cases) {
    const base::FormatResult r = fmt(c.format, c.args);
    EXPECT_EQ(r.error, c.error) << c.format;
    EXPECT_EQ(r.error_offset, c.offset) << c.format;
    // A refusal gives no partial text, even where earlier conversions had already succeeded, as
    // the first %d of "%d %d" does.
    EXPECT_TRUE(r.text.empty()) << c.format;
  }
}

TEST(SafeFormat, APercentThatStartsNoConversionIsWrittenAsItStands) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
    size_t args_used;
  };
  const Case cases[] = {
      {"Vol %d%", {5}, "Vol 5%", 1},
      {"tail %", {}, "tail %", 0},
      {"%", {}, "%", 0},
      {"100%!", {}, "100%!", 0},
      {"%q", {1}, "%q", 0},
      {"%y %d", {3}, "%y 3", 1},
      {"a%5yb", {}, "a%5yb", 0},  // flags, width and length stay with it
      {"a%-", {}, "a%-", 0},
      {"a%lyb", {}, "a%lyb", 0},
      {"%*y|%d", {4, 5}, "%*y|5", 2},             // a star width was read all the same
      {"%\xE3\x81\x82", {}, "%\xE3\x81\x82", 0},  // before a multi-byte character
  };
  // Integer-only mode refuses conversions of other types, but a '%' that starts no conversion is
  // plain text there as well, so both modes must agree.
  for (FormatMode mode : {FormatMode::kAny, FormatMode::kIntegerOnly}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.format);
      const base::FormatResult r = fmt(c.format, c.args, mode);
      ASSERT_TRUE(r.ok()) << base::format_error_text(r.error);
      EXPECT_EQ(r.text, c.expected);
      // Shows that text kept as it stands takes no argument: "%y %d" uses one, for the %d. A star
      // is the exception, so "%*y|%d" uses 4 for the width and 5 for the number.
      EXPECT_EQ(r.args_used, c.args_used);
    }
  }
  // The output limit counts the sign as written too.
  base::FormatOptions options;
  options.max_output = 3;
  // "ab%y" comes out as four bytes, one more than the limit of 3.
  EXPECT_EQ(base::safe_format("ab%y", {}, options).error, FormatError::kTooLong);
}

TEST(SafeFormat, AZeroCharacterEndsTheText) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
  };
  // With %3c the two padding spaces come before the zero and survive, while with %-3c the zero
  // comes first and the padding and the bracket are lost. The rows with a later %n or an unmatched
  // %d would be errors if formatting went on past the zero. For 256, %c keeps just the low byte,
  // 256 - 256 = 0.
  const Case cases[] = {
      {"a%cb", {0}, "a"},   {"[%3c]", {0}, "[  "},    // the padding in front stays
      {"[%-3c]", {0}, "["}, {"a%cb%n", {0, 0}, "a"},  // nothing after the zero is read
      {"a%cb%d", {0}, "a"}, {"%c", {256}, ""},        // the low byte is 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const base::FormatResult r = fmt(c.format, c.args);
    ASSERT_TRUE(r.ok()) << base::format_error_text(r.error);
    EXPECT_EQ(r.text, c.expected);
    // The flag lets a caller tell a text ended by a zero character from one that ran to the end of
    // its format.
    EXPECT_TRUE(r.cut_at_zero);
  }
  // A string argument ends at its zero byte; the format goes on.
  const base::FormatResult s = fmt("%s|%s", {std::string_view("x\0y", 3), "z"});
  EXPECT_EQ(s.text, "x|z");
  EXPECT_FALSE(s.cut_at_zero);
}

TEST(SafeFormat, IntegerOnlyModeAcceptsOnlyIntegerConversions) {
  // %c takes its value as an integer, so it is allowed in this mode along with %d and %x.
  EXPECT_EQ(fmt("No.%03d %x %c", {7, 255, 'z'}, FormatMode::kIntegerOnly).text, "No.007 ff z");
  EXPECT_EQ(fmt("%s", {"a"}, FormatMode::kIntegerOnly).error, FormatError::kNotInteger);
  EXPECT_EQ(fmt("%f", {1.0}, FormatMode::kIntegerOnly).error, FormatError::kNotInteger);
  EXPECT_EQ(fmt("%p", {nullptr}, FormatMode::kIntegerOnly).error, FormatError::kNotInteger);
  // %n keeps its own error code here: it is recognised before the mode is considered.
  EXPECT_EQ(fmt("%n", {0}, FormatMode::kIntegerOnly).error, FormatError::kPercentN);
}

TEST(SafeFormat, OutputIsBounded) {
  base::FormatOptions options;
  options.max_output = 10;
  const FormatArg ten[] = {"0123456789"};
  // Exactly ten bytes still fit, as the limit is inclusive; the "!" on the next line is the
  // eleventh.
  EXPECT_TRUE(base::safe_format("%s", ten, options).ok());
  EXPECT_EQ(base::safe_format("%s!", ten, options).error, FormatError::kTooLong);
  // The argument is a string, so %d would also be a type mismatch. The expected error shows that a
  // width beyond the limit is refused before the argument's type is looked at.
  EXPECT_EQ(base::safe_format("%11d", ten, options).error, FormatError::kTooLong);
  // Padding after the text counts against the limit as well.
  const FormatArg two[] = {"ab"};
  // Two letters and eight spaces reach 10 exactly; with the "x" in front the same padding ends at
  // 11 and is refused.
  EXPECT_EQ(base::safe_format("%-10s", two, options).text, "ab        ");
  EXPECT_EQ(base::safe_format("x%-10s", two, options).error, FormatError::kTooLong);
  // Printed with %f, 1e300 has 301 digits before the point, so a short format and a small argument
  // can still produce a long text.
  const FormatArg big[] = {1e300};
  EXPECT_EQ(base::safe_format("%f", big, options).error, FormatError::kTooLong);
}

TEST(SafeFormat, NumbersIgnoreTheProcessLocale) {
  // A locale with a decimal comma, where the machine has one.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The pointer from setlocale may be overwritten by the next call, so the name is copied before
  // the loop changes the locale.
  const std::string saved = previous ? previous : "C";
  const char* candidates[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
  bool comma = false;
  for (const char* name : candidates) {
    // setlocale returns null for a locale that is not installed and leaves the current one
    // unchanged, so the decimal point is read only after a successful switch.
    if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
      comma = true;
      break;
    }
  }
  if (!comma) {
    // A candidate may have been set and then found to have no comma. GTEST_SKIP returns from the
    // test, so the locale has to be restored before it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    GTEST_SKIP() << "no locale with a decimal comma on this machine";
  }
  // These checks are EXPECT, not ASSERT: a failure must not return early and leave the comma
  // locale active for the tests that follow.
  EXPECT_EQ(fmt("%.1f", {2.5}).text, "2.5");
  EXPECT_DOUBLE_EQ(CStringUTF8("2.5").ToDouble(), 2.5);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FormatString, FormatsEngineStrings) {
  CStringUTF8 name("sys.ogg");
  EXPECT_EQ(FormatString("%s が見つかりません。", name).str(), "sys.ogg が見つかりません。");
  EXPECT_EQ(FormatString("\n%s(%u)", std::string("main"), 12u).str(), "\nmain(12)");
  EXPECT_EQ(FormatString("no arguments").str(), "no arguments");
  enum class Kind : uint8_t { kThree = 3 };
  // An enum class does not convert to an integer by itself, so FormatString has to accept it and
  // pass on its underlying value, here 3.
  EXPECT_EQ(FormatString("kind %d", Kind::kThree).str(), "kind 3");

  CStringUTF8 s("old");
  // The string is both target and argument, so the new text has to be complete before the old one
  // is replaced; clearing it first would give "5-".
  const CStringUTF8 copy = s.Format("%d-%s", 5, s);  // the old value may be an argument
  EXPECT_EQ(s.str(), "5-old");
  EXPECT_EQ(copy.str(), "5-old");
  EXPECT_EQ(s.GetLength(), 5);
}

TEST(FormatString, LongResultsComeBackWhole) {
  const std::string long_text(5000, 'x');
  const CStringUTF8 s = FormatString("[%s]", long_text);
  // The 5000 letters and two brackets must all arrive, with no fixed buffer size cutting the
  // result short.
  EXPECT_EQ(s.GetByteLength(), 5002);
  EXPECT_EQ(s.str(), "[" + long_text + "]");
}

TEST(FormatString, AFaultyFormatReadsAsItsOwnText) {
  // The whole format comes back, not "one" followed by the unfilled rest, so a faulty message
  // stays recognisable and the caller gets text instead of an error.
  EXPECT_EQ(FormatString("%s and %s", "one").str(), "%s and %s");
  EXPECT_EQ(FormatString("count %n", 1).str(), "count %n");
  EXPECT_EQ(FormatString("%d", "text").str(), "%d");
  // The text ends at a zero byte, as a C string would.
  EXPECT_EQ(FormatString("a%cb", 0).str(), "a");
}

}  // namespace

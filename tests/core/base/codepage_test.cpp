// Conversions between UTF-8, UTF-16 and code page 932: round trips, and bad
// input that is replaced rather than refused or overrun.
#include "core/base/codepage.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/unicode_utf8.h"

namespace {

TEST(Codepage, Utf8AndUtf16RoundTrip) {
  const std::string text = "aé€あ😀";
  const std::u16string wide = Utf8ToWide(text);
  EXPECT_EQ(wide, u"aé€あ😀");
  EXPECT_EQ(wide.size(), 6u);  // the emoji takes a surrogate pair
  EXPECT_EQ(WideToUtf8(wide), text);
}

TEST(Codepage, IllFormedUtf8BecomesOneReplacementPerMaximalSubpart) {
  struct Case {
    std::string input;
    std::u16string expected;
  };
  const Case cases[] = {
      {"a\xE3", u"a\uFFFD"},
      {"\xE3\x81"
       "b",
       u"\uFFFDb"},                   // lead and valid trail form one subpart
      {"\x80\x80", u"\uFFFD\uFFFD"},  // each stray continuation byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xFE\xFF", u"\uFFFD\uFFFD"},
      {std::string("a\0b", 3), u"a"},  // the input ends at its first zero byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.input), c.expected) << testing::PrintToString(c.input);
  }
}

TEST(Codepage, LoneSurrogatesBecomeReplacementCharacters) {
  const std::u16string lone = {u'a', char16_t(0xD83D), u'b', char16_t(0xDE00)};
  EXPECT_EQ(WideToUtf8(lone),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(Codepage, FirstCodePoint) {
  EXPECT_EQ(FirstCodePoint(u""), 0u);
  EXPECT_EQ(FirstCodePoint(u"あい"), 0x3042u);
  EXPECT_EQ(FirstCodePoint(u"😀"), 0x1F600u);
  EXPECT_EQ(FirstCodePoint(std::u16string(1, char16_t(0xD83D))), 0u);
  EXPECT_EQ(FirstCodePoint(std::u16string{char16_t(0xD83D), u'a'}), 0u);
  EXPECT_EQ(FirstCodePoint(std::u16string(1, char16_t(0xDE00))), 0xDE00u);
}

TEST(Codepage, Cp932RoundTrip) {
  struct Case {
    std::string utf8;
    std::string cp932;
  };
  const Case cases[] = {
      {"ABC.txt", "ABC.txt"},
      {"あ", "\x82\xA0"},
      {"表示", "\x95\x5C\x8E\xA6"},  // 0x5C as a trail byte
      {"ｱ", "\xB1"},                 // halfwidth katakana is one byte
      {"①", "\x87\x40"},             // a Windows extension of code page 932
      {"data\\a.png", "data\\a.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
    EXPECT_EQ(AnsiToWide(c.cp932), Utf8ToWide(c.utf8)) << c.utf8;
    EXPECT_EQ(WideToAnsi(Utf8ToWide(c.utf8)), c.cp932) << c.utf8;
  }
}

TEST(Codepage, BadCp932BytesAreReplacedNotRefused) {
  EXPECT_EQ(Cp932ToUtf8("a\x82"), "a\xEF\xBF\xBD");  // a lead byte cut off at the end
  EXPECT_EQ(Cp932ToUtf8("\xFF"
                        "b"),
            "\xEF\xBF\xBD"
            "b");  // never a valid byte
  EXPECT_EQ(Cp932ToUtf8(std::string("x\0y", 3)), "x");
  // Characters the code page cannot hold, and ill-formed UTF-8, become '?'.
  EXPECT_EQ(Utf8ToCp932("a😀b"), "a?b");
  EXPECT_EQ(Utf8ToCp932("a\xE3"), "a?");
  EXPECT_EQ(Utf8ToCp932(""), "");
}

TEST(Codepage, LeadLengthTable) {
  for (int b = 0; b < 256; ++b) {
    const int expected = b >= 0xC2 && b <= 0xDF   ? 2
                         : b >= 0xE0 && b <= 0xEF ? 3
                         : b >= 0xF0 && b <= 0xF4 ? 4
                                                  : 1;
    EXPECT_EQ(Utf8LeadLength[b], expected) << b;
  }
  EXPECT_EQ(base::utf8_char_length("a\xE3", 1), 1u);
  EXPECT_EQ(base::utf8_char_length("\xF0\x9F", 0), 2u);
  EXPECT_EQ(base::utf8_char_length("x", 1), 0u);
}

}  // namespace

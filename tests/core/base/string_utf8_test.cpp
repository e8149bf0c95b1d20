// CStringUTF8: character addressing, display width, truncation, search and
// replace, conversions to numbers, and the caches that changes must drop.
#include "core/base/string_utf8.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/east_asian_width.h"

namespace {

// UTF-8 of a code point, for tables written with code points.
std::string utf8(char32_t cp) {
  std::string s;
  base::append_utf8(s, cp);
  return s;
}

TEST(StringUtf8, JapaneseTextLengthsOffsetsAndCharacters) {
  CStringUTF8 s("あいう");
  EXPECT_EQ(s.GetByteLength(), 9);
  EXPECT_EQ(s.GetLength(), 3);
  EXPECT_EQ(s.GetWidth(), 6);
  EXPECT_EQ(s.GetByteOffset(0), 0);
  EXPECT_EQ(s.GetByteOffset(2), 6);
  EXPECT_EQ(s.GetByteOffset(3), -1);
  EXPECT_EQ(s.GetByteOffset(-1), -1);
  EXPECT_EQ(s.GetCharAt(1), "い");
  EXPECT_EQ(s.GetCharAt(3), "");
  EXPECT_EQ(s.CharAt(2), CStringUTF8("う"));
}

// Code points whose East Asian Width class is the same in the Unicode versions
// the table has been generated from (13.0 and 15.0).
TEST(StringUtf8, WidthOfOneCharacterByClass) {
  struct Case {
    char32_t cp;
    int width;
    const char* why;
  };
  const Case cases[] = {
      {U'A', 1, "Na"},
      {0x00E9, 2, "A (e acute)"},
      {0x2460, 2, "A (circled one)"},
      {0x3000, 2, "F (ideographic space)"},
      {0xFF01, 2, "F (fullwidth !)"},
      {0xFF71, 1, "H (halfwidth katakana)"},
      {0x3042, 2, "W (hiragana a)"},
      {0x1F600, 2, "W, a surrogate pair in UTF-16"},
      {0xFFFD, 2, "A (replacement character)"},
      {0x0378, 1, "not listed: no row"},
      {0xE0000, 1, "not listed: no row"},
      {0x0001, 1, "N (control)"},
  };
  for (const Case& c : cases) {
    CStringUTF8 s(utf8(c.cp));
    EXPECT_EQ(s.GetLength(), 1) << c.why;
    EXPECT_EQ(s.GetWidth(), c.width) << c.why;
    EXPECT_EQ(IsFullWidthChar(s), c.width == 2) << c.why;
  }
  EXPECT_EQ(CStringUTF8().IsWideChar(""), 0);
}

TEST(StringUtf8, WidthTableIsSortedAndDisjoint) {
  ASSERT_GT(UnicodeWidthTableSize, 2000u);
  for (size_t i = 0; i < UnicodeWidthTableSize; ++i) {
    EXPECT_LE(UnicodeWidthTable[i].first, UnicodeWidthTable[i].last);
    if (i > 0) {
      EXPECT_LT(UnicodeWidthTable[i - 1].last, UnicodeWidthTable[i].first);
    }
  }
  // Bisection answers as a scan from the first row would, at row edges too.
  for (size_t i = 0; i < UnicodeWidthTableSize; i += 7) {
    const UnicodeWidthRow& row = UnicodeWidthTable[i];
    EXPECT_EQ(base::east_asian_width(row.first), row.width_class);
    EXPECT_EQ(base::east_asian_width(row.last), row.width_class);
  }
}

TEST(StringUtf8, TruncateToWidth) {
  struct Case {
    const char* text;
    uint32_t limit;
    const char* expected;
  };
  const Case cases[] = {
      {"あいう", 5, "あい"},  // a wide character never crosses the limit
      {"aあいう", 5, "aあい"}, {"aあいう", 6, "aあい"}, {"aあいう", 7, "aあいう"}, {"abc", 0, ""},
      {"abc", 10, "abc"},      {"ｱｲｳ", 2, "ｱｲ"},  // halfwidth katakana counts one
      {"a\xE3", 5, "a\xE3"},                      // a cut-off sequence is one wide character
  };
  for (const Case& c : cases) {
    CStringUTF8 s(c.text);
    s.TruncateToWidth(c.limit);
    EXPECT_EQ(s.str(), c.expected) << c.text << " to " << c.limit;
    EXPECT_LE(s.GetWidth(), static_cast<int32_t>(c.limit));
  }
}

TEST(StringUtf8, SplitAtOneCharacter) {
  struct Case {
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a,,b", ",", {"a", "", "b"}},
      {"a,b,", ",", {"a", "b"}},
      {",a", ",", {"", "a"}},
      {"", ",", {}},
      {"a,b", ",b", {"a,b"}},  // a longer separator never matches
      {"あ、い、う", "、", {"あ", "い", "う"}},
      // A cut-off lead byte takes the bytes it announces, the comma included.
      {"a\xE3\x80,b", ",", {"a\xE3\x80,b"}},
      {"a\x80,b", ",", {"a\x80", "b"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const CStringUTF8& piece : CStringUTF8(c.text).Split(c.separator))
      got.push_back(piece.str());
    EXPECT_EQ(got, c.pieces) << c.text;
  }
}

TEST(StringUtf8, ReplaceAllNeverRescansTheReplacement) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  };
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},  {"abcabc", "bc", "", "aa"},
      {"abc", "", "x", "abc"},  // an empty needle changes nothing (and ends)
      {"あいあ", "あ", "a", "aいa"}, {"xyz", "q", "r", "xyz"},
  };
  for (const Case& c : cases) {
    CStringUTF8 s(c.text);
    s.ReplaceAll(c.from, c.to);
    EXPECT_EQ(s.str(), c.expected) << c.text << " " << c.from << "->" << c.to;
  }
  CStringUTF8 s("a/b/c");
  s.Replace(CStringUTF8("/"), CStringUTF8("::"));
  EXPECT_EQ(s.str(), "a::b::c");
}

TEST(StringUtf8, FindFromStartsOnlyOnCharacterBoundaries) {
  // "あ" is E3 81 82; the needle "\x81\x82" lies inside it and is never found.
  CStringUTF8 s("あa\x81\x82");
  EXPECT_EQ(s.FindFrom("\x81\x82", 0), 4);
  EXPECT_EQ(s.FindFrom("", 2), 2);
  EXPECT_EQ(s.FindFrom("a", 4), -1);
  EXPECT_EQ(s.FindFrom("a", 100), -1);
}

TEST(StringUtf8, ReplaceCharTouchesOnlySingleByteCharacters) {
  // "ソ" is E3 82 BD and "表" E8 A1 A8: a backslash replacing 0x5C anywhere
  // but an ASCII slash would break them.
  CStringUTF8 s("ソ/表/a");
  s.ReplaceChar('/', '\\');
  EXPECT_EQ(s.str(), "ソ\\表\\a");

  CStringUTF8 spaces(" a b あ ");
  spaces.ReplaceChar(' ', '\0');
  EXPECT_EQ(spaces.str(), "abあ");
  EXPECT_EQ(spaces.GetLength(), 3);

  // A trail byte of a multi-byte character equal to `from` is not touched.
  CStringUTF8 trail("\xE3\x81\x82");
  trail.ReplaceChar('\x82', 'x');
  EXPECT_EQ(trail.str(), "\xE3\x81\x82");
}

TEST(StringUtf8, ReplaceRangeByCharacters) {
  CStringUTF8 s("あいう");
  s.ReplaceRange(1, 1, CStringUTF8("xy"));
  EXPECT_EQ(s.str(), "あxyう");
  s.ReplaceRange(s.GetLength() - 1, 1, CStringUTF8());  // delete the last character
  EXPECT_EQ(s.str(), "あxy");
  s.ReplaceRange(3, 5, CStringUTF8());  // cut to the length it already has
  EXPECT_EQ(s.str(), "あxy");
  s.ReplaceRange(1, 100, CStringUTF8());  // the count stops at the end
  EXPECT_EQ(s.str(), "あ");
  EXPECT_THROW(s.ReplaceRange(5, 1, CStringUTF8()), std::out_of_range);
}

TEST(StringUtf8, FindAndReverseFind) {
  CStringUTF8 s("abcabc");
  EXPECT_EQ(s.Find("bc"), 1);
  EXPECT_EQ(s.Find(""), 0);
  EXPECT_EQ(s.Find("x"), -1);
  EXPECT_EQ(s.FindChar('c'), 2);
  EXPECT_EQ(CStringUTF8().FindChar('c'), -1);
  EXPECT_EQ(s.ReverseFind("bc"), 4);
  EXPECT_EQ(s.ReverseFind(""), 6);
  EXPECT_EQ(s.ReverseFind("abcabcd"), -1);
  EXPECT_EQ(s.ReverseFindChar('a'), 3);
  EXPECT_EQ(s.ReverseFindChar('z'), -1);
}

TEST(StringUtf8, EraseChecksTheOffset) {
  CStringUTF8 s("abcdef");
  s.Erase(1, 2);
  EXPECT_EQ(s.str(), "adef");
  s.Erase(4, 3);  // at the end: nothing to erase
  EXPECT_EQ(s.str(), "adef");
  s.Erase(2, 100);
  EXPECT_EQ(s.str(), "ad");
  try {
    s.Erase(3, 1);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid string position");
  }
  EXPECT_THROW(s.Erase(-1, 1), std::out_of_range);
}

TEST(StringUtf8, ToBoolIsExactlyOne) {
  const std::pair<const char*, bool> cases[] = {{"1", true},     {"01", false}, {"2", false},
                                                {"true", false}, {"", false},   {"1 ", false}};
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(CStringUTF8(text).ToBool(), expected) << text;
}

TEST(StringUtf8, ToIntParsesIn64BitsAndClampsTo32) {
  struct Case {
    const char* text;
    int32_t radix;
    int32_t expected;
  };
  const Case cases[] = {
      {"123", 10, 123},
      {"  -42xyz", 10, -42},
      {"3000000000", 10, 2147483647},
      {"-3000000000", 10, -2147483647 - 1},
      {"99999999999999999999999", 10, 2147483647},
      {"ff", 16, 255},
      {"0x10", 0, 16},
      {"abc", 10, 0},
      {"12", 1, 0},  // no such radix
      {"12", 37, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CStringUTF8(c.text).ToInt(c.radix), c.expected) << c.text;
}

TEST(StringUtf8, FloatsUseTheCLocale) {
  EXPECT_DOUBLE_EQ(CStringUTF8("1.5").ToDouble(), 1.5);
  EXPECT_FLOAT_EQ(CStringUTF8("-0.25e2").ToFloat(), -25.0f);
  EXPECT_DOUBLE_EQ(CStringUTF8("1,5").ToDouble(), 1.0);
}

TEST(StringUtf8, CaseMappingIsAsciiOnly) {
  CStringUTF8 s("abcÄあXYZ");
  s.MakeUpper();
  EXPECT_EQ(s.str(), "ABCÄあXYZ");
  s.MakeLower();
  EXPECT_EQ(s.str(), "abcÄあxyz");
}

TEST(StringUtf8, EveryChangeDropsTheCaches) {
  CStringUTF8 s("あ");
  ASSERT_EQ(s.GetLength(), 1);
  ASSERT_EQ(s.GetByteOffset(1), -1);
  s.Append("いa");
  EXPECT_EQ(s.GetLength(), 3);
  EXPECT_EQ(s.GetWidth(), 5);
  EXPECT_EQ(s.GetByteOffset(1), 3);
  EXPECT_EQ(s.GetByteOffset(2), 6);
  s.AppendChar('b');
  EXPECT_EQ(s.GetLength(), 4);
  s.Assign("x");
  EXPECT_EQ(s.GetByteOffset(1), -1);
  EXPECT_EQ(s.GetLength(), 1);
  s += CStringUTF8("yz");
  EXPECT_EQ(s.GetCharAt(2), "z");
  s.Clear();
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(StringUtf8, CopiesKeepTheTextAndWideView) {
  CStringUTF8 a("aあ");
  ASSERT_EQ(a.GetLength(), 2);
  CStringUTF8 b = a;
  EXPECT_EQ(b.GetLength(), 2);
  EXPECT_EQ(b.GetByteOffset(1), 1);
  EXPECT_EQ(std::u16string(b.GetWideString()), u"aあ");
  EXPECT_EQ(CStringUTF8(u"aあ😀").str(), "aあ😀");
  EXPECT_EQ(CStringUTF8(std::u16string(u"x")).to_u16string(), u"x");
  EXPECT_EQ(CStringUTF8('q').str(), "q");
  EXPECT_EQ(CStringUTF8(static_cast<const char*>(nullptr)).str(), "");
}

TEST(StringUtf8, MapsOrderBytewiseAndCaseSensitively) {
  std::map<CStringUTF8, int> m;
  m["b"] = 1;
  m["abc"] = 2;
  m["ab"] = 3;
  m["AB"] = 4;
  m["\xE3\x81\x82"] = 5;  // bytes above 0x7F order after ASCII (unsigned)
  std::vector<std::string> keys;
  for (const auto& [k, v] : m) keys.push_back(k.str());
  EXPECT_EQ(keys, (std::vector<std::string>{"AB", "ab", "abc", "b", "\xE3\x81\x82"}));
  EXPECT_TRUE(CStringBase::IsLess(CStringUTF8("ab"), CStringUTF8("abc")));
  EXPECT_FALSE(CStringBase::IsLess(CStringUTF8("b"), CStringUTF8("abc")));

  std::unordered_map<CStringUTF8, int> h;
  h["Key"] = 1;
  h["key"] = 2;
  EXPECT_EQ(h.size(), 2u);
  EXPECT_EQ(h.at("key"), 2);
}

TEST(StringUtf8, ConcatenationLeavesOperandsAlone) {
  CStringUTF8 a("ab");
  EXPECT_EQ(a.Concat("c"), "abc");
  EXPECT_EQ(a.ConcatChar('d'), "abd");
  EXPECT_EQ(a.Plus("x").str(), "abx");
  EXPECT_EQ(ConcatStrings(a, CStringUTF8("y")).str(), "aby");
  EXPECT_EQ((a + "1" + std::string("2")).str(), "ab12");
  EXPECT_EQ(a.str(), "ab");
  CStringUTF8 target;
  a.CopyTo(target);
  EXPECT_TRUE(target.Equals(a));
  EXPECT_TRUE(a.Equals("ab"));
  EXPECT_TRUE(a.NotEquals(std::string("abc")));
  EXPECT_TRUE(a == "ab");
  EXPECT_TRUE("ab" == a);
}

// Ill-formed UTF-8 from files: every walk stays inside the text (run under
// AddressSanitizer) and each ill-formed character counts as one wide
// character (U+FFFD is class A), a stray ASCII byte as one narrow one.
TEST(StringUtf8, IllFormedUtf8NeverReadsPastTheText) {
  struct Case {
    std::string text;
    int32_t length;
    int32_t width;
  };
  const Case cases[] = {
      {"a\xE3", 2, 3},         // a 3-byte lead cut off at the end
      {"a\xE3\x81", 2, 3},     // two of three bytes
      {"\xF0\x9F\x98", 1, 2},  // three of four bytes
      {"\x80z", 2, 3},         // a stray continuation byte
      {"\xC0\xAF", 2, 4},      // C0 is never a lead byte
      {"\xC1\x81", 2, 4},
      {"\xF5\x80\x80\x80", 4, 8},  // F5-FF are never lead bytes
      {"\xFF", 1, 2},
      {"\xE3"
       "ab",
       1, 2},                  // the lead's length swallows the next bytes
      {"\xED\xA0\x80", 1, 2},  // an encoded surrogate
  };
  for (const Case& c : cases) {
    // A copy on the heap with no spare bytes, so an overread is caught.
    CStringUTF8 s(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(s.GetLength(), c.length) << testing::PrintToString(c.text);
    EXPECT_EQ(s.GetWidth(), c.width) << testing::PrintToString(c.text);
    std::string joined;
    for (int32_t i = 0; i < s.GetLength(); ++i) joined += s.GetCharAt(i);
    EXPECT_EQ(joined, c.text);
    EXPECT_EQ(s.GetByteOffset(c.length), -1);
    CStringUTF8 t = s;
    t.TruncateToWidth(1000);
    EXPECT_EQ(t.str(), c.text);
    t.ReplaceChar('a', 'b');
    t.ReplaceAll("z", "zz");
    EXPECT_LE(t.FindFrom("\x81", 0), t.GetByteLength());
    EXPECT_FALSE(s.ToWide().empty());
  }
}

TEST(StringUtf8, AZeroByteInsideTheTextIsOneCharacter) {
  // Text read from a file may hold a zero byte; characters after it are
  // still addressable, so the index and the count agree.
  CStringUTF8 s(std::string("a\0あb", 6));
  EXPECT_EQ(s.GetLength(), 4);
  EXPECT_EQ(s.GetByteOffset(2), 2);
  EXPECT_EQ(s.GetCharAt(3), "b");
  s.ReplaceRange(2, 1, CStringUTF8("x"));
  EXPECT_EQ(s.str(), std::string("a\0xb", 4));
}

TEST(StringUtf8, BaseClassReadsItsTextAsCodePage932) {
  // The base type's narrow text is the ANSI code page.
  CStringBase base;
  base.Assign("\x82\xA0");  // "あ" in code page 932
  EXPECT_EQ(base.ToWide(), u"あ");
  EXPECT_EQ(base.ToAnsi(), "\x82\xA0");
  EXPECT_EQ(base.GetCharLength(0x41), -1);
  EXPECT_EQ(base.IsWideChar("a"), -1);
  EXPECT_TRUE(base.GetWide().empty());

  CStringUTF8 u("あ");
  EXPECT_EQ(u.ToAnsi(), "\x82\xA0");
  EXPECT_EQ(u.NarrowFromWide(u"い"), "い");
  EXPECT_EQ(CStringUTF8(base).str(), "\x82\xA0");  // text only, not converted
}

}  // namespace

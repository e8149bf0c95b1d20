// The JSON document: parse errors and their texts, the byte-order mark, the
// "no Object" case, loading and saving files (pretty output, atomic saves).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/base/profile_json.h"
#include "core/base/profile_json_document.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

fs::path fixture(const char* name) {
  return fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/core/base" / name;
}

class JsonDocumentFiles : public ::testing::Test {
 protected:
  // A test may leave the folder read-only; give write access back so it can be removed.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(m_dir, fs::perms::owner_all, ec);
  }
  CStringUTF8 path(const char* name) const { return CStringUTF8((m_dir / name).string()); }
  std::string read_all(const fs::path& path) const { return m_folder.read(path); }
  void write_all(const fs::path& path, const std::string& bytes) const {
    m_folder.write(path, bytes);
  }

  test_support::TempFolder m_folder{"json_document_test"};
  const fs::path m_dir = m_folder.path();
};

TEST(JsonDocumentTest, SyntaxErrorsNameTheCodeAndOffset) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"", "JSON 構文エラー\ncode:\noffset:0"},
      {"   ", "JSON 構文エラー\ncode:\noffset:3"},
      {"{} x", "JSON 構文エラー\ncode:ParseErrorDocumentRootNotSingular\noffset:3"},
      {"{\"a\":tru}", "JSON 構文エラー\ncode:ParseErrorValueInvalid\noffset:8"},
      {"{1:2}", "JSON 構文エラー\ncode:kParseErrorObjectMissName\noffset:1"},
      {"{\"a\" 1}", "JSON 構文エラー\ncode:kParseErrorObjectMissColon\noffset:5"},
      {"{\"a\":1,}", "JSON 構文エラー\ncode:kParseErrorObjectMissName\noffset:7"},
      {"{\"a\":1 \"b\":2}",
       "JSON 構文エラー\ncode:ParseErrorObjectMissCommaOrCurlyBracket\noffset:7"},
      {"{\"a\":[1,2,]}", "JSON 構文エラー\ncode:ParseErrorValueInvalid\noffset:10"},
      {"{\"a\":[1 2]}", "JSON 構文エラー\ncode:ParseErrorArrayMissCommaOrSquareBracket\noffset:8"},
      {"{\"a\":\"\\uZZZZ\"}",
       "JSON 構文エラー\ncode:ParseErrorStringUnicodeEscapeInvalidHex\noffset:6"},
      {"{\"a\":\"\\uD800x\"}",
       "JSON 構文エラー\ncode:ParseErrorStringUnicodeSurrogateInvalid\noffset:6"},
      {"{\"a\":\"\\q\"}", "JSON 構文エラー\ncode:ParseErrorStringEscapeInvalid\noffset:6"},
      {"{\"a\":\"abc", "JSON 構文エラー\ncode:ParseErrorStringMissQuotationMark\noffset:9"},
      {"{\"a\":1.}", "JSON 構文エラー\ncode:ParseErrorNumberMissFraction\noffset:7"},
      {"{\"a\":1e}", "JSON 構文エラー\ncode:ParseErrorNumberMissExponent\noffset:7"},
      {"{\"a\":1e999}", "JSON 構文エラー\ncode:ParseErrorNumberTooBig\noffset:5"},
      {"// note\n{}", "JSON 構文エラー\ncode:ParseErrorValueInvalid\noffset:0"},
      {"{\"a\":NaN}", "JSON 構文エラー\ncode:ParseErrorValueInvalid\noffset:5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CProfileJsonDocument doc{CStringUTF8(c.text)};
    EXPECT_TRUE(doc.HasError());
    EXPECT_EQ(doc.GetErrorText().str(), c.expected);
    EXPECT_EQ(doc.GetRoot(), nullptr);
    EXPECT_EQ(doc.GetMember("a"), nullptr);
    EXPECT_FALSE(doc.ToText().has_value());
  }
}

TEST(JsonDocumentTest, ErrorNamesOutsideTheTableAreEmpty) {
  EXPECT_STREQ(CProfileJsonDocument::GetParseErrorName(0), "ParseErrorNone");
  EXPECT_STREQ(CProfileJsonDocument::GetParseErrorName(17), "ParseErrorUnspecificSyntaxError");
  EXPECT_STREQ(CProfileJsonDocument::GetParseErrorName(18), "");
  EXPECT_STREQ(CProfileJsonDocument::GetParseErrorName(-1), "");
}

TEST(JsonDocumentTest, TopLevelThatIsNotAnObject) {
  for (const char* text : {"[1,2]", "1", "\"s\"", "null"}) {
    SCOPED_TRACE(text);
    CProfileJsonDocument doc{CStringUTF8(text)};
    EXPECT_TRUE(doc.HasError());
    EXPECT_EQ(doc.GetErrorText().str(), "ParseError no Object in the Document");
    ASSERT_NE(doc.GetRoot(), nullptr);
    EXPECT_EQ(doc.GetRoot()->GetCount(), 0);
    EXPECT_EQ(doc.ToText().value(), "{}");
  }
}

TEST(JsonDocumentTest, ByteOrderMarkAndZeroByte) {
  CProfileJsonDocument plain;
  plain.LoadBuffer("{\"k\":1}");
  CProfileJsonDocument marked;
  marked.LoadBuffer("\xEF\xBB\xBF{\"k\":1}");
  ASSERT_FALSE(marked.HasError()) << marked.GetErrorText().str();
  EXPECT_EQ(marked.ToText(), plain.ToText());

  // The text ends at the first zero byte.
  CProfileJsonDocument cut;
  cut.LoadBuffer(std::string_view("{\"k\":1}\0garbage", 15));
  EXPECT_FALSE(cut.HasError());
  EXPECT_EQ(cut.GetMember("k")->GetInt(), 1);

  // An error offset counts from after the mark.
  CProfileJsonDocument bad;
  bad.LoadBuffer("\xEF\xBB\xBF{\"k\" 1}");
  EXPECT_EQ(bad.GetErrorText().str(), "JSON 構文エラー\ncode:kParseErrorObjectMissColon\noffset:5");
}

TEST(JsonDocumentTest, OnlyTheWholeByteOrderMarkIsSkipped) {
  struct Case {
    const char* name;
    std::string_view bytes;
  };
  // Each is a damaged start of a file: the one full mark is skipped, any other
  // bytes before the object are a syntax error at their own offset.
  const Case cases[] = {
      {"EF BB", "\xEF\xBB{}"},
      {"EF", "\xEF{}"},
      {"BB BF", "\xBB\xBF{}"},
      {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBF{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProfileJsonDocument loaded;
    loaded.LoadBuffer(c.bytes);
    EXPECT_TRUE(loaded.HasError());
    EXPECT_EQ(loaded.GetErrorText().str(),
              "JSON 構文エラー\ncode:ParseErrorValueInvalid\noffset:0");
    EXPECT_EQ(loaded.GetRoot(), nullptr);
  }
  // Text handed over directly has no mark skipped at all.
  CProfileJsonDocument text{CStringUTF8("\xEF\xBB\xBF{}")};
  EXPECT_TRUE(text.HasError());
}

TEST(JsonDocumentTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  const int depth = 200000;
  std::string deep(depth, '[');
  CProfileJsonDocument arrays{CStringUTF8("{\"a\":" + deep)};
  EXPECT_TRUE(arrays.HasError());
  EXPECT_EQ(arrays.GetErrorText().str(),
            "JSON 構文エラー\ncode:ParseErrorTermination\noffset:" +
                std::to_string(5 + CProfileJsonDocument::kMaxDepth - 1));

  // A syntax error before the deep part is reported as itself.
  CProfileJsonDocument early{CStringUTF8("{\"a\" " + deep)};
  EXPECT_EQ(early.GetErrorText().str(),
            "JSON 構文エラー\ncode:kParseErrorObjectMissColon\noffset:5");

  // Brackets inside strings do not count, and the limit itself parses.
  std::string ok = "{\"s\":\"[[[[\\\"[[[\"";
  std::string open, close;
  for (int i = 1; i < CProfileJsonDocument::kMaxDepth; ++i) {
    open += "[";
    close += "]";
  }
  CProfileJsonDocument at_limit{CStringUTF8(ok + ",\"a\":" + open + close + "}")};
  EXPECT_FALSE(at_limit.HasError()) << at_limit.GetErrorText().str();
}

TEST_F(JsonDocumentFiles, LoadFileAnswersFalseOnlyWhenTheFileCannotBeRead) {
  CProfileJsonDocument missing;
  EXPECT_FALSE(missing.LoadFile(path("absent.json")));
  EXPECT_FALSE(missing.HasError());

  write_all(m_dir / "broken.json", "{\"a\":1,}");
  CProfileJsonDocument broken;
  EXPECT_TRUE(broken.LoadFile(path("broken.json")));
  EXPECT_TRUE(broken.HasError());
  EXPECT_EQ(broken.GetErrorText().str(),
            "JSON 構文エラー\ncode:kParseErrorObjectMissName\noffset:7");

  write_all(m_dir / "empty.json", "");
  CProfileJsonDocument empty;
  EXPECT_TRUE(empty.LoadFile(path("empty.json")));
  EXPECT_EQ(empty.GetErrorText().str(), "JSON 構文エラー\ncode:\noffset:0");

  CProfileJsonDocument folder;
  EXPECT_FALSE(folder.LoadFile(CStringUTF8(m_dir.string())));
}

// kinds.json holds every kind of value; kinds.pretty.json is what a load and
// save must give (see json_fixtures.md for how both were made).
TEST_F(JsonDocumentFiles, SaveRewritesWithFourSpaceIndentation) {
  CProfileJsonDocument doc;
  ASSERT_TRUE(doc.LoadFile(CStringUTF8(fixture("kinds.json").string())));
  ASSERT_FALSE(doc.HasError()) << doc.GetErrorText().str();
  ASSERT_TRUE(doc.SaveFile(path("out.json")));
  EXPECT_EQ(read_all(m_dir / "out.json"), read_all(fixture("kinds.pretty.json")));

  // Saving what was saved gives the same bytes.
  CProfileJsonDocument again;
  ASSERT_TRUE(again.LoadFile(path("out.json")));
  ASSERT_TRUE(again.SaveFile(path("out2.json")));
  EXPECT_EQ(read_all(m_dir / "out2.json"), read_all(m_dir / "out.json"));
}

TEST_F(JsonDocumentFiles, SaveFailuresAnswerFalseAndKeepTheOldFile) {
  CProfileJsonDocument doc{CStringUTF8("{\"k\":2}")};
  EXPECT_FALSE(doc.SaveFile(path("no_such_folder/out.json")));

  // No root (after a syntax error): nothing is written.
  CProfileJsonDocument broken{CStringUTF8("{")};
  EXPECT_FALSE(broken.SaveFile(path("broken.json")));
  EXPECT_FALSE(fs::exists(m_dir / "broken.json"));

  // A target whose place a folder takes: the save fails, the folder stays.
  fs::create_directories(m_dir / "taken.json" / "inside");
  EXPECT_FALSE(doc.SaveFile(path("taken.json")));
  EXPECT_TRUE(fs::is_directory(m_dir / "taken.json" / "inside"));
  fs::remove_all(m_dir / "taken.json");

  // A folder that refuses new files: the save fails and the old file stays.
  write_all(m_dir / "keep.json", "{\"k\":1}");
  if (::geteuid() != 0) {
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(doc.SaveFile(path("keep.json")));
    fs::permissions(m_dir, fs::perms::owner_all);
    EXPECT_EQ(read_all(m_dir / "keep.json"), "{\"k\":1}");
  }
  ASSERT_TRUE(doc.SaveFile(path("keep.json")));
  EXPECT_EQ(read_all(m_dir / "keep.json"), "{\n    \"k\": 2\n}");
  // No temporary file is left behind.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(m_dir)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace

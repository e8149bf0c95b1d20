/*
 * Runs short script programs against module 15 on a fake host and checks the value stack, the
 * shown messages and, for saves, the bytes on disk. The fixture sets up a temporary save folder
 * and archive entries, then loads the document "data" that the tests read and change. Table tests
 * go through RunCases, which empties the stack between cases but keeps the documents, so a case
 * may depend on the edits of those before it.
 */
#include "script/modules/func_json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/base/path_macros.h"
#include "tests/script/modules/data_module_host.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using script::testing::DataModuleHost;
using script::testing::DataModuleTest;

fs::path Fixture(const char* name) {
  return fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/script/modules" / name;
}

// Reads both the fixtures and the files the module saves, so the golden comparison sees both sides
// through the same reader.
std::string ReadFile(const fs::path& path) {
  std::string out;
  DataModuleHost::ReadWholeFile(path.string(), out);
  return out;
}

class JsonModuleTest : public DataModuleTest {
 protected:
  JsonModuleTest() {
    // From here on "%save%" in a script path means the temporary folder. The members below are
    // already built when this body runs, so save_dir is valid.
    base::set_macro_save_folder(CStringUTF8(save_dir.string()));
    host.archive["data.json"] = ReadFile(Fixture("data.json"));
    host.archive["array.json"] = "[1, 2]";
    host.archive["broken.json"] = "{\"a\": ";
    Run("call 15 0 1 \"data.json\"");
    // Taking the messages also empties the list, so a test starts with none pending.
    EXPECT_TRUE(TakeMessages().empty());
  }
  // The macro folder is set outside the fixture, so it is cleared here, before save_folder itself
  // is destroyed.
  ~JsonModuleTest() override { base::set_macro_save_folder(CStringUTF8()); }

  // Stack texts are listed bottom first. Strings keep their quotes and integers have none, so
  // {"\"7\""} and {"7"} are different answers.
  struct Case {
    const char* code;
    std::vector<std::string> stack;
    std::vector<std::string> messages;
  };
  void RunCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      stack().clear();
      Run(c.code);
      EXPECT_EQ(StackText(), c.stack) << c.code;
      EXPECT_EQ(TakeMessages(), c.messages) << c.code;
    }
  }

  // Must stay above save_dir: members are initialised in declaration order, and save_dir takes its
  // path from this one.
  test_support::TempFolder save_folder{"vuma_json"};
  const fs::path save_dir = save_folder.path();
};

using S = std::vector<std::string>;

// A path walks members and indexes split by colons: "list:1:x" is member x of element 1. A failed
// read still pushes 0, and its message names only the part that was not found. Sub 9 reports a
// missing name by its answer alone, and gives 0 for "list:0" although the list has three elements.
// Document names are case-sensitive. The last two cases show that an unknown sub leaves the 4
// below it alone, and that an unknown file operation takes its argument and pushes nothing.
TEST_F(JsonModuleTest, ReadValuesByKind) {
  RunCases({
      {"call 15 6 \"data\" \"a\"", {"150"}, {}},
      {"call 15 6 \"data\" \"b\"", {"-1"}, {}},
      {"call 15 6 \"data\" \"f\"", {"55"}, {}},
      {"call 15 6 \"data\" \"t\"", {"1"}, {}},
      {"call 15 6 \"data\" \"s\"", {"\"x\""}, {}},
      {"call 15 6 \"data\" \"n\"", {"42"}, {}},
      {"call 15 6 \"data\" \"o\"", {"0"}, {}},
      {"call 15 6 \"data\" \"list:1:x\"", {"2"}, {}},
      {"call 15 6 \"data\" \"list:5:x\"", {"0"}, {"5 がありません"}},
      {"call 15 6 \"data\" \"list:-1\"", {"0"}, {"-1 がありません"}},
      {"call 15 6 \"data\" \"o:nothing\"", {"0"}, {"nothing がありません"}},
      {"call 15 6 \"data\" \"\"", {"0"}, {}},
      {"call 15 6 \"Data\" \"a\"", {"0"}, {"Data は存在しません。"}},
      {"call 15 8 \"data\" \"list\"", {"3"}, {}},
      {"call 15 8 \"data\" \"o\"", {"0"}, {}},
      {"call 15 8 \"data\" \"a\"", {"0"}, {"a は配列またはオブジェクトではありません"}},
      {"call 15 9 \"data\" \"list:0\"", {"0"}, {}},
      {"call 15 9 \"data\" \"o\"", {"1"}, {}},
      {"call 15 9 \"data\" \"zz\"", {"0"}, {}},
      {"call 15 0 5 \"data\"", {"1"}, {}},
      {"call 15 0 5 \"Data\"", {"0"}, {}},
      {"push 4\ncall 15 11", {"4"}, {}},
      {"call 15 0 9 \"x\"", {}, {}},
  });
}

// The cases edit one document, so the list counts follow on: 3 elements, 2 after "list:1" is
// removed, 3 after the append, 4 after the insert at 0. Indexes 9 and -1 are refused, while 4,
// equal to the size, inserts at the end and gives 5. Creating a name that exists keeps its value,
// missing parents are not created, and kind 5 adds no member and shows no message.
TEST_F(JsonModuleTest, CreateRemoveAppendInsert) {
  RunCases({
      {"call 15 2 \"data\" \"newint\" 32\ncall 15 6 \"data\" \"newint\"", {"0"}, {}},
      {"call 15 2 \"data\" \"newstr\" 128\ncall 15 6 \"data\" \"newstr\"", {"\"\""}, {}},
      {"call 15 2 \"data\" \"s\" 32\ncall 15 6 \"data\" \"s\"", {"\"x\""}, {}},
      {"call 15 2 \"data\" \"o:b:c\" 64\ncall 15 9 \"data\" \"o:b\"", {"0"}, {"b がありません"}},
      {"call 15 2 \"data\" \"list:k\" 32", {}, {"配列へのデータ追加は add・insert で行う。"}},
      {"call 15 2 \"data\" \"o:inner\" 64\ncall 15 8 \"data\" \"o\"", {"1"}, {}},
      {"call 15 2 \"data\" \"o:odd\" 5\ncall 15 8 \"data\" \"o\"", {"1"}, {}},
      {"call 15 3 \"data\" \"list:5\"", {}, {"list:5 がありません"}},
      // A key that is no index names no element: refused like every other
      // walk of the module, and element 0 stays.
      {"call 15 3 \"data\" \"list:x\"\ncall 15 8 \"data\" \"list\"",
       {"3"},
       {"list:x がありません"}},
      {"call 15 3 \"data\" \"list:1x\"\ncall 15 6 \"data\" \"list:1x\"",
       {"0"},
       {"list:1x がありません", "1x がありません"}},
      {"call 15 3 \"data\" \"a:x\"", {}, {"a:x がありません"}},
      {"call 15 3 \"data\" \"missing:x\"", {}, {}},
      {"call 15 3 \"data\" \"list:1\"\ncall 15 6 \"data\" \"list:1:x\"", {"3"}, {}},
      {"call 15 4 \"data\" \"list\" 64\ncall 15 8 \"data\" \"list\"", {"3"}, {}},
      {"call 15 4 \"data\" \"o\" 64", {}, {"o は配列オブジェクトではありません"}},
      {"call 15 5 \"data\" \"list\" 0 128\ncall 15 6 \"data\" \"list:0\"", {"\"\""}, {}},
      {"call 15 5 \"data\" \"list\" 9 64\ncall 15 8 \"data\" \"list\"",
       {"4"},
       {"list:9 がありません"}},
      {"call 15 5 \"data\" \"list\" -1 64\ncall 15 8 \"data\" \"list\"",
       {"4"},
       {"list:-1 がありません"}},
      {"call 15 5 \"data\" \"list\" 4 1\ncall 15 8 \"data\" \"list\"", {"5"}, {}},
      {"call 15 5 \"nodoc\" \"list\" 4 1", {}, {"nodoc は存在しません。"}},
  });
}

// A write converts to the kind the node already has instead of replacing the node: text written to
// the number "n" gives 0, an integer written to the string "s" gives an empty string, and the
// object "o" stays an empty object.
TEST_F(JsonModuleTest, WriteKeepsTheNodeKind) {
  RunCases({
      {"call 15 7 \"data\" \"v\" 250\ncall 15 6 \"data\" \"v\"", {"250"}, {}},
      {"call 15 7 \"data\" \"a\" -333\ncall 15 6 \"data\" \"a\"", {"-333"}, {}},
      {"call 15 7 \"data\" \"t\" 0\ncall 15 6 \"data\" \"t\"", {"0"}, {}},
      {"call 15 7 \"data\" \"n\" \"7\"\ncall 15 6 \"data\" \"n\"", {"0"}, {}},
      {"call 15 7 \"data\" \"s\" 5\ncall 15 6 \"data\" \"s\"", {"\"\""}, {}},
      {"call 15 7 \"data\" \"s\" \"yes\"\ncall 15 6 \"data\" \"s\"", {"\"yes\""}, {}},
      {"call 15 7 \"data\" \"o\" 5\ncall 15 8 \"data\" \"o\"", {"0"}, {}},
  });
}

TEST_F(JsonModuleTest, LoadingKeepsTheRegisteredDocument) {
  // The folder part is dropped from the name, so this load also means "data". The 9 written just
  // before would be lost if the load replaced the document.
  Run("call 15 7 \"data\" \"n\" 9\ncall 15 0 1 \"folder\\\\data.json\"\ncall 15 6 \"data\" \"n\"");
  EXPECT_EQ(StackText(), S{"9"});
  EXPECT_TRUE(TakeMessages().empty());
  // A top level that is not an object, and a syntax error: nothing registered.
  stack().clear();
  Run("call 15 0 1 \"array.json\"\ncall 15 0 5 \"array\"");
  EXPECT_EQ(StackText(), S{"0"});
  EXPECT_EQ(TakeMessages(), S{"ParseError no Object in the Document\narray.json"});
  stack().clear();
  Run("call 15 0 1 \"broken.json\"\ncall 15 0 5 \"broken\"");
  EXPECT_EQ(StackText(), S{"0"});
  const S shown = TakeMessages();
  ASSERT_EQ(shown.size(), 1u);
  // rfind with position 0 matches only at the start. The parser's own detail after this prefix is
  // left unchecked.
  EXPECT_EQ(shown[0].rfind("JSON 構文エラー", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("\nbroken.json"), std::string::npos);
  // A file the archive lacks is reported by the reader.
  Run("call 15 0 1 \"none.json\"");
  EXPECT_EQ(TakeMessages(), S{"none.json not in archive"});
}

// A new document is named by its path without folder and extension, with capitals kept. Sub 1
// empties a document but leaves it registered: the next query complains about "list", not about
// "data".
TEST_F(JsonModuleTest, NewDocumentsAndNames) {
  RunCases({
      {"call 15 0 0 \"dir\\\\Fresh.json\"\ncall 15 0 5 \"Fresh\"", {"1"}, {}},
      // The save expands (and lower-cases) the path first: no document "fresh".
      {"call 15 0 3 \"%save%Fresh.json\"", {}, {"fresh は存在しません。"}},
      {"call 15 1 \"data\"\ncall 15 8 \"data\" \"list\"", {"0"}, {"list がありません"}},
      {"call 15 0 0 \"data\"\ncall 15 9 \"data\" \"a\"", {"0"}, {}},
  });
}

TEST_F(JsonModuleTest, SaveWritesThePrettyGoldenAndReloadsFromDisk) {
  Run("call 15 3 \"data\" \"o\"\n"      // remove a member: order of the rest kept
      "call 15 7 \"data\" \"v\" 250\n"  // 2.5 -> 2.500000 -> saved as 2.5
      "call 15 7 \"data\" \"a\" 125\n"
      "call 15 5 \"data\" \"list\" 1 128\n"  // an inserted string element
      "call 15 2 \"data\" \"added\" 64\n"
      "call 15 0 3 \"%save%Data.json\"");
  EXPECT_TRUE(TakeMessages().empty());
  // The script asked for "Data.json"; expanding the path lower-cased it, so the file is read under
  // that spelling.
  const std::string saved = ReadFile(save_dir / "data.json");
  EXPECT_EQ(saved, ReadFile(Fixture("data_saved.json")));

  // Loaded back from disk under the base name of the expanded path.
  fs::rename(save_dir / "data.json", save_dir / "disk.json");
  stack().clear();
  // "data" is still in memory, so the renamed file is loaded under a name not yet registered; the
  // 250 can then only come from disk, where it is stored as 2.5.
  Run("call 15 0 2 \"%save%Disk.json\"\ncall 15 6 \"disk\" \"v\"\ncall 15 6 \"Disk\" \"v\"");
  EXPECT_EQ(StackText(), (S{"250", "0"}));
  EXPECT_EQ(TakeMessages(), S{"Disk は存在しません。"});
}

TEST_F(JsonModuleTest, DiskFilesWithCapitalsAreNamedAsScriptsWriteThem) {
  // The file is found ignoring case; its spelling on disk is not the name.
  { std::ofstream(save_dir / "Scores.json") << "{\"v\": 7}"; }
  RunCases({
      {"call 15 0 2 \"%save%/Scores.json\"\ncall 15 6 \"scores\" \"v\"\ncall 15 0 5 \"Scores\"",
       {"7", "0"},
       {}},
      // The save looks the document up by the same name and writes the file
      // the load read, not a second one beside it.
      {"call 15 7 \"scores\" \"v\" 8\ncall 15 0 3 \"%SAVE%\\\\Scores.json\"", {}, {}},
  });
  EXPECT_NE(ReadFile(save_dir / "Scores.json").find("\"v\": 8"), std::string::npos);
  // Tells the two spellings apart only on a file system that is case-sensitive.
  EXPECT_FALSE(fs::exists(save_dir / "scores.json"));
}

TEST_F(JsonModuleTest, FailedSaveIsReportedAndLeavesNoFile) {
  // The base name is the registered "data", so the document lookup succeeds and the failure comes
  // from the path. The missing parent folder must not be created.
  Run("call 15 0 3 \"%save%missing_folder\\\\data.json\"");
  const S shown = TakeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("の作成に失敗しました。"), std::string::npos) << shown[0];
  EXPECT_FALSE(fs::exists(save_dir / "missing_folder"));
  // A path that leaves the save folder is refused the same way.
  Run("call 15 0 3 \"%save%..\\\\data.json\"");
  EXPECT_EQ(TakeMessages().size(), 1u);
}

TEST_F(JsonModuleTest, DiskTestUsesTheDocumentsFileSearch) {
  // The path is listed with its macro unexpanded and no file is made, so the answer 1 has to come
  // from the host's search.
  host.existing_paths = {"%save%/there.json"};
  RunCases({
      {"call 15 0 4 \"%save%/there.json\"", {"1"}, {}},
      {"call 15 0 4 \"%save%/absent.json\"", {"0"}, {}},
  });
}

}  // namespace

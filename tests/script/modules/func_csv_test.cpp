/*
 * Runs short assembled scripts that call module 16 and compares the value stack and the messages
 * with the expected ones. Files come from the host's in-memory archive (sub-function 0) or from
 * disk (sub-function 1). A loaded table stays in the host's registry, so later scripts of the same
 * test can read its cells with sub-function 2 and its row count with sub-function 3.
 */
#include "script/modules/func_csv.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/script/modules/data_module_host.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using script::testing::DataModuleHost;
using script::testing::DataModuleTest;
using S = std::vector<std::string>;

std::string Fixture(const char* name) {
  std::string out;
  // The result is ignored: a fixture that can't be opened comes back as empty text.
  DataModuleHost::ReadWholeFile(
      (fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/script/modules" / name).string(), out);
  return out;
}

class CsvModuleTest : public DataModuleTest {
 protected:
  CsvModuleTest() {
    host.archive["quoted.csv"] = Fixture("quoted.csv");
    host.archive["lf_only.csv"] = Fixture("lf_only.csv");
    host.archive["cr_line.csv"] = Fixture("cr_line.csv");
    host.archive["trailing_comma.csv"] = Fixture("trailing_comma.csv");
    host.archive["bom.csv"] = "\xEF\xBB\xBFk,v\n1,2\n";
    // The explicit length 17 keeps the zero byte and the 8 bytes after it; a plain literal would
    // end after the second line. The expected row count of 2 shows that reading stops at the zero.
    host.archive["zero.csv"] = std::string("k,v\n1,2\n\0junk,,,\n", 17);
    host.archive["empty.csv"] = "";
    host.archive["lines.csv"] = "\n\n\n";
    host.archive["dir/again.csv"] = "only\n";
    host.archive["again.csv"] = "a,b\n";
  }

  struct Case {
    // Not owned: a c_str() of a temporary in the braced list lasts until the RunCases call ends.
    const char* code;
    S stack;
    S messages;
  };
  // Only the stack and messages start fresh for each case; loaded tables remain.
  void RunCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      stack().clear();
      Run(c.code);
      EXPECT_EQ(StackText(), c.stack) << c.code;
      EXPECT_EQ(TakeMessages(), c.messages) << c.code;
    }
  }
};

TEST_F(CsvModuleTest, CellsAndCounts) {
  Run("call 16 0 \"quoted.csv\"\ncall 16 0 \"lf_only.csv\"\ncall 16 0 \"bom.csv\"\n"
      "call 16 0 \"zero.csv\"");
  ASSERT_TRUE(TakeMessages().empty());
  // The last argument of sub-function 2 picks the result: 0 pushes text, 1 an integer, with "New"
  // read as 0. Failures push an empty text for 0 and -1 for the other values used here. StackText
  // adds one pair of quotes, so cell 1:1 keeps its own quotes and its comma does not split it.
  RunCases({
      {"call 16 2 \"quoted\" \"0:0\" 0", {"\"name\""}, {}},
      {"call 16 2 \"quoted\" \"0:1\" 0", {"\"value\""}, {}},  // CR dropped by the word read
      {"call 16 2 \"quoted\" \"1:1\" 0", {"\"\"y,z\"\""}, {}},
      {"call 16 2 \"quoted\" \"2:0\" 0", {"\"New\""}, {}},
      {"call 16 2 \"quoted\" \"2:1\" 1", {"12"}, {}},
      {"call 16 2 \"quoted\" \"2:0\" 1", {"0"}, {}},
      {"call 16 2 \"quoted\" \"a:b\" 0", {"\"name\""}, {}},
      {"call 16 3 \"quoted\"", {"3"}, {}},
      {"call 16 3 \"lf_only\"", {"3"}, {}},
      {"call 16 2 \"lf_only\" \"2:2\" 1", {"6"}, {}},
      {"call 16 2 \"bom\" \"0:0\" 0", {"\"k\""}, {}},
      {"call 16 3 \"zero\"", {"2"}, {}},
      // Addresses that are not one row and one column.
      {"call 16 2 \"quoted\" \"1\" 0", {"\"\""}, {"CSV の値の取得には行：桁の指定をしてください"}},
      {"call 16 2 \"quoted\" \"1:2:3\" 5",
       {"-1"},
       {"CSV の値の取得には行：桁の指定をしてください"}},
      {"call 16 2 \"quoted\" \"\" 0", {"\"\""}, {"CSV の値の取得には行：桁の指定をしてください"}},
      // Outside the table: a script error with a neutral result.
      {"call 16 2 \"quoted\" \"3:0\" 0", {"\"\""}, {"can't return this row (doesn't exist)"}},
      {"call 16 2 \"quoted\" \"-1:0\" 1", {"-1"}, {"can't return this row (doesn't exist)"}},
      {"call 16 2 \"quoted\" \"0:2\" 1", {"-1"}, {"can't return this value (doesn't exist)"}},
      // Names are taken exactly.
      {"call 16 2 \"Quoted\" \"0:0\" 0", {"\"\""}, {"Quoted はよみこまれていません。"}},
      {"call 16 2 \"nope\" \"0:0\" 1", {"-1"}, {"nope はよみこまれていません。"}},
      {"call 16 3 \"nope\"", {"-1"}, {"nope はよみこまれていません。"}},
      {"push 8\ncall 16 4", {"8"}, {}},
  });
}

TEST_F(CsvModuleTest, LoadErrorsEndTheRunWithThePathAndMessage) {
  struct Case {
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"empty.csv", "empty.csv \n[No Data in pure content]"},
      {"lines.csv", "lines.csv \n[No Data in pure content]"},
      {"cr_line.csv", "cr_line.csv \n[corrupted data !]"},
      {"trailing_comma.csv", "trailing_comma.csv \n[corrupted data !]"},
  };
  for (const Case& c : cases) {
    stack().clear();
    try {
      Run(std::string("call 16 0 \"") + c.path + "\"");
      ADD_FAILURE() << c.path;
    } catch (const CExecException& e) {
      EXPECT_EQ(e.str().substr(0, e.str().find("\ntest.sc(")), c.message);
      EXPECT_NE(e.str().find("\ntest.sc("), std::string::npos) << "with the trace";
    }
    // The exception left the run before its end, so the script stack is emptied for the next case.
    host.GetScriptStack().clear();
    EXPECT_EQ(host.csv_tables.size(), 0u);
  }
  // A file the archive lacks: the reader's message, nothing loaded.
  Run("call 16 0 \"missing.csv\"");
  EXPECT_EQ(TakeMessages(), S{"missing.csv not in archive"});
}

// Both paths shorten to "again". The second file has a single column, so reading "b" at 0:1 proves
// that the first table stayed.
TEST_F(CsvModuleTest, SecondLoadKeepsTheFirstTable) {
  RunCases({
      {"call 16 0 \"again.csv\"\ncall 16 0 \"dir/again.csv\"\ncall 16 2 \"again\" \"0:1\" 0",
       {"\"b\""},
       {}},
  });
}

TEST_F(CsvModuleTest, DiskLoadUsesTheExpandedName) {
  const std::string folder = (fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/script/modules").string();
  // An absolute path outside the game and save folders is refused by the
  // expansion; the reader reports the name as given.
  RunCases({{("call 16 1 \"" + folder + "/quoted.csv\"").c_str(),
             {},
             {folder + "/quoted.csv not on disk"}}});
  EXPECT_TRUE(host.csv_tables.empty());
}

TEST_F(CsvModuleTest, DiskFilesWithCapitalsAreNamedAsScriptsWriteThem) {
  test_support::TempFolder save_folder{"vuma_csv"};
  // The save folder is shared by the whole process, so it is reset at the end.
  base::set_macro_save_folder(CStringUTF8(save_folder.path().string()));
  save_folder.write(save_folder.path() / "Table.CSV", "k,v\n1,2\n");
  // The table is registered as "table", in lower case, and has 2 rows. Names match exactly, so
  // "Table" gives -1 and a message.
  RunCases({{"call 16 1 \"%save%/Table.csv\"\ncall 16 3 \"table\"\ncall 16 3 \"Table\"",
             {"2", "-1"},
             {"Table はよみこまれていません。"}}});
  base::set_macro_save_folder(CStringUTF8());
}

}  // namespace

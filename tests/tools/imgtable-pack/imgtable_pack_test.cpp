// imgtable-pack builds tables the engine reads, lists them, and refuses bad
// lists without touching an earlier table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/image_table.h"
#include "tests/fixtures/images/png_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

struct ToolRun {
  // Keeps -1 unless the run ends in a normal exit.
  int status = -1;
  std::string out;
};

// The arguments are pasted unquoted into a shell command, so paths must hold no spaces or shell
// characters. Error output is dropped, which leaves the tests the exit status and standard output
// to judge by.
ToolRun Tool(const std::string& args) {
  ToolRun run;
  const std::string command = std::string(IMGTABLE_PACK_BINARY) + " " + args + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  // Reads until the pipe is closed at the other end. Draining it before pclose lets the tool write
  // more than a pipe holds.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The tests call this again to learn the expected sizes, so equal dimensions must give a file of
// equal length.
std::string Png(int w, int h) {
  const std::vector<uint8_t> png = fixture::WritePng(fixture::RgbaSpec(w, h, 3));
  return std::string(png.begin(), png.end());
}

TEST(ImgtablePack, PacksAListAndListsTheTable) {
  test_support::TempFolder dir;
  dir.write("img/a.png", Png(4, 3));
  dir.write("img/b.png", Png(2, 2));
  // One list covers a comment, a blank line, a CRLF ending, a name outside ASCII and a negative
  // offset. The image paths are written relative to the folder that holds the list.
  dir.write("list.txt", "# comment\n\nopen 0 0 img/a.png\r\n目 -1 7 img/b.png\n");
  const std::string table = (dir.path() / "t.tbl").string();
  ASSERT_EQ(Tool((dir.path() / "list.txt").string() + " " + table).status, 0);

  const std::string bytes = dir.read("t.tbl");
  render::CImageTable::EntryMap entries;
  ASSERT_TRUE(render::CImageTable::Parse(reinterpret_cast<const uint8_t*>(bytes.data()),
                                         bytes.size(), entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at("目").x, -1);
  EXPECT_EQ(entries.at("目").y, 7);
  // The size is that of the whole PNG file, not of its decoded pixels.
  EXPECT_EQ(entries.at("open").data.size(), Png(4, 3).size());

  const ToolRun listed = Tool("--list " + table);
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "open 0 0 " + std::to_string(Png(4, 3).size()) + " 4x3\n目 -1 7 " +
                            std::to_string(Png(2, 2).size()) + " 2x2\n");
}

TEST(ImgtablePack, BadListsFailAndLeaveTheOldTable) {
  const std::string long_name(256, 'n');
  // In order: no path, a position that is no number, a missing file, a file that is no PNG, a
  // field too many, and a position beyond 32 bits.
  const char* lists[] = {"a 0 0\n", "a x 0 a.png\n", "a 0 0 missing.png\n", "a 0 0 not.png\n",
                         "a 0 0 a.png extra\n", "a 99999999999 0 a.png\n"};
  for (const char* list : lists) {
    SCOPED_TRACE(list);
    // A new folder for each case puts "old" back, so one case can't affect the next.
    test_support::TempFolder dir;
    dir.write("a.png", Png(2, 2));
    dir.write("not.png", "plain text");
    dir.write("list.txt", list);
    dir.write("t.tbl", "old");
    EXPECT_EQ(Tool((dir.path() / "list.txt").string() + " " + (dir.path() / "t.tbl").string()).status,
              1);
    EXPECT_EQ(dir.read("t.tbl"), "old");
  }
  test_support::TempFolder dir;
  dir.write("a.png", Png(2, 2));
  // Everything but the 256-byte name is valid here, so the name alone can cause the refusal.
  dir.write("list.txt", long_name + " 0 0 a.png\n");
  EXPECT_EQ(Tool((dir.path() / "list.txt").string() + " " + (dir.path() / "t.tbl").string()).status, 1);
  dir.write("bad.tbl", "\xff\xff\xff\xff");
  // A file that doesn't parse as a table gives 1, and a call without arguments gives 2.
  EXPECT_EQ(Tool("--list " + (dir.path() / "bad.tbl").string()).status, 1);
  EXPECT_EQ(Tool("").status, 2);
}

}  // namespace

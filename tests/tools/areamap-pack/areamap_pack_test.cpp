// Runs the built areamap-pack binary: text grids and pictures to area map files,
// the listing that packs back to the same bytes, and the inputs it refuses
// without touching an existing output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/area_map_file.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawn so that the
// tool runs with the test's own environment.
extern char** environ;

namespace {

struct RunResult {
  // Stays -1 when the process could not be spawned, which no exit code (0 to 255) can equal, so
  // every status check then fails.
  int status = -1;
  std::string out;
  std::string err;
};

// googletest builds a new fixture for each test, so each one works in a folder of its own and file
// names such as out.map can repeat between tests.
class AreaMapPack : public ::testing::Test {
 protected:
  // Takes the arguments by value because the program path is put in front of them and argv needs
  // writable characters. It blocks until the tool ends.
  RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), AREAMAP_PACK_BINARY);
    std::vector<char*> argv;
    // argv holds pointers into the strings of args, so args must not grow or change from here
    // until the spawn. The list must end with a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Both streams go to files and not pipes, so the tool can't block on a full pipe while the
    // test waits for it. O_TRUNC lets a second run in the same test start with empty files.
    const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    RunResult r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
      int ws = 0;
      waitpid(pid, &ws, 0);
      // Death by a signal becomes 128 plus its number, for example 139 for signal 11, so a crash
      // can't pass for the tool's own refusals, 1 and 2.
      r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = folder.read(out);
    r.err = folder.read(err);
    return r;
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // A failed parse is recorded but doesn't stop the test; the map is then returned as the parser
  // left it.
  render::AreaMapData parsed(const std::string& name) {
    const std::string bytes = folder.read(dir / name);
    render::AreaMapData map;
    EXPECT_TRUE(
        render::ParseAreaMap({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, map));
    return map;
  }

  test_support::TempFolder folder{"areamap_pack_test"};
  // Must stay below folder: members are initialised in the order they are declared, and this one
  // reads folder.
  const fs::path dir = folder.path();
};

TEST_F(AreaMapPack, GridPacksAndListsBack) {
  // Mixes spaces and a tab and ends with a blank line, all of which are accepted. "-" and 65535
  // are two spellings of the same cell, 0xFFFF.
  folder.write(dir / "a.txt", "3 2\n1 258 -\n0\t65534 65535\n\n");
  RunResult r = run({path("a.txt"), path("a.map")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bytes = folder.read(dir / "a.map");
  // Width and height take 4 bytes each, then 3 x 2 cells take 2 bytes each.
  ASSERT_EQ(bytes.size(), 8u + 12u);
  // The length is given because the text holds zero bytes; without it the string would end after
  // the first byte.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\3\0\0\0\2\0\0\0", 8));
  EXPECT_EQ(bytes.substr(10, 2), std::string("\2\1", 2));  // 258, little-endian
  render::AreaMapData map = parsed("a.map");
  EXPECT_EQ(map.cells, (std::vector<uint16_t>{1, 258, 0xFFFF, 0, 65534, 0xFFFF}));

  r = run({"--list", path("a.map")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The listing writes one form for each cell: the tab became a space and 65535 became "-". That
  // is why the round trip below compares the packed bytes and not the texts.
  EXPECT_EQ(r.out, "3 2\n1 258 -\n0 65534 -\n");
  folder.write(dir / "b.txt", r.out);
  ASSERT_EQ(run({path("b.txt"), path("b.map")}).status, 0);
  EXPECT_EQ(folder.read(dir / "b.map"), bytes);
}

TEST_F(AreaMapPack, PictureGivesRedTimes256PlusGreen) {
  // 2 x 1: (1, 2, 99) opaque, then a transparent pixel.
  const uint8_t rgba[] = {1, 2, 99, 255, 7, 7, 7, 0};
  // Zeroed first, as libpng's simplified API expects, since it keeps its own state in this struct.
  // The row stride of 0 in the write call means tightly packed rows, here 2 x 4 bytes.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_NE(png_image_write_to_file(&image, path("p.png").c_str(), 0, rgba, 0, nullptr), 0);
  const RunResult r = run({"--png", path("p.png"), path("p.map")});
  ASSERT_EQ(r.status, 0) << r.err;
  render::AreaMapData map = parsed("p.map");
  EXPECT_EQ(map.width, 2);
  // 1 * 256 + 2 = 258, with the blue 99 left out. The second pixel would give 7 * 256 + 7 = 1799
  // by its colour, but being transparent it becomes 0xFFFF.
  EXPECT_EQ(map.cells, (std::vector<uint16_t>{258, 0xFFFF}));
}

TEST_F(AreaMapPack, BadInputsAreRefusedAndTheOldOutputStays) {
  folder.write(dir / "out.map", "old");
  folder.write(dir / "junk.png", "not a picture");
  struct Case {
    const char* grid;
    const char* says;
  };
  // Each grid breaks one rule, and the message must name it. The last has a second row with a
  // number in it, unlike the blank line that the first test lets through.
  const Case cases[] = {
      {"", "empty file"},
      {"2\n1 2\n", "WIDTH HEIGHT"},
      {"0 1\n\n", "1..32768"},
      {"32769 1\n1\n", "1..32768"},
      {"2 2\n1 2\n", "expected 2 rows"},
      {"2 1\n1\n", "expected 2 numbers"},
      {"2 1\n1 65536\n", "not an area number"},
      {"2 1\n1 x\n", "not an area number"},
      {"1 1\n1\n2\n", "more rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    folder.write(dir / "bad.txt", c.grid);
    const RunResult r = run({path("bad.txt"), path("out.map")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Checked after each case, so the trace names the grid that damaged the file.
    EXPECT_EQ(folder.read(dir / "out.map"), "old");
  }
  EXPECT_EQ(run({"--png", path("junk.png"), path("out.map")}).status, 1);
  EXPECT_EQ(run({path("missing.txt"), path("out.map")}).status, 1);
  EXPECT_EQ(folder.read(dir / "out.map"), "old");
  // A 2 x 1 map needs 8 + 4 = 12 bytes; this one stops after its first cell.
  folder.write(dir / "short.map", std::string("\2\0\0\0\2\0\0\0\1\0", 10));
  const RunResult listed = run({"--list", path("short.map")});
  EXPECT_EQ(listed.status, 1);
  EXPECT_NE(listed.err.find("not an area map"), std::string::npos);
  // A wrong command line gives 2, while input that is read and refused gives 1.
  EXPECT_EQ(run({}).status, 2);
  EXPECT_EQ(run({"--list"}).status, 2);
  EXPECT_EQ(run({"--bogus", "a", "b"}).status, 2);
}

}  // namespace

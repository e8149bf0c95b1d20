/*
 * Checks how a path is split into components and how CreateFolderPath builds the folders it names.
 * The splitting tests work on text alone, while the others create folders under a temporary root
 * and then look at the disk through std::filesystem, so a true answer is not taken on its own.
 * Paths mix the host's separators in the root with '\' below it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/file_path.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(m_root / "x"); }

  // The engine's form of a path under the root: '\' separators below it.
  CStringUTF8 engine_path(const char* relative) const {
    return CStringUTF8(m_root.string() + "\\" + relative);
  }

  test_support::TempFolder m_folder{"vuma-folder"};
  const fs::path m_root = m_folder.path();
};

TEST(FilePath, PeelsLastComponentFirst) {
  // Peel moves the components out of the path from the end, so index 0 is the deepest folder and
  // creation has to walk the list backwards. The drive stays behind as the path.
  CFilePath drive("C:\\a\\b");
  drive.Peel();
  ASSERT_EQ(drive.GetComponents().size(), 2u);
  EXPECT_EQ(drive.GetComponents()[0], "b");
  EXPECT_EQ(drive.GetComponents()[1], "a");
  EXPECT_EQ(drive.GetPath(), "C:");

  // The trailing separator adds no empty component, and nothing is left of the path once both
  // names are peeled.
  CFilePath rooted("/home/a/");
  rooted.Peel();
  ASSERT_EQ(rooted.GetComponents().size(), 2u);
  EXPECT_EQ(rooted.GetComponents()[0], "a");
  EXPECT_EQ(rooted.GetComponents()[1], "home");
  EXPECT_EQ(rooted.GetPath(), "");
}

TEST_F(FolderTest, CreatesTheMissingFolders) {
  for (const char* relative : {"x\\y\\z", "x\\y\\z\\", "x/p/q/", "x\\y\\z\\.save\\s"}) {
    EXPECT_TRUE(CreateFolderPath(engine_path(relative))) << relative;
  }
  EXPECT_TRUE(fs::is_directory(m_root / "x/y/z"));
  EXPECT_TRUE(fs::is_directory(m_root / "x/p/q"));
  EXPECT_TRUE(fs::is_directory(m_root / "x/y/z/.save/s"));
  // Everything present already.
  EXPECT_TRUE(CreateFolderPath(engine_path("x\\y")));
  // The root has no component to create, which counts as success.
  EXPECT_TRUE(CreateFolderPath(CStringUTF8("/")));
}

TEST_F(FolderTest, AFolderOfAnotherCaseIsPresent) {
  fs::create_directories(m_root / "Save");
  EXPECT_TRUE(CreateFolderPath(engine_path("save\\slots")));
  EXPECT_TRUE(fs::is_directory(m_root / "Save/slots"));
  // Had the lookup missed "Save", a second folder would stand beside it on a case-sensitive file
  // system.
  EXPECT_FALSE(fs::exists(m_root / "save"));
}

TEST_F(FolderTest, AFileInTheWayFails) {
  std::ofstream(m_root / "x" / "file") << "not a folder";
  EXPECT_FALSE(CreateFolderPath(engine_path("x\\file\\deeper")));
  // Here the file is the last component: something exists under the name, but it is not a folder,
  // so the answer is still false.
  EXPECT_FALSE(CreateFolderPath(engine_path("x\\file")));
  EXPECT_TRUE(fs::is_regular_file(m_root / "x" / "file"));
}

TEST_F(FolderTest, FoldersMadeBeforeAFailureStay) {
  // A name no file system takes stops the chain after "a" and "b" exist.
  const std::string too_long(300, 'n');
  EXPECT_FALSE(CreateFolderPath(engine_path(("x\\a\\b\\" + too_long + "\\c").c_str())));
  EXPECT_TRUE(fs::is_directory(m_root / "x/a/b"));
  EXPECT_FALSE(fs::exists(m_root / "x/a/b/c"));
}

TEST_F(FolderTest, RelativePathsStartAtTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is put back before any check and later
  // tests do not start inside a folder that gets removed.
  const fs::path previous = fs::current_path();
  fs::current_path(m_root / "x");
  const bool created = CreateFolderPath(CStringUTF8("rel\\sub"));
  fs::current_path(previous);
  EXPECT_TRUE(created);
  EXPECT_TRUE(fs::is_directory(m_root / "x/rel/sub"));
}

}  // namespace

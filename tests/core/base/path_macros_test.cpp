// ExpandPathMacros: lower-casing of the written part only, the two macros,
// case-insensitive resolution of what exists, and confinement to the folders.
#include "core/base/path_macros.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/system.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class PathMacrosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Upper-case letters in both folders: they must reach the file system as they are.
    m_game = (m_base / "Games" / "Alice Game").string() + "/";
    m_save = (m_base / "Home" / "Alice" / "Save").string() + "/";
    fs::create_directories(fs::path(m_game) / "Data" / "Sub");
    fs::create_directories(m_save);
    m_folder.write(fs::path(m_game) / "Data" / "Movie.MPG", "m");
    m_folder.write(fs::path(m_save) / "Slot.dat", "s");
    platform::invalidate_file_cache();
    platform::set_executable_folder(fs::path(m_game));
    base::set_macro_save_folder(CStringUTF8(m_save));
  }
  void TearDown() override {
    platform::clear_executable_folder();
    base::set_macro_save_folder(CStringUTF8());
    platform::invalidate_file_cache();
  }

  test_support::TempFolder m_folder{"path_macros_test"};
  const fs::path m_base = m_folder.path();
  std::string m_game;
  std::string m_save;
};

TEST_F(PathMacrosTest, ExpandsResolvesAndConfines) {
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      // An existing file is found whatever the case written.
      {"%GAME%Data\\Movie.MPG", m_game + "Data/Movie.MPG"},
      {"%game%data/movie.mpg", m_game + "Data/Movie.MPG"},
      {"%Save%SLOT.DAT", m_save + "Slot.dat"},
      // A missing file keeps the lower-case name below the existing folders.
      {"%game%data.bin", m_game + "data.bin"},
      {"%SAVE%Slot2.dat", m_save + "slot2.dat"},
      {"%game%DATA\\New\\File.TXT", m_game + "Data/new/file.txt"},
      // A separator written after the macro stays below the folder.
      {"%save%\\Slot.dat", m_save + "Slot.dat"},
      {"%game%/data/movie.mpg", m_game + "Data/Movie.MPG"},
      // Folders keep their trailing separator.
      {"%game%DATA\\SUB\\", m_game + "Data/Sub/"},
      {"%game%", m_game},
      {"%save%", m_save},
      // A path expanded before keeps its folder's case on a second expansion.
      {m_save + "NEW.dat", m_save + "new.dat"},
      {m_game + "data/movie.mpg", m_game + "Data/Movie.MPG"},
      // Without a macro a name stays relative to the game folder.
      {"Data\\Movie.MPG", "Data/Movie.MPG"},
      {"Other\\X.TXT", "other/x.txt"},
      // Names that would leave their folder expand to nothing.
      {"%save%..\\..\\escape.txt", ""},
      {"%game%data/../../x", ""},
      {"/etc/passwd", ""},
      {"C:\\Windows\\win.ini", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CStringUTF8 path(c.path);
    const CStringUTF8 answer = ExpandPathMacros(path);
    EXPECT_EQ(path.str(), c.expected);  // changed in place
    EXPECT_EQ(answer.str(), c.expected);
  }
}

TEST_F(PathMacrosTest, SaveMacroBeforeTheSaveFolderIsKnown) {
  // Start-up expands the save folder setting itself while "%save%" is still
  // empty: the name then stands under the game folder.
  base::set_macro_save_folder(CStringUTF8());
  CStringUTF8 path("%game%Save");
  ExpandPathMacros(path);
  EXPECT_EQ(path.str(), m_game + "save");
  CStringUTF8 bare("%save%X.dat");
  ExpandPathMacros(bare);
  EXPECT_EQ(bare.str(), "x.dat");
}

TEST_F(PathMacrosTest, FoldersEndInOneSeparator) {
  base::set_macro_save_folder(CStringUTF8(m_base.string() + "\\Home\\Alice\\Save"));
  EXPECT_EQ(base::macro_save_folder().str(), m_save);
  EXPECT_EQ(base::macro_game_folder().str(), m_game);
}

}  // namespace

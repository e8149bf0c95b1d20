/*
 * Checks the path helpers on literal strings: splitting a path into its parts, and adding,
 * removing or appending a separator. Slash and backslash both count as separators. Some helpers
 * change their argument as well as returning the result, so those tests compare both.
 */
#include "core/base/path.h"

#include <gtest/gtest.h>

namespace {

TEST(Path, SplitTable) {
  struct Case {
    const char* path;
    const char* folder;
    const char* file_name;
    const char* extension;
  };
  // In each row folder and file name joined give the path back, so the folder keeps its drive and
  // last separator. The extension starts at the last dot of the file name: "dir.d\file" has none,
  // as its dot lies in the folder.
  const Case cases[] = {
      {"C:\\game\\a.txt", "C:\\game\\", "a.txt", ".txt"},
      {"C:\\game\\", "C:\\game\\", "", ""},
      {"C:\\game", "C:\\", "game", ""},
      {"C:a.txt", "C:", "a.txt", ".txt"},
      {"a.tar.gz", "", "a.tar.gz", ".gz"},
      {"noext", "", "noext", ""},
      {"a.", "", "a.", "."},
      {".ext", "", ".ext", ".ext"},
      {"dir.d\\file", "dir.d\\", "file", ""},
      {"/home/u/save/flag01.dat", "/home/u/save/", "flag01.dat", ".dat"},
      {"data/bg\\BG01.PNG", "data/bg\\", "BG01.PNG", ".PNG"},
      {"\\\\server\\share\\x.y", "\\\\server\\share\\", "x.y", ".y"},
      {"あ:\\画像\\絵.png", "あ:\\画像\\", "絵.png", ".png"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathGetFolder(c.path), c.folder) << c.path;
    EXPECT_EQ(PathGetFileName(c.path), c.file_name) << c.path;
    EXPECT_EQ(PathGetExtension(c.path), c.extension) << c.path;
  }
  const base::PathParts parts = base::split_path("C:\\game\\a.tar.gz");
  EXPECT_EQ(parts.drive, "C:");
  EXPECT_EQ(parts.folder, "\\game\\");
  EXPECT_EQ(parts.name, "a.tar");
  EXPECT_EQ(parts.extension, ".gz");
}

TEST(Path, AddAndRemoveBackslashChangeTheArgument) {
  struct Case {
    const char* path;
    const char* added;
    const char* removed;
  };
  // Either separator at the end counts as present, but the one added is a backslash, even after
  // "/home/u/save".
  const Case cases[] = {
      {"C:\\game", "C:\\game\\", "C:\\game"},
      {"C:\\game\\", "C:\\game\\", "C:\\game"},
      {"/home/u/save/", "/home/u/save/", "/home/u/save"},
      {"/home/u/save", "/home/u/save\\", "/home/u/save"},
      {"C:\\game\\a.txt", "C:\\game\\a.txt\\", "C:\\game\\a.txt"},
      // A folder whose name is only an extension keeps its last letter and gets
      // its separator.
      {"C:\\game\\.save", "C:\\game\\.save\\", "C:\\game\\.save"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    CStringUTF8 add_arg(c.path);
    const CStringUTF8 add_copy = PathAddBackslash(add_arg);
    EXPECT_EQ(add_arg, c.added) << c.path;
    EXPECT_EQ(add_copy, c.added) << c.path;

    // A fresh copy is needed, since add_arg may already have gained a separator.
    CStringUTF8 remove_arg(c.path);
    const CStringUTF8 remove_copy = PathRemoveBackslash(remove_arg);
    EXPECT_EQ(remove_arg, c.removed) << c.path;
    EXPECT_EQ(remove_copy, c.removed) << c.path;
  }
}

TEST(Path, AppendSeparatorAndConcat) {
  const CStringUTF8 folder("C:\\game\\");
  // Unlike PathAddBackslash, this appends without looking at the ending, so the separator doubles,
  // and it leaves its argument unchanged.
  EXPECT_EQ(PathAppendSeparator(folder), "C:\\game\\\\");
  EXPECT_EQ(folder, "C:\\game\\");
  EXPECT_EQ(PathAppendSeparator("C:"), "C:\\");
  EXPECT_EQ(ConcatStrings(folder, CStringUTF8("save.dat")), "C:\\game\\save.dat");
}

}  // namespace

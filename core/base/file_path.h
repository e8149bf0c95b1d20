#pragma once
// Creating a folder path component by component (the save folder and its
// parents).
//
// Threading: no shared state; two threads creating overlapping paths at once
// both succeed (a folder made by the other thread counts as present).
#include <vector>

#include "core/base/string_utf8.h"

// The working record of CreateFolderPath: the path being peeled and the names
// peeled off it, last component first.
class CFilePath {
 public:
  explicit CFilePath(CStringUTF8 path) : m_path(std::move(path)) {}

  // Drops a trailing separator, then moves the last component of the path to
  // the list while the path still has a folder part. For C:\a\b the list
  // becomes b, a and the path C:; for /home/a it becomes a, home and the path
  // is empty.
  void Peel();

  const CStringUTF8& GetPath() const { return m_path; }
  const std::vector<CStringUTF8>& GetComponents() const { return m_components; }

 private:
  CStringUTF8 m_path;
  std::vector<CStringUTF8> m_components;
};

// Creates every missing folder of `path` ('\' or '/' separated), from the one
// nearest the root outwards. Answers true when every folder of the path exists
// afterwards; false as soon as one cannot be created, keeping the folders made
// before it. An existing folder of the same name ignoring ASCII case counts as
// present. A relative path is taken from the current folder, and a file where
// a folder should be is a failure, not a folder that is present.
bool CreateFolderPath(CStringUTF8 path);

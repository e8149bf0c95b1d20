#pragma once
// Path routines over CStringUTF8 paths, with the split rules the game's data
// and scripts were written for: both '\' and '/' separate folders, a second
// character ':' makes the first two characters a drive, the folder part runs
// to the last separator (which it keeps), and the extension is the last dot of
// the file name and what follows it. Paths stay in this form inside the engine;
// CFile turns '\' into '/' when a path reaches the system.
//
// Threading: stateless, callable from any thread.
#include <string_view>

#include "core/base/string_utf8.h"

namespace base {

// The four parts of a path, as byte ranges of it; their concatenation is the path.
struct PathParts {
  std::string_view drive;      // "C:" or empty
  std::string_view folder;     // "\game\" (with its trailing separator) or empty
  std::string_view name;       // "a" of "a.txt"
  std::string_view extension;  // ".txt" (with its dot) or empty
};

// The parts of `path`; they refer into `path`, which must outlive them. There
// is no length limit on any part.
PathParts split_path(std::string_view path);

inline bool is_path_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace base

// Drive and folder, with the folder's trailing separator: C:\game\ of C:\game\a.txt.
CStringUTF8 PathGetFolder(CStringUTF8 path);
// File name and extension: a.txt of C:\game\a.txt.
CStringUTF8 PathGetFileName(CStringUTF8 path);
// The extension with its dot (.gz of a.tar.gz), empty when there is none.
CStringUTF8 PathGetExtension(CStringUTF8 path);

// Appends one '\' to `path` ITSELF when it is not empty and does not already
// end in a separator; answers a copy. Callers keep using their own variable.
// (A last part that is only an extension, such as a folder ".save", also gets
// its separator: leaving it off would glue the next file name to the folder.)
CStringUTF8 PathAddBackslash(CStringUTF8& path);
// Removes the trailing separator of `path` ITSELF when it ends in one (only
// the last byte, and only a separator); answers a copy.
CStringUTF8 PathRemoveBackslash(CStringUTF8& path);
// A copy of `path` with one '\' appended, whatever it ends with.
CStringUTF8 PathAppendSeparator(CStringUTF8 path);

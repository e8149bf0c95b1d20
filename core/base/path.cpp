/*
 * Cuts a path into drive, folder, name and extension by narrowing one view from the left, so
 * nothing is copied until a public function joins the parts it wants into a new string. The
 * functions that take a reference edit the caller's own string after a look at its last byte.
 */
#include "core/base/path.h"

#include "core/base/unicode_utf8.h"

namespace base {

PathParts split_path(std::string_view path) {
  PathParts parts;
  // A drive is a first character (one UTF-16 unit, so not a 4-byte character)
  // followed by ':'.
  const uint32_t first = utf8_char_length(path, 0);
  // The size test comes before the index, so a path that ends after its first character is not
  // read past its end.
  if (first > 0 && first < 4 && path.size() > first && path[first] == ':') {
    parts.drive = path.substr(0, first + 1);
    path.remove_prefix(first + 1);
  }
  const size_t last_separator = path.find_last_of("\\/");
  if (last_separator != std::string_view::npos) {
    parts.folder = path.substr(0, last_separator + 1);
    path.remove_prefix(last_separator + 1);
  }
  // The folder is already cut off, so "a.d/b" has no extension; ".save" becomes an empty name with
  // the extension ".save".
  const size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) {
    parts.name = path.substr(0, dot);
    parts.extension = path.substr(dot);
  } else {
    parts.name = path;
  }
  return parts;
}

}  // namespace base

CStringUTF8 PathGetFolder(CStringUTF8 path) {
  const base::PathParts parts = base::split_path(path.view());
  std::string folder(parts.drive);
  folder += parts.folder;
  return CStringUTF8(std::move(folder));
}

CStringUTF8 PathGetFileName(CStringUTF8 path) {
  const base::PathParts parts = base::split_path(path.view());
  std::string name(parts.name);
  name += parts.extension;
  return CStringUTF8(std::move(name));
}

CStringUTF8 PathGetExtension(CStringUTF8 path) {
  return CStringUTF8(base::split_path(path.view()).extension);
}

CStringUTF8 PathAddBackslash(CStringUTF8& path) {
  const std::string_view text = path.view();
  if (!text.empty() && !base::is_path_separator(text.back())) path.AppendChar('\\');
  return path;
}

CStringUTF8 PathRemoveBackslash(CStringUTF8& path) {
  const std::string_view text = path.view();
  if (!text.empty() && base::is_path_separator(text.back())) {
    path.Erase(static_cast<int32_t>(text.size() - 1), 1);
  }
  return path;
}

CStringUTF8 PathAppendSeparator(CStringUTF8 path) {
  path.AppendChar('\\');
  return path;
}

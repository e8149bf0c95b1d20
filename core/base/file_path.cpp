#include "core/base/file_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/base/path.h"
#include "platform/files.h"

void CFilePath::Peel() {
  PathRemoveBackslash(m_path);
  while (!base::split_path(m_path.view()).folder.empty()) {
    m_components.push_back(PathGetFileName(m_path));
    CStringUTF8 folder = PathGetFolder(m_path);
    m_path = PathRemoveBackslash(folder);
  }
}

namespace {

bool is_folder(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool CreateFolderPath(CStringUTF8 path) {
  std::filesystem::path native(platform::to_native_separators(path.view()));
  if (native.empty()) return false;
  // Peeling rebuilds from the root, so a relative path would lose its first
  // component: anchor it at the current folder first.
  if (native.is_relative()) {
    std::error_code error;
    native = std::filesystem::absolute(native, error);
    if (error) return false;
  }
  CFilePath work(CStringUTF8(native.string()));
  work.Peel();

  // What is left after peeling is the drive ("C:") or nothing; either way the
  // rebuilt path starts at its root.
  std::filesystem::path current("/");
  const std::vector<CStringUTF8>& components = work.GetComponents();
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    const std::string part(it->view());
    if (part.empty()) continue;
    const std::filesystem::path wanted = platform::match_existing_case(current / part);
    struct stat st {};
    if (::stat(wanted.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      current = wanted;
      continue;
    }
    if (::mkdir(wanted.c_str(), 0777) != 0) {
      // Made by someone else in the meantime: present all the same.
      if (errno != EEXIST || !is_folder(wanted)) return false;
    }
    platform::invalidate_folder(current);
    current = wanted;
  }
  return true;
}

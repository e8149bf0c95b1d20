#pragma once

// A scratch folder for one test: made fresh under the system's temporary folder and removed, with
// everything in it, when the object goes away.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace test_support {

class TempFolder {
 public:
  // `stem` starts the folder's name; mkdtemp adds a unique ending, so tests running in parallel
  // (or a folder left behind by a crashed run) never share a folder.
  explicit TempFolder(std::string_view stem = "vuma-test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary folder from " + pattern);
    }
    m_path = pattern;
  }
  // Removal uses an error code: a destructor must not throw, and a folder that cannot be removed
  // (a test left something read-only) is only litter in the temporary folder.
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return m_path; }

  // Writes `bytes` as the whole file at `relative` (under the folder), making its parent folders.
  // Answers the file's full path.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const {
    const std::filesystem::path target = m_path / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + target.string());
    return target;
  }

  // The whole file as bytes; a relative path is taken under the folder, an absolute one as it is.
  // A file that cannot be opened reads as empty, so a test compares it like any other content.
  std::string read(const std::filesystem::path& file) const {
    std::ifstream in(m_path / file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path m_path;
};

}  // namespace test_support

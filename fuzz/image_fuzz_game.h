#pragma once
// A scratch game folder for the picture fuzz targets: loose files in a
// temporary folder (on /dev/shm when there is one), an image archive over it
// with the built-in PNG loader, and a quiet host.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "render/image_archive.h"

namespace fuzz_support {

class QuietHost final : public render::IImageArchiveHost {
 public:
  CStringUTF8 FormatScriptError(const CStringUTF8& message) override { return message; }
  void ShowWarning(const CStringUTF8&) override {}
};

class ImageGame {
 public:
  ImageGame() {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vuma-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    m_folder = pattern;
    auto files = std::make_unique<CArchiveFile>();
    files->SetLooseFolder(m_folder.string());
    m_archive.Open(std::move(files), {CStringUTF8("png")}, m_folder.string() + "/",
                   (m_folder / "save").string() + "/");
  }
  ~ImageGame() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(m_folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  render::CImageArchive& archive() { return m_archive; }
  std::string Folder() const { return m_folder.string(); }

 private:
  std::filesystem::path m_folder;
  QuietHost m_host;
  render::CImageArchive m_archive{&m_host};
};

}  // namespace fuzz_support

#pragma once
// Helpers for the picture tests: a game folder with loose files, an image
// archive over it that records what it shows, and TST files for the test
// loader (tests/fixtures/images/tst_loader.c).
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/image_archive.h"
#include "tests/support/temp_folder.h"

namespace image_test {

// Records the shown failures; the trace is a fixed line.
class RecordingHost final : public render::IImageArchiveHost {
 public:
  CStringUTF8 FormatScriptError(const CStringUTF8& message) override {
    return CStringUTF8(message.str() + "\n[trace]");
  }
  void ShowWarning(const CStringUTF8& text) override { shown.push_back(text.str()); }
  std::vector<std::string> shown;
};

inline std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A TST file: "TST1", w, h, then BGRA pixels top row first.
inline std::string TstFile(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
  std::string out = "TST1";
  out.append(reinterpret_cast<const char*>(&w), 4);
  out.append(reinterpret_cast<const char*>(&h), 4);
  out.append(reinterpret_cast<const char*>(pixels.data()), pixels.size() * 4);
  return out;
}

// The pixel at (x, y) of a layer as 0xAARRGGBB.
inline uint32_t PixelAt(render::ILayer& layer, int x, int y) {
  uint32_t v = 0;
  std::memcpy(&v, layer.GetBits() + layer.GetPixelOffset(x, y), 4);
  return v;
}

// A game folder whose loose files the archive reads (no packed archive).
struct GameFolder {
  test_support::TempFolder folder{"vuma-images"};
  RecordingHost host;
  render::CImageArchive archive{&host};

  std::string game() const { return folder.path().string() + "/"; }
  void Write(const std::string& name, const std::string& bytes) const { folder.write(name, bytes); }
  // Copies a built plug-in into the game folder under `name`.
  void Install(const std::string& built, const std::string& name) const {
    std::filesystem::create_directories((folder.path() / name).parent_path());
    std::filesystem::copy_file(built, folder.path() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Opens the archive with these loaders; throws as Open does.
  void Open(const std::vector<std::string>& loaders, const std::string& save = {}) {
    auto files = std::make_unique<CArchiveFile>();
    files->SetLooseFolder(folder.path().string());
    std::vector<CStringUTF8> names;
    for (const std::string& n : loaders) names.emplace_back(n);
    archive.Open(std::move(files), names, game(),
                 save.empty() ? (folder.path() / "nosave").string() + "/" : save);
  }
};

}  // namespace image_test

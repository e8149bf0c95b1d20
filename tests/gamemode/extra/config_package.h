#pragma once
// The test package "config" of tests/fixtures/gamemode/config (made by its
// make_config.py) written into a game folder: the image set, the sheets with
// their PNGs, and ui/config.style. Face f of the n-th picture of
// pictures.txt has the colour ConfigFaceColour(n, f); a plain picture is face 0.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ui/style_test_support.h"

namespace config_test {

inline std::filesystem::path FixtureDir() {
  return std::filesystem::path(VUMA_SOURCE_DIR) / "tests/fixtures/gamemode/config";
}

inline std::string ReadConfigFixture(const std::string& name) {
  std::ifstream in(FixtureDir() / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline uint32_t ConfigFaceColour(int sheet, int face) {
  return 0xFF000000u | static_cast<uint32_t>(((sheet * 37) % 200 + 40) << 16) |
         static_cast<uint32_t>((face * 60) << 8) | static_cast<uint32_t>((sheet * 11) % 250);
}

// Writes the package into `dir`: the image set, the sheets and their PNGs at
// the folder's top, the package as ui/config.style (`edit` may change its text).
inline void WriteConfigPackage(const std::filesystem::path& dir,
                               const std::function<std::string(std::string)>& edit = {}) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  write("config_set.json", ReadConfigFixture("config_set.json"));
  std::istringstream list(ReadConfigFixture("pictures.txt"));
  std::string name;
  int w = 0, h = 0, faces = 0, sheet = 0;
  while (list >> name >> w >> h >> faces) {
    if (faces == 0) {
      write(name + ".png", style_test::SolidBlocksPng(w, h, w, {ConfigFaceColour(sheet, 0)}));
    } else {
      write(name + ".json", ReadConfigFixture(name + ".json"));
      std::vector<uint32_t> colours;
      for (int f = 0; f < faces; ++f) colours.push_back(ConfigFaceColour(sheet, f));
      write(name + ".png", style_test::SolidBlocksPng(w * faces, h, w, colours));
    }
    ++sheet;
  }
  std::string style = ReadConfigFixture("config.style");
  if (edit) style = edit(style);
  write("ui/config.style", style);
}

// The index of a picture in pictures.txt (-1 when it has none).
inline int ConfigSheetIndex(const std::string& picture) {
  std::istringstream list(ReadConfigFixture("pictures.txt"));
  std::string name;
  int w = 0, h = 0, faces = 0;
  for (int index = 0; list >> name >> w >> h >> faces; ++index) {
    if (name == picture) return index;
  }
  return -1;
}
// The colour face `face` of element `path` shows ("base:system": its sheet s_base_system).
inline uint32_t ElementFaceColour(const std::string& path, int face) {
  std::string sheet = "s_" + path;
  for (char& c : sheet) {
    if (c == ':') c = '_';
  }
  return ConfigFaceColour(ConfigSheetIndex(sheet), face);
}

}  // namespace config_test

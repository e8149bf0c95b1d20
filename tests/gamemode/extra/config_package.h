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

// A message window package of the four elements the message window needs
// ("wnd", "wnd:base", "wnd:text", "wnd:name"), on the config package's image
// set, for games that run the real template start.
inline std::string MinimalMessageWindowStyle() {
  auto area = [](const char* name, int number, int y) {
    return std::string(R"({"base":{"name":")") + name + R"(","no":)" + std::to_string(number) +
           R"(,"atr":11,"fbShow":false,"fbGroup":true,"group":"wnd","x":4,"y":)" + std::to_string(y) +
           R"(,"w":280,"h":16},"face":"ＭＳ ゴシック","cs":12,"cx":12,"cy":12,"rubi":false,)"
           R"("rubi_face":"ＭＳ ゴシック","rubi_cs":6,"bold":false,"border":false,"layout":0,)"
           R"("string":"","front_color":16777215,"border_color":0,"line_bound":0,"vertical":false})";
  };
  return std::string(R"({"package":"config_set.json",)"
                     R"("group":[{"base":{"name":"wnd","no":1,"atr":10,"fbShow":false,"fbGroup":false,)"
                     R"("group":"","x":10,"y":180,"w":0,"h":0},"edit":true}],)"
                     R"("image":[{"base":{"name":"base","no":2,"atr":10,"fbShow":false,"fbGroup":true,)"
                     R"("group":"wnd","type":1,"sub":0,"object":"wnd_base","x":0,"y":0,"w":300,"h":40}}],)"
                     R"("button":[],"checkbox":[],"textarea":[)") +
         area("text", 3, 20) + "," + area("name", 4, 2) +
         R"(],"num":[],"input":[],"scrollbar":[],"slider":[]})";
}

}  // namespace config_test

#pragma once
// A game for the configuration screen's tests: the play tests' game (the
// template started with `args`, checkpoints through `Check`) with the
// package "config" of tests/fixtures/gamemode/config (made by its
// make_config.py) and two music, three effect and two voice channels.
// Face f of the n-th sheet of pictures.txt has the colour ConfigFaceColour(n, f).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gamemode/extra/config.h"
#include "tests/gamemode/play/play_game.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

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

class ConfigGame : public play_test::PlayGame {
 public:
  ConfigGame() {
    packages = {"sysmenu", "dialog", "config"};
    auto play_write = h.after_write;
    h.after_write = [this, play_write] {
      play_write();
      WriteConfigPackage(h.game.dir(), edit_package);
    };
    auto play_info = h.edit_system_info;
    h.edit_system_info = [play_info](std::string info) {
      info = play_info(info);
      const std::string master = "\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}";
      const size_t at = info.find(master);
      if (at != std::string::npos) {
        info.insert(at + master.size(),
                    ", \"minVolume\": -10000, \"music\": {\"cnt\": 2, \"format\": \"pcm\"}, \"effect\": {\"cnt\": 3, \"format\": \"pcm\"}, \"voice\": {\"cnt\": 2, \"format\": \"pcm\"}");
      }
      return info;
    };
    args.Set("ScreenFadeTime", 100);
    args.Set("CursorOverSound", "se_over").Set("CancelSound", "se_cancel");
    args.Set("MusicSampleSound", "smp_music").Set("EffectSampleSound", "smp_se");
    args.Set("VoiceSampleSound", "smp_voice").Set("SystemSampleSound", "smp_sys");
    args.Set("TypeInterval", 40);
    h.ms_per_frame = 5;
  }

  static gamemode::CExConfigObject* Screen() {
    auto* module = Manager()->GetConfig();
    return module != nullptr ? module->GetConfigObject() : nullptr;
  }
  static CStyleObject* Element(const char* path) {
    return gamemode::FindObjectByPath(CStringUTF8(path), Package("config"));
  }
  static gamemode::CExSysInfo* Settings() { return Manager()->GetSysInfo(); }

  std::function<std::string(std::string)> edit_package;
};

}  // namespace config_test

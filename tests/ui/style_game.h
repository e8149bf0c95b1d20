#pragma once
// Game folders for the style tests that run whole games: the start-up script,
// the settings with the PNG loader, and the menu's image set and pictures
// from tests/fixtures beside them.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/vuma-run/game_folder.h"
#include "tests/ui/style_test_support.h"

namespace style_test {

// Writes `bytes` as the file `name` in the game folder.
inline void WriteGameFile(const test_game::GameFolder& game, const std::string& name,
                          const std::string& bytes) {
  std::ofstream(game.dir() / name, std::ios::binary) << bytes;
}

// `script` as start.scd, SystemInfo.json with the PNG loader, the image set
// without its oversized test sheet (which only the loader table uses),
// button.json and the grey base picture back.png.
inline void WriteStyleGame(test_game::GameFolder& game, const std::string& script) {
  game.AddScript("start.scd", script);
  game.Write();
  std::string settings = game.SystemInfo("start.scd", false);
  settings.insert(settings.rfind('}'), ", \"Loader\": [\"png\"]\n");
  WriteGameFile(game, "SystemInfo.json", settings);
  std::string set = ReadFixture("set.json");
  set.erase(set.find(",\n        \"big\""), set.find("}}}") + 1 - set.find(",\n        \"big\""));
  WriteGameFile(game, "set.json", set);
  WriteGameFile(game, "button.json", ReadFixture("button.json"));
  WriteGameFile(game, "back.png", SolidBlocksPng(4, 3, 4, {kGrey}));
}

// The menu fixture's image set (without its oversized test sheet), button.json,
// back.png and button.png in `dir`, and the menu fixture as ui/<name>.style
// for each of `names`: packages a script loads with
// `call 38 0 0 "ui/<name>.style" 0` (the game needs the PNG loader).
inline void WriteMenuPackages(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  auto write = [&dir](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  std::string set = ReadFixture("set.json");
  const size_t big = set.find(",\n        \"big\"");
  set.erase(big, set.find("}}}") + 1 - big);
  write("set.json", set);
  write("button.json", ReadFixture("button.json"));
  write("back.png", SolidBlocksPng(4, 3, 4, {kGrey}));
  write("button.png", SolidBlocksPng(24, 6, 8, {kFrames[0], kFrames[1], kFrames[2]}));
  std::filesystem::create_directories(dir / "ui");
  for (const std::string& name : names) write("ui/" + name + ".style", ReadFixture("menu.json"));
}

}  // namespace style_test

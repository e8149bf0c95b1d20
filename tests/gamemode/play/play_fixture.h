#pragma once
// The play screens' test packages: "sysmenu", "dialog" and "localdialog"
// from tests/fixtures/gamemode, their image set and frame sheets, and solid
// colour pictures made here. Every face of a sheet has its own colour, so a
// capture tells which face an element shows:
//   btn     40x20, 4 faces   (normal, over, pressed, disabled)
//   wnd     40x20, 6 faces   (the window button: 0-2, and 3-5 while enlarged)
//   help   120x20, 16 faces  (the help pictures)
//   q      360x60, 16 faces  (the dialog's questions)
//   digits   8x12, 10 faces
//   panel 400x200, mark 24x24, bar 1280x100 (plain pictures)
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/vuma-run/game_folder.h"
#include "tests/ui/style_game.h"
#include "tests/ui/style_test_support.h"

namespace play_test {

// The colour of face `face` of a sheet: distinct for every sheet and face.
inline uint32_t FaceColour(int sheet, int face) {
  return 0xFF000000u | static_cast<uint32_t>((40 + sheet * 40) << 16) |
         static_cast<uint32_t>((face * 15) << 8) | static_cast<uint32_t>(200 - face * 10);
}
inline constexpr uint32_t kPanelColour = 0xFF404060u;
inline constexpr uint32_t kMarkColour = 0xFFF0F000u;
inline constexpr uint32_t kBarColour = 0xFF202020u;

struct Sheet {
  const char* name;
  int w, h, faces, index;
};
inline constexpr Sheet kSheets[] = {
    {"btn", 40, 20, 4, 0}, {"wnd", 40, 20, 6, 1}, {"help", 120, 20, 16, 2},
    {"q", 360, 60, 16, 3}, {"digits", 8, 12, 10, 4}};

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(VUMA_SOURCE_DIR) / "tests/fixtures/gamemode" / name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the image set, the sheets and the pictures at the folder's top and
// the packages as ui/<name>.style.
inline void WritePlayPackages(const std::filesystem::path& dir) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  write("play_set.json", Fixture("play_set.json"));
  for (const Sheet& sheet : kSheets) {
    write(std::string(sheet.name) + ".json", Fixture(std::string(sheet.name) + ".json"));
    std::vector<uint32_t> colours;
    for (int f = 0; f < sheet.faces; ++f) colours.push_back(FaceColour(sheet.index, f));
    write(std::string(sheet.name) + ".png",
          style_test::SolidBlocksPng(sheet.w * sheet.faces, sheet.h, sheet.w, colours));
  }
  write("panel.png", style_test::SolidBlocksPng(400, 200, 400, {kPanelColour}));
  write("mark.png", style_test::SolidBlocksPng(24, 24, 24, {kMarkColour}));
  write("bar.png", style_test::SolidBlocksPng(1280, 100, 1280, {kBarColour}));
  for (const char* name : {"sysmenu", "dialog", "localdialog", "meswnd"}) {
    write(std::string("ui/") + name + ".style", Fixture(std::string(name) + ".style"));
  }
}

// The script lines that load the packages (module 38).
inline std::string LoadPlayPackages(const std::vector<std::string>& names) {
  std::string lines;
  for (const std::string& name : names) lines += "call 38 0 0 \"ui/" + name + ".style\" 0\n";
  return lines;
}

}  // namespace play_test

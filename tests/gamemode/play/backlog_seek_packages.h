#pragma once
// The backlog's and the seek bar's test packages: "log", "seek" and
// "seek_thumb" from tests/fixtures/gamemode, their image sets and sheets,
// and solid-colour pictures made here (beside the play packages of
// play_fixture.h, whose "btn" and "digits" sheets they share).
//   log:  rows "0"-"2" at y 100, 250, 400 (x 40), ":jmp" at +960,+10 and
//         ":voice" at +960,+60; "base:bar" at (1100, 100) 16 x 300 with a
//         16 x 30 knob; "base:back" at (1180, 20)
//   seek: "base" (50, 450)-(650, 650); "base_bar" and "seek" from x 100 to
//         300 (y 520 and 540), knob 8 x 12; "close" at (600, 460)
//   seek_thumb: "thumb" 64 x 36 at (0, 400); pictures "seek03" (64 x 36)
//         and "seek05" (100 x 60, larger than the thumbnail)
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/gamemode/play/play_fixture.h"

namespace play_test {

inline constexpr uint32_t kSeek03Colour = 0xFF10A040u;
inline constexpr uint32_t kSeek05Colour = 0xFFA01040u;
inline constexpr uint32_t kMarkFaceColour = 0xFFE0E0E0u;

inline void WriteBacklogSeekPackages(const std::filesystem::path& dir) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  for (const char* name : {"log_set.json", "thumb_set.json", "log_scroll_parts.json", "logknob.json",
                           "sknob.json", "select.json", "thumbs.json"}) {
    write(name, Fixture(name));
  }
  write("track.png", style_test::SolidBlocksPng(16, 300, 16, {0xFF303030u}));
  write("strack.png", style_test::SolidBlocksPng(200, 10, 200, {0xFF505050u}));
  write("seekpanel.png", style_test::SolidBlocksPng(600, 200, 600, {kPanelColour}));
  write("logknob.png", style_test::SolidBlocksPng(64, 30, 16, {FaceColour(5, 0), FaceColour(5, 1),
                                                               FaceColour(5, 2), FaceColour(5, 3)}));
  write("sknob.png", style_test::SolidBlocksPng(32, 12, 8, {FaceColour(6, 0), FaceColour(6, 1),
                                                            FaceColour(6, 2), FaceColour(6, 3)}));
  write("select.png", style_test::SolidBlocksPng(20, 8, 10, {0xFF000000u, kMarkFaceColour}));
  write("thumbs.png", style_test::SolidBlocksPng(64, 36, 64, {0xFF000000u}));
  write("seek03.png", style_test::SolidBlocksPng(64, 36, 64, {kSeek03Colour}));
  write("seek05.png", style_test::SolidBlocksPng(100, 60, 100, {kSeek05Colour}));
  for (const char* name : {"log", "seek", "seek_thumb", "localdialog"}) {
    write(std::string("ui/") + name + ".style", Fixture(std::string(name) + ".style"));
  }
}

}  // namespace play_test

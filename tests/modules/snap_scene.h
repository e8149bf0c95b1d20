#pragma once
// A game of a given size with loose PNG pictures, run through vuma-run for
// frame captures. In the start-up script, "snap NAME" lines ask for a redraw,
// show the message "snap NAME" and wait 50 ms, so that the frame after the
// message is the scene as it stands; the frame 10 after it is captured as
// NAME.png.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/png_files.h"
#include "tests/support/raster_reference.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace modules::testing {

class SnapScene {
 public:
  SnapScene(int width, int height) : m_width(width), m_height(height) {}

  void Picture(const std::string& name, const test_support::raster::Image& image) {
    ASSERT_TRUE(test_support::WritePng(m_game.dir() / name, image));
  }

  // Runs the game twice (the runs are the same: the clock is manual): once to
  // find the frame of each snap message, then capturing 10 frames after each.
  void Run(const std::string& source) {
    std::string script = ".locals 16\n";
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("snap ", 0) == 0) {
        script += "call 0 14\ncall 0 16 \"" + line + "\"\ncall 0 9 50\n";
      } else {
        script += line + "\n";
      }
    }
    m_game.AddScript("start.scd", script + "end\n");
    m_game.Write();
    std::ofstream(m_game.dir() / "SystemInfo.json", std::ios::binary) << Settings();
    first = test_game::RunGameFolder(test_game::Options(m_game));
    vuma_run::RunOptions options = test_game::Options(m_game);
    for (const std::string& line : first.lines) {
      const size_t at = line.find(" snap ");
      if (line.rfind("messagebox ", 0) != 0 || at == std::string::npos) continue;
      const uint64_t frame = std::stoull(line.substr(11));
      const std::string name = line.substr(at + 6, line.find('\\', at) - at - 6);
      options.captures.push_back({frame + 10, (m_game.dir() / (name + ".png")).string()});
    }
    output = test_game::RunGameFolder(options);
  }

  test_support::raster::Image Frame(const std::string& name) const {
    return test_support::ReadPng(m_game.dir() / (name + ".png"));
  }

  test_game::RunOutput first;
  test_game::RunOutput output;

 private:
  std::string Settings() const {
    std::ostringstream s;
    s << "{\n"
      << "  \"System\": {\"GameTitle\": \"Test\", \"UniqueGameID\": \"" << m_game.id() << "\",\n"
      << "             \"SaveFolder\": \"%game%save\"},\n"
      << "  \"Screen\": {\"Size\": {\"width\": " << m_width << ", \"height\": " << m_height
      << "},\n"
      << "             \"Window\": {\"width\": " << m_width << ", \"height\": " << m_height
      << "}},\n"
      << "  \"GameFile\": {\n"
      << "    \"data\": {\"Archive\": \"data.arc\", \"Encode\": false, \"Enable\": false},\n"
      << "    \"image\": {\"Archive\": \"image.arc\", \"Encode\": false, \"Enable\": false},\n"
      << "    \"script\": {\"Archive\": \"script.arc\", \"Encode\": false, \"Enable\": false,"
      << " \"StartUp\": \"start.scd\"}\n"
      << "  },\n"
      << "  \"Loader\": [\"png\"]\n"
      << "}\n";
    return s.str();
  }

  int m_width;
  int m_height;
  test_game::GameFolder m_game;
};

}  // namespace modules::testing

#pragma once
// Game folders for the capture, area and pack module tests: scripts in
// scdb-asm, loose data files (area maps, pack JSON, PNG pictures) beside
// them, run through vuma-run in-process; the printed boxes, the end line and
// the save folder tell what the modules did.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/fixtures/images/png_fixture.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace capture_test {

namespace fs = std::filesystem;

// An assembler string literal.
inline std::string Q(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// Code that shows the integer on top of the stack as "label=%d".
inline std::string ShowInt(const std::string& label) {
  return "call 2 0 1 " + Q(label + "=%d") + "\ncall 0 16\n";
}

struct Box {
  int type = 0;
  std::string text;  // as printed (escaped), trace lines cut off
  bool traced = false;
};

struct Run {
  test_game::RunOutput output;
  std::vector<Box> boxes;
  std::string end;  // the end line's reason

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Box& b : boxes) texts.push_back(b.text);
    return texts;
  }
};

inline Run Parse(test_game::RunOutput output) {
  static const std::regex box_line(R"(messagebox (\d+) (\d+) (-?\d+) (.*))");
  static const std::regex trace(R"(((\\n[A-Za-z0-9_.]+\.scd\(\d+\))+)$)");
  static const std::regex end_line(R"(end \d+ (\w+))");
  Run run;
  for (const std::string& line : output.lines) {
    std::smatch m;
    if (std::regex_match(line, m, end_line)) run.end = m[1];
    if (!std::regex_match(line, m, box_line)) continue;
    Box b;
    b.type = std::stoi(m[2]);
    b.text = m[4];
    std::smatch t;
    if (std::regex_search(b.text, t, trace)) {
      b.traced = true;
      b.text.resize(b.text.size() - t[1].length());
    }
    run.boxes.push_back(b);
  }
  run.output = std::move(output);
  return run;
}

// A game with the png loader and loose files.
class Game {
 public:
  Game() { fs::create_directories(m_game.dir() / "save"); }

  const fs::path& dir() const { return m_game.dir(); }
  fs::path save() const { return m_game.dir() / "save"; }

  void File(const std::string& name, const std::string& bytes) {
    fs::create_directories((dir() / name).parent_path());
    std::ofstream(dir() / name, std::ios::binary) << bytes;
  }
  void File(const std::string& name, const std::vector<uint8_t>& bytes) {
    File(name, std::string(bytes.begin(), bytes.end()));
  }
  // A PNG of w x h pixels; every pixel (b, g, r, a) = colour(x, y).
  template <class Colour>
  void Png(const std::string& name, int w, int h, Colour colour) {
    fixture::PngSpec spec;
    spec.width = w;
    spec.height = h;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t c = colour(x, y);  // 0xAARRGGBB
        spec.samples.push_back((c >> 16) & 0xFF);
        spec.samples.push_back((c >> 8) & 0xFF);
        spec.samples.push_back(c & 0xFF);
        spec.samples.push_back(c >> 24);
      }
    }
    File(name, fixture::WritePng(spec));
  }

  Run Start(const std::string& code, vuma_run::RunOptions options) {
    m_game.AddScript("start.scd", code + "\nend\n");
    m_game.Write();
    std::string settings = m_game.SystemInfo("start.scd", false);
    settings.insert(settings.rfind('}'), ", \"Loader\": [\"png\"]\n");
    std::ofstream(dir() / "SystemInfo.json", std::ios::binary) << settings;
    return Parse(test_game::RunGameFolder(std::move(options)));
  }
  Run Start(const std::string& code) { return Start(code, Options()); }
  vuma_run::RunOptions Options() const { return test_game::Options(m_game); }

 private:
  test_game::GameFolder m_game;
};

}  // namespace capture_test

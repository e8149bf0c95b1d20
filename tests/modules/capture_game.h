#pragma once
// Game folders for the capture, area and pack module tests: scripts in
// scdb-asm, loose data files (area maps, pack JSON, PNG pictures) beside
// them, run through vuma-run in-process; the printed boxes, the end line and
// the save folder tell what the modules did.
#include <gtest/gtest.h>

#include <cstring>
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

// A module call whose arguments are code (each leaves one value): the first
// argument is pushed last, so it lies on top.
inline std::string Call(int module, int sub, const std::vector<std::string>& args) {
  std::string code;
  for (auto it = args.rbegin(); it != args.rend(); ++it) code += *it + "\n";
  return code + "push " + std::to_string(sub) + "\npush " + std::to_string(module) + "\ncallm\n";
}
inline std::string I(int64_t v) { return "push " + std::to_string(v); }
inline std::string S(const std::string& text) { return "pushs " + Q(text); }
// The value of sprite `n` (module 32 function 2).
inline std::string Sprite(int n) { return "call 32 2 " + std::to_string(n); }
// Script-local variable `i` (0 to 15).
inline std::string Global(int i) { return "push 0\npush " + std::to_string(i) + "\nread.script"; }
// Stores the value on top of the stack in script-local `i`.
inline std::string ToGlobal(int i) { return "push " + std::to_string(i) + "\nassign.script\n"; }
// A kind-`kind` sprite `n` at `priority`, shown, at (x, y).
inline std::string NewSprite(int n, int priority, int kind, int x = 0, int y = 0) {
  return "call 32 0 0 " + std::to_string(n) + " " + std::to_string(priority) + " " +
         std::to_string(kind) + " 0\n" + Call(32, 4, {Sprite(n), I(1)}) +
         Call(32, 6, {Sprite(n), I(x), I(y)});
}
// Gives sprite `n` a new w x h picture filled with 0xAARRGGBB.
inline std::string Fill(int n, int w, int h, uint32_t colour) {
  return Call(32, 12, {Sprite(n), I(0), I(0), I(w), I(h), I(static_cast<int32_t>(colour))});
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

struct GameRun {
  test_game::RunOutput output;
  std::vector<Box> boxes;
  std::string end;  // the end line's reason

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Box& b : boxes) texts.push_back(b.text);
    return texts;
  }
};

inline GameRun Parse(test_game::RunOutput output) {
  static const std::regex box_line(R"(messagebox (\d+) (\d+) (-?\d+) (.*))");
  static const std::regex trace(R"(((\\n[A-Za-z0-9_.]+\.scd\(\d+\))+)$)");
  static const std::regex end_line(R"(end \d+ (\w+))");
  GameRun run;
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
  explicit Game(int screen_width = 640, int screen_height = 480)
      : m_width(screen_width), m_height(screen_height) {
    fs::create_directories(m_game.dir() / "save");
  }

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

  GameRun Start(const std::string& code, vuma_run::RunOptions options) {
    // Script locals hold values between calls.
    m_game.AddScript("start.scd", ".locals 16\n" + code + "\nend\n");
    m_game.Write();
    std::string settings = m_game.SystemInfo("start.scd", false);
    settings.insert(settings.rfind('}'), ", \"Loader\": [\"png\"]\n");
    const std::string size = "\"width\": 640, \"height\": 480";
    const std::string wanted =
        "\"width\": " + std::to_string(m_width) + ", \"height\": " + std::to_string(m_height);
    for (size_t at = 0; (at = settings.find(size, at)) != std::string::npos; at += wanted.size()) {
      settings.replace(at, size.size(), wanted);
    }
    std::ofstream(dir() / "SystemInfo.json", std::ios::binary) << settings;
    return Parse(test_game::RunGameFolder(std::move(options)));
  }
  GameRun Start(const std::string& code) { return Start(code, Options()); }
  vuma_run::RunOptions Options() const { return test_game::Options(m_game); }

 private:
  test_game::GameFolder m_game;
  int m_width;
  int m_height;
};

// A BGRA picture, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;
  uint8_t* at(int x, int y) { return &bgra[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &bgra[(static_cast<size_t>(y) * width + x) * 4]; }
};

inline Picture ReadPng(const fs::path& path) {
  Picture out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_BGRA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.bgra.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.bgra.data(), 0, nullptr)) out.width = 0;
  return out;
}

// A capture file's picture (rows bottom-up in the file).
inline Picture ReadCaptureFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Picture out;
  if (bytes.size() < 8) return out;
  auto get = [&bytes](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
    return static_cast<int32_t>(v);
  };
  out.width = get(0);
  out.height = get(4);
  out.bgra.resize(static_cast<size_t>(out.width) * out.height * 4);
  if (bytes.size() != 8 + out.bgra.size()) return Picture{};
  for (int y = 0; y < out.height; ++y) {
    std::memcpy(out.at(0, y),
                bytes.data() + 8 + static_cast<size_t>(out.height - 1 - y) * out.width * 4,
                static_cast<size_t>(out.width) * 4);
  }
  return out;
}

// The area average written from its rule (exact overlaps of pixel pairs),
// colour channels, alpha 255.
inline Picture Halftone(const Picture& src, int tw, int th) {
  Picture out{tw, th, std::vector<uint8_t>(static_cast<size_t>(tw) * th * 4)};
  const int64_t sw = src.width, sh = src.height;
  auto overlap = [](int64_t i, int64_t j, int64_t s, int64_t t) {
    const int64_t lo = std::max(i * s, j * t), hi = std::min((i + 1) * s, (j + 1) * t);
    return hi > lo ? hi - lo : 0;
  };
  for (int ty = 0; ty < th; ++ty) {
    for (int tx = 0; tx < tw; ++tx) {
      uint64_t sum[3] = {0, 0, 0};
      for (int64_t y = ty * sh / th; y < std::min<int64_t>(sh, (ty + 1) * sh / th + 1); ++y) {
        for (int64_t x = tx * sw / tw; x < std::min<int64_t>(sw, (tx + 1) * sw / tw + 1); ++x) {
          const uint64_t w = static_cast<uint64_t>(overlap(tx, x, sw, tw) * overlap(ty, y, sh, th));
          const uint8_t* p = src.at(static_cast<int>(x), static_cast<int>(y));
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
        }
      }
      uint8_t* o = out.at(tx, ty);
      const uint64_t total = static_cast<uint64_t>(sw * sh);
      for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((sum[c] + total / 2) / total);
      o[3] = 255;
    }
  }
  return out;
}

}  // namespace capture_test

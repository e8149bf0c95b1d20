// Sprite animations in whole game runs (vuma-run in-process, 5 ms a frame):
// steps built by module 34 run under a module-35 wait or task, the player
// skips or cancels with scripted input, and animation values that were run,
// copied or deleted answer with the modules' messages.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <optional>
#include <regex>

#include "tests/modules/anime_script.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

using namespace anime_script;
using test_game::GameFolder;

constexpr uint32_t kMsPerFrame = 5;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
};

Picture ReadPng(const std::filesystem::path& path) {
  Picture out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) out.width = 0;
  return out;
}

// The leftmost white pixel of row y, or -1.
int WhiteAt(const Picture& p, int y) {
  for (int x = 0; x < p.width; ++x) {
    if (p.At(x, y) == 0xFFFFFF) return x;
  }
  return -1;
}

struct Box {
  uint64_t frame = 0;
  int answer = 0;
  std::string text;   // the whole text, escapes as printed
  std::string first;  // up to the first line break
};

struct GameRun {
  int status = -1;
  std::vector<Box> boxes;
  std::string end;
  std::vector<Picture> pictures;
  std::string out;

  const Box* Find(const std::string& prefix) const {
    for (const Box& b : boxes) {
      if (b.first.rfind(prefix, 0) == 0) return &b;
    }
    return nullptr;
  }
  uint64_t FrameOf(const std::string& prefix) const {
    const Box* b = Find(prefix);
    EXPECT_NE(b, nullptr) << prefix << "\n" << out;
    return b ? b->frame : 0;
  }
};

struct RunSetup {
  std::string events;
  std::vector<int> answers;
  std::vector<uint64_t> captures;
  std::map<std::string, std::string> scripts;
};

GameRun RunScript(const std::string& source, const RunSetup& setup = {}) {
  GameFolder game;
  game.AddScript("start.scd", ".locals 64\n" + source);
  for (const auto& [name, text] : setup.scripts) game.AddScript(name, text);
  game.Write();
  auto options = test_game::Options(game);
  options.ms_per_frame = kMsPerFrame;
  options.answers = setup.answers;
  if (!setup.events.empty()) {
    std::ofstream(game.dir() / "events.txt") << setup.events;
    options.events_file = (game.dir() / "events.txt").string();
  }
  for (size_t i = 0; i < setup.captures.size(); ++i) {
    options.captures.push_back({setup.captures[i], (game.dir() / ("f" + std::to_string(i) + ".png")).string()});
  }
  const test_game::RunOutput r = test_game::RunGameFolder(options);
  GameRun run;
  run.status = r.status;
  run.out = r.out + r.err;
  static const std::regex box_line(R"(messagebox (\d+) \d+ (-?\d+) (.*))");
  static const std::regex end_line(R"(end \d+ (\w+))");
  for (const std::string& line : r.lines) {
    std::smatch m;
    if (std::regex_match(line, m, box_line)) {
      Box b;
      b.frame = std::stoull(m[1]);
      b.answer = std::stoi(m[2]);
      b.text = m[3];
      b.first = b.text.substr(0, b.text.find("\\n"));
      run.boxes.push_back(b);
    } else if (std::regex_match(line, m, end_line)) {
      run.end = m[1];
    }
  }
  for (size_t i = 0; i < setup.captures.size(); ++i) {
    run.pictures.push_back(ReadPng(game.dir() / ("f" + std::to_string(i) + ".png")));
  }
  return run;
}

constexpr int kY = 10;

// Sprite 1 (4x4 white at (0, 10)) moves to (100, 10) over `length` ms under a
// wait; "before" and "after" boxes frame the run. `extra` adds steps or setup.
std::string MoveWait(int length, const std::string& setup = "", const std::string& extra = "") {
  return setup + MakeSprite(1, 0, kY, 4, 4, 0xFFFFFFFF) +
         Call(34, 1, {G(1), I(0), I(kY), I(100), I(kY), I(0), I(length)}) + extra +
         Call(35, 0, {I(0)}) + Store(20) + Call(35, 1, {G(20), G(1)}) + Say("before") +
         Call(35, 2, {R(20)}) + Say("after") + "end\n";
}

// Frames from the "before" box to the "after" box.
int64_t WaitFrames(const GameRun& run) {
  return static_cast<int64_t>(run.FrameOf("after")) - static_cast<int64_t>(run.FrameOf("before"));
}

TEST(AnimeWaits, AMoveHoldsTheScriptToItsStepAndShowsItsEnd) {
  // The same script with an empty sync gives the frames the calls themselves take.
  const std::string no_sprites = MakeSprite(1, 0, kY, 4, 4, 0xFFFFFFFF) + Call(35, 0, {I(0)}) +
                                 Store(20) + Say("before") + Call(35, 2, {R(20)}) + Say("after") +
                                 "end\n";
  const GameRun base = RunScript(no_sprites);
  ASSERT_EQ(base.status, 0) << base.out;
  const int64_t calls = WaitFrames(base);

  const GameRun first = RunScript(MoveWait(1000));
  ASSERT_EQ(first.status, 0) << first.out;
  // Stepped every 15 ms from its start: the first step at or after 1000 ms
  // (1005) ends it.
  EXPECT_EQ(WaitFrames(first) - calls, 1005 / kMsPerFrame);

  // Midway the sprite is on its way; when the script goes on it is at its end.
  const uint64_t after = first.FrameOf("after");
  RunSetup setup;
  setup.captures = {after - 100, after};
  const GameRun shown = RunScript(MoveWait(1000), setup);
  ASSERT_EQ(shown.pictures.size(), 2u);
  ASSERT_EQ(shown.pictures[1].width, 640);
  const int mid = WhiteAt(shown.pictures[0], kY);
  EXPECT_GT(mid, 30);
  EXPECT_LT(mid, 70);
  EXPECT_EQ(WhiteAt(shown.pictures[1], kY), 100);
  // The manual clock repeats every frame exactly.
  const GameRun again = RunScript(MoveWait(1000), setup);
  EXPECT_EQ(again.pictures[0].rgba, shown.pictures[0].rgba);
  EXPECT_EQ(again.pictures[1].rgba, shown.pictures[1].rgba);
}

}  // namespace

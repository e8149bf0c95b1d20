// The message window through the vuma-run executable: a four-message scene
// typed at text speed 50 in auto mode, a right click hiding the window and
// another bringing it back, captures at chosen frames, the read record in the
// save folder, and a second run with the same save folder in which skip
// passes every message (they are all read by then).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/png_files.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/template_args.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;

constexpr uint32_t kBar = 0xFF203040u;  // the window's base picture

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The game: the packages the template start needs ("meswnd" with its four
// elements from the fixture, empty "select" and "sysmenu"), a 1280 x 720
// screen, a read record of 16 messages, and the scene.
void WriteGame(GameFolder& game) {
  test_support::TemplateArgs args;
  args.Set("ScreenFadeTime", 300).Set("TypeInterval", 40).Set("AutoWaitPerChar", 100);
  args.Set("AutoWaitMin", 1000);
  std::string scene =
      "call 38 0 0 \"meswnd.style\" 0\ncall 38 0 0 \"select.style\" 0\n"
      "call 38 0 0 \"sysmenu.style\" 0\n" +
      args.AsmCall() +
      "call 30 0\ncall 31 0\n"                 // effect and voice channels
      "call 100 0 9 4\ncall 100 0 9 5\n"      // the flag banks and the read record
      "call 100 0 1 1 \"Text:WndAlpha\" 0\n"     // an opaque window
      "call 100 0 1 1 \"Text:AutoCancel\" 0\n"   // a right click hides, auto stays on
      "call 100 0 1 1 \"Game:Auto\" 1\n"
      "call 100 0 1 1 \"Text:TextSpeed\" 50\n"
      "call 100 0 1 1 \"Text:TextSkip\" 0\n"
      "call 24 4 1\njz fresh\n"                // message 1 read: this is the second run
      "call 100 0 1 1 \"Text:TextSkip\" 1\n"
      "fresh:\n"
      "call 100 0 16 0\n";
  const char* texts[] = {"一つ目のメッセージです。", "続けて", "二つ目の頁。", "最後です。"};
  const int continuation[] = {1, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    scene += "call 100 0 16 4 \"" + std::string(texts[i]) + "\" " +
             std::to_string(continuation[i]) + " " + std::to_string(i + 1) + "\n" +
             "push 0\nne\njz ok" + std::to_string(i) + "\ncall 0 16 \"bad result\"\nok" +
             std::to_string(i) + ":\n";
  }
  scene += "call 100 0 9 0\nend\n";  // the read record saved, and quit
  game.AddScript("start.scd", scene);
  game.Write();
  std::string info = game.SystemInfo("start.scd", false);
  for (auto [from, to] : {std::pair<std::string, std::string>{"640", "1280"}, {"480", "720"}}) {
    for (size_t at = info.find(from); at != std::string::npos; at = info.find(from, at)) {
      info.replace(at, from.size(), to);
      at += to.size();
    }
  }
  info.insert(info.rfind('}'), ", \"Loader\": [\"png\"]\n");
  const std::string master = "\"bits\": 16}";
  info.insert(info.find(master) + master.size(),
              ", \"effect\": {\"cnt\": 2, \"format\": \"ogg\"}, \"voice\": {\"cnt\": 2, \"format\": \"ogg\"}");
  info.insert(info.find("\"GameTitle\""),
              "\"OneMes\": {\"Size\": 16, \"File\": \"%SAVE%read.dat\"},\n");
  std::ofstream(game.dir() / "SystemInfo.json") << info;
  std::ofstream(game.dir() / "e2e_set.json")
      << R"({"version":1,"file":["bar.png"],"size":{"width":1280,"height":720},)"
      << R"("base":{"bar":{"x":0,"y":0,"width":1280,"height":100,"fileid":"bar"}},"sub":{}})";
  test_support::raster::Image bar(1280, 100, kBar);
  ASSERT_TRUE(test_support::WritePng(game.dir() / "bar.png", bar));
  std::string meswnd = ReadText(fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/gamemode/meswnd.style");
  meswnd.replace(meswnd.find("play_set.json"), 13, "e2e_set.json");
  std::ofstream(game.dir() / "meswnd.style") << meswnd;
  const char* empty =
      R"({"package":"e2e_set.json","group":[],"image":[],"button":[],"checkbox":[],)"
      R"("textarea":[],"num":[],"input":[],"scrollbar":[],"slider":[]})";
  std::ofstream(game.dir() / "select.style") << empty;
  std::ofstream(game.dir() / "sysmenu.style") << empty;
}

struct BinaryRun {
  int status = -1;
  std::string out;
};

BinaryRun RunBinary(const std::string& args, const fs::path& lock_dir) {
  const test_support::CommandOutput ran = test_support::RunCommand(
      "XDG_RUNTIME_DIR='" + lock_dir.string() + "' " + std::string(VUMA_RUN_EXE) + " " + args +
      " 2>/dev/null");
  return {ran.status, ran.out};
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// The frame of the "end" line, or -1.
int EndFrame(const std::string& out) {
  std::istringstream lines(out);
  int frame = -1;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("end ", 0) == 0) frame = std::stoi(line.substr(4));
  }
  return frame;
}

// Pixels of the window's base colour in its row band, and bright text pixels.
int BarPixels(const test_support::raster::Image& image) {
  int n = 0;
  for (int x = 0; x < image.w; x += 8) n += image.at(x, 475) == kBar ? 1 : 0;
  return n;
}
int TextPixels(const test_support::raster::Image& image) {
  int n = 0;
  for (int y = 470 + 36; y < 470 + 96; ++y) {
    for (int x = 60; x < 1220; ++x) {
      const uint32_t p = image.at(x, y);
      n += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0 ? 1 : 0;
    }
  }
  return n;
}

TEST(MessageWindowE2E, FourMessagesTypedAutoHiddenAndBackThenSkippedOnTheSecondRun) {
  GameFolder game;
  WriteGame(game);
  const fs::path save = game.dir() / "save";
  const fs::path events = game.dir() / "right.events";
  // Right click at frame 520 hides the window (auto waits while it is
  // hidden); the next, at frame 640, brings it back.
  std::ofstream(events) << "500 mousemove 640 100\n520 mousedown right\n528 mouseup right\n"
                           "640 mousedown right\n648 mouseup right\n";
  const std::string base = Quote(game.dir()) + " --ms-per-frame 5 --frames 20000 --save-dir " +
                           Quote(save) + " --events " + Quote(events);
  std::string captures;
  const int frames[] = {270, 330, 600, 760};
  for (int f : frames) {
    captures += " --capture " + std::to_string(f) + ":" + Quote(game.dir() / ("f" + std::to_string(f) + ".png"));
  }
  const BinaryRun first = RunBinary(base + captures, game.dir());
  EXPECT_EQ(first.status, 0) << first.out;
  EXPECT_EQ(first.out.find("messagebox"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find(" quit"), std::string::npos) << first.out;
  // The read record holds messages 1 to 4: bits 1-4 of the first byte.
  const std::string record = ReadText(save / "read.dat");
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(record[0]), 0x78);
  EXPECT_EQ(static_cast<uint8_t>(record[1]), 0x00);

  std::vector<test_support::raster::Image> shot;
  for (int f : frames) shot.push_back(test_support::ReadPng(game.dir() / ("f" + std::to_string(f) + ".png")));
  for (const auto& image : shot) ASSERT_EQ(image.w, 1280);
  // Mid-typing, then complete: the same window, more text.
  EXPECT_GT(BarPixels(shot[0]), 100);
  EXPECT_GT(BarPixels(shot[1]), 100);
  EXPECT_GT(TextPixels(shot[0]), 0);
  EXPECT_GT(TextPixels(shot[1]), TextPixels(shot[0]));
  // Hidden by the right click, slid back after the second.
  EXPECT_EQ(BarPixels(shot[2]), 0);
  EXPECT_GT(BarPixels(shot[3]), 100);

  // The second run: every message is read, skip is on, each passes at once.
  const BinaryRun second = RunBinary(base, game.dir());
  EXPECT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(second.out.find("messagebox"), std::string::npos) << second.out;
  const int end1 = EndFrame(first.out), end2 = EndFrame(second.out);
  ASSERT_GT(end1, 0);
  ASSERT_GT(end2, 0);
  // Three auto waits of at least 1 s (200 frames each; the first two
  // messages share a page but each waits) and the 120 frames the window was
  // hidden in the first run; the second has the same start-up (under 200
  // frames), the window's slide (60) and at most two input cycles (8 frames)
  // a message.
  EXPECT_GT(end1, 4 * 200 + 120);
  EXPECT_LT(end2, 200 + 60 + 4 * 8 + 20);
}

}  // namespace

// The configuration screen under a long random player (fixed seed): 20,000
// presses, drags, keys, touches and window changes, with a return to the
// title (menu command 40001) in the middle of a slider drag. The script
// reopens the screen after each close and saves the settings each time.
// The run must end at its frame limit without an engine error, every value
// of the last saved file must lie in its range, and once the player has let
// go of everything the mix must fall silent (no preview left playing).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/vuma-run/config_run.h"

namespace {

using config_run::Game;
using config_run::Play;
using RunResult = config_run::Run;

// DirectInput codes: arrows, Enter, Escape.
constexpr int kKeys[] = {0xC8, 0xD0, 0xCB, 0xCD, 0x1C, 0x01};

// Points worth aiming at in the test package (make_config.py): the tabs and
// buttons, the switch grids of pages 0, 1, 2 and 3, the slider rows and mutes.
std::vector<std::pair<int, int>> Targets() {
  std::vector<std::pair<int, int>> at;
  for (int i = 0; i < 3; ++i) at.push_back({22 + 40 * i, 10});
  for (int i = 0; i < 3; ++i) at.push_back({218 + 40 * i, 10});
  for (int top : {30, 100, 124, 176}) {
    for (int slot = 0; slot < 9; ++slot) at.push_back({26 + (slot % 3) * 100, top + (slot / 3) * 20 + 6});
  }
  // The mutes but the master's (a muted master would silence every preview
  // the mix is checked for).
  for (int row = 0; row < 9; ++row) {
    at.push_back({60, 28 + 16 * row});
    if (row > 0) at.push_back({168, 28 + 16 * row});
  }
  for (int row = 0; row < 3; ++row) at.push_back({60, 34 + 20 * row});
  return at;
}

struct Player {
  std::mt19937 random{20270101u};
  int frame = 200;
  int events = 0;
  const std::vector<std::pair<int, int>> targets = Targets();

  int Below(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }
  std::pair<int, int> Point() {
    if (Below(10) < 7) {
      auto [x, y] = targets[Below(static_cast<int>(targets.size()))];
      return {x + Below(7) - 3, y + Below(5) - 2};
    }
    // Anywhere, and now and then off the screen.
    return {Below(360) - 20, Below(280) - 20};
  }
  void Line(int at, const std::string& text) {
    lines.push_back({at, static_cast<int>(lines.size()), text});
    ++events;
  }
  // The events file, in frame order (file order within a frame).
  std::string Text() {
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    std::ostringstream out;
    for (const auto& line : lines) out << line.frame << " " << line.text << "\n";
    return out.str();
  }
  struct Entry {
    int frame;
    int order;
    std::string text;
  };
  std::vector<Entry> lines;
  std::string Xy(std::pair<int, int> p) { return std::to_string(p.first) + " " + std::to_string(p.second); }

  void Step() {
    frame += Below(3);
    const int kind = Below(100);
    if (kind < 25) {
      Line(frame, "mousemove " + Xy(Point()));
    } else if (kind < 45) {
      // A press, perhaps dragged, released somewhere.
      const char* button = Below(8) == 0 ? "right" : "left";
      Line(frame, std::string("mousedown ") + button + " " + Xy(Point()));
      const int moves = Below(6);
      auto [x, y] = Point();
      for (int i = 0; i < moves; ++i) {
        x += Below(41) - 20;
        Line(frame + 1 + i, "mousemove " + std::to_string(x) + " " + std::to_string(y));
      }
      Line(frame + 1 + moves + Below(4), std::string("mouseup ") + button + (Below(2) ? " " + Xy(Point()) : ""));
      frame += moves + 2;
    } else if (kind < 50) {
      // A lone release or a press left for later (a release without a press, both buttons).
      Line(frame, std::string(Below(2) ? "mouseup " : "mousedown ") + (Below(2) ? "left" : "right"));
    } else if (kind < 78) {
      const int key = kKeys[Below(static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0])))];
      // Escape and Enter less often than the arrows, so the screen stays open a while.
      if ((key == 0x01 || key == 0x1C) && Below(3) != 0) return;
      const int hold = 1 + Below(10);
      Line(frame, "keydown " + std::to_string(key));
      Line(frame + hold, "keyup " + std::to_string(key));
    } else if (kind < 94) {
      // A touch: a tap or a drag.
      auto p = Point();
      Line(frame, "touchdown " + Xy(p));
      const int moves = Below(5);
      for (int i = 0; i < moves; ++i) {
        p.first += Below(31) - 15;
        Line(frame + 1 + i, "touchmove " + Xy(p));
      }
      Line(frame + 1 + moves, "touchup " + Xy(p));
      frame += moves + 1;
    } else if (kind < 96) {
      // Back in a window (the script's points are scaled to the client
      // area, which a full screen pillarboxes), the sound tab, then a slider
      // of its rows dragged (a preview plays).
      Line(frame, "restore");
      frame += 5;
      Line(frame, "mousedown left 102 10");
      Line(frame + 4, "mouseup left 102 10");
      frame += 30;
      const int y = 28 + 16 * Below(9);
      int x = 20 + Below(90);
      Line(frame, "mousedown left " + std::to_string(x) + " " + std::to_string(y));
      for (int i = 1; i <= 10; ++i) {
        x += Below(21) - 10;
        Line(frame + i, "mousemove " + std::to_string(x) + " " + std::to_string(y));
      }
      Line(frame + 12, "mouseup left");
      frame += 14;
    } else if (kind < 97) {
      Line(frame, std::string("wheel ") + std::to_string(Below(5) - 2));
    } else {
      // The window minimised or left, and back a little later. (No full
      // screen: the script's points are scaled to the client area, which a
      // full screen pillarboxes, so the player would aim beside everything.)
      static const char* const kAway[] = {"minimize", "blur"};
      static const char* const kBack[] = {"restore", "focus"};
      const int which = Below(2);
      Line(frame, kAway[which]);
      Line(frame + 1 + Below(30), kBack[which]);
    }
  }
};

std::vector<double> Numbers(const std::string& json) {
  std::vector<double> values;
  const std::regex number(R"(:\s*(-?[0-9][0-9.eE+-]*))");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), number); it != std::sregex_iterator(); ++it) {
    values.push_back(std::stod((*it)[1].str()));
  }
  return values;
}

TEST(ConfigSoakRun, TwentyThousandRandomEventsLeaveEverythingInRange) {
  Player player;
  // First, in a known state: the sound page, the master slider held and
  // dragged when the menu asks for the title (library 1 answers it), then
  // released.
  player.Line(200, "mousemove 102 10");
  player.Line(205, "mousedown left");
  player.Line(210, "mouseup left");
  player.Line(250, "mousemove 60 28");
  player.Line(255, "mousedown left");
  for (int i = 1; i <= 30; ++i) player.Line(255 + i, "mousemove " + std::to_string(60 - i) + " 28");
  player.Line(280, "command 40001");
  player.Line(295, "mouseup left");
  player.frame = 320;
  while (player.events < 20000) player.Step();
  // Everything let go at the end.
  const int end = player.frame + 10;
  player.Line(end, "mouseup left");
  player.Line(end, "mouseup right");
  player.Line(end, "touchup 0 0");
  for (int key : kKeys) player.Line(end, "keyup " + std::to_string(key));

  Game g;
  g.args.Set("ScreenFadeTime", 100);
  g.args.Set("MusicSampleSound", "loop.wav").Set("EffectSampleSound", "loop.wav");
  g.args.Set("VoiceSampleSound", "loop.wav").Set("SystemSampleSound", "loop.wav");
  // No full-screen switch (display flag 2), for the same reason.
  g.args.Set(20, 0);
  g.reopen = true;
  g.before_open = "call 1 0 1 \"title.lib\"\n";
  g.scripts = {{"title.lib", "function \"title\" 1 0 1\n  call 0 16 \"title\"\n  return\nend function\nend\n"}};
  g.events = player.Text();
  g.frames = end + 600;
  const RunResult run = Play(g);

  // The frame limit ends the run: no engine error, no forced exit.
  EXPECT_EQ(run.status, 3) << run.out;
  EXPECT_EQ(run.out.find("強制終了"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("end " + std::to_string(g.frames) + " limit"), std::string::npos) << run.out;

  // The preview sounded while the slider was held, and the title request
  // was answered in the middle of the drag.
  EXPECT_NE(run.out.find("messagebox 280 48 1 title\\n"), std::string::npos) << run.out.substr(0, 2000);
  int sounding = 0;
  for (int frame = 265; frame < 280; ++frame) sounding += config_run::Rms(run.mix, frame) > 0.0 ? 1 : 0;
  EXPECT_GT(sounding, 5);

  // Previews played now and then through the random part.
  int previews = 0;
  for (int frame = 320; frame < end; ++frame) previews += config_run::Rms(run.mix, frame) > 0.0 ? 1 : 0;
  EXPECT_GT(previews, 100);

  // Every saved percentage within 0-100 (stored as 0.0-1.0), the page 0-3.
  ASSERT_FALSE(run.settings.empty());
  const std::vector<double> values = Numbers(run.settings);
  ASSERT_GE(values.size(), 10u) << run.settings;
  for (double v : values) {
    EXPECT_GE(v, 0.0) << run.settings;
    EXPECT_LE(v, 3.0) << run.settings;
  }
  const std::string sound = run.settings.substr(run.settings.find("\"Sound\""));
  for (double v : Numbers(sound)) EXPECT_LE(v, 1.0) << sound;

  // Silence once everything is let go (a preview ends with its release, the
  // reset, the screen's end or the return to the title).
  ASSERT_GT(run.mix.size(), 44u);
  for (int frame = end + 100; frame < g.frames - 5; ++frame) {
    ASSERT_EQ(config_run::Rms(run.mix, frame), 0.0) << "sounding at frame " << frame;
  }
}

}  // namespace

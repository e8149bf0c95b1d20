// The configuration screen played with the keyboard only, and with touch
// only, through the vuma-run executable. The arrow keys move the pointer;
// a capture after each key shows where it went by the hover colour (or, on
// a slider, by the help cell shown). The settings file the script saves
// afterwards is compared byte for byte with a hand-written file in
// tests/fixtures/gamemode/config/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/vuma-run/config_run.h"

namespace {

using config_run::At;
using config_run::Game;
using config_run::Play;
using RunResult = config_run::Run;
using config_test::ConfigFaceColour;
using config_test::ElementFaceColour;

// DirectInput codes.
constexpr int kUp = 0xC8, kDown = 0xD0, kLeft = 0xCB, kRight = 0xCD, kEnter = 0x1C, kEscape = 0x01;

// A key pressed at `frame` and released six frames later (the screens look
// at the keys every fourth frame or so).
std::string Key(int frame, int code) {
  return std::to_string(frame) + " keydown " + std::to_string(code) + "\n" + std::to_string(frame + 6) +
         " keyup " + std::to_string(code) + "\n";
}

// Where the package puts things (make_config.py).
constexpr int kTabY = 10;
int TabX(int i) { return 4 + 40 * i + 18; }  // system, text, sound, default, title, back: 0-2, 5-7
int GridX(int slot) { return 10 + (slot % 3) * 100 + 16; }
int GridY(int slot, int top) { return top + (slot / 3) * 20 + 6; }
int SoundRowY(int row) { return 24 + 16 * row + 4; }
constexpr int kMuteX = 10 + 150 + 8;
uint32_t HelpColour(int cell) { return ConfigFaceColour(config_test::ConfigSheetIndex("help"), cell); }
constexpr int kHelpX = 20, kHelpY = 230;

// One step of a keyboard session: a key (0: none), then what a capture
// shows once the pointer has settled.
struct Step {
  int key;
  int x, y;
  uint32_t colour;
  const char* what;
  int settle = 15;  // frames from the key to the capture (a page change fades)
};

TEST(ConfigKeysRun, ArrowsAndEnterWalkThreePagesAndTheSaveKeepsTheChanges) {
  const int kOn = 2, kHover = 1;
  auto face = [](const char* path, int f) { return ElementFaceColour(path, f); };
  const std::vector<Step> steps = {
      // The system page, from the warp point (effect).
      {0, GridX(0), GridY(0, 30), face("adv_system:effect", kHover), "the warp point"},
      {kRight, GridX(5), GridY(5, 30), face("adv_system:screen", kHover), "right to full screen"},
      {kDown, GridX(6), GridY(6, 30), face("adv_system:mousehide", kHover), "down to mouse hide"},
      {kDown, GridX(7), GridY(7, 30), face("adv_system:mousemove", kHover), "down to mouse move"},
      {kLeft, GridX(2), GridY(2, 30), face("adv_system:auto", kHover), "left to auto save"},
      {kEnter, GridX(2), GridY(2, 30), face("adv_system:auto", kOn), "auto save on"},
      {kUp, GridX(1), GridY(1, 30), face("adv_system:dialog", kHover), "up to dialog"},
      {kUp, GridX(0), GridY(0, 30), face("adv_system:effect", kHover), "up to effect"},
      {kUp, GridX(0), GridY(0, 30), face("adv_system:effect", kOn), "up to the system tab"},
      {kRight, TabX(1), kTabY, face("base:text", kHover), "right to the text tab"},
      // The text page: the tab warps the pointer onto the opacity slider.
      {kEnter, kHelpX, kHelpY, HelpColour(24), "the text page's first slider", 40},
      {kRight, GridX(0), GridY(0, 100), face("adv_text:readcolor", kHover), "right to read colour"},
      {kEnter, GridX(0), GridY(0, 100), face("adv_text:readcolor", 0), "read colour off"},
      {kUp, TabX(5), kTabY, face("base:default", kHover), "up to default"},
      {kLeft, TabX(2), kTabY, face("base:sound", kHover), "left to the sound tab"},
      // The sound page: the pointer on the master slider.
      {kEnter, kHelpX, kHelpY, HelpColour(2), "the sound page's first slider", 40},
      {kLeft, kMuteX, SoundRowY(0), face("adv_master:mute", kHover), "left to the master mute"},
      {kDown, kMuteX, SoundRowY(1), face("adv_voice:mute", kHover), "down to the voice mute"},
      {kEnter, kMuteX, SoundRowY(1), face("adv_voice:mute", kOn), "the voice muted"},
      {kEscape, kTabY, kTabY, 0xFF000000u, "closed by Escape", 60},
  };
  Game g;
  g.args.Set("ScreenFadeTime", 100);
  // "System:MouseMove" on: the screen warps the pointer onto its first
  // option when it opens and when a tab changes the page.
  g.args.Set("DefaultMouseMove", 1);
  // The master volume below 100: at 100 the test package's knob hangs past
  // its slider's right end, and its anchor (where the keys put the pointer)
  // would hit nothing.
  g.args.Set("DefaultMasterVolume", 90);
  std::vector<int> at;
  int frame = 200;
  for (const Step& step : steps) {
    if (step.key != 0) g.events += Key(frame, step.key);
    at.push_back(frame + step.settle);
    g.captures.push_back(frame + step.settle);
    frame += step.settle + 5;
  }
  g.frames = frame + 200;
  const RunResult run = Play(g);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("closed"), std::string::npos) << run.out;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    EXPECT_EQ(At(run, at[i], step.x, step.y), step.colour) << step.what << " (capture " << at[i] << ")";
  }
  EXPECT_EQ(run.settings, config_test::ReadConfigFixture("keys_systemstatus.json"));
}

TEST(ConfigKeysRun, WithoutMouseMoveTheFirstKeyFindsTheFirstOption) {
  // No warp at the opening: the pointer rests over nothing (the corner), so
  // the first arrow key puts it on slot 0; a second walks on from there.
  Game g;
  g.args.Set("ScreenFadeTime", 100);
  g.events = "150 mousemove 318 238\n" + Key(205, kDown) + Key(225, kDown) + Key(250, kEscape);
  g.captures = {200, 220, 240};
  const RunResult run = Play(g);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(At(run, 200, GridX(0), GridY(0, 30)), ElementFaceColour("adv_system:effect", 2));
  EXPECT_EQ(At(run, 220, GridX(0), GridY(0, 30)), ElementFaceColour("adv_system:effect", 1));
  EXPECT_EQ(At(run, 240, GridX(1), GridY(1, 30)), ElementFaceColour("adv_system:dialog", 1));
}

TEST(ConfigTouchRun, ATapTogglesASwitchAndADragSetsTheEffectVolume) {
  Game g;
  g.args.Set("ScreenFadeTime", 100);
  // A touch screen without a mouse: the cursor hidden, the pointer is the finger.
  g.before_open = "call 19 1\n";
  std::string e;
  // A tap on auto save.
  e += "200 touchdown " + std::to_string(GridX(2)) + " " + std::to_string(GridY(2, 30)) + "\n";
  e += "202 touchup " + std::to_string(GridX(2)) + " " + std::to_string(GridY(2, 30)) + "\n";
  // A tap on the sound tab.
  e += "220 touchdown " + std::to_string(TabX(2)) + " " + std::to_string(kTabY) + "\n";
  e += "222 touchup " + std::to_string(TabX(2)) + " " + std::to_string(kTabY) + "\n";
  // A drag on the effect slider from 80 % to its release point at 25 %.
  const int y = SoundRowY(6);
  e += "260 touchdown " + std::to_string(10 + 80) + " " + std::to_string(y) + "\n";
  for (int i = 1; i <= 11; ++i) e += std::to_string(260 + i) + " touchmove " + std::to_string(90 - 5 * i) + " " + std::to_string(y) + "\n";
  e += "275 touchup 35 " + std::to_string(y) + "\n";
  e += Key(300, kEscape);
  g.events = e;
  g.captures = {215};
  const RunResult run = Play(g);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(At(run, 215, GridX(2), GridY(2, 30)), ElementFaceColour("adv_system:auto", 2));
  EXPECT_NE(run.settings.find("\"AutoSave\": true"), std::string::npos) << run.settings;
  EXPECT_NE(run.settings.find("\"EffectVolume\": 0.25"), std::string::npos) << run.settings;
}

}  // namespace

// The configuration screen answering a player through the vuma-run
// executable: the mouse toggles, drags and pages; the captures show the
// looks by colour (tests/gamemode/extra/config_package.h), the mix carries
// the volume previews, and the settings file the script saves afterwards is
// compared byte for byte with a hand-written file in
// tests/fixtures/gamemode/config/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/audio/sound_fixture.h"
#include "tests/gamemode/extra/config_package.h"
#include "tests/gamemode/play/play_fixture.h"
#include "tests/support/png_files.h"
#include "tests/support/run_command.h"
#include "tests/support/template_args.h"
#include "tests/tools/vuma-run/config_run.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tests/ui/style_game.h"

namespace {

using config_test::ConfigFaceColour;
using config_test::ElementFaceColour;
namespace fs = std::filesystem;

using config_run::At;
using config_run::Game;
using config_run::Play;
using config_run::Rms;
using Outcome = config_run::Run;

std::string Click(int frame, int x, int y) {
  std::ostringstream out;
  out << frame << " mousemove " << x << " " << y << "\n"
      << frame + 5 << " mousedown left\n"
      << frame + 10 << " mouseup left\n";
  return out.str();
}
std::string Move(int frame, int x, int y) {
  return std::to_string(frame) + " mousemove " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// Where the package puts things (make_config.py): tabs at y 4 (36 x 12), the
// switches on 3 x 3 grids of 32 x 12 cells, the sliders 100 px wide from x 10.
constexpr int kTabY = 10;
constexpr int kSystemTab = 22, kTextTab = 62, kSoundTab = 102, kDefault = 218, kTitle = 258, kBack = 298;
int GridX(int slot) { return 10 + (slot % 3) * 100 + 16; }
int GridY(int slot, int top) { return top + (slot / 3) * 20 + 6; }
constexpr int kSliderLeft = 10;
int SoundRowY(int row) { return 24 + 16 * row + 4; }  // master 0 ... sysse 8
constexpr int kTextSpeedY = 54;
// Whether a pixel shows the knob (in any of its looks).
bool IsKnob(uint32_t colour) {
  for (int face = 0; face < 4; ++face) {
    if (colour == ConfigFaceColour(config_test::ConfigSheetIndex("knob"), face)) return true;
  }
  return false;
}
// Whether the knob (6 px wide) shows within a few pixels of the point of
// `percent` on a slider's row.
bool KnobNear(const Outcome& run, int frame, int percent, int y) {
  for (int x = kSliderLeft + percent - 6; x <= kSliderLeft + percent + 6; ++x) {
    if (IsKnob(At(run, frame, x, y))) return true;
  }
  return false;
}
uint32_t HelpColour(int cell) { return ConfigFaceColour(config_test::ConfigSheetIndex("help"), cell); }

// The player's session on a fresh game: page 0, the text page's speed
// slider and read colour, the sound page's music slider and voice mute, back.
Game MouseSession() {
  Game g;
  g.args.Set("ScreenFadeTime", 100);
  g.args.Set("MusicSampleSound", "loop.wav");
  std::string e;
  // Auto save pressed, released over the icon switch: only auto save changes.
  e += Move(200, GridX(2), GridY(2, 30)) + "205 mousedown left\n" + Move(210, GridX(3), GridY(3, 30)) +
       "215 mouseup left\n";
  e += Click(230, kTextTab, kTabY);
  // The speed slider from its left end to three quarters over 40 frames.
  e += Move(280, kSliderLeft, kTextSpeedY) + "285 mousedown left\n";
  for (int i = 1; i <= 40; ++i) e += Move(285 + i, kSliderLeft + 75 * i / 40, kTextSpeedY);
  e += "330 mouseup left\n";
  e += Click(340, GridX(0), GridY(0, 100));  // read colour
  e += Click(360, kSoundTab, kTabY);
  // The music slider (silent so far) from 90 % down to 30 % over 20 frames.
  e += Move(410, kSliderLeft + 90, SoundRowY(3)) + "415 mousedown left\n";
  for (int i = 1; i <= 20; ++i) e += Move(415 + i, kSliderLeft + 90 - 3 * i, SoundRowY(3));
  e += "440 mouseup left\n";
  e += Click(450, kSliderLeft + 150 + 8, SoundRowY(1));  // the voice mute
  e += Click(480, kBack, kTabY);
  g.events = e;
  return g;
}

TEST(ConfigControlsRun, TheMouseChangesOptionsAndTheSaveKeepsThem) {
  Game g = MouseSession();
  g.captures = {218, 300, 320, 335, 425, 445, 470, 530};
  const Outcome run = Play(g);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("closed"), std::string::npos) << run.out;

  // Frame 218: auto save on, the icon switch (unchanged, on) under the
  // pointer in its hover look, its help shown.
  EXPECT_EQ(At(run, 218, GridX(2), GridY(2, 30)), ElementFaceColour("adv_system:auto", 2));
  EXPECT_EQ(At(run, 218, GridX(3), GridY(3, 30)), ElementFaceColour("adv_system:icon", 1));
  EXPECT_EQ(At(run, 218, 20, 230), HelpColour(11));
  // The speed knob follows the drag.
  EXPECT_TRUE(KnobNear(run, 300, 75 * 15 / 40, kTextSpeedY));
  EXPECT_TRUE(KnobNear(run, 320, 75 * 35 / 40, kTextSpeedY));
  EXPECT_TRUE(KnobNear(run, 335, 75, kTextSpeedY));
  EXPECT_TRUE(KnobNear(run, 425, 60, SoundRowY(3)));
  EXPECT_TRUE(KnobNear(run, 445, 30, SoundRowY(3)));
  // The muted voice group: no slider, its mute on.
  EXPECT_FALSE(KnobNear(run, 470, 100, SoundRowY(1)));
  EXPECT_EQ(At(run, 470, kSliderLeft + 158, SoundRowY(1)), ElementFaceColour("adv_voice:mute", 2));
  // Back: the screen has gone.
  EXPECT_EQ(At(run, 530, kTabY, kTabY), 0xFF000000u);

  // The music sample sounds from the press to the release, softer as the
  // knob goes down, and nothing after.
  ASSERT_GT(run.mix.size(), 44u);
  for (int frame = 200; frame < 414; ++frame) EXPECT_EQ(Rms(run.mix, frame), 0.0) << frame;
  for (int frame = 418; frame < 438; ++frame) EXPECT_GT(Rms(run.mix, frame), 0.0) << frame;
  EXPECT_GT(Rms(run.mix, 418), Rms(run.mix, 436));
  for (int frame = 444; frame < 600; ++frame) EXPECT_EQ(Rms(run.mix, frame), 0.0) << frame;

  const std::string want = config_test::ReadConfigFixture("mouse_systemstatus.json");
  EXPECT_EQ(run.settings, want);
}

TEST(ConfigControlsRun, TheNextStartUsesTheSavedSettings) {
  const Outcome first = Play(MouseSession());
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_FALSE(first.settings.empty());
  // The second start plays a music before it opens the screen: at 30 %, not at 80 %.
  Game g;
  g.args.Set("ScreenFadeTime", 100);
  g.before_open = "call 29 1 \"loop.wav\" 1 0\n";
  g.events = Click(250, kBack, kTabY);
  g.captures = {240};
  Game fresh = g;
  g.saved_before = first.settings;
  const Outcome again = Play(g);
  const Outcome unsaved = Play(fresh);
  ASSERT_EQ(again.status, 0) << again.out;
  ASSERT_EQ(unsaved.status, 0) << unsaved.out;
  const double saved_level = Rms(again.mix, 230);
  const double default_level = Rms(unsaved.mix, 230);
  ASSERT_GT(default_level, 0.0);
  EXPECT_GT(saved_level, 0.0);
  EXPECT_LT(saved_level, default_level * 0.8);
  // The screen shows the saved values: auto save on.
  EXPECT_EQ(At(again, 240, GridX(2), GridY(2, 30)), ElementFaceColour("adv_system:auto", 2));
  EXPECT_EQ(At(unsaved, 240, GridX(2), GridY(2, 30)), ElementFaceColour("adv_system:auto", 0));
  // Saved again unchanged (a loaded file's numbers print as they were read).
  EXPECT_NE(again.settings.find("\"MusicVolume\": 0.3,"), std::string::npos) << again.settings;
  EXPECT_NE(again.settings.find("\"TextSpeed\": 0.75,"), std::string::npos) << again.settings;
  EXPECT_NE(again.settings.find("\"VoiceMute\": true,"), std::string::npos) << again.settings;
}

// In full screen (the fake desktop is 1920 x 1080) the screen shows at 4.5
// times between bars; the events still speak screen points.

TEST(ConfigControlsRun, TheFullScreenSwitchGoesFullScreen) {
  Game g;
  g.args.Set("ScreenFadeTime", 100);
  g.events = Click(200, GridX(5), GridY(5, 30)) + Click(240, kBack, kTabY);
  const Outcome run = Play(g);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.settings.find("\"FullScreen\": true"), std::string::npos) << run.settings;
}

TEST(ConfigControlsRun, AWindowStateChangedFromOutsideRefreshesTheSwitchOnly) {
  Game g;
  g.args.Set("ScreenFadeTime", 100);
  // Maximised from outside (the engine shows it full screen).
  g.events = "220 maximize\n" + Click(270, kBack, kTabY);
  g.captures = {215, 250};
  const Outcome run = Play(g);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(At(run, 215, GridX(5) - 12, GridY(5, 30)), ElementFaceColour("adv_system:screen", 0));
  EXPECT_EQ(At(run, 250, GridX(5) - 12, GridY(5, 30)), ElementFaceColour("adv_system:screen", 2));
  // The follow-up wrote nothing: the file keeps the state the screen opened with.
  EXPECT_NE(run.settings.find("\"FullScreen\": false"), std::string::npos) << run.settings;
}

TEST(ConfigControlsRun, TheTitleButtonLeavesOnlyWithAGameInProgress) {
  for (bool in_game : {true, false}) {
    SCOPED_TRACE(in_game);
    Game g;
    g.args.Set("ScreenFadeTime", 100);
    g.title_library = true;
    g.before_open = in_game ? "call 0 2 4 1\n" : "call 0 2 4 0\n";
    g.events = Click(200, kTitle, kTabY) + Click(300, kBack, kTabY);
    g.frames = 700;
    g.captures = {212, 260};
    const Outcome run = Play(g);
    const bool asked = run.out.find("to the title") != std::string::npos;
    if (in_game) {
      // The return to the title runs library 1 (its box).
      EXPECT_TRUE(asked) << run.out;
    } else {
      // Disabled; a click does nothing and the screen stays.
      EXPECT_EQ(At(run, 212, kTitle, kTabY), ElementFaceColour("base:title", 3));
      EXPECT_EQ(At(run, 260, kTitle, kTabY), ElementFaceColour("base:title", 3));
      EXPECT_EQ(At(run, 260, kSystemTab, kTabY), ElementFaceColour("base:system", 2));
      EXPECT_FALSE(asked) << run.out;
      EXPECT_NE(run.out.find("closed"), std::string::npos) << "HANG: " << run.out;
    }
  }
}

TEST(ConfigControlsRun, EffectOffClosesAtOnce) {
  Game g;
  g.args.Set("ScreenFadeTime", 100);
  g.events = Click(200, GridX(0), GridY(0, 30)) + Click(230, kBack, kTabY);
  g.captures = {242, 252};
  const Outcome run = Play(g);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.settings.find("\"Effect\": false"), std::string::npos) << run.settings;
  // The release came at frame 240 and is handled within a few frames; no fade follows.
  EXPECT_EQ(At(run, 252, kSystemTab, kTabY), 0xFF000000u);
}

TEST(ConfigControlsRun, DefaultResetNoKeepsYesRestoresAFreshGamesFile) {
  // A fresh game's first save.
  Game plain;
  plain.args.Set("ScreenFadeTime", 100);
  plain.events = Click(200, kBack, kTabY);
  const Outcome fresh = Play(plain);
  ASSERT_EQ(fresh.status, 0) << fresh.out;

  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    for (int page : {0, 1}) {
      SCOPED_TRACE(page);
      Game g;
      g.args.Set("ScreenFadeTime", 100);
      // Full screen by the switch, then auto save on.
      std::string e = Click(200, GridX(5), GridY(5, 30));
      e += Click(230, GridX(2), GridY(2, 30));
      if (page == 1) e += Click(260, kTextTab, kTabY);
      e += Click(300, kDefault, kTabY);
      // The dialog: Escape says no; Right, Left (onto yes) and Enter say yes.
      e += yes ? "360 keydown 0xCD\n365 keyup 0xCD\n375 keydown 0xCB\n380 keyup 0xCB\n390 keydown 0x1C\n395 keyup 0x1C\n"
               : "360 keydown 0x01\n365 keyup 0x01\n";
      e += Click(440, kBack, kTabY);
      g.events = e;
      g.captures = {430};
      const Outcome run = Play(g);
      ASSERT_EQ(run.status, 0) << run.out;
      if (yes) {
        EXPECT_EQ(run.settings, fresh.settings);
        if (page == 0) {
          EXPECT_EQ(At(run, 430, GridX(5), GridY(5, 30)), ElementFaceColour("adv_system:screen", 0));
        }
      } else {
        EXPECT_NE(run.settings, fresh.settings);
        EXPECT_NE(run.settings.find("\"AutoSave\": true"), std::string::npos);
        EXPECT_NE(run.settings.find("\"FullScreen\": true"), std::string::npos);
      }
    }
  }
}

}  // namespace

// The configuration screen through the vuma-run executable, as a player sees
// it: a game loads the package "config", starts the template manager, sets
// the settings, opens the screen (template sub-command 2), saves (99) and
// shows a box. Escape closes the screen; captures tell each element's face
// by its colour (tests/gamemode/extra/config_package.h).
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/audio/sound_fixture.h"
#include "tests/gamemode/extra/config_package.h"
#include "tests/support/png_files.h"
#include "tests/support/run_command.h"
#include "tests/support/template_args.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tests/ui/style_game.h"

namespace {

using config_test::ConfigFaceColour;
using config_test::ElementFaceColour;
namespace fs = std::filesystem;

constexpr int kOpenCapture = 190;  // the screen is open and has faded in

struct Outcome {
  int status = -1;
  std::string out;
  test_support::raster::Image shown;  // at kOpenCapture
  std::string settings;               // S/adv_systemstatus.json after the save
  std::vector<uint8_t> mix;           // the recorded mix, with --audio-out
  std::map<int, test_support::raster::Image> captures;  // the further captures
};

// Runs a game that sets `settings` (script lines), opens the screen and, at
// frame 200, presses Escape; `args` are the template's start arguments.
Outcome RunConfig(const test_support::TemplateArgs& args, const std::string& settings,
              const std::string& saved_before = "", const std::string& first_events = "",
              const std::vector<int>& more_captures = {}) {
  test_game::GameFolder game;
  const fs::path save = game.dir() / "S";
  const std::string script = "call 38 0 0 \"ui/meswnd.style\" 0\n"
                             "call 38 0 0 \"ui/select.style\" 0\n"
                             "call 38 0 0 \"ui/sysmenu.style\" 0\n"
                             "call 38 0 0 \"ui/config.style\" 0\n" +
                             args.AsmCall() + settings + "call 100 0 2\n" + args.AsmCall(99) +
                             "call 0 16 \"closed\"\nend\n";
  game.AddScript("start.scd", script);
  game.Write();
  std::string info = game.SystemInfo("start.scd", false);
  for (auto [from, to] : {std::pair<std::string, std::string>{"640", "320"}, {"480", "240"}}) {
    for (size_t at = info.find(from); at != std::string::npos; at = info.find(from, at)) info.replace(at, 3, to);
  }
  info.insert(info.rfind('}'), ", \"Loader\": [\"png\"]\n");
  const std::string master = "\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}";
  info.insert(info.find(master) + master.size(),
              ", \"minVolume\": -10000, \"music\": {\"cnt\": 2, \"format\": \"pcm\"}, "
              "\"effect\": {\"cnt\": 3, \"format\": \"pcm\"}, \"voice\": {\"cnt\": 2, \"format\": \"pcm\"}");
  std::ofstream(game.dir() / "SystemInfo.json") << info;
  style_test::WriteMenuPackages(game.dir(), {"select", "sysmenu"});
  config_test::WriteConfigPackage(game.dir());
  std::ofstream(game.dir() / "ui/meswnd.style") << config_test::MinimalMessageWindowStyle();
  // Two seconds of never-silent samples for the music tests.
  sound_test::WriteFile(game.dir() / "loop.wav", sound_test::CounterWav(44100, 88200));
  if (!saved_before.empty()) {
    fs::create_directories(save);
    std::ofstream(save / "adv_systemstatus.json") << saved_before;
  }
  std::ofstream(game.dir() / "events.txt") << first_events << "200 keydown 0x01\n205 keyup 0x01\n";
  const std::string shown = (game.dir() / "shown.png").string();
  const std::string command = "XDG_RUNTIME_DIR='" + game.dir().string() + "' " + VUMA_RUN_EXE + " '" +
                              game.dir().string() + "' --ms-per-frame 5 --frames 600 --events '" +
                              (game.dir() / "events.txt").string() + "' --capture " +
                              std::to_string(kOpenCapture) + ":'" + shown + "' --save-dir '" +
                              save.string() + "' --audio-out '" + (game.dir() / "mix.wav").string() + "'";
  std::string captures;
  for (int frame : more_captures) {
    captures += " --capture " + std::to_string(frame) + ":'" +
                (game.dir() / ("c" + std::to_string(frame) + ".png")).string() + "'";
  }
  const std::string full = command + captures + " 2>/dev/null";
  const test_support::CommandOutput ran = test_support::RunCommand(full);
  Outcome run;
  run.status = ran.status;
  run.out = ran.out;
  run.shown = test_support::ReadPng(shown);
  std::ifstream in(save / "adv_systemstatus.json");
  run.settings.assign(std::istreambuf_iterator<char>(in), {});
  std::ifstream mix(game.dir() / "mix.wav", std::ios::binary);
  run.mix.assign(std::istreambuf_iterator<char>(mix), {});
  for (int frame : more_captures) {
    run.captures[frame] = test_support::ReadPng(game.dir() / ("c" + std::to_string(frame) + ".png"));
  }
  return run;
}

uint32_t At(const test_support::raster::Image& image, int x, int y) {
  if (image.w == 0) return 0;
  return image.at(x, y);
}

// The first frame of a message box with `text`, or -1.
int64_t BoxFrame(const std::string& out, const std::string& text) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("messagebox ", 0) == 0 && line.find(text) != std::string::npos) {
      return std::stoll(line.substr(11));
    }
  }
  return -1;
}

// Where the package puts things (make_config.py): tabs at y 4, the system
// switches on a 3 x 3 grid from (10, 30), 32 x 12 each.
constexpr int kTabX[3] = {4, 44, 84};
int GridX(int slot) { return 10 + (slot % 3) * 100 + 16; }
int GridY(int slot, int top) { return top + (slot / 3) * 20 + 6; }
const uint32_t kBgBase = ConfigFaceColour(0, 0);
const uint32_t kBgText = ConfigFaceColour(1, 0);

TEST(ConfigScreenRun, SystemPageSlotsLooksAndAGoneOption) {
  test_support::TemplateArgs args;
  args.Set("ScreenFadeTime", 100);
  args.Set(19, 0);  // display flag 1: the effect switch is not offered
  const Outcome run =
      RunConfig(args, "call 100 0 1 1 \"System:AutoSave\" 1\ncall 100 0 1 1 \"System:Dialog\" 0\n");
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_GT(run.shown.w, 0) << run.out;
  // The tabs: the system page's pressed, the others normal.
  EXPECT_EQ(At(run.shown, kTabX[0] + 18, 10), ElementFaceColour("base:system", 2));
  EXPECT_EQ(At(run.shown, kTabX[1] + 18, 10), ElementFaceColour("base:text", 0));
  // Slot 0 holds the dialog switch (effect gone), slot 1 auto save, on.
  EXPECT_EQ(At(run.shown, GridX(0), GridY(0, 30)), ElementFaceColour("adv_system:dialog", 0));
  EXPECT_EQ(At(run.shown, GridX(1), GridY(1, 30)), ElementFaceColour("adv_system:auto", 2));
  EXPECT_EQ(At(run.shown, GridX(7), GridY(7, 30)), ElementFaceColour("adv_system:shooting", 0));
  // The last slot stays empty: the page's background shows.
  EXPECT_EQ(At(run.shown, GridX(8), GridY(8, 30)), kBgBase);
  // Escape closed the screen with its fade; the save and the box followed,
  // and nothing else was said.
  size_t boxes = 0;
  for (size_t at = run.out.find("messagebox "); at != std::string::npos; at = run.out.find("messagebox ", at + 1)) {
    ++boxes;
  }
  EXPECT_EQ(boxes, 1u) << run.out;
  const int64_t box = BoxFrame(run.out, "closed");
  EXPECT_GE(box, 205 + 20);
  EXPECT_NE(run.settings.find("\"Page\""), std::string::npos) << run.settings;
}

TEST(ConfigScreenRun, EachPageAndTheComicPage) {
  struct Case {
    const char* name;
    std::string settings;
    const char* mode;
    std::function<void(const test_support::raster::Image&)> check;
  };
  const Case cases[] = {
      {"text page, window at 30", "call 100 0 1 1 \"Config:Page\" 1\ncall 100 0 1 1 \"Text:WndAlpha\" 30\n",
       "adv",
       [](const test_support::raster::Image& shown) {
         EXPECT_EQ(At(shown, kTabX[1] + 18, 10), ElementFaceColour("base:text", 2));
         EXPECT_EQ(At(shown, 300, 120), kBgText);  // bg_text behind, bg_base gone
         // The sample window's base at alpha 178 over bg_text: neither colour.
         const uint32_t window = At(shown, 300, 205);
         EXPECT_NE(window, kBgText);
         EXPECT_NE(window, ConfigFaceColour(2, 0));
       }},
      {"sound page, voice muted", "call 100 0 1 1 \"Config:Page\" 2\ncall 100 0 1 1 \"Sound:VoiceMute\" 1\n",
       "adv",
       [](const test_support::raster::Image& shown) {
         EXPECT_EQ(At(shown, kTabX[2] + 18, 10), ElementFaceColour("base:sound", 2));
         // "adv_voice" at (10, 40): no slider, no number, the mute on.
         EXPECT_EQ(At(shown, 60, 44), kBgBase);
         EXPECT_EQ(At(shown, 168, 44), ElementFaceColour("adv_voice:mute", 2));
         EXPECT_EQ(At(shown, 168, 28), ElementFaceColour("adv_master:mute", 0));
         EXPECT_NE(At(shown, 60, 28), kBgBase);  // the master's slider track
         // "adv_music" at (10, 72), at the default 80 %: the knob 80 px along
         // its 100 px track, the number "80" right-aligned in three digits.
         const int knob = config_test::ConfigSheetIndex("knob");
         const int digits = config_test::ConfigSheetIndex("digits");
         EXPECT_EQ(At(shown, 10 + 80 + 3, 76), ConfigFaceColour(knob, 0));
         EXPECT_NE(At(shown, 10 + 60, 76), ConfigFaceColour(knob, 0));
         EXPECT_EQ(At(shown, 120 + 8 + 4, 76), ConfigFaceColour(digits, 8));
         EXPECT_EQ(At(shown, 120 + 16 + 4, 76), ConfigFaceColour(digits, 0));
       }},
      {"a stored page outside the tabs", "call 100 0 1 1 \"Config:Page\" 7\n", "adv",
       [](const test_support::raster::Image& shown) {
         EXPECT_EQ(At(shown, kTabX[0] + 18, 10), ElementFaceColour("base:system", 2));
       }},
      {"comic", "", "comic",
       [](const test_support::raster::Image& shown) {
         // No tabs; the comic switches from (10, 124).
         EXPECT_EQ(At(shown, kTabX[0] + 18, 10), kBgBase);
         EXPECT_EQ(At(shown, GridX(0), GridY(0, 124)), ElementFaceColour("comic:screen", 0));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TemplateArgs args;
    args.Set("ScreenFadeTime", 100).Set("PresentationMode", c.mode);
    const Outcome run = RunConfig(args, c.settings);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_GT(run.shown.w, 0) << run.out;
    c.check(run.shown);
    EXPECT_GE(BoxFrame(run.out, "closed"), 225);
  }
}

TEST(ConfigScreenRun, ASettingsFileWithWildValuesOpensHeld) {
  test_support::TemplateArgs args;
  args.Set("ScreenFadeTime", 100);
  const std::string wild =
      R"({"Config": {"Page": 7}, "Text": {"TextSpeed": 1.5, "WndAlpha": -3, "AutoSpeed": "fast"},)"
      R"( "Sound": {"MusicVolume": 40.0}})";
  const Outcome run = RunConfig(args, "", wild);
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_GT(run.shown.w, 0) << run.out;
  EXPECT_EQ(At(run.shown, kTabX[0] + 18, 10), ElementFaceColour("base:system", 2));
  EXPECT_GE(BoxFrame(run.out, "closed"), 225);
  // The page stays as it was stored: the screen never writes it.
  const size_t page = run.settings.find("\"Page\"");
  ASSERT_NE(page, std::string::npos) << run.settings;
  EXPECT_EQ(run.settings.find_first_of("0123456789", page), run.settings.find('7', page)) << run.settings;
}

TEST(ConfigScreenRun, AMaximisedWindowIsStoredAsFullScreen) {
  test_support::TemplateArgs args;
  args.Set("ScreenFadeTime", 100);
  // Maximised before the screen opens: the system page stores the window's
  // state; the save writes it with the page as it was.
  const Outcome run = RunConfig(args, "", "", "100 maximize\n");
  ASSERT_EQ(run.status, 0) << run.out;
  std::ifstream in(config_test::FixtureDir() / "fullscreen_systemstatus.json", std::ios::binary);
  const std::string want((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(run.settings, want);
}

// Whether the mix sounds during frame `frame` (5 ms of 44.1 kHz 16-bit stereo).
bool Sounds(const std::vector<uint8_t>& wav, int frame) {
  const size_t first = static_cast<size_t>(frame) * 5 * 44100 / 1000;
  const size_t last = static_cast<size_t>(frame + 1) * 5 * 44100 / 1000;
  for (size_t i = first; i < last; ++i) {
    const size_t at = 44 + i * 4;
    if (at + 4 > wav.size()) return false;
    if (wav[at] | wav[at + 1] | wav[at + 2] | wav[at + 3]) return true;
  }
  return false;
}

TEST(ConfigScreenRun, AMusicFadingOutStopsWhenTheScreenOpensALoopPlaysOn) {
  test_support::TemplateArgs args;
  args.Set("ScreenFadeTime", 100);
  // Music channel 1 fades out over 3 s (200 steps of 15 ms): it stops when
  // the screen opens, long before the fade would have ended.
  const Outcome fading = RunConfig(args, "call 29 1 \"loop.wav\" 1 1\ncall 29 7 200 1\n");
  ASSERT_EQ(fading.status, 0) << fading.out;
  ASSERT_GT(fading.mix.size(), 44u);
  int last = -1;
  for (int frame = 0; frame < 400; ++frame) {
    if (Sounds(fading.mix, frame)) last = frame;
  }
  ASSERT_GT(last, 20) << "the music never sounded";
  EXPECT_LT(last, 200) << "still sounding when Escape came";
  for (int frame = last + 1; frame < 400; ++frame) EXPECT_FALSE(Sounds(fading.mix, frame)) << frame;
  // The frame the music stopped is the frame the screen began to fade in.
  const Outcome again =
      RunConfig(args, "call 29 1 \"loop.wav\" 1 1\ncall 29 7 200 1\n", "", "", {last - 3, last + 6});
  EXPECT_EQ(At(again.captures.at(last - 3), 22, 10), 0xFF000000u);
  EXPECT_NE(At(again.captures.at(last + 6), 22, 10), 0xFF000000u);

  // A looping music without a fade on channel 0 plays through the screen.
  const Outcome looping = RunConfig(args, "call 29 1 \"loop.wav\" 1 0\n");
  ASSERT_EQ(looping.status, 0) << looping.out;
  for (int frame = last + 1; frame < 220; ++frame) EXPECT_TRUE(Sounds(looping.mix, frame)) << frame;
}

}  // namespace

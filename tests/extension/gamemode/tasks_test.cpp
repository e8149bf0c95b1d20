// The cursor-hide and music-under-voice tasks through the headless runner, a
// recording screen holding the game while the tasks run once a frame.
#include "extension/gamemode/tasks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/gamemode_harness.h"

namespace {

using gamemode_test::GameModeHarness;
using gamemode_test::RecordingScreen;

class GameModeTasks : public ::testing::Test {
 protected:
  // Runs `setup`, then holds a screen until `end_frame`; `each` sees every
  // frame.
  void Hold(const std::string& setup, uint64_t end_frame, std::function<void(uint64_t)> each) {
    h.ms_per_frame = 5;  // the 1 ms tasks run every frame
    h.screens[0] = [this, end_frame, each] {
      auto screen = std::make_unique<RecordingScreen>(h.trace);
      screen->end_at_frame = end_frame;
      screen->on_update = each;
      return screen;
    };
    h.Run(setup + "call 200 1 0");
    ASSERT_EQ(h.output.status, 0) << h.output.out;
  }
  GameModeHarness h;
};

TEST_F(GameModeTasks, TheIdleCursorHidesInAdvModeWithMouseHideOnAndShowsOnAnyMove) {
  struct Case {
    const char* mode;
    bool mouse_hide;
    bool hides;
  };
  for (const Case& c : {Case{"adv", true, true}, Case{"adv", false, false},
                        Case{"comic", true, false}}) {
    SCOPED_TRACE(std::string(c.mode) + (c.mouse_hide ? " on" : " off"));
    h.view.mode = c.mode;
    h.view.mouse_hide_ms = 100;  // 20 frames
    h.SetSettings(std::string("{\"System\": {\"MouseHide\": ") + (c.mouse_hide ? "true" : "false") +
                  "}}");
    h.events = "1 mousemove 50 50\n100 mousemove 51 50\n";
    std::map<uint64_t, bool> shown;
    Hold("call 200 21\n", 200, [&](uint64_t frame) {
      shown[frame] = gamemode::GetInputHolder()->GetMouse()->IsCursorShown();
    });
    ASSERT_GE(shown.size(), 190u);
    auto at = [&](uint64_t frame) { return shown.at(frame); };
    EXPECT_TRUE(at(20));
    EXPECT_EQ(at(60), !c.hides);
    EXPECT_EQ(at(99), !c.hides);
    // One pixel of motion shows it at once; it hides again after the idle time.
    EXPECT_TRUE(at(100));
    EXPECT_TRUE(at(115));
    EXPECT_EQ(at(130), !c.hides);
  }
}

// The music volumes set on channel 0 after the template start's own.
std::vector<int32_t> RampVolumes(const std::vector<std::string>& log) {
  std::vector<int32_t> volumes;
  for (size_t i = 2; i < log.size(); ++i) {
    if (log[i].rfind("SetVolume(", 0) == 0) volumes.push_back(std::stoi(log[i].substr(10)));
  }
  return volumes;
}

TEST_F(GameModeTasks, TheMusicFallsToTheVoiceMusicVolumeOverAHundredRunsAndRisesAfterTheVoice) {
  struct Case {
    const char* name;
    bool voice_music;
    const char* mode;
    uint64_t voice_ends;  // frames after the ramp's start
    bool ramps;
  };
  const Case cases[] = {
      {"whole ramp", true, "adv", 150, true},
      {"voice ends mid-ramp", true, "adv", 50, true},
      {"VoiceMusic off", false, "adv", 150, false},
      {"comic mode", true, "comic", 150, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.view.mode = c.mode;
    h.SetSettings(std::string("{\"Sound\": {\"MasterVolume\": 1, \"MusicVolume\": 1, "
                              "\"VoiceMusicVolume\": 0.3, \"VoiceMusic\": ") +
                  (c.voice_music ? "true" : "false") + "}}");
    uint64_t started = 0;
    h.after_call = [&](int32_t sub) {
      if (sub != 20) return;
      started = gamemode_test::CurrentFrame();
      h.channels[2][1]->playing = true;  // the voice speaks
    };
    Hold("call 200 0\ncall 200 20\n", 500, [&](uint64_t frame) {
      if (started != 0 && frame == started + c.voice_ends && !h.channels[2].empty()) {
        h.channels[2][1]->playing = false;
      }
    });
    const std::vector<int32_t> volumes = RampVolumes(h.Log("music0 "));
    if (!c.ramps) {
      EXPECT_TRUE(volumes.empty()) << ::testing::PrintToString(volumes);
      continue;
    }
    // Down from 100 to 30: 100 + (30 - 100) x step / 100 for steps 1-99,
    // then 30; the steps are cut short when the voice ends first.
    std::vector<int32_t> expected;
    // The task runs before the screen in a frame, so it sees the voice end
    // one run after the frame that ended it.
    const int down = c.voice_ends < 99 ? static_cast<int>(c.voice_ends) + 1 : 100;
    for (int step = 1; step < 100 && step <= down; ++step) expected.push_back(100 - 70 * step / 100);
    if (down == 100) expected.push_back(30);
    // Back up from 30 over 100 runs, starting just above the voice-music
    // volume whatever level the fall had reached.
    for (int step = 1; step < 100; ++step) expected.push_back(30 + 70 * step / 100);
    expected.push_back(100);
    EXPECT_EQ(volumes, expected);
  }
}

}  // namespace

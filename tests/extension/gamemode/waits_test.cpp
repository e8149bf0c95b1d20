// The click wait (template sub-command 10) and the audio wait (the audio
// manager's command 37) through the headless runner: what ends them, when,
// and that the audio wait stops its channel in every case.
#include "extension/gamemode/waits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gamemode_harness.h"

namespace {

using gamemode_test::GameModeHarness;

TEST(ClickWait, ATimeOutEndsItAndZeroOrLessWaitsForInputOnly) {
  struct Case {
    const char* name;
    int32_t timeout;
    std::string events;
    int64_t earliest, latest;  // the frame the wait is gone by; -1: never
  };
  // 5 ms per frame: 3000 ms are 600 frames after the wait's first frame.
  const Case cases[] = {
      {"3000 ms", 3000, "", 600, 604},
      {"3000 ms, a click first", 3000, "100 mousedown left 5 5\n104 mouseup left 5 5\n", 104, 109},
      {"0, no input", 0, "", -1, -1},
      {"-1, no input", -1, "", -1, -1},
      {"-1, a click", -1, "700 mousedown left 5 5\n704 mouseup left 5 5\n", 704, 709},
      {"-1, the wheel", -1, "300 wheel 1\n", 300, 305},
      {"-1, Escape", -1, "300 keydown 0x01\n310 keyup 0x01\n", 310, 315},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameModeHarness h;
    h.ms_per_frame = 5;
    h.frames = 900;
    h.events = c.events;
    h.Run("call 200 10 " + std::to_string(c.timeout) + "\ncall 0 16 \"resumed\"");
    ASSERT_NE(h.hitret, nullptr);
    const auto [first, gone] = h.watch.Span(&h.hitret->GetObject());
    ASSERT_GE(first, 0);
    if (c.earliest < 0) {
      EXPECT_EQ(gone, -1);
      EXPECT_EQ(h.BoxFrame("resumed"), -1);
      EXPECT_EQ(h.output.status, 3) << h.output.out;
    } else {
      // Input counts by its own frame, the time-out from the wait's start.
      const int64_t base = c.timeout > 0 && c.events.empty() ? first : 0;
      EXPECT_GE(gone, base + c.earliest) << h.output.out;
      EXPECT_LE(gone, base + c.latest) << h.output.out;
      EXPECT_GT(h.BoxFrame("resumed"), gone);
    }
  }
}

TEST(ClickWait, AWheelTurnedBeforeTheWaitDoesNotEndIt) {
  GameModeHarness h;
  h.frames = 200;
  h.events = "1 wheel -2\n";
  h.Run("call 0 9 20\ncall 200 10 100\ncall 0 16 \"resumed\"");
  // The count was set to 0 at the start: only the time-out ends the wait.
  EXPECT_GE(h.BoxFrame("resumed"), 100);
}

TEST(AudioWait, EndsWhenItsChannelStopsOrOnAReleaseAndStopsTheChannel) {
  struct Case {
    const char* name;
    int32_t kind;
    bool playing;
    std::string events;
    int64_t earliest, latest;
    const char* log;  // the channel whose stop is expected
  };
  const Case cases[] = {
      // The first idle step: the wait's first frame.
      {"silent music", 0, false, "", 1, 1, "music1 "},
      {"silent voice", 2, false, "", 1, 1, "voice1 "},
      // A held button does not end it; its release does.
      {"held decide", 1, true, "50 mousedown left 5 5\n120 mouseup left 5 5\n", 120, 125,
       "effect1 "},
      {"Enter", 0, true, "50 keydown 0x1C\n60 keyup 0x1C\n", 60, 65, "music1 "},
      {"skip", 0, true, "50 keydown 0x1D\n", 50, 55, "music1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameModeHarness h;
    h.SetSettings("{\"Sound\": {\"MasterVolume\": 1}}");
    h.frames = 400;
    h.events = c.events;
    h.after_call = [&](int32_t sub) {
      if (sub == 0) h.channels[c.kind][1]->playing = c.playing;
    };
    h.Run("call 0 2 0x200 1\ncall 200 0\ncall 200 14 37 " + std::to_string(c.kind) +
          " 1\ncall 0 16 \"resumed\"");
    const auto [first, gone] = h.watch.Span(h.audio_wait.get());
    const int64_t base = c.events.empty() ? first : 0;
    EXPECT_GE(gone, base + c.earliest) << h.output.out;
    EXPECT_LE(gone, base + c.latest) << h.output.out;
    EXPECT_GT(h.BoxFrame("resumed"), gone);
    const std::vector<std::string> log = h.Log(c.log);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Stop(1)");
  }
}

// Turns a channel's sound off at a frame, as its end would.
class SoundEnds final : public IAppTask {
 public:
  SoundEnds() : IAppTask(0, /*not_owned=*/true) {}
  void Execute() override {
    if (channel != nullptr && gamemode_test::CurrentFrame() >= at_frame) channel->playing = false;
  }
  gamemode_test::RecordingChannel* channel = nullptr;
  uint64_t at_frame = 0;
};

TEST(AudioWait, ASoundThatEndsEndsItAtTheNextIdleStep) {
  GameModeHarness h;
  h.SetSettings("{\"Sound\": {\"MasterVolume\": 1}}");
  h.frames = 400;
  SoundEnds ends;
  ends.at_frame = 150;
  h.after_call = [&](int32_t sub) {
    if (sub != 0) return;
    ends.channel = h.channels[0][0];
    ends.channel->playing = true;
    GetApp()->GetTaskList()->Add(&ends);
  };
  h.Run("call 200 0\ncall 200 14 37 0 0\ncall 0 16 \"resumed\"");
  const int64_t gone = h.watch.Span(h.audio_wait.get()).second;
  EXPECT_GE(gone, 150) << h.output.out;
  EXPECT_LE(gone, 155) << h.output.out;
  EXPECT_EQ(h.Log("music0 ").back(), "Stop(1)");
}

TEST(AudioWait, AnUnknownKindIsReportedAndPushesNothing) {
  GameModeHarness h;
  h.Run("call 200 0\npush 5\ncall 200 14 37 7 0\ncall 0 16 \"resumed\"");
  ASSERT_EQ(h.output.status, 0);
  const std::vector<std::string> boxes = h.Boxes();
  ASSERT_EQ(boxes.size(), 2u) << h.output.out;
  EXPECT_EQ(boxes[0].rfind("サウンドの種類 7 は不正です。", 0), 0u);
  EXPECT_EQ(boxes[1].rfind("resumed\\n", 0), 0u);
}

}  // namespace

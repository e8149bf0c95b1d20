// The game-mode screen base through the headless runner: a recording screen
// is pushed by the start-up script and fed scripted input; its handler trace
// (handler, arguments, frame) is checked against the input cycle.
#include "extension/gamemode/package_run_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gamemode_harness.h"

namespace {

using gamemode_test::GameModeHarness;
using gamemode_test::RecordingScreen;
using gamemode_test::TraceRecord;

// The trace without the idle calls.
std::vector<TraceRecord> Events(const std::vector<TraceRecord>& trace) {
  std::vector<TraceRecord> out;
  for (const TraceRecord& r : trace) {
    if (r.handler != "OnIdle") out.push_back(r);
  }
  return out;
}

std::vector<uint64_t> FramesOf(const std::vector<TraceRecord>& trace, const std::string& handler,
                               std::vector<int32_t> args) {
  std::vector<uint64_t> frames;
  for (const TraceRecord& r : trace) {
    if (r.handler == handler && r.args == args) frames.push_back(r.frame);
  }
  return frames;
}

class ScreenInput : public ::testing::Test {
 protected:
  // Pushes screen 0, a recording screen that ends at `end_frame` (and on the
  // listed handlers), then shows "back".
  void RunScreen(const std::string& before = "", uint64_t end_frame = 80,
                 std::vector<std::pair<std::string, int32_t>> end_on = {}) {
    h.screens[0] = [this, end_frame, end_on] {
      auto screen = std::make_unique<RecordingScreen>(h.trace);
      screen->end_at_frame = end_frame;
      screen->end_on = end_on;
      if (hide_cursor) {
        screen->on_update = [](uint64_t) {
          gamemode::GetInputHolder()->GetMouse()->ShowCursor(false);
        };
      }
      return screen;
    };
    h.Run(before + "call 200 1 0\ncall 0 16 \"back\"");
    ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
    ASSERT_FALSE(h.trace.empty());
    ASSERT_EQ(h.trace[0].handler, "Start");
    ASSERT_GT(h.trace.size(), 1u);
    ASSERT_EQ(h.trace[1].handler, "OnIdle");
    first_idle = h.trace[1].frame;
  }
  // The cycle step a frame runs while no release has shifted the cycle.
  int64_t Step(uint64_t frame) const {
    return static_cast<int64_t>((frame - first_idle) % 4);
  }

  GameModeHarness h;
  uint64_t first_idle = 0;
  bool hide_cursor = false;
};

TEST_F(ScreenInput, OnePressPerCycleAndReleasesFirstOnePerFrameInTableOrder) {
  // Enter, then Down while Enter is held; both go up in one frame.
  h.events = "10 keydown 0x1C\n11 keydown 0xD0\n30 keyup 0x1C\n30 keyup 0xD0\n";
  RunScreen();
  const std::vector<TraceRecord> events = Events(h.trace);
  ASSERT_GE(events.size(), 5u) << ::testing::PrintToString(h.trace);
  EXPECT_EQ(events[0].handler, "Start");
  const TraceRecord& enter = events[1];
  EXPECT_EQ(enter.handler, "OnEnterKey");
  EXPECT_EQ(enter.args, std::vector<int32_t>{1});
  EXPECT_GE(enter.frame, 10u);
  EXPECT_LT(enter.frame, 14u);
  EXPECT_EQ(Step(enter.frame), 2);  // the press step
  // Down, held since frame 11, comes at the next cycle's press step.
  EXPECT_EQ(events[2], (TraceRecord{"OnDownKey", {1}, enter.frame + 4}));
  // The releases: the first state-0 step at or after frame 30, then the next
  // frame (the release step repeats), in table order.
  const TraceRecord& enter_up = events[3];
  EXPECT_EQ(enter_up.handler, "OnEnterKey");
  EXPECT_EQ(enter_up.args, std::vector<int32_t>{0});
  EXPECT_GE(enter_up.frame, 30u);
  EXPECT_LT(enter_up.frame, 34u);
  EXPECT_EQ(Step(enter_up.frame), 0);
  EXPECT_EQ(events[4], (TraceRecord{"OnDownKey", {0}, enter_up.frame + 1}));
  // No idle step ran in the frames of the two releases.
  for (uint64_t idle : FramesOf(h.trace, "OnIdle", {})) {
    EXPECT_NE(idle, enter_up.frame);
    EXPECT_NE(idle, enter_up.frame + 1);
  }
  EXPECT_EQ(h.Boxes().back().rfind("back\\n", 0), 0u);
}

// A screen that raises the click latch in its idle step, as game-mode
// screens do, and records whether the bit was still set then.
class LatchScreen : public RecordingScreen {
 public:
  using RecordingScreen::RecordingScreen;
  bool latch = false;
  std::vector<bool> latch_at_idle;
  void OnIdle() override {
    uint32_t& flags = GetDocument()->GetVariableTable()->flag_word;
    latch_at_idle.push_back((flags & kClickLatchFlag) != 0);
    if (latch) flags |= kClickLatchFlag;
    RecordingScreen::OnIdle();
  }
};

TEST_F(ScreenInput, AClickBetweenTwoPollsCountsOnlyWhileTheClickLatchIsSet) {
  for (bool latch : {true, false}) {
    SCOPED_TRACE(latch ? "latched" : "not latched");
    LatchScreen* screen = nullptr;
    h.screens[0] = [&] {
      auto made = std::make_unique<LatchScreen>(h.trace);
      made->end_at_frame = 40;
      made->latch = latch;
      screen = made.get();
      return made;
    };
    // The click goes down and up in the messages of frame 14, before that
    // frame's press step looks: the button is never seen held.
    h.events = "14 mousedown left 10 10\n14 mouseup left 10 10\n";
    h.Run("call 200 1 0");
    ASSERT_EQ(h.output.status, 0) << h.output.out;
    ASSERT_NE(screen, nullptr);
    first_idle = h.trace.at(1).frame;
    ASSERT_EQ(Step(14), 2);
    const std::vector<uint64_t> down = FramesOf(h.trace, "OnDecide", {1});
    const std::vector<uint64_t> up = FramesOf(h.trace, "OnDecide", {0});
    EXPECT_EQ(down.size(), latch ? 1u : 0u) << ::testing::PrintToString(h.trace);
    EXPECT_EQ(up.size(), down.size());
    // The latch end of every cycle cleared the bit before the next idle step.
    for (bool set : screen->latch_at_idle) EXPECT_FALSE(set);
  }
}

TEST_F(ScreenInput, ControlInCtrlModeSkipsFromThePollEveryCycleAndReportsItsPressAndRelease) {
  h.events = "10 keydown 0x1D\n30 keyup 0x1D\n";
  RunScreen("call 0 2 0x200 1\n");
  const std::vector<uint64_t> pressed = FramesOf(h.trace, "OnSkipKey", {1});
  const std::vector<uint64_t> released = FramesOf(h.trace, "OnSkipKey", {0});
  ASSERT_EQ(released.size(), 1u);
  // Each cycle while held: the skip poll (step 1); besides, once, the
  // binding's own press (step 2).
  int polls = 0, presses = 0;
  for (uint64_t frame : pressed) {
    EXPECT_GE(frame, 10u);
    EXPECT_LT(frame, 30u);
    if (Step(frame) == 1) ++polls;
    if (Step(frame) == 2) ++presses;
  }
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(polls, 5);  // 20 held frames
  EXPECT_GE(released[0], 30u);
  EXPECT_LT(released[0], 34u);
}

TEST_F(ScreenInput, ControlWithoutCtrlModeIsNotAnInput) {
  h.events = "10 keydown 0x1D\n30 keyup 0x1D\n";
  RunScreen();
  EXPECT_TRUE(FramesOf(h.trace, "OnSkipKey", {1}).empty());
}

TEST_F(ScreenInput, TouchGesturesTapDragAndFlick) {
  struct Case {
    const char* name;
    std::string events;
    std::vector<std::string> expected;  // handler(args) in order, idle and frames left out
  };
  const Case cases[] = {
      {"tap", "10 touchdown 100 120\n30 touchup 100 120\n",
       {"OnTap(100,120,1)", "OnTap(100,120,0)"}},
      // Moved 11 px: the drag starts, the release is no flick, the drag ends.
      {"drag 11 px", "10 touchdown 100 120\n12 touchmove 111 120\n40 touchup 111 120\n",
       {"OnTouchDrag(111,120,1)", "OnTouchDrag(111,120,0)"}},
      // 100 px right within 149 ms.
      {"flick", "10 touchdown 100 120\n11 touchmove 200 120\n159 touchup 200 120\n",
       {"OnTouchDrag(200,120,1)", "OnFlick(5)", "OnTouchDrag(200,120,0)"}},
      // 150 ms is too slow for a flick.
      {"slow flick", "10 touchdown 100 120\n11 touchmove 200 120\n160 touchup 200 120\n",
       {"OnTouchDrag(200,120,1)", "OnTouchDrag(200,120,0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.events = c.events;
    // With the cursor hidden the pointer is the last touch point.
    h.screens.clear();
    hide_cursor = true;
    RunScreen("", 200);
    std::vector<std::string> seen;
    for (const TraceRecord& r : Events(h.trace)) {
      if (r.handler == "Start" || r.handler == "End") continue;
      std::string text = r.handler + "(";
      for (size_t i = 0; i < r.args.size(); ++i) text += (i ? "," : "") + std::to_string(r.args[i]);
      seen.push_back(text + ")");
    }
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(ScreenInput, TheWheelIsReportedWhileNothingGoesDownAndItsCountIsNotReset) {
  h.events = "10 wheel -1\n";
  RunScreen("", 40);
  const std::vector<uint64_t> wheel = FramesOf(h.trace, "OnMouseWheel", {-1});
  ASSERT_GE(wheel.size(), 6u);
  EXPECT_GE(wheel[0], 10u);
  for (size_t i = 1; i < wheel.size(); ++i) EXPECT_EQ(wheel[i], wheel[i - 1] + 4);
}

TEST_F(ScreenInput, AHandlerEndingTheScreenPopsItOnThatFrame) {
  h.events = "10 keydown 0x1C\n";
  RunScreen("", 1000, {{"OnEnterKey", 1}});
  const std::vector<TraceRecord>& t = h.trace;
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t.back().handler, "End");
  EXPECT_EQ(t[t.size() - 2].handler, "OnEnterKey");
  EXPECT_EQ(t.back().frame, t[t.size() - 2].frame);
  EXPECT_EQ(h.Boxes().back().rfind("back\\n", 0), 0u);
}

TEST_F(ScreenInput, AKeyHeldWhileTheScreenEndsIsReleasedByItsNextRun) {
  // The same persistent screen pushed twice: the first run ends on Enter's
  // press; the second sees no new press, only the release.
  h.screens[0] = [this] {
    auto screen = std::make_unique<RecordingScreen>(h.trace);
    screen->end_on = {{"OnEnterKey", -1}};
    return screen;
  };
  h.events = "10 keydown 0x1C\n40 keyup 0x1C\n";
  h.Run("call 200 1 0\ncall 200 1 0\ncall 0 16 \"back\"");
  ASSERT_EQ(h.output.status, 0) << h.output.out;
  std::vector<std::string> seen;
  for (const TraceRecord& r : Events(h.trace)) {
    seen.push_back(r.handler + (r.args.empty() ? "" : std::to_string(r.args[0])));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Start", "OnEnterKey1", "End", "Start", "OnEnterKey0",
                                            "End"}));
  EXPECT_GE(FramesOf(h.trace, "OnEnterKey", {0}).at(0), 40u);
}

}  // namespace

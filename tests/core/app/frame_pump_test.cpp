// The shortcuts an empty frame takes: the pump hook's answers (a runner that
// knows no message waits skips the window's poll) and the quiet task list.
#include <gtest/gtest.h>

#include <optional>

#include "core/app/app_task.h"
#include "core/app/main_window.h"
#include "platform/headless/fake_window.h"
#include "platform/headless/manual_clock.h"
#include "platform/message_record.h"

namespace {

using platform::headless::FakeWindow;
using platform::headless::ManualClock;
using Result = CVUMAWinView::PumpHookResult;

TEST(FramePump, HookAnswersDecideWhatThePumpDoes) {
  // A queued paint asks for a redraw when it is dispatched; the hook's answer
  // decides whether the pump gets that far.
  struct Case {
    const char* name;
    std::optional<bool> bool_hook;      // the older form: false ends, true pumps
    std::optional<Result> result_hook;  // unset with bool_hook unset: no hook
    bool closing;
    bool pump_result;
    int redraws;
  } cases[] = {
      {"no hook pumps", std::nullopt, std::nullopt, false, true, 1},
      {"true pumps", true, std::nullopt, false, true, 1},
      {"false ends", false, std::nullopt, false, false, 0},
      {"pump", std::nullopt, Result::kPump, false, true, 1},
      {"end", std::nullopt, Result::kEnd, false, false, 0},
      {"nothing waiting goes on untouched", std::nullopt, Result::kNothingWaiting, false, true, 0},
      {"nothing waiting while closing ends", std::nullopt, Result::kNothingWaiting, true, false,
       0},
      {"closing ends before any message", std::nullopt, Result::kPump, true, false, 0},
  };
  for (const Case& c : cases) {
    ManualClock clock(0);
    FakeWindow host;
    CVUMAWinView view(&host, &clock);
    int redraws = 0;
    view.SetRedrawCallback([&] { ++redraws; });
    int hook_calls = 0;
    if (c.bool_hook) {
      view.SetPumpHook([&, answer = *c.bool_hook] {
        ++hook_calls;
        return answer;
      });
    } else if (c.result_hook) {
      view.SetPumpHook([&, answer = *c.result_hook] {
        ++hook_calls;
        return answer;
      });
    }
    if (c.closing) view.SetMenuStateBits(AppWindow::kMenuClosing);
    view.PostMessage(platform::WM_PAINT);
    EXPECT_EQ(view.PumpMessages(), c.pump_result) << c.name;
    EXPECT_EQ(redraws, c.redraws) << c.name;
    EXPECT_EQ(hook_calls, c.bool_hook || c.result_hook ? 1 : 0) << c.name;
    // What was not taken stays queued for the next pump.
    EXPECT_EQ(host.has_pending(), c.redraws == 0) << c.name;
  }
}

TEST(FramePump, FakeWindowReportsWhatAPollWouldFind) {
  // The runner answers "nothing waiting" from has_pending, so it must agree
  // with poll_message for posted records and for injected events alike.
  FakeWindow host;
  platform::MessageRecord record;
  EXPECT_FALSE(host.has_pending());
  EXPECT_FALSE(host.poll_message(record));
  host.post_message({platform::WM_PAINT, 0, 0});
  EXPECT_TRUE(host.has_pending());
  EXPECT_TRUE(host.poll_message(record));
  EXPECT_EQ(record.message, platform::WM_PAINT);
  EXPECT_FALSE(host.has_pending());
  host.inject(platform::window_event(platform::WindowEvent::Kind::kFocusGained));
  EXPECT_TRUE(host.has_pending());
  EXPECT_TRUE(host.poll_message(record));
  while (host.poll_message(record)) {
  }
  EXPECT_FALSE(host.has_pending());
}

struct CountingTask : IAppTask {
  explicit CountingTask(uint32_t interval) : IAppTask(interval, false) {}
  void Execute() override { ++runs; }
  int runs = 0;
};

TEST(FramePump, EmptyTaskListStaysQuietUntilATaskIsAdded) {
  ManualClock clock(100);
  CAppTask list(clock);
  list.Run();
  EXPECT_TRUE(list.IsQuiet());
  clock.set(5000);
  EXPECT_TRUE(list.IsQuiet());
  auto* task = new CountingTask(0);
  list.Add(task);
  EXPECT_FALSE(list.IsQuiet());
  list.Run();
  EXPECT_EQ(task->runs, 1);
  // Removing it (the list does not delete on Remove) ends any quiet span too.
  clock.set(5001);
  list.Run();
  EXPECT_EQ(task->runs, 2);
  list.Remove(task);
  EXPECT_FALSE(list.IsQuiet());
  list.Run();
  EXPECT_TRUE(list.IsQuiet());
  delete task;
}

}  // namespace

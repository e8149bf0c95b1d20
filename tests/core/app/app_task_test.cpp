#include "core/app/app_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/headless/manual_clock.h"

namespace {

using platform::headless::ManualClock;

struct ProbeTask : IAppTask {
  ProbeTask(uint32_t interval, bool not_owned, int* deaths = nullptr)
      : IAppTask(interval, not_owned), deaths(deaths) {}
  ~ProbeTask() override {
    if (deaths) ++*deaths;
  }
  void Execute() override {
    ++runs;
    if (on_execute) on_execute();
  }
  int runs = 0;
  int* deaths;
  std::function<void()> on_execute;
};

TEST(AppTask, RunsWhenTheIntervalHasPassed) {
  // Interval 15: due on the first frame that starts more than 15 ms after the
  // end of the previous run. `advance_in_run` moves the clock inside Execute,
  // so the next interval counts from the end of the run.
  struct Case {
    const char* name;
    uint32_t interval;
    uint32_t start;
    uint32_t advance_in_run;
    std::vector<uint32_t> frame_times;
    std::vector<int> runs_after_each;
  } cases[] = {
      {"new task runs at once", 15, 100, 0, {100, 110, 115, 116, 131, 132}, {1, 1, 1, 2, 2, 3}},
      {"interval 0, same ms", 0, 50, 0, {50, 50, 51, 51, 52}, {1, 1, 2, 2, 3}},
      {"clock at 0 is not past a new task", 0, 0, 0, {0, 0, 1}, {0, 0, 1}},
      {"end of run counts", 15, 100, 10, {100, 120, 125, 126}, {1, 1, 1, 2}},
      {"across the 32-bit wrap", 15, 0xFFFFFFF0u, 0, {0xFFFFFFF0u, 0xFFFFFFFFu, 0u, 5u, 20u},
       {1, 1, 2, 2, 3}},
  };
  for (const Case& c : cases) {
    ManualClock clock(c.start);
    CAppTask list(clock);
    auto* task = new ProbeTask(c.interval, false);
    task->on_execute = [&] { clock.advance(c.advance_in_run); };
    list.Add(task);
    for (size_t i = 0; i < c.frame_times.size(); ++i) {
      clock.set(c.frame_times[i]);
      list.Run();
      EXPECT_EQ(task->runs, c.runs_after_each[i]) << c.name << " at frame " << i;
    }
  }
}

TEST(AppTask, WrapSafeDueTest) {
  // Just before the wrap "last + interval" overflows; just after it "now" is small.
  EXPECT_TRUE(CAppTask::IsDue(5, 0xFFFFFFF0u, 15));
  EXPECT_FALSE(CAppTask::IsDue(0xFFFFFFF8u, 0xFFFFFFF0u, 15));
  EXPECT_TRUE(CAppTask::IsDue(0x10, 0, 15));
  EXPECT_FALSE(CAppTask::IsDue(15, 0, 15));
}

TEST(AppTask, QuietFramesNoticeChangedTimings) {
  // Frames between runs skip the walk; a change of a task's timing, or a new
  // task, must still be seen at once.
  ManualClock clock(2000);
  CAppTask list(clock);
  auto* task = new ProbeTask(1000, false);
  list.Add(task);
  list.Run();
  EXPECT_EQ(task->runs, 1);
  clock.set(2100);
  EXPECT_TRUE(list.IsQuiet());
  list.Run();
  EXPECT_EQ(task->runs, 1);
  task->SetInterval(50);
  EXPECT_FALSE(list.IsQuiet());
  list.Run();
  EXPECT_EQ(task->runs, 2);
  auto* fresh = new ProbeTask(0, false);
  list.Add(fresh);
  clock.set(2101);
  list.Run();
  EXPECT_EQ(fresh->runs, 1);
  EXPECT_EQ(task->runs, 2);
}

TEST(AppTask, AddRemoveAndOwnership) {
  ManualClock clock(0);
  int deaths = 0;
  auto* owned = new ProbeTask(0, false, &deaths);
  ProbeTask kept(0, true, &deaths);
  {
    CAppTask list(clock);
    list.Add(owned);
    list.Add(owned);
    list.AddList({&kept, owned});
    EXPECT_EQ(list.GetCount(), 2u);
    ProbeTask stranger(0, true);
    list.Remove(&stranger);  // not listed: nothing happens
    EXPECT_EQ(list.GetCount(), 2u);
    list.Clear();
    EXPECT_EQ(deaths, 1);  // only the owned task
    EXPECT_EQ(list.GetCount(), 0u);
    list.Add(&kept);
    list.Add(owned = new ProbeTask(0, false, &deaths));
    list.RemoveList({owned});
    EXPECT_FALSE(list.Contains(owned));
    list.Add(owned);
  }
  EXPECT_EQ(deaths, 2);  // the destructor deleted the second owned task, not `kept`
  EXPECT_EQ(kept.runs, 0);
}

TEST(AppTask, WalkSurvivesChangesMadeByTasks) {
  ManualClock clock(10);
  CAppTask list(clock);
  auto* a = new ProbeTask(0, false);
  auto* b = new ProbeTask(0, false);
  auto* c = new ProbeTask(0, false);
  int c_deaths = 0;
  c->deaths = &c_deaths;
  list.Add(a);
  list.Add(b);
  list.Add(c);
  // a removes itself, b deletes the next task, and a task is added mid-walk.
  auto* late = new ProbeTask(0, false);
  a->on_execute = [&] {
    list.Remove(a);
    list.Add(late);  // re-entrant lock: no deadlock
  };
  b->on_execute = [&] {
    list.Remove(c);
    delete c;
  };
  list.Run();
  EXPECT_EQ(a->runs, 1);
  EXPECT_EQ(b->runs, 1);
  EXPECT_EQ(c_deaths, 1);
  EXPECT_EQ(late->runs, 1);  // appended during the walk: reached like a linked list
  EXPECT_EQ(list.GetCount(), 2u);
  delete a;

  // A task that clears the whole list ends the walk cleanly.
  b->on_execute = nullptr;
  ProbeTask clearer(0, true);
  clearer.on_execute = [&] { list.Clear(); };
  list.Add(&clearer);
  clock.advance(1);
  list.Run();
  EXPECT_EQ(list.GetCount(), 0u);
}

}  // namespace

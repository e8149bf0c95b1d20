/*
 * Runs the reentrant lock and the events against real threads, with short sleeps that let the
 * other threads reach their blocking call before the state is checked. Results come back through
 * atomics or futures, and the threads are joined before the final counts are read. Event waits
 * carry a timeout in milliseconds, so a lost wake-up shows as a failed expectation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/base/critical_section.h"
#include "core/base/event.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// True when another thread can take and release the lock within a second.
bool free_for_another_thread(ICriticalSection& lock) {
  // The probe needs its own thread: the lock is reentrant, so the owner's Enter would succeed even
  // while it is still held.
  auto other = std::async(std::launch::async, [&lock] {
    lock.Enter();
    lock.Leave();
  });
  return other.wait_for(1s) == std::future_status::ready;
}

TEST(CriticalSection, ReentersAndExcludesOtherThreads) {
  CCriticalSection lock;
  lock.Enter();
  lock.Enter();
  std::atomic<bool> entered{false};
  std::thread other([&] {
    lock.Enter();
    entered = true;
    lock.Leave();
  });
  // Time for the thread to reach Enter. A late start cannot fail the test, since entered stays
  // false either way.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(entered);
  lock.Leave();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(entered);  // still held once
  lock.Leave();
  other.join();
  EXPECT_TRUE(entered);
}

TEST(CriticalSection, GuardLeavesWhenAnExceptionPasses) {
  CCriticalSection lock;
  try {
    lock.Enter();
    // The guard takes over a lock already entered. If it entered again, one Leave during unwinding
    // would still leave the lock held and the probe below would fail.
    LockGuardRelease guard(lock);
    throw std::runtime_error("failure inside the lock");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(free_for_another_thread(lock));
}

TEST(Event, ManualResetWakesEveryWaiterAndStaysSet) {
  CEvent event;
  event.create(/*manual_reset=*/true, /*initially_set=*/false);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      if (event.wait(5000)) ++woken;
    });
  }
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(woken, 0);
  EXPECT_TRUE(event.set());
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(woken, 3);
  EXPECT_TRUE(event.wait(0));
  EXPECT_TRUE(event.reset());
  EXPECT_FALSE(event.wait(0));
}

TEST(Event, AutoResetWakesOneWaiter) {
  CEvent event;
  event.create(/*manual_reset=*/false, /*initially_set=*/false);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i) {
    waiters.emplace_back([&] {
      // One set releases one waiter; the other must time out before join returns, so 300 ms bounds
      // the test yet outlasts the 30 ms sleep.
      if (event.wait(300)) ++woken;
    });
  }
  std::this_thread::sleep_for(30ms);
  event.set();
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(woken, 1);
  EXPECT_FALSE(event.wait(0));  // taken by the waiter

  CEvent initially;
  initially.create(false, true);
  // The first poll consumes the initial set state, so the second finds it clear.
  EXPECT_TRUE(initially.wait(0));
  EXPECT_FALSE(initially.wait(0));
}

TEST(Event, TimeOutsNullEventsAndWaitAny) {
  CEvent none;
  EXPECT_FALSE(none.set());
  EXPECT_FALSE(none.wait(10));

  CEvent a, b;
  a.create(true, false);
  b.create(false, false);
  const auto start = Clock::now();
  EXPECT_FALSE(a.wait(40));
  EXPECT_GE(Clock::now() - start, 40ms);

  CEvent* const both[] = {&a, &b};
  EXPECT_EQ(CEvent::wait_any(both, 0), -1);
  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    b.set();
  });
  EXPECT_EQ(CEvent::wait_any(both, 5000), 1);
  setter.join();
  EXPECT_FALSE(b.wait(0));  // auto reset: taken by wait_any
  a.set();
  b.set();
  EXPECT_EQ(CEvent::wait_any(both, 0), 0);  // the first set one, in the order given
  EXPECT_EQ(CEvent::wait_any(both, 0), 0);  // manual: still set
  // Event a is still set here, so -1 shows that a null event fails the whole call instead of being
  // skipped.
  CEvent* const with_null[] = {&a, &none};
  EXPECT_EQ(CEvent::wait_any(with_null, 0), -1);
}

TEST(Event, ClosedWhileWaited) {
  CEvent event;
  event.create(true, false);
  auto waiter = std::async(std::launch::async, [&] { return event.wait(100); });
  std::this_thread::sleep_for(20ms);
  // Closes about 20 ms into a 100 ms wait; the waiter must report false, not a signal.
  event.close();
  EXPECT_FALSE(waiter.get());
  EXPECT_FALSE(event.is_created());
}

}  // namespace

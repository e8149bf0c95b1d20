#pragma once
// Periodic tasks: work that goes on every few milliseconds whatever run object
// is on top (sprite animations, script tasks, the idle cursor, music under a
// voice). The application owns one CAppTask and runs it at the start of every
// frame; there is no timer thread.
//
// Ownership: the list deletes a task on Clear and on its own destruction unless
// the task is marked not owned; Remove never deletes. Main thread; the lock is
// re-entrant so a task's Execute may add, remove or clear tasks while the list
// runs, and the walk stays valid whatever it changes.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.h"

class IAppTask {
 public:
  // Bumped by every change of a task's timing, so a task list knows its cached
  // "nothing is due before" time is stale.
  static std::atomic<uint64_t>& TimingEpoch() { return s_timing_epoch; }

  explicit IAppTask(uint32_t interval_ms = 0, bool not_owned = false)
      : m_interval(interval_ms), m_not_owned(not_owned) {}
  IAppTask(const IAppTask&) = delete;
  IAppTask& operator=(const IAppTask&) = delete;
  virtual ~IAppTask() = default;

  // The periodic work.
  virtual void Execute() = 0;

  uint32_t GetLastRunTime() const { return m_last_run; }
  void SetLastRunTime(uint32_t ms) {
    m_last_run = ms;
    TimingEpoch().fetch_add(1, std::memory_order_relaxed);
  }
  uint32_t GetInterval() const { return m_interval; }
  void SetInterval(uint32_t ms) {
    m_interval = ms;
    TimingEpoch().fetch_add(1, std::memory_order_relaxed);
  }
  bool IsNotOwned() const { return m_not_owned; }
  void SetNotOwned(bool not_owned) { m_not_owned = not_owned; }

 private:
  friend class CAppTask;
  // A list's walk noting that the task has just run: the last run moves to the
  // present, which only makes the task due later, so every list's cached quiet
  // span stays true and the epoch need not move (the walking list recomputes
  // its own span afterwards).
  void RecordRun(uint32_t now_ms) { m_last_run = now_ms; }

  static inline std::atomic<uint64_t> s_timing_epoch{0};
  // Written only through the setters, which keep the lists' caches honest.
  uint32_t m_last_run = 0;  // 0 for a new task, so it is due on its first frame
  uint32_t m_interval;
  bool m_not_owned;
};

class CAppTask {
 public:
  // `clock` is the engine clock; it must outlive the list.
  explicit CAppTask(const platform::Clock& clock);
  CAppTask(const CAppTask&) = delete;
  CAppTask& operator=(const CAppTask&) = delete;
  virtual ~CAppTask();

  virtual void AddList(const std::vector<IAppTask*>& tasks);
  // Appends the task unless it is listed already.
  virtual void Add(IAppTask* task);
  virtual void RemoveList(const std::vector<IAppTask*>& tasks);
  // Unlinks the task; it is not deleted. An unlisted task changes nothing.
  virtual void Remove(IAppTask* task);
  // Deletes every owned task, then empties the list.
  virtual void Clear();
  // Runs every due task once, in list order.
  virtual void Run();
  virtual void Lock();
  virtual void Unlock();

  // True when the last walk proved that no listed task can be due now (see
  // below); Run is then a no-op. Cheap enough to ask before every Run.
  bool IsQuiet() const {
    return m_quiet_epoch.load(std::memory_order_acquire) ==
               IAppTask::TimingEpoch().load(std::memory_order_relaxed) &&
           static_cast<uint32_t>(m_reader.now_ms() - m_quiet_base.load(std::memory_order_relaxed)) <=
               m_quiet_span.load(std::memory_order_relaxed);
  }

  bool Contains(const IAppTask* task) const;
  size_t GetCount() const;

  // Due when more than `interval` ms have passed since the last run. Written as
  // an elapsed-time difference so it stays right across the 32-bit wrap of the
  // clock, where "last + interval < now" would run a task every frame just
  // before the wrap and stop it for weeks just after.
  static bool IsDue(uint32_t now, uint32_t last_run, uint32_t interval) {
    return static_cast<uint32_t>(now - last_run) > interval;
  }

 private:
  struct Entry {
    IAppTask* task;
    uint64_t serial;  // increases with every insertion, so the list is sorted by it
  };
  void DeleteOwned();
  // A change of the list counts as a change of timing: it makes every list's
  // quiet span stale, which costs at most one extra walk.
  void Changed() { IAppTask::TimingEpoch().fetch_add(1, std::memory_order_relaxed); }
  // After a walk: the time until which no listed task can be due, or none.
  void RememberQuietTime();

  // The same clock for the quiet check, read without a call where it can be.
  platform::ClockReader m_reader;
  std::vector<Entry> m_entries;
  uint64_t m_next_serial = 1;
  mutable std::recursive_mutex m_lock;

  // Most frames find no task due. The last walk leaves the span from its end
  // during which that is certain (while neither the list nor any task's timing
  // changed: the timing epoch counts both), so such frames skip the walk and
  // its lock with two compares. Atomics, because the check runs before the
  // lock is taken.
  static constexpr uint64_t kNoQuietSpan = UINT64_MAX;  // an epoch never reached
  std::atomic<uint64_t> m_quiet_epoch{kNoQuietSpan};
  std::atomic<uint32_t> m_quiet_base{0};
  std::atomic<uint32_t> m_quiet_span{0};
};

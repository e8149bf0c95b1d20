#pragma once
// A clock that only moves when told to: the headless runner advances it once per
// frame, so a run is the same every time. Its local time is a fixed epoch
// (2026-01-01 00:00:00 unless set) plus the clock's reading, so saved dates
// repeat too. Thread-safe.
#include <atomic>

#include "platform/clock.h"

namespace platform::headless {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(uint32_t start_ms = 0, bool sleep_advances = false)
      : m_now(start_ms), m_sleep_advances(sleep_advances) {}

  uint32_t now_ms() const override { return m_now.load(std::memory_order_acquire); }
  // A no-op unless the clock was made to advance on sleep.
  void sleep_ms(uint32_t ms) override {
    if (m_sleep_advances) advance(ms);
  }

  const std::atomic<uint32_t>* reading_word() const override { return &m_now; }

  LocalDateTime local_time() const override {
    return local_time_of(m_epoch.load(std::memory_order_acquire) + now_ms() / 1000);
  }
  // The local time at reading 0, in the seconds of parse_local_time.
  void set_local_epoch(int64_t seconds) { m_epoch.store(seconds, std::memory_order_release); }

  // 2026-01-01 00:00:00.
  static constexpr int64_t kDefaultLocalEpoch = 1767225600;

  void advance(uint32_t ms) { m_now.fetch_add(ms, std::memory_order_acq_rel); }
  void set(uint32_t ms) { m_now.store(ms, std::memory_order_release); }

 private:
  std::atomic<uint32_t> m_now;
  bool m_sleep_advances;
  std::atomic<int64_t> m_epoch{kDefaultLocalEpoch};
};

}  // namespace platform::headless

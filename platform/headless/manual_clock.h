#pragma once
// A clock that only moves when told to: the headless runner advances it once per
// frame, so a run is the same every time. Thread-safe.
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

  void advance(uint32_t ms) { m_now.fetch_add(ms, std::memory_order_acq_rel); }
  void set(uint32_t ms) { m_now.store(ms, std::memory_order_release); }

 private:
  std::atomic<uint32_t> m_now;
  bool m_sleep_advances;
};

}  // namespace platform::headless

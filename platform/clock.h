#pragma once
// The engine clock: 32-bit milliseconds that wrap around, as every timer in the
// engine expects. Compare elapsed time as uint32_t(now - start) >= duration.
#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps after about 49 days.
  virtual uint32_t now_ms() const = 0;
  // Pauses the calling thread; a manual clock may advance itself instead.
  virtual void sleep_ms(uint32_t ms) = 0;
  // A clock whose reading is one atomic word may offer it, so that a reader on
  // a hot path can load it directly instead of calling now_ms (the word must
  // always hold what now_ms answers and live as long as the clock). Null for
  // clocks that compute their reading.
  virtual const std::atomic<uint32_t>* reading_word() const { return nullptr; }
};

// Reads a clock through its reading word when it offers one: what a hot path
// keeps once and reads every frame.
class ClockReader {
 public:
  explicit ClockReader(const Clock& clock) : m_clock(&clock), m_word(clock.reading_word()) {}
  uint32_t now_ms() const {
    return m_word ? m_word->load(std::memory_order_acquire) : m_clock->now_ms();
  }

 private:
  const Clock* m_clock;
  const std::atomic<uint32_t>* m_word;
};

// True once `duration` milliseconds have passed since `start`, across a wrap of the clock.
inline bool elapsed_at_least(uint32_t now, uint32_t start, uint32_t duration) {
  return static_cast<uint32_t>(now - start) >= duration;
}

// A clock that reads CLOCK_MONOTONIC, counting from its construction.
class MonotonicClock final : public Clock {
 public:
  MonotonicClock();
  uint32_t now_ms() const override;
  void sleep_ms(uint32_t ms) override;

 private:
  uint64_t m_start_ms;
};

}  // namespace platform

#pragma once
// The engine clock: 32-bit milliseconds that wrap around, as every timer in the
// engine expects. Compare elapsed time as uint32_t(now - start) >= duration.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// A local calendar date and time, as save files stamp it.
struct LocalDateTime {
  int32_t year = 0;
  int32_t month = 0;   // 1-12
  int32_t day = 0;     // 1-31
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

// The system's local time now.
LocalDateTime system_local_time();
// "YYYY-MM-DD HH:MM:SS" as seconds of a local calendar counted like Unix time
// (no time zone); nothing for any other text or an impossible date.
std::optional<int64_t> parse_local_time(std::string_view text);
// The calendar date and time of such seconds.
LocalDateTime local_time_of(int64_t seconds);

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
  // The local date and time: the system's, unless the clock keeps its own.
  virtual LocalDateTime local_time() const { return system_local_time(); }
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

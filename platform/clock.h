#pragma once
// The engine clock: 32-bit milliseconds that wrap around, as every timer in the
// engine expects. Compare elapsed time as uint32_t(now - start) >= duration.
#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps after about 49 days.
  virtual uint32_t now_ms() const = 0;
  // Pauses the calling thread; a manual clock may advance itself instead.
  virtual void sleep_ms(uint32_t ms) = 0;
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

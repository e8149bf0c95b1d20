#include "platform/clock.h"

#include <time.h>

namespace platform {
namespace {

uint64_t monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

MonotonicClock::MonotonicClock() : m_start_ms(monotonic_ms()) {}

uint32_t MonotonicClock::now_ms() const { return static_cast<uint32_t>(monotonic_ms() - m_start_ms); }

void MonotonicClock::sleep_ms(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace platform

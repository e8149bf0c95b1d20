/*
 * Reads the monotonic clock for engine timing and the system calendar for dates. Timer readings
 * are kept in 64 bits and narrowed at the last moment. parse_local_time and local_time_of are
 * inverse conversions that treat a local date as if it were UTC, so neither depends on the
 * machine's time zone; system_local_time does.
 */
#include "platform/clock.h"

#include <time.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

uint64_t monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

MonotonicClock::MonotonicClock() : m_start_ms(monotonic_ms()) {}

// Subtracting in 64 bits and then narrowing gives a reading that wraps to 0 after 2^32 ms.
uint32_t MonotonicClock::now_ms() const { return static_cast<uint32_t>(monotonic_ms() - m_start_ms); }

void MonotonicClock::sleep_ms(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // A signal can end nanosleep early; it then writes the time left into ts, and the loop sleeps
  // that rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

LocalDateTime system_local_time() {
  const time_t now = time(nullptr);
  tm parts{};
  localtime_r(&now, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::optional<int64_t> parse_local_time(std::string_view text) {
  // Exactly "YYYY-MM-DD HH:MM:SS", digits where digits belong.
  if (text.size() != 19) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The separator expected at this position, or 0 where a digit belongs.
    const char sep = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : 0;
    if (sep != 0 ? c != sep : (c < '0' || c > '9')) return std::nullopt;
  }
  // std::stoi meets nothing but digits here, since the loop above has refused everything else.
  const auto number = [&](size_t at, size_t length) { return std::stoi(std::string(text.substr(at, length))); };
  tm parts{};
  parts.tm_year = number(0, 4) - 1900;
  parts.tm_mon = number(5, 2) - 1;
  parts.tm_mday = number(8, 2);
  parts.tm_hour = number(11, 2);
  parts.tm_min = number(14, 2);
  parts.tm_sec = number(17, 2);
  // timegm rewrites its argument, so it gets a copy and the typed fields stay for the comparison:
  // second 60 comes back as second 0 of the next minute and is refused.
  tm check = parts;
  const time_t seconds = timegm(&check);
  // timegm moves impossible fields on (Feb 30 -> Mar 2): those are refused.
  if (check.tm_year != parts.tm_year || check.tm_mon != parts.tm_mon ||
      check.tm_mday != parts.tm_mday || check.tm_hour != parts.tm_hour ||
      check.tm_min != parts.tm_min || check.tm_sec != parts.tm_sec) {
    return std::nullopt;
  }
  return static_cast<int64_t>(seconds);
}

LocalDateTime local_time_of(int64_t seconds) {
  const time_t value = static_cast<time_t>(seconds);
  tm parts{};
  gmtime_r(&value, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace platform

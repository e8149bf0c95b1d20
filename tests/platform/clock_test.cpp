// The local time of the clocks: the text form the runner takes, and a manual
// clock's local time moving on with its reading from a fixed epoch.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/headless/manual_clock.h"

namespace {

using platform::LocalDateTime;

// Accepted texts are checked by turning the parsed value back into calendar fields, so a parser
// that merely returned something would not pass.
TEST(LocalTime, TheTextFormAndItsRefusals) {
  const auto epoch = platform::parse_local_time("2024-05-01 12:00:00");
  ASSERT_TRUE(epoch.has_value());
  EXPECT_EQ(platform::local_time_of(*epoch), (LocalDateTime{2024, 5, 1, 12, 0, 0}));
  EXPECT_EQ(platform::parse_local_time("2026-01-01 00:00:00"),
            platform::headless::ManualClock::kDefaultLocalEpoch);
  EXPECT_EQ(platform::local_time_of(*platform::parse_local_time("2024-02-29 23:59:59")),
            (LocalDateTime{2024, 2, 29, 23, 59, 59}));
  // Each text breaks one rule of the form: no time, a T between the parts, a one-digit month, a
  // letter among the digits, 29 February outside a leap year, then month 13, hour 24 and minute
  // 60. The last has a leading blank but still 19 characters, so a length check alone would let it
  // through.
  for (const char* bad : {"", "2024-05-01", "2024-05-01T12:00:00", "2024-5-01 12:00:00",
                          "2024-05-01 12:00:0x", "2023-02-29 00:00:00", "2024-13-01 00:00:00",
                          "2024-05-01 24:00:00", "2024-05-01 12:60:00", " 2024-05-01 12:00:0"}) {
    EXPECT_FALSE(platform::parse_local_time(bad).has_value()) << bad;
  }
}

TEST(LocalTime, AManualClockCountsFromItsEpoch) {
  platform::headless::ManualClock clock(0);
  EXPECT_EQ(clock.local_time(), (LocalDateTime{2026, 1, 1, 0, 0, 0}));
  clock.set_local_epoch(*platform::parse_local_time("2024-12-31 23:59:58"));
  // 1999 ms counts as one whole second: the fraction is cut, not rounded.
  clock.set(1999);
  EXPECT_EQ(clock.local_time(), (LocalDateTime{2024, 12, 31, 23, 59, 59}));
  clock.set(2000);
  EXPECT_EQ(clock.local_time(), (LocalDateTime{2025, 1, 1, 0, 0, 0}));
}

}  // namespace

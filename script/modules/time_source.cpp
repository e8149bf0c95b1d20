/*
 * Reads the local date and time through one replaceable source: GetTimeSource answers the
 * installed pointer, or the built-in system clock while that pointer is null.
 */
#include "script/modules/time_source.h"

#include <ctime>

namespace script {

namespace {

class SystemTimeSource : public TimeSource {
 public:
  LocalTime Now() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    LocalTime t;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.day_of_week = local.tm_wday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    // Cut, not rounded: 1,999,999 ns gives 1.
    t.milliseconds = static_cast<int32_t>(now.tv_nsec / 1000000);
    return t;
  }
};

SystemTimeSource g_system_source;
TimeSource* g_source = nullptr;

}  // namespace

TimeSource& GetTimeSource() { return g_source ? *g_source : g_system_source; }

void SetTimeSource(TimeSource* source) { g_source = source; }

}  // namespace script

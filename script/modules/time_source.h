#pragma once
// The local date and time as the date module reads it. The engine reads the
// system's wall clock in the local time zone; tests install a source of their
// own so a known day and time can be checked.
//
// Threading: main thread only (the installed source is a plain pointer).
#include <cstdint>

namespace script {

struct LocalTime {
  int32_t year = 0;
  int32_t month = 0;         // 1-12
  int32_t day = 0;           // day of the month, 1-31
  int32_t day_of_week = 0;   // 0 = Sunday
  int32_t hour = 0;          // 0-23
  int32_t minute = 0;        // 0-59
  int32_t second = 0;        // 0-59 (60 on a leap second)
  int32_t milliseconds = 0;  // 0-999
};

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual LocalTime Now() = 0;
};

// The source in use: the installed one, or the system's local time.
TimeSource& GetTimeSource();
// Installs `source` (not owned; it must outlive its use), or the system's
// source again with null.
void SetTimeSource(TimeSource* source);

}  // namespace script

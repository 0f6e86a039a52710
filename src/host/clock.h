#pragma once

namespace kestrl::host {

// A calendar date of the host's local time zone.
struct CivilDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

// A moment of the host's local time zone: its date and the time of day.
struct LocalTime {
  CivilDate date;
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 60 (a leap second)
};

// The host's calendar and clock. Each call reads them anew.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual CivilDate today() = 0;
  virtual LocalTime now() = 0;
};

}  // namespace kestrl::host

#pragma once

namespace kestrl::host {

// A calendar date of the host's local time zone.
struct CivilDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

// The host's calendar. Each call reads the date anew.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual CivilDate today() = 0;
};

}  // namespace kestrl::host

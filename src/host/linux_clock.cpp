/*
 * Turns the current time into a local date, undoing tm's 1900-based year and zero-based month.
 */
#include "host/linux_clock.h"

#include <ctime>

namespace kestrl::host {

CivilDate LinuxClock::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace kestrl::host

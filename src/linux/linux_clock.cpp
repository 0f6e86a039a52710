#include "linux/linux_clock.h"

#include <ctime>

namespace kestrl::linux {

// The date of a run after January 2038: on 32-bit machines the build asks
// for a 64-bit time.
static_assert(sizeof(std::time_t) == 8, "a time of 64 bits (_TIME_BITS=64)");

host::CivilDate LinuxClock::today() { return now().date; }

host::LocalTime LinuxClock::now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
          local.tm_hour,
          local.tm_min,
          local.tm_sec};
}

}  // namespace kestrl::linux

/*
 * Gives the local date and time, to the second, from GetLocalTime; today() is now() without the
 * time.
 */
#include "windows/windows_clock.h"

#include "windows/windows_api.h"

namespace kestrl::windows {

host::CivilDate WindowsClock::today() { return now().date; }

host::LocalTime WindowsClock::now() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return {{now.wYear, now.wMonth, now.wDay}, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace kestrl::windows

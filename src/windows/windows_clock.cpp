/*
 * Asks Windows for the local time and keeps only the date.
 */
#include "windows/windows_clock.h"

#include "windows/windows_api.h"

namespace kestrl::windows {

host::CivilDate WindowsClock::today() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay};
}

}  // namespace kestrl::windows

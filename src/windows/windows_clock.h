#pragma once

#include "host/clock.h"

namespace kestrl::windows {

// The date and time of the local time zone (GetLocalTime).
class WindowsClock final : public host::Clock {
 public:
  host::CivilDate today() override;
  host::LocalTime now() override;
};

}  // namespace kestrl::windows

#pragma once

#include "host/clock.h"

namespace kestrl::windows {

// The date of the local time zone (GetLocalTime).
class WindowsClock final : public host::Clock {
 public:
  host::CivilDate today() override;
};

}  // namespace kestrl::windows

#pragma once

#include "base/clock.h"

namespace kestrl::host {

// The local date of the host's clock and time zone.
class LinuxClock final : public Clock {
 public:
  CivilDate today() override;
};

}  // namespace kestrl::host

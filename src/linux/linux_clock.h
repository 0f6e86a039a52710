#pragma once

#include "host/clock.h"

namespace kestrl::linux {

// The local date and time of the host's clock and time zone.
class LinuxClock final : public host::Clock {
 public:
  host::CivilDate today() override;
  host::LocalTime now() override;
};

}  // namespace kestrl::linux

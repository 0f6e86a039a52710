#pragma once

#include "host/identity.h"

namespace kestrl::linux {

// The board's owner taken on through setgroups, setgid and setuid, each
// checked: a run as root never goes on as root by mistake.
class LinuxIdentity final : public host::Identity {
 public:
  host::HostResult<host::RunsAs> takeOnBoardOwner() override;
};

}  // namespace kestrl::linux

#pragma once

#include "host/identity.h"

namespace kestrl::linux {

class BoardDirectory;

// The board's owner taken on through setgroups, setgid and setuid, each
// checked: a run as root never goes on as root by mistake. The owner is
// found on the descriptors that `board` holds (fstat), the working
// directory and the configuration as the run began; a run that takes on
// another user lets the configuration's descriptor go, so that the user
// opens it with the user's own rights.
class LinuxIdentity final : public host::Identity {
 public:
  explicit LinuxIdentity(BoardDirectory& board) : board_(board) {}
  host::HostResult<host::RunsAs> takeOnBoardOwner() override;

 private:
  BoardDirectory& board_;
};

}  // namespace kestrl::linux

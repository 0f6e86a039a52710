#pragma once

#include <string>

#include "host/host_failure.h"

namespace kestrl::host {

// Whom a run goes as, when it took on another user.
struct RunsAs {
  std::string user;     // the user's name, or its number when it has none
  std::string ownerOf;  // the directory or file that user owns
  std::string home;     // the user's home directory from its account; empty: none known
  bool switched() const { return !user.empty(); }
};

// The user a run goes as. A run by the superuser of a board that belongs to
// another user takes on that user, so that nothing the board's user writes
// (a line naming a file, a link) reaches a file that user could not.
class Identity {
 public:
  virtual ~Identity() = default;
  // When the process runs as the superuser and the working directory, or
  // else the configuration file in it as found (a link or a file), belongs
  // to another user (the very directory and file that the run then reads
  // through, not their names looked up again), takes on that user for
  // good: that user's supplementary groups (from its account; only the
  // owner's group when it has none), its group, then the user. Gives whom
  // it took on (with the home directory its account gives), or an empty
  // RunsAs when the process stays as it is. A call that fails is
  // AccessRefused, and the run must then read nothing of the board.
  virtual HostResult<RunsAs> takeOnBoardOwner() = 0;
};

}  // namespace kestrl::host

#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

namespace kestrl::files {

// The host directories that drive letters stand for (KESTRL_DRIVE_C to
// KESTRL_DRIVE_Z), as absolute host paths. Unset, a letter is the host's own
// drive where the host has drive letters; elsewhere C: is the root "/" and
// another letter is no drive at all.
struct DriveMap {
  std::array<std::string, 26> roots;  // by letter, A to Z; empty: not set

  const std::string& rootOf(char letter) const {
    return roots[static_cast<std::size_t>(letter - 'A')];
  }
};

// A file name formed by the name rules. Each drive has a current directory,
// as in DOS. The working directory is on the set drive whose directory holds
// it (else on C:), which is the drive of a name without a letter; that
// drive's current directory is the working directory, every other drive's is
// its root. A name with a leading separator starts at its drive's root, any
// other in the drive's current directory. A set drive's directory is its
// root, which no name leaves: ".." stops there. C: unset is the host's root
// "/", and a working directory outside every set drive is then on C:; with
// C: set, such a working directory is on no drive: a name without a letter
// or a leading separator is in it, from the host's root as with C: unset,
// and C:'s current directory is its root.
struct FullName {
  char drive = 'C';
  host::PathStyle style = host::PathStyle::Posix;
  // The host's root the name starts from: "/", or on Windows "C:\" and the
  // like.
  std::string hostRoot = "/";
  // Components from the host's root. The first `workingPrefix` come from the
  // host (the working directory, or the directory that the drive stands for)
  // and are the host's own spelling; the rest were given, upper case and cut
  // to 8.3. The first `rootPrefix` are the drive's root, which ".." does not
  // climb above.
  std::vector<std::string> components;
  std::size_t workingPrefix = 0;
  std::size_t rootPrefix = 0;
  // The directory that the drive stands for, when it is set (or the host's
  // own drive root, which must be there).
  std::string driveRoot;
  // The drive stands for a host directory (a drive setting names it).
  bool driveSet = false;
  // A name without a letter from a working directory on no drive: in the
  // working directory, on no drive, its DOS name the host path.
  bool noDrive = false;

  // The name as the board writes it, "C:\BOARD\USERS.DAT": from the drive's
  // root where it starts there, else from the host's root, the host's own
  // components too in upper case; on no drive, the host path.
  std::string dosName() const;
  // The host path "/BOARD/USERS.DAT" (on Windows "C:\BOARD\USERS.DAT")
  // before any matching of case.
  std::string hostPath() const;
};

// Whether `workingDirectory` is on no drive: C: is set, and neither it nor
// any other set drive's directory holds it (nor is it on a drive of the
// host's own).
bool onNoDrive(std::string_view workingDirectory, const DriveMap& drives, host::PathStyle style);

// Forms the full name of `name`. Throws RunError 64 for a name the rules
// refuse (a ".." above the drive's root among them) and 68 for a device
// name (the host's own device names among them) or a drive letter that
// stands for nothing. `workingDirectory` is an absolute host path in `style`.
FullName formFullName(std::string_view name, std::string_view workingDirectory,
                      const DriveMap& drives = {}, host::PathStyle style = host::PathStyle::Posix);

}  // namespace kestrl::files

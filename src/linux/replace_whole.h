#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "host/file_system.h"

namespace kestrl::linux {

// Extended attributes by name, with their values.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// A file being written anew, from its opening to its finish.
struct PendingRewrite {
  int directory = -1;         // the file's directory, open as a path
  bool ownsDirectory = true;  // else it is the working directory, which the host holds
  std::string name;           // the file's name in it
  std::string temporaryName;  // the new file's name, once it has one
  bool inPlace = false;
  bool existed = false;  // there was an old file, which is this one:
  dev_t oldDevice = 0;
  ino_t oldInode = 0;
  Attributes attributes;  // the old file's, which the new one takes over
  // In place: the screen as it is handed over, written whole at the finish
  // once it was cut or written to (else the old file stays as it is).
  std::string screen;
  bool replacing = false;
};

// Opens the old file for writing, neither cutting nor changing it (a pipe
// without a reader fails at once), and gives its status in `old`.
host::HostResult<int> openOld(const PendingRewrite& rewrite, struct stat& old);
// Creates the missing file to be written in place, never through a link.
host::HostResult<int> createInPlace(const PendingRewrite& rewrite);

// Whether the host's refusal `code` of a new file's name, of linking it or
// of the rename over the old one is one that writing in place gets round.
bool refusesReplace(int code);
// Whether the old file must be written in place though it could be
// replaced: a mount point, another user's file in a sticky directory, a
// directory that takes no names away.
bool mustWriteInPlace(int directory, const std::string& name, const struct stat& old);
// The extended attributes of the file, its access list among them, but the
// security labels; none where the file system has none.
host::HostResult<Attributes> readAttributes(int handle);
// Gives the new file the old one's owner, group, permissions and
// `attributes`; false when it does not end with all of them.
bool takeOver(int handle, const struct stat& old, const Attributes& attributes);

// A new file in the directory of `rewrite` with `mode`: unnamed where the
// file system has such files, else named beside the old one and removed
// should a signal end the run. On failure, `refusal` holds the host's code.
host::HostResult<int> createReplacement(PendingRewrite& rewrite, mode_t mode, int& refusal);
// Closes the new file (when `handle` is one) and removes its name, if any.
void dropReplacement(PendingRewrite& rewrite, int handle);

// Finishes the rewrite on `handle`: the new file, whose bytes are pushed to
// the medium, takes the old one's name (where that is refused, its bytes go
// into the old file in place); a file written in place gets the whole
// screen at once, as one write at its start, its old tail cut and the file
// pushed to the medium, with the catchable signals held. Then the directory
// is pushed to the medium. Closes `handle` and the directory
// of `rewrite` (when it owns it) whatever the result.
host::HostError finishReplace(PendingRewrite& rewrite, int handle);

}  // namespace kestrl::linux

#pragma once

#include <string>
#include <vector>

#include "files/full_name.h"
#include "files/host_errors.h"
#include "host/file_system.h"
#include "names/short_names.h"

namespace kestrl::files {

// A name as the board gives it ("C:\SRV\BOARD") and the host path it was
// found at only regardless of case ("/srv/board").
struct CaseFound {
  std::string dosName;
  std::string hostPath;
};

// A full name's host path, whether a component of it was found only
// regardless of case (and, for each such component, the name up to it and
// where it was found), and the components found by their short names.
struct HostPathMatch {
  std::string path;
  bool foundIgnoringCase = false;
  std::vector<CaseFound> foundByCase;
  std::vector<names::ShortNameFound> shortNames;
};

// The host path for a full name. Each given component is matched in its
// host directory exactly first, else regardless of the case of ASCII letters
// (the first such name in byte order); a component with no match keeps the
// upper-case spelling, under which a new file is created. On a drive that
// stands for a host directory, a component with the form of a DOS
// emulator's short name that matches neither way is the host name that has
// that short name in its directory's listing order, when one has. A
// directory that
// cannot be looked in (other than one that is missing) ends the run with the
// error of the host's failure at `step`: a name that could not be seen is
// never taken for missing.
HostPathMatch matchHostPath(const FullName& name, host::FileSystem& fileSystem, HostStep step);

}  // namespace kestrl::files

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrl {

// A file name formed by the name rules: drive C: is the host's root "/" and
// the only drive, and the working directory is the current directory of C:.
struct FullName {
  // Components from the root. The first `workingPrefix` come from the working
  // directory and are the host's own spelling; the rest were given, upper
  // case and cut to 8.3.
  std::vector<std::string> components;
  std::size_t workingPrefix = 0;

  // The name as the board writes it, "C:\BOARD\USERS.DAT".
  std::string dosName() const;
  // The host path "/BOARD/USERS.DAT" before any matching of case.
  std::string hostPath() const;
};

// Forms the full name of `name`. Throws RunError 64 for a name the rules
// refuse and 68 for a device name or a drive other than C:.
// `workingDirectory` is an absolute host path.
FullName formFullName(std::string_view name, std::string_view workingDirectory);

}  // namespace kestrl

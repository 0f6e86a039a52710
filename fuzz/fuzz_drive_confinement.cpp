// Any bytes as a file name, from a working directory inside a set drive,
// inside another drive's, or on none: a name is refused, or its host path
// lies in its drive's directory. No name, relative or rooted, leaves it. A
// name without a letter from a working directory on no drive is on no
// drive: from the host's root, as with C: unset.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "files/full_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrl;
  using namespace kestrl::files;
  if (size == 0) return 0;
  static const DriveMap drives = [] {
    DriveMap map;
    map.roots['C' - 'A'] = "/srv/dos/c";
    map.roots['D' - 'A'] = "/srv/dos/d";
    map.roots['E' - 'A'] = "/srv/dos/c/inner";
    return map;
  }();
  static constexpr std::string_view kWorking[] = {"/srv/dos/c/BOARD/MAIN", "/srv/dos/d",
                                                  "/srv/dos/c/inner/x", "/home/sysop"};
  const std::string_view working = kWorking[data[0] % 4];
  const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const FullName full = formFullName(name, working, drives);
    const std::string path = full.hostPath();
    const std::string& root = full.noDrive ? "/" : drives.rootOf(full.drive);
    if (root.empty()) __builtin_trap();
    if (path != root && !path.starts_with(root == "/" ? root : root + "/")) __builtin_trap();
    for (const std::string& component : full.components) {
      if (component == ".." || component == "." || component.empty()) __builtin_trap();
    }
  } catch (const RunError& error) {
    if (error.number() != ErrorNumber::BadFileName &&
        error.number() != ErrorNumber::DeviceUnavailable) {
      __builtin_trap();
    }
  }
  return 0;
}

// Any bytes as a DOS emulator's configuration file and as the names of a
// directory (one a line): following its mount lines never fails, and each
// short name made for the names is found again, at that name or an earlier
// one that has the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "names/autoexec_mounts.h"
#include "names/short_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrl;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  names::AutoexecMounts mounts;
  names::followAutoexec(
      bytes, "a.conf", "/home/sysop", host::PathStyle::Posix,
      [](const std::string& path) { return path.size() % 2 == 0; }, mounts);

  std::vector<std::string> listing;
  for (std::string_view rest = bytes; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    listing.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  const std::vector<std::string> names = names::shortNamesOf(listing);
  // Each look-up makes the names again: the first few are enough.
  for (std::size_t i = 0; i < names.size() && i < 32; ++i) {
    if (names[i].empty()) continue;
    if (!names::looksLikeShortName(names[i])) __builtin_trap();
    const auto found = names::findShortName(listing, names[i]);
    if (!found || *found > i || names[*found] != names[i]) __builtin_trap();
  }
  return 0;
}

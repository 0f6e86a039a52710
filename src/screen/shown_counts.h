#pragma once

#include <cstdint>
#include <string>

namespace kestrl::screen {

// Whether a count is hidden by --hide-below=hideBelow (2 to 100; 0 for
// none): from 1 to hideBelow - 1, a group small enough to name its users.
inline bool isHidden(float count, int hideBelow) {
  return count >= 1 && count < static_cast<float>(hideBelow);
}

// A count as the screens and reports show it: "<K" when it is hidden, else
// its whole number.
inline std::string shownCount(float count, int hideBelow) {
  // Built a piece at a time: GCC 12 at -O3 sees a false overlap in "<" + text.
  std::string shown;
  if (isHidden(count, hideBelow)) {
    shown = "<";
    shown += std::to_string(hideBelow);
  } else {
    shown = std::to_string(static_cast<std::int64_t>(count));
  }
  return shown;
}

}  // namespace kestrl::screen

#pragma once

namespace kestrl::screen {

// Whether a count is hidden by --hide-below=hideBelow (2 to 100; 0 for
// none): from 1 to hideBelow - 1, a group small enough to name its users.
inline bool isHidden(float count, int hideBelow) {
  return count >= 1 && count < static_cast<float>(hideBelow);
}

}  // namespace kestrl::screen

/*
 * Hands the view to write until nothing is left, dropping from its front what the kernel took.
 */
#include "linux/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace kestrl::linux {

bool writeAll(int descriptor, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(descriptor, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    // A return of 0 sets no errno, so the caller is given one here.
    if (wrote == 0) errno = ENOSPC;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace kestrl::linux

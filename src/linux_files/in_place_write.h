#pragma once

#include <string_view>

#include "host/host_failure.h"

namespace kestrl::linux {

// Writes `screen` over the old file open as `handle`, from its start.
//
// A regular file, with the catchable signals held throughout: before the
// first byte, the new length is compared with RLIMIT_FSIZE and its blocks
// are reserved (fallocate, FALLOC_FL_KEEP_SIZE); no room, no quota or a
// file too large (ENOSPC, EDQUOT, EFBIG) ends it there, the old file
// untouched, and a file system that reserves nothing is written all the
// same. The old bytes that the screen will cover are read first through
// `reader` (the same file open for reading; -1 where it may not be read).
// Then one positioned write of the whole screen, and another for what a
// short write left, until all is in; when one fails after part of the
// screen went out, the old bytes are written back and the old length put
// back before the failure is given. Then the old file's longer tail is cut
// and the file pushed to the medium; a failure there leaves the new screen
// (and the tail). A kill leaves the old screen, the new one, the new one
// followed by the old one's tail (between the write and the cut), or, on a
// medium that takes a write only in part, between two of those parts, the
// head of the new screen on the rest of the old one.
//
// A pipe or device takes the bytes as they come, signals let through. The
// first failure ends it.
host::HostError writeOver(int handle, std::string_view screen, int reader);

}  // namespace kestrl::linux

#pragma once

#include <string_view>

namespace kestrl::linux {

// Writes all of `bytes` to `descriptor`, going on after interruptions and
// short writes, and giving up on an error (false, errno telling why): for the
// console and for putting the terminal back, which must never fail the run.
// Async-signal-safe.
bool writeAll(int descriptor, std::string_view bytes) noexcept;

}  // namespace kestrl::linux

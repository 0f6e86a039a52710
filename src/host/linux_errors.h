#pragma once

#include "base/host_failure.h"

namespace kestrl::host {

// The kind of failure that a Linux error code (errno) stands for, with the
// C library's description of the code.
HostError hostErrorFor(int errorCode);

// The same for the errno of the call that just failed.
HostError lastHostError();

}  // namespace kestrl::host

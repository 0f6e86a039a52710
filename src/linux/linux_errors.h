#pragma once

#include "host/host_failure.h"

namespace kestrl::linux {

// The kind of failure that a Linux error code (errno) stands for, with the
// C library's description of the code.
host::HostError hostErrorFor(int errorCode);

// The same for the errno of the call that just failed.
host::HostError lastHostError();

}  // namespace kestrl::linux

#pragma once

#include "host/host_failure.h"
#include "windows/windows_api.h"

namespace kestrl::windows {

// The failure kind of a Windows error code (GetLastError), with Windows'
// own words for it.
host::HostError hostErrorFor(DWORD errorCode);
// The same for GetLastError().
host::HostError lastHostError();

}  // namespace kestrl::windows

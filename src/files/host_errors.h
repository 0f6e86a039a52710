#pragma once

#include "base/run_error.h"
#include "host/host_failure.h"

namespace kestrl::files {

// The file operation during which the host failed.
enum class HostStep {
  OpenReadLines,
  OpenWriteLines,
  OpenRecords,
  Read,   // reading a line or a record, taking the length
  Write,  // handing bytes over, cutting, pushing to the medium, closing
};

// The run-time error for a host failure met at `step`.
ErrorNumber errorForHost(host::HostFailure failure, HostStep step);

// True for the failures that mean the medium took fewer bytes than it was
// handed (error 61, the file closed at once).
bool meansMediumFull(host::HostFailure failure);

}  // namespace kestrl::files

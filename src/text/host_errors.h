#pragma once

#include "run/run_error.h"

namespace kestrl {

// The file operation during which the host reported an error.
enum class HostStep {
  OpenReadLines,
  OpenWriteLines,
  OpenRecords,
  Read,   // reading a line or a record, taking the length
  Write,  // handing bytes over, cutting, pushing to the medium, closing
};

// The run-time error for a host error code (errno) met at `step`.
ErrorNumber errorForHost(int hostError, HostStep step);

// True for the refusals after which a record file is tried with the next,
// narrower access (read-write, then write-only, then read-only).
bool isAccessRefusal(int hostError);

// True for the write errors that mean the medium took fewer bytes than it
// was handed (error 61, the file closed at once).
bool meansMediumFull(int hostError);

}  // namespace kestrl

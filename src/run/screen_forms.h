#pragma once

#include <string>

#include "run/command_line.h"

namespace kestrl::run {

struct StepResults;

// The bytes of the form `kind` of the display screen that the steps wrote
// (their configuration, counts and run date in `results`), with counts from
// 1 to hideBelow - 1 hidden. Failures are those of the texts.
std::string formBytes(FormKind kind, const StepResults& results, int hideBelow);

}  // namespace kestrl::run

#pragma once

#include <span>
#include <string_view>

#include "steps/run_steps.h"

namespace kestrl::run {

// The program, as the command line asks. No argument: the whole run (banner,
// configuration, scan of the user file, progress line, display screen); a
// failure ends it with the numbered report, every file closed, and the key
// wait when the console is interactive. --check: the dry run. --help and
// --version print their text; any other argument is a mistake, told on the
// standard error. Gives the exit status: 0, or the number of the error that
// ended the run; --check as it says; 2 for a mistake.
int runProgram(steps::Host& host, std::span<const std::string_view> arguments = {});

}  // namespace kestrl::run

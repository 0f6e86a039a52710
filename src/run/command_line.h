#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kestrl::run {

// What the command line asks for.
enum class Command {
  Run,      // no argument: the job, as the board's events call it
  Check,    // --check: the dry run
  Help,     // --help, -h, /?
  Version,  // --version
  Mistake,  // anything else
};

struct CommandLine {
  Command command = Command::Run;
  std::string mistake;  // for Mistake: the one line that explains it
};

// Reads the arguments (without the program's name). Only one is taken.
CommandLine readCommandLine(std::span<const std::string_view> arguments);

// The text --help prints.
extern const std::string_view kUsage;
// The text --version prints.
extern const std::string_view kVersion;

}  // namespace kestrl::run

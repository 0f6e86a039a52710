/*
 * Turns the arguments into a single command and holds the texts for --help and --version. The
 * first argument picks the command, and a second one turns even a good command into a Mistake.
 * Nothing is printed here: the explaining line is handed back in the result.
 */
#include "run/command_line.h"

namespace kestrl::run {

// The header's extern declaration gives this external linkage; a const at namespace scope would
// otherwise be private to this file.
const std::string_view kVersion = "kestrl 1.0\n";

const std::string_view kUsage =
    "Usage: kestrl [--check | --help | --version]\n"
    "\n"
    "Counts the users of a bulletin board in twelve age groups, by the birth\n"
    "dates in its user file USERS.DAT, and writes the colour display screen\n"
    "(a .BBS file) that the board shows its callers. Run it in the board's\n"
    "directory, which holds KESTRL.CFG: seven lines, each ending in CR LF.\n"
    "\n"
    "  line 1, 2  not used\n"
    "  line 3     the directory of USERS.DAT, with its final separator: C:\\BOARD\\\n"
    "  line 4     the display screen's path and base name (.BBS is added): AGES\n"
    "  line 5     the heading, the screen's first line\n"
    "  line 6     the footer, its last line\n"
    "  line 7     the title, centred over the box\n"
    "\n"
    "Options:\n"
    "  --check     read the configuration and the user file as a run would, and\n"
    "              show the paths, the counts, the display screen as callers\n"
    "              will see it and what may be wrong; nothing is written\n"
    "  -h, --help  show this help (also /?)\n"
    "  --version   show the version\n"
    "\n"
    "KESTRL_DRIVE_C ... KESTRL_DRIVE_Z name the directory that a drive letter\n"
    "stands for (unset, C: is / and other letters are refused).\n"
    "\n"
    "Every night at 04:30, from the board's directory (crontab -e):\n"
    "  30 4 * * * cd /srv/board && kestrl > /dev/null\n"
    "\n"
    "Exit status: 0, or the number of the error that ended the run; --check: 0,\n"
    "1 with warnings, or the error number the run would end with. See kestrl(1).\n";

CommandLine readCommandLine(std::span<const std::string_view> arguments) {
  // front() below needs at least one argument; the default command is Run.
  if (arguments.empty()) return {};
  const std::string_view first = arguments.front();
  CommandLine line;
  if (first == "--help" || first == "-h" || first == "/?") {
    line.command = Command::Help;
  } else if (first == "--version") {
    line.command = Command::Version;
  } else if (first == "--check") {
    line.command = Command::Check;
  } else {
    line.command = Command::Mistake;
    // This only picks the wording: "-x" and "/tmp" are called unknown options, "AGES" an
    // unexpected argument.
    const bool option = first.starts_with('-') || first.starts_with('/');
    line.mistake = "kestrl: " + std::string(option ? "unknown option '" : "unexpected argument '") +
                   std::string(first) + "' (try 'kestrl --help')\n";
    return line;
  }
  // "--check --help" ends here as a Mistake that names --help after --check.
  if (arguments.size() > 1) {
    line.command = Command::Mistake;
    line.mistake = "kestrl: unexpected argument '" + std::string(arguments[1]) + "' after " +
                   std::string(first) + " (try 'kestrl --help')\n";
  }
  return line;
}

}  // namespace kestrl::run

#pragma once

namespace kestrl::settings {
struct CommandLine;
struct RunSettings;
}  // namespace kestrl::settings

namespace kestrl::steps {
struct Host;
}  // namespace kestrl::steps

namespace kestrl::check {

// kestrl --check: the dry run. Reads KESTRL.CFG and the user file exactly as
// a run would (the same names, look-ups, conversions and memory for texts),
// builds the display screen, and writes and creates nothing. Prints on the
// standard output the files' host paths as they resolved, the records and
// the twelve counts, the display screen as the board's callers will see it,
// a warning for each trap that it finds, and, when the run would fail, where
// and why; the host path each form that `line` asks for would get and
// whether its directory is there (none is written); board codes in the
// heading, footer and title. Counts are hidden as `line` asks. Gives 0 when
// the run would succeed with no warning, 1 with warnings, or the number of
// the error the run would end with.
int checkBoard(steps::Host& host, const settings::RunSettings& settings,
               const settings::CommandLine& line);

}  // namespace kestrl::check

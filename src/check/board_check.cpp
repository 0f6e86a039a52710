/*
 * Gathers the facts of a dry run, draws the warnings from them, prints the report and turns the
 * outcome into the exit status.
 */
#include "check/board_check.h"

#include "check/check_report.h"
#include "check/check_warnings.h"
#include "dry_run/check_facts.h"
#include "host/terminal.h"
#include "settings/run_settings.h"

namespace kestrl::check {

int checkBoard(steps::Host& host, const settings::RunSettings& settings,
               const settings::CommandLine& line) {
  const dry_run::CheckFacts facts = dry_run::gatherCheckFacts(host, settings, line);
  const std::vector<std::string> warnings = checkWarnings(facts);
  host::Terminal& terminal = host.terminal;
  const ReportLook look{terminal.stdoutIsTerminal() && !settings.dumbTerminal && !settings.noColour,
                        terminal.speaksUtf8(),
                        terminal.stdoutIsTerminal() ? terminal.size().columns : -1};
  terminal.writeOut(checkReport(facts, warnings, look));
  // A failure outranks warnings; the error numbers begin at 2, so they never look like 0 or 1.
  if (facts.failure) return static_cast<int>(facts.failure->number);
  return warnings.empty() ? 0 : 1;
}

}  // namespace kestrl::check

/*
 * Gathers the facts once, draws the warnings from them and prints both as one report.
 */
#include "run/board_check.h"

#include "host/terminal.h"
#include "run/check_facts.h"
#include "run/check_report.h"
#include "run/check_warnings.h"
#include "run/run_settings.h"

namespace kestrl::run {

int checkBoard(Host& host, const RunSettings& settings, const CommandLine& line) {
  const CheckFacts facts = gatherCheckFacts(host, settings, line);
  const std::vector<std::string> warnings = checkWarnings(facts);
  host::Terminal& terminal = host.terminal;
  // Colour needs a terminal and neither setting against it; -1 columns makes checkReport show the
  // screen without fitting it to a width.
  const ReportLook look{terminal.stdoutIsTerminal() && !settings.dumbTerminal && !settings.noColour,
                        terminal.speaksUtf8(),
                        terminal.stdoutIsTerminal() ? terminal.size().columns : -1};
  terminal.writeOut(checkReport(facts, warnings, look));
  // A failure outranks warnings in the exit number.
  if (facts.failure) return static_cast<int>(facts.failure->number);
  return warnings.empty() ? 0 : 1;
}

}  // namespace kestrl::run

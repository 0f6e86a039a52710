#pragma once

#include <string>
#include <vector>

namespace kestrl::dry_run {
struct CheckFacts;
}  // namespace kestrl::dry_run

namespace kestrl::check {

// How the report may show the display screen.
struct ReportLook {
  bool colour = false;  // in the terminal's colours
  bool utf8 = false;    // CP437 characters as UTF-8
  // On a terminal, its width (0 when it does not tell): the preview fitted
  // to it (screen::fittedPreview); redirected (-1), the rows of 80 columns.
  int columns = -1;
};

// The check's report, as it goes to the standard output: the working
// directory, the files' host paths as they resolved and the forms' places,
// the records and the twelve counts (hidden as `facts` asks), the display
// screen as the board's callers will see it, where and why the run would
// fail, and `warnings`.
std::string checkReport(const dry_run::CheckFacts& facts, const std::vector<std::string>& warnings,
                        ReportLook look);

}  // namespace kestrl::check

/*
 * Builds one form of the display screen in memory from what the steps found. JSON is made straight
 * from the counts; the other forms start from the display screen's bytes, made again and read back
 * into rows of coloured cells. The configuration and the scan are read without a check, so the
 * steps must have come past the scan.
 */
#include "run/screen_forms.h"

#include <string_view>

#include "run/run_steps.h"
#include "screen/ansi_form.h"
#include "screen/ascii_form.h"
#include "screen/display_screen.h"
#include "screen/html_form.h"
#include "screen/json_summary.h"
#include "screen/screen_reader.h"
#include "screen/text_screen.h"

namespace kestrl::run {

namespace {

// "mm-dd-yyyy" as "yyyy" + `separator` + "mm" + `separator` + "dd".
std::string yearFirst(std::string_view date, std::string_view separator) {
  // The year is taken from offset 6, the month from 0 and the day from 3; a date of fewer than six
  // characters makes substr throw.
  std::string result(date.substr(6, 4));
  result += separator;
  result += date.substr(0, 2);
  result += separator;
  result += date.substr(3, 2);
  return result;
}

}  // namespace

std::string formBytes(FormKind kind, const StepResults& results, int hideBelow) {
  const ConfigLines& config = *results.config;
  const auto& counts = results.buckets.counters();
  if (kind == FormKind::Json) {
    const std::string date = yearFirst(results.runDate, "-");
    const screen::SummaryFacts facts{kProgramName,
                                     kVersionNumber,
                                     date,
                                     results.scan->records,
                                     results.buckets.unreadableBirthDates(),
                                     hideBelow};
    return screen::jsonSummary(facts, counts);
  }
  // Hiding happens here, before the rows exist: with hideBelow 5, a count of 3 is already "<5" in
  // them.
  const std::vector<screen::Row> rows = screen::screenRows(screen::displayScreenBytes(
      {config.screenBase, config.heading, config.footer, config.title}, counts, hideBelow));
  switch (kind) {
    case FormKind::Ansi:
      return screen::ansiForm(rows, config.title.bytes(), yearFirst(results.runDate, ""));
    case FormKind::Ascii:
      return screen::asciiForm(rows);
    case FormKind::Html:
      return screen::htmlForm(rows, config.title.bytes(), yearFirst(results.runDate, "-"));
    // Json has returned above. Without a default, a compiler can warn of a kind that the switch
    // does not name.
    case FormKind::Json:
      break;
  }
  return {};
}

}  // namespace kestrl::run

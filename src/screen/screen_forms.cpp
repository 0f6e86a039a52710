/*
 * Turns one set of run facts into the bytes of the form asked for. The JSON summary is made
 * straight from the counts; the other forms draw the display screen, read it back into cells and
 * hand those rows to their own writer.
 */
#include "screen/screen_forms.h"

#include <vector>

#include "screen/ansi_form.h"
#include "screen/ascii_form.h"
#include "screen/html_form.h"
#include "screen/json_summary.h"
#include "screen/screen_reader.h"
#include "screen/text_screen.h"
#include "text/text.h"

namespace kestrl::screen {

namespace {

// "mm-dd-yyyy" as "yyyy" + `separator` + "mm" + `separator` + "dd".
std::string yearFirst(std::string_view date, std::string_view separator) {
  // The parts are cut by position: "03-07-2025" gives "2025-03-07" with "-" and "20250307" with an
  // empty separator. A date shorter than six characters makes substr throw.
  std::string result(date.substr(6, 4));
  result += separator;
  result += date.substr(0, 2);
  result += separator;
  result += date.substr(3, 2);
  return result;
}

}  // namespace

std::string formBytes(FormKind kind, const FormFacts& facts) {
  if (kind == FormKind::Json) {
    const std::string date = yearFirst(facts.runDate, "-");
    // The values go by SummaryFacts's field order, where leftOut precedes unreadableBirthDates,
    // unlike in FormFacts. Both are 64-bit counts, so a swap would still compile.
    return jsonSummary({facts.program, facts.version, date, facts.records, facts.leftOut,
                        facts.unreadableBirthDates, facts.hideBelow, facts.userBase,
                        facts.deleted},
                       facts.counts);
  }
  const std::vector<Row> rows =
      screenRows(displayScreenBytes(facts.texts, facts.counts, facts.hideBelow));
  const std::string_view title = facts.texts.title.bytes();
  switch (kind) {
    case FormKind::Ansi:
      return ansiForm(rows, title, yearFirst(facts.runDate, ""));
    case FormKind::Ascii:
      return asciiForm(rows);
    case FormKind::Html:
      return htmlForm(rows, title, yearFirst(facts.runDate, "-"), facts.counts, facts.hideBelow);
    case FormKind::Json:
      break;
  }
  return {};
}

}  // namespace kestrl::screen

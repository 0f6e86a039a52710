/*
 * Turns one set of screen facts and a design into the bytes of an ANSI, ASCII, HTML or JSON form.
 * JSON is built straight from the counts, and an ANSI template asked for as ANSI is filled line by
 * line and given a SAUCE part. The other cases share one path: the display screen's bytes are read
 * back into rows, which go to the form's writer.
 */
#include "template/screen_forms.h"

#include <vector>

#include "ansi/ansi_form.h"
#include "ansi/ansi_reader.h"
#include "ansi/sauce_record.h"
#include "codepages/code_pages.h"
#include "screen/ascii_form.h"
#include "screen/html_form.h"
#include "screen/json_summary.h"
#include "screen/screen_reader.h"
#include "screen/text_screen.h"
#include "template/template_art.h"
#include "template/template_fill.h"
#include "text/text.h"

namespace kestrl::templates {

namespace {

// "mm-dd-yyyy" as "yyyy" + `separator` + "mm" + `separator` + "dd".
std::string yearFirst(std::string_view date, std::string_view separator) {
  // Cut by position, not parsed: "03-15-2024" gives "2024", "03" and "15", so "20240315" without a
  // separator. A date under six characters makes substr throw.
  std::string result(date.substr(6, 4));
  result += separator;
  result += date.substr(0, 2);
  result += separator;
  result += date.substr(3, 2);
  return result;
}

constexpr char kEndOfFile = 26;

// An ANSI template filled: the art, then its SAUCE part brought up to date
// or a record of kestrl's.
std::string filledAnsi(const FormFacts& facts, const ScreenDesign& design) {
  const TemplateArt& art = design.templateArt();
  const TemplateValues values = templateValues(facts.screen, design);
  std::string body;
  for (const ArtLine& line : art.lines) {
    if (keepsLine(line, values)) body += fillLine(line, values);
  }
  const codepages::CodePage& page = design.page();
  // Taken before byte 26 and the record are added, so that it counts the filled art alone.
  const auto size = static_cast<std::uint32_t>(body.size());
  // A kept SAUCE part starts with its own byte 26 if the file had one, so none is added here.
  if (!art.sauce.empty()) {
    return body + ansi::updatedSauce(art.sauce, size, page.number == 437 ? "" : page.sauceFont);
  }
  // The new record needs the rows as shown. Cursor moves can make them differ from the number of
  // template lines, so the filled art is read back.
  const ansi::AnsiScreen shown = ansi::readAnsi(body);
  const std::string title = screen::shownBytes(facts.screen.texts.title.bytes());
  const std::string date = yearFirst(facts.screen.runDate, "");
  const ansi::SauceFields sauce{title,
                                date,
                                size,
                                static_cast<std::uint16_t>(shown.rows.size()),
                                shown.brightBackgrounds,
                                page.sauceFont};
  return body + kEndOfFile + ansi::sauceRecord(sauce);
}

}  // namespace

std::string formBytes(FormKind kind, const FormFacts& facts, const ScreenDesign& design) {
  const ScreenFacts& screen = facts.screen;
  const labels::Labels labels = design.groupLabels();
  if (kind == FormKind::Json) {
    const std::string date = yearFirst(screen.runDate, "-");
    return screen::jsonSummary({facts.program, facts.version, date, screen.records, screen.leftOut,
                                screen.unreadable, screen.hideBelow, facts.userBase, facts.deleted},
                               screen.counts, design.ageGroups(), labels);
  }
  const bool ansiArt = design.templateArt().kind == ArtKind::Ans;
  // Has to come before the rows are made: writing from rows would redraw the screen instead of
  // keeping the template's own bytes.
  if (ansiArt && kind == FormKind::Ansi) return filledAnsi(facts, design);
  const std::vector<screen::Row> rows = screen::screenRows(displayScreenBytes(screen, design));
  const std::string_view title = screen.texts.title.bytes();
  const codepages::CodePage& page = design.page();
  switch (kind) {
    case FormKind::Ansi:
      return ansi::ansiForm(rows, title, yearFirst(screen.runDate, ""), page.sauceFont);
    case FormKind::Ascii:
      return screen::asciiForm(rows, page);
    case FormKind::Html:
      return screen::htmlForm(rows, title, yearFirst(screen.runDate, "-"), screen.counts,
                              screen.hideBelow, design.ageGroups(), labels, page);
    // Already answered above; the case is here so that the switch names each kind.
    case FormKind::Json:
      break;
  }
  return {};
}

}  // namespace kestrl::templates

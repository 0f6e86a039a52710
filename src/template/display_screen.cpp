/*
 * Fills a template with the run's figures and gives the display screen line by line, to a file or
 * to a string. templateValues settles the fields' values, including which counts are hidden;
 * composeDisplayScreen then drops or fills the template's lines and hands them to the writer it
 * was given. Parts absent from a ScreenDesign are replaced by defaults when they are asked for.
 */
#include "template/display_screen.h"

#include <algorithm>

#include "ansi/ansi_reader.h"
#include "codepages/code_pages.h"
#include "files/file_facility.h"
#include "screen/shown_counts.h"
#include "template/default_template.h"
#include "template/template_art.h"
#include "template/template_fill.h"
#include "text/number_to_text.h"
#include "text/text.h"

namespace kestrl::templates {

namespace {

// A whole number as the screen shows numbers: after a blank.
std::string numberText(std::int64_t value) {
  std::string text(1, ' ');
  text.append(std::to_string(value));
  return text;
}

// Calls `write(bytes, ending)` for each line of the display screen, then
// `write(sauce, "")` when the template has a SAUCE part. Each line is made
// a text first, as long as a text can be.
template <typename Write>
void composeDisplayScreen(const ScreenFacts& facts, const ScreenDesign& design, Write write) {
  auto line = [&](const std::string& bytes, std::string_view ending) {
    // Made for the string as well, so that a line too long for a text fails there as it does for
    // the file.
    const text::Text made(bytes);
    write(made, ending);
  };
  const TemplateArt& art = design.templateArt();
  const TemplateValues values = templateValues(facts, design);
  if (art.kind == ArtKind::Bbs) {
    for (const ArtLine& artLine : art.lines) {
      if (!keepsLine(artLine, values)) continue;
      std::string filled = fillLine(artLine, values);
      // The ending is cut off and passed on its own, so that it takes no room in the text: 40
      // bytes closed by a two-byte ending become a text of 38.
      filled.resize(filled.size() - artLine.ending.size());
      line(filled, std::string_view(artLine.ending));
    }
    if (!art.sauce.empty()) line(art.sauce, std::string_view());
    return;
  }
  // ANSI codes can move the cursor and carry colours from one line to the next, so the whole
  // template is filled before it is read into rows.
  std::string filled;
  for (const ArtLine& artLine : art.lines) {
    if (keepsLine(artLine, values)) filled += fillLine(artLine, values);
  }
  const std::string bytes = ansi::displayScreenOfRows(ansi::readAnsi(filled).rows);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    // For "AB\r\nCD", AB goes out with its ending, four bytes are dropped, and CD goes out without
    // one. Bytes that end in "\r\n" give no empty line after it.
    const std::size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) {
      line(std::string(rest), std::string_view());
      break;
    }
    line(std::string(rest.substr(0, end)), std::string_view("\r\n"));
    rest.remove_prefix(end + 2);
  }
}

}  // namespace

const TemplateArt& ScreenDesign::templateArt() const {
  return art != nullptr ? *art : defaultTemplate();
}

const stats::AgeGroups& ScreenDesign::ageGroups() const {
  // Static, so that the reference stays valid after the return.
  static const stats::AgeGroups standard;
  return groups != nullptr ? *groups : standard;
}

// Given by value, because the English labels are made on the spot and have no owner to refer to.
labels::Labels ScreenDesign::groupLabels() const {
  return labels != nullptr ? *labels : labels::englishLabels(ageGroups());
}

const codepages::CodePage& ScreenDesign::page() const {
  return codePage != nullptr ? *codePage : codepages::codePage437();
}

TemplateValues templateValues(const ScreenFacts& facts, const ScreenDesign& design) {
  TemplateValues values;
  values.heading = facts.texts.heading.bytes();
  values.footer = facts.texts.footer.bytes();
  values.title = facts.texts.title.bytes();
  values.date = std::string(facts.runDate);
  const int groups = design.ageGroups().count();
  values.groups = groups;
  const labels::Labels labels = design.groupLabels();
  // Only shown counts set `largest`, the scale of the shares, while `total` takes in hidden ones
  // too. With hideBelow 5 and counts 3, 10 and 20, total is 33, hidden 1 and largest 20; the
  // shares are none, 0.5 and 1.
  float largest = 0;
  std::int64_t total = 0;
  int hidden = 0;
  for (int k = 0; k < groups; ++k) {
    const float count = facts.counts[static_cast<std::size_t>(k)];
    total += static_cast<std::int64_t>(count);
    if (screen::isHidden(count, facts.hideBelow)) {
      ++hidden;
    } else {
      largest = std::max(largest, count);
    }
  }
  for (int k = 0; k < groups; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const float count = facts.counts[i];
    if (i < labels.groups.size()) values.labels[i] = labels.groups[i].screen;
    if (screen::isHidden(count, facts.hideBelow)) {
      // "<K" where a number has its sign: " <5" as " 12".
      values.counts[i] = " <" + std::to_string(facts.hideBelow);
      values.shares[i] = std::nullopt;
    } else {
      values.counts[i] = text::numberBytes(count);
      // When the shown counts are all zero, so is `largest`, and the share is 0 with no division
      // by zero.
      values.shares[i] = largest > 0 ? static_cast<double>(count) / largest : 0.0;
    }
  }
  values.total = numberText(total);
  values.records = numberText(facts.records);
  values.leftOut = numberText(facts.leftOut);
  values.unreadable = numberText(facts.unreadable);
  values.hidden = numberText(hidden);
  return values;
}

void writeDisplayScreen(files::FileFacility& files, const ScreenFacts& facts,
                        const ScreenDesign& design) {
  files.open(join(facts.texts.screenBase, ".BBS"), files::kFileNumber, files::FileMode::WriteLines);
  composeDisplayScreen(facts, design, [&](const text::Text& line, std::string_view ending) {
    files.writeText(files::kFileNumber, line, false);
    if (!ending.empty()) files.writeText(files::kFileNumber, ending, false);
  });
  files.close(files::kFileNumber);
}

std::string displayScreenBytes(const ScreenFacts& facts, const ScreenDesign& design) {
  std::string bytes;
  composeDisplayScreen(facts, design, [&](const text::Text& line, std::string_view ending) {
    bytes += line.bytes();
    bytes += ending;
  });
  return bytes;
}

}  // namespace kestrl::templates

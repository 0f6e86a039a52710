#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "labels/group_labels.h"
#include "stats/age_groups.h"

namespace kestrl::codepages {
struct CodePage;
}  // namespace kestrl::codepages

namespace kestrl::files {
class FileFacility;
}  // namespace kestrl::files

namespace kestrl::text {
class Text;
}  // namespace kestrl::text

namespace kestrl::templates {

struct TemplateArt;
struct TemplateValues;

// The most groups a box shows, one row each.
inline constexpr int kAgeGroupRows = stats::AgeGroups::kMostGroups;

// The configuration's texts that the display screen carries.
struct DisplayScreenTexts {
  const text::Text& screenBase;  // the file is screenBase + ".BBS"
  const text::Text& heading;     // the default's line 1, after "@X0F"
  const text::Text& footer;      // its line 17, after 19 blanks and "@X0F"
  const text::Text& title;       // its line 2, centred over the box
};

// What the display screen shows: the texts, the counts of the groups
// (youngest first; from 1 to hideBelow - 1 shown as "<K"), the run's date
// "mm-dd-yyyy" and the user file's figures.
struct ScreenFacts {
  DisplayScreenTexts texts;
  std::span<const float, kAgeGroupRows> counts;
  int hideBelow = 0;
  std::string_view runDate;
  std::int64_t records = 0;
  std::int64_t leftOut = 0;
  std::int64_t unreadable = 0;
};

// How the display screen is drawn; what is not given is the default: the
// default template, the twelve groups, their English labels, code page 437.
struct ScreenDesign {
  const TemplateArt* art = nullptr;
  const stats::AgeGroups* groups = nullptr;
  // The labels of `groups` (labels/group_labels.h).
  const labels::Labels* labels = nullptr;
  const codepages::CodePage* codePage = nullptr;

  const TemplateArt& templateArt() const;
  const stats::AgeGroups& ageGroups() const;
  labels::Labels groupLabels() const;
  const codepages::CodePage& page() const;
};

// The values of the template's fields.
TemplateValues templateValues(const ScreenFacts& facts, const ScreenDesign& design);

// Writes the display screen to `screenBase` + ".BBS": the template filled
// (template/template_fill.h); from an ANSI template, its rows as a display
// screen's lines with "@X" codes. Lines are written one by one, each a text
// of the memory for texts. Failures are those of the file facility and of
// the texts (RunError 5 for a line longer than a text can be).
void writeDisplayScreen(files::FileFacility& files, const ScreenFacts& facts,
                        const ScreenDesign& design = {});

// The bytes writeDisplayScreen writes to the file, made the same way.
std::string displayScreenBytes(const ScreenFacts& facts, const ScreenDesign& design = {});

}  // namespace kestrl::templates

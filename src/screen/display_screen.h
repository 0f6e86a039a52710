#pragma once

#include <span>
#include <string>

#include "stats/age_groups.h"

namespace kestrl::files {
class FileFacility;
}  // namespace kestrl::files

namespace kestrl::text {
class Text;
}  // namespace kestrl::text

namespace kestrl::screen {

// The number of age groups the box shows, one row each.
inline constexpr int kAgeGroupRows = stats::kAgeGroupCount;

// The configuration's texts that the display screen carries.
struct DisplayScreenTexts {
  const text::Text& screenBase;  // the file is screenBase + ".BBS"
  const text::Text& heading;     // line 1, after "@X0F"
  const text::Text& footer;      // line 17, after 19 blanks and "@X0F"
  const text::Text& title;       // line 2, centred over the box
};

// Writes the 17-line display screen to `screenBase` + ".BBS": the heading,
// the centred title, the box of the twelve age groups with their counts,
// and the footer, with "@X" colour codes and code-page-437 box characters.
// With `hideBelow` (2 to 100; 0 for none), a count from 1 to hideBelow - 1
// is shown as "<K". Failures are those of the file facility and of the texts.
void writeDisplayScreen(files::FileFacility& files, const DisplayScreenTexts& texts,
                        std::span<const float, kAgeGroupRows> counts, int hideBelow = 0);

// The bytes writeDisplayScreen writes to the file, made the same way.
std::string displayScreenBytes(const DisplayScreenTexts& texts,
                               std::span<const float, kAgeGroupRows> counts, int hideBelow = 0);

// Whether `count` is shown as "<hideBelow": from 1 to hideBelow - 1.
bool isHidden(float count, int hideBelow);

}  // namespace kestrl::screen

#include "screen/display_screen.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "files/file_facility.h"
#include "screen/text_screen.h"
#include "stats/age_groups.h"
#include "text/number_to_text.h"
#include "text/text.h"
#include "text/whole_number.h"

namespace kestrl::screen {

namespace {

using namespace std::string_view_literals;

// Code-page-437 box characters: 218 and 191 the top corners, 192 and 217
// the bottom ones, 194 and 193 the tees, 196 horizontal, 179 vertical.
// clang-format off
constexpr std::string_view kTopBorder =
    "                   " "@X09" "\xDA" "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" "\xC2" "\xC4\xC4\xC4\xC4\xC4\xC4" "\xBF"sv;
constexpr std::string_view kBottomBorder =
    "                   " "\xC0" "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" "\xC1" "\xC4\xC4\xC4\xC4\xC4\xC4" "\xD9"sv;
constexpr std::string_view kRowStart = "                   " "\xB3"sv;
constexpr std::string_view kCellEdge = "@X09" "\xB3"sv;
constexpr std::string_view kFooterStart = "                   " "@X0F"sv;
// clang-format on
// Each border shows as 53 characters, the box's width: 19 blanks, the two
// corners, 25 and 6 horizontals and the tee (and the top one's colour code).
static_assert(kTopBorder.size() == 19 + 4 + 1 + 25 + 1 + 6 + 1);
static_assert(kBottomBorder.size() == 19 + 1 + 25 + 1 + 6 + 1);
// The box fits in a row of the callers' screen, which would wrap it.
static_assert(kBottomBorder.size() < screen::kColumns);

// An age group's label, in the colour of the labels, shows as 25 characters:
// 11 between blanks, the dash of a five-year group spaced "10   -   14".
constexpr std::string_view kLabelStart = "       @X03";
constexpr std::string_view kLabelDash = "   -   ";
constexpr std::string_view kLabelEnd = "       ";
constexpr std::size_t kLabelWidth = 11;
static_assert(kLabelStart.size() - 4 + kLabelWidth + kLabelEnd.size() == 25);
static_assert([] {
  for (const stats::AgeGroup& group : stats::kAgeGroups) {
    const std::size_t shown =
        group.first.size() + (group.last.empty() ? 0 : kLabelDash.size() + group.last.size());
    if (shown != kLabelWidth) return false;
  }
  return true;
}());

void writeLabel(files::FileFacility& files, const stats::AgeGroup& group) {
  files.writeText(files::kFileNumber, kLabelStart, false);
  files.writeText(files::kFileNumber, group.first, false);
  if (!group.last.empty()) {
    files.writeText(files::kFileNumber, kLabelDash, false);
    files.writeText(files::kFileNumber, group.last, false);
  }
  files.writeText(files::kFileNumber, kLabelEnd, false);
}

// The title's indent centres it on the box (its middle between columns 36
// and 37); a title too long to centre is written from column 1.
int titleIndent(const text::Text& title) {
  const int indent =
      text::wholeNumber16((static_cast<double>(screen::kColumns) - title.length()) / 2 - 4);
  return indent < 0 ? 0 : indent;
}

// A count of up to 5 characters is right-aligned in 5; a longer one is
// written as it is, pushing the box's right edge out.
text::Text countCell(float counter) {
  const text::Text count = text::numberToText(counter);
  const int lead = 5 - count.length();
  return text::join(join(text::join(text::blanks(lead < 0 ? 0 : lead), "@X05"), count), " ");
}

}  // namespace

void writeDisplayScreen(files::FileFacility& files, const DisplayScreenTexts& texts,
                        std::span<const float, kAgeGroupRows> counts) {
  files.open(join(texts.screenBase, ".BBS"), files::kFileNumber, files::FileMode::WriteLines);

  files.writeText(files::kFileNumber, join("@X0F", texts.heading), true);
  files.writeText(files::kFileNumber, join(text::blanks(titleIndent(texts.title)), texts.title),
                  true);
  files.writeText(files::kFileNumber, kTopBorder, true);
  for (std::size_t k = 0; k < stats::kAgeGroups.size(); ++k) {
    files.writeText(files::kFileNumber, kRowStart, false);
    writeLabel(files, stats::kAgeGroups[k]);
    files.writeText(files::kFileNumber, kCellEdge, false);
    files.writeText(files::kFileNumber, countCell(counts[k]), false);
    files.writeText(files::kFileNumber, kCellEdge, true);
  }
  files.writeText(files::kFileNumber, kBottomBorder, true);
  files.writeText(files::kFileNumber, join(kFooterStart, texts.footer), true);
  files.close(files::kFileNumber);
}

}  // namespace kestrl::screen

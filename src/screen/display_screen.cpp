#include "screen/display_screen.h"

#include <array>
#include <cstdint>
#include <string>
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

template <typename Write>
void writeLabel(Write& write, const stats::AgeGroup& group) {
  write(kLabelStart, false);
  write(group.first, false);
  if (!group.last.empty()) {
    write(kLabelDash, false);
    write(group.last, false);
  }
  write(kLabelEnd, false);
}

// The title's indent centres it on the box (its middle between columns 36
// and 37); a title too long to centre is written from column 1.
int titleIndent(const text::Text& title) {
  const int indent =
      text::wholeNumber16((static_cast<double>(screen::kColumns) - title.length()) / 2 - 4);
  return indent < 0 ? 0 : indent;
}

// A count of up to 5 characters is right-aligned in 5; a longer one is
// written as it is, pushing the box's right edge out. A hidden count reads
// "<K" where a number has its sign: " <5" as " 12".
text::Text countCell(float counter, int hideBelow) {
  const text::Text count = isHidden(counter, hideBelow)
                               ? text::Text(" <" + std::to_string(hideBelow))
                               : text::numberToText(counter);
  const int lead = 5 - count.length();
  return text::join(join(text::join(text::blanks(lead < 0 ? 0 : lead), "@X05"), count), " ");
}

// The 17 lines, each handed to `write(bytes, endOfLine)` in pieces.
template <typename Write>
void composeDisplayScreen(Write write, const DisplayScreenTexts& texts,
                          std::span<const float, kAgeGroupRows> counts, int hideBelow) {
  write(join("@X0F", texts.heading).bytes(), true);
  write(join(text::blanks(titleIndent(texts.title)), texts.title).bytes(), true);
  write(kTopBorder, true);
  for (std::size_t k = 0; k < stats::kAgeGroups.size(); ++k) {
    write(kRowStart, false);
    writeLabel(write, stats::kAgeGroups[k]);
    write(kCellEdge, false);
    write(countCell(counts[k], hideBelow).bytes(), false);
    write(kCellEdge, true);
  }
  write(kBottomBorder, true);
  write(join(kFooterStart, texts.footer).bytes(), true);
}

}  // namespace

bool isHidden(float count, int hideBelow) {
  return count >= 1 && count < static_cast<float>(hideBelow);
}

void writeDisplayScreen(files::FileFacility& files, const DisplayScreenTexts& texts,
                        std::span<const float, kAgeGroupRows> counts, int hideBelow) {
  files.open(join(texts.screenBase, ".BBS"), files::kFileNumber, files::FileMode::WriteLines);
  composeDisplayScreen(
      [&](std::string_view bytes, bool endOfLine) {
        files.writeText(files::kFileNumber, bytes, endOfLine);
      },
      texts, counts, hideBelow);
  files.close(files::kFileNumber);
}

std::string displayScreenBytes(const DisplayScreenTexts& texts,
                               std::span<const float, kAgeGroupRows> counts, int hideBelow) {
  std::string bytes;
  composeDisplayScreen(
      [&](std::string_view piece, bool endOfLine) {
        bytes += piece;
        if (endOfLine) bytes += "\r\n";
      },
      texts, counts, hideBelow);
  return bytes;
}

}  // namespace kestrl::screen

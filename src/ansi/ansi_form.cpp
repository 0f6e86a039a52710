/*
 * Writes rows of coloured cells as ANSI art between two resets, then byte 26 and a SAUCE record.
 * The last colours written carry over between rows, so an escape goes out only where a cell's
 * colours differ.
 */
#include "ansi/ansi_form.h"

#include <string>

#include "ansi/sauce_record.h"
#include "screen/terminal_colours.h"

namespace kestrl::ansi {

using screen::Cell;
using screen::drawnLength;
using screen::kColumns;
using screen::Row;
using screen::sgrColour;
using screen::shownBytes;

namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr char kEndOfFile = 26;

// Starts with 0 to clear bold or blink left on by an earlier cell; blink (5) stands for a
// background of 8 or more.
std::string sgrFor(const Cell& cell) {
  std::string sgr = "\x1b[0;";
  if (cell.foreground >= 8) sgr += "1;";
  if (cell.background >= 8) sgr += "5;";
  sgr += std::to_string(30 + sgrColour(cell.foreground));
  sgr += ";";
  sgr += std::to_string(40 + sgrColour(cell.background));
  sgr += 'm';
  return sgr;
}

}  // namespace

std::string ansiForm(const std::vector<screen::Row>& rows, std::string_view title,
                     std::string_view date, std::string_view font) {
  std::string out(kReset);
  // After a reset, light grey on black.
  Cell shown;
  bool brightBackgrounds = false;
  for (const Row& row : rows) {
    const int length = drawnLength(row);
    for (int column = 0; column < length; ++column) {
      const Cell& cell = row[static_cast<std::size_t>(column)];
      if (cell.foreground != shown.foreground || cell.background != shown.background) {
        out += sgrFor(cell);
        shown = cell;
      }
      brightBackgrounds = brightBackgrounds || cell.background >= 8;
      out += static_cast<char>(cell.byte);
    }
    // A full row gets no line break, since an 80-column terminal wraps by itself and a break could
    // add an empty row.
    if (length < kColumns) out += "\r\n";
  }
  out += kReset;
  const std::string shownTitle = shownBytes(title);
  // The size is taken before byte 26 is added, so it counts the art alone, both resets included.
  const SauceFields sauce{shownTitle,
                          date,
                          static_cast<std::uint32_t>(out.size()),
                          static_cast<std::uint16_t>(rows.size()),
                          brightBackgrounds,
                          font};
  out += kEndOfFile;
  out += sauceRecord(sauce);
  return out;
}

}  // namespace kestrl::ansi

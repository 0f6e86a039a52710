/*
 * Reads the screen's bytes into rows of cells and writes them as lines for a terminal.
 * displayPreview writes every cell, while fittedPreview measures all the rows first, because its
 * notice of a cut has to come before them, and then writes each one trimmed and cut where needed.
 * In colour, each row ends in a reset so that its colours do not run on into the next.
 */
#include "screen/display_preview.h"

#include <algorithm>
#include <span>
#include <vector>

#include "screen/code_page_437.h"
#include "screen/screen_reader.h"
#include "screen/terminal_colours.h"
#include "screen/text_screen.h"

namespace kestrl::screen {

std::string displayPreview(std::string_view bytes, bool colour, bool utf8,
                           const codepages::CodePage& page) {
  std::string out;
  for (const screen::Row& row : screenRows(bytes)) {
    if (colour) {
      screen::appendTerminalCells(out, row, utf8, page);
      out += "\x1b[0m";
    } else {
      for (const screen::Cell& cell : row) out += screen::terminalGlyphOf(page, cell.byte, utf8);
    }
    out += '\n';
  }
  return out;
}

namespace {

// The cells of `row` up to its last one that shows on the terminal's black.
std::size_t shownWidth(const Row& row) {
  // The mask drops the background's high bit, so a blank on background 8 is trimmed like one on 0,
  // while a blank on 1 shows and ends the trimming.
  std::size_t width = row.size();
  while (width > 0 && row[width - 1].byte == ' ' && (row[width - 1].background & 7) == 0) --width;
  return width;
}

}  // namespace

std::string fittedPreview(std::string_view bytes, bool colour, bool utf8, int columns,
                          const codepages::CodePage& page) {
  const std::size_t terminalWidth = columns > 0 ? static_cast<std::size_t>(columns) : kColumns;
  const std::vector<Row> rows = screenRows(bytes);
  std::size_t widest = 0;
  for (const Row& row : rows) widest = std::max(widest, shownWidth(row));
  const bool cut = widest > terminalWidth;

  std::string out;
  if (cut) {
    // Appended piece by piece: GCC 12 at -O3 sees a false overlap in a chain
    // of operator+ on some targets.
    out.append("callers see ").append(std::to_string(kColumns));
    out.append(" columns; this terminal has ").append(std::to_string(terminalWidth));
    out.append(" (").append(utf8 ? "\u2026" : ">").append(": cut)\n");
  }
  for (const Row& row : rows) {
    std::size_t width = shownWidth(row);
    const bool cutRow = width > terminalWidth;
    // One column is kept for the mark: on a terminal of 60, a row of 70 gives 59 cells and the
    // mark, and a row of exactly 60 stays whole. The width is at least 1 here, so the subtraction
    // cannot wrap round.
    if (cutRow) width = terminalWidth - 1;
    const std::span<const Cell> cells(row.data(), width);
    if (colour) {
      appendTerminalCells(out, cells, utf8, page);
      // The 0 clears the last cell's colours before 7 turns on reverse video, so the mark looks
      // the same after any cell.
      if (cutRow) out += "\x1b[0;7m";
    } else {
      for (const Cell& cell : cells) out += terminalGlyphOf(page, cell.byte, utf8);
    }
    if (cutRow) out += utf8 ? "\u2026" : ">";
    if (colour) out += "\x1b[0m";
    out += '\n';
  }
  return out;
}

}  // namespace kestrl::screen

#include "console/terminal_painter.h"

#include <string>

#include "console/screen_model.h"
#include "screen/terminal_colours.h"

namespace kestrl::console {

namespace {

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string cursorAt(const ScreenModel& model) {
  const int column =
      model.cursorColumn() > ScreenModel::kColumns ? ScreenModel::kColumns : model.cursorColumn();
  return cursorTo(model.cursorRow(), column);
}

// A row of blanks on one background: erasing the row in its colours shows
// the same cells, and a terminal does not count them as text that a
// narrower window must wrap or a shorter one keep.
bool blankRow(const screen::Row& row) {
  for (const screen::Cell& cell : row) {
    if (cell.byte != ' ' || (cell.background & 7) != (row[0].background & 7)) return false;
  }
  return true;
}

}  // namespace

std::string TerminalPainter::paint(ScreenModel& model) {
  std::string out;
  const auto changed = model.takeChangedRows();
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    if (!changed.test(static_cast<std::size_t>(row - 1))) continue;
    out += cursorTo(row, 1);
    const screen::Row& cells = model.row(row);
    if (blankRow(cells)) {
      out += "\x1b[" + screen::sgrParameters(cells[0].foreground, cells[0].background) + "m\x1b[2K";
    } else {
      screen::appendTerminalCells(out, cells, utf8_);
    }
  }
  for (int bells = model.takeBells(); bells > 0; --bells) out += '\a';
  out += cursorAt(model);
  return out;
}

std::string TerminalPainter::begin() { return "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J"; }

std::string TerminalPainter::end(const ScreenModel& model) {
  return "\x1b[0m" + cursorAt(model) + "\x1b[?25h";
}

}  // namespace kestrl::console

#include "console/flow_painter.h"

#include <algorithm>
#include <span>
#include <vector>

#include "console/screen_model.h"
#include "screen/terminal_colours.h"

namespace kestrl::console {

namespace {

constexpr int kRows = ScreenModel::kRows;
constexpr int kColumns = ScreenModel::kColumns;

// A cell that shows nothing on the terminal's black.
bool blank(const screen::Cell& cell) {
  return (cell.byte == ' ' || cell.byte == 0) && (cell.background & 7) == 0;
}

// The column of the last cell that shows something, 0 in a blank row.
int contentEnd(const screen::Row& row) {
  for (int column = kColumns; column >= 1; --column) {
    if (!blank(row[static_cast<std::size_t>(column - 1)])) return column;
  }
  return 0;
}

void appendCells(std::string& out, const screen::Row& row, int from, int to, bool utf8) {
  if (to < from) return;
  screen::appendTerminalCells(
      out,
      std::span<const screen::Cell>(row).subspan(static_cast<std::size_t>(from - 1),
                                                 static_cast<std::size_t>(to - from + 1)),
      utf8);
}

bool sameCells(const screen::Row& a, const screen::Row& b, int columns) {
  return std::equal(a.begin(), a.begin() + columns, b.begin());
}

// The cursor's column, as far as the model has written its row: a cursor
// waiting behind column 80 stands behind the 80 cells.
int cursorEnd(const ScreenModel& model) { return std::min(model.cursorColumn(), kColumns + 1); }

// Whether anything shows at or after the cursor.
bool contentAfterCursor(const ScreenModel& model) {
  if (contentEnd(model.row(model.cursorRow())) >= cursorEnd(model)) return true;
  for (int row = model.cursorRow() + 1; row <= kRows; ++row) {
    if (contentEnd(model.row(row)) > 0) return true;
  }
  return false;
}

// The terminal lines that `cells` cells take at a width of `columns`.
int linesOf(int cells, int columns) { return cells == 0 ? 1 : (cells + columns - 1) / columns; }

// After the cells of a row that wrapped, written up to `cells` (the
// terminal's cursor behind them): the rest of that last line erased in the
// model's black. The terminal scrolled that line in to wrap the row, and
// may show its own default background there (white on a light theme). A
// line the row fills leaves nothing to erase (and an erase there would take
// the column its cursor waits behind); a row that did not wrap lies on a
// line that the clearing or a line feed made in the current black.
void eraseTail(std::string& out, const screen::Row& row, int cells, int columns) {
  if (cells <= columns || cells % columns == 0) return;
  if ((row[static_cast<std::size_t>(cells - 1)].background & 7) != 0) out += "\x1b[40m";
  out += "\x1b[K";
}

void bells(std::string& out, ScreenModel& model) {
  for (int bell = model.takeBells(); bell > 0; --bell) out += '\a';
}

}  // namespace

void FlowPainter::takeState(const ScreenModel& model) {
  for (int row = 1; row <= kRows; ++row)
    written_[static_cast<std::size_t>(row - 1)] = model.row(row);
  frontierRow_ = model.cursorRow();
  frontierColumn_ = cursorEnd(model);
  painted_ = true;
}

std::string FlowPainter::paint(ScreenModel& model, int columns) {
  if (!painted_ || columns <= 0) return repaint(model, columns);
  model.takeChangedRows();
  // The rows in the order they were written: those scrolled off the top,
  // then the model's; so a row keeps the number it had at the last call.
  const std::vector<screen::Row> gone = model.takeScrolledOff();
  const int goneCount = static_cast<int>(gone.size());
  auto rowAt = [&](int number) -> const screen::Row& {
    return number <= goneCount ? gone[static_cast<std::size_t>(number - 1)]
                               : model.row(number - goneCount);
  };
  const int cursorRow = model.cursorRow() + goneCount;
  const int cursorColumn = cursorEnd(model);

  bool grown =
      cursorRow > frontierRow_ || (cursorRow == frontierRow_ && cursorColumn >= frontierColumn_);
  for (int row = 1; grown && row <= frontierRow_; ++row) {
    const int written = row < frontierRow_ ? kColumns : frontierColumn_ - 1;
    grown = sameCells(rowAt(row), written_[static_cast<std::size_t>(row - 1)], written);
  }
  if (!grown || contentAfterCursor(model)) {
    std::string out = repaint(model, columns);
    return out;
  }

  std::string out;
  for (int row = frontierRow_; row < cursorRow; ++row) {
    const int from = row == frontierRow_ ? frontierColumn_ : 1;
    const int end = contentEnd(rowAt(row));
    appendCells(out, rowAt(row), from, end, utf8_);
    if (end >= from) eraseTail(out, rowAt(row), end, columns);
    out += "\r\n";
  }
  const int from = cursorRow == frontierRow_ ? frontierColumn_ : 1;
  appendCells(out, rowAt(cursorRow), from, cursorColumn - 1, utf8_);
  if (cursorColumn > from) eraseTail(out, rowAt(cursorRow), cursorColumn - 1, columns);
  bells(out, model);
  takeState(model);
  return out;
}

std::string FlowPainter::repaint(ScreenModel& model, int columns) {
  if (columns <= 0) columns = kColumns;
  model.takeChangedRows();
  model.takeScrolledOff();
  std::string out = "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J";
  const int cursorRow = model.cursorRow();
  int last = cursorRow;
  for (int row = cursorRow + 1; row <= kRows; ++row) {
    if (contentEnd(model.row(row)) > 0) last = row;
  }
  const int beforeCursor = cursorEnd(model) - 1;
  int cursorCells = 0;  // the cells written of the cursor's row
  int linesBelow = 0;   // terminal lines after the cursor's row
  for (int row = 1; row <= last; ++row) {
    int end = contentEnd(model.row(row));
    if (row == cursorRow) {
      end = std::max(end, beforeCursor);
      cursorCells = end;
    }
    appendCells(out, model.row(row), 1, end, utf8_);
    eraseTail(out, model.row(row), end, columns);
    if (row > cursorRow) linesBelow += linesOf(end, columns);
    if (row < last) out += "\r\n";
  }
  if (last > cursorRow || cursorCells > beforeCursor) {
    // Something stands behind the cursor (moved back by a text's control
    // bytes): back to the cursor's line and column.
    const int line = std::min(beforeCursor / columns, linesOf(cursorCells, columns) - 1);
    const int up = linesBelow + linesOf(cursorCells, columns) - 1 - line;
    if (up > 0) out += "\x1b[" + std::to_string(up) + "A";
    out += "\x1b[" + std::to_string(std::min(beforeCursor - line * columns + 1, columns)) + "G";
  }
  bells(out, model);
  takeState(model);
  return out;
}

std::string FlowPainter::end() { return "\x1b[0m\x1b[?25h"; }

}  // namespace kestrl::console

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

}  // namespace

std::string TerminalPainter::paint(ScreenModel& model) {
  std::string out;
  const auto changed = model.takeChangedRows();
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    if (!changed.test(static_cast<std::size_t>(row - 1))) continue;
    out += cursorTo(row, 1);
    screen::appendTerminalCells(out, model.row(row), utf8_);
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

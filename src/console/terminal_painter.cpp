#include "console/terminal_painter.h"

#include <array>

#include "console/code_page_437.h"
#include "console/screen_model.h"

namespace kestrl::console {

namespace {

// The PC palette's order of the eight base colours, in SGR numbers.
constexpr std::array<int, 8> kSgrOrder = {0, 4, 2, 6, 1, 5, 3, 7};

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string cursorAt(const ScreenModel& model) {
  const int column =
      model.cursorColumn() > ScreenModel::kColumns ? ScreenModel::kColumns : model.cursorColumn();
  return cursorTo(model.cursorRow(), column);
}

}  // namespace

std::string TerminalPainter::colourParameters(int foreground, int background) {
  const int base = kSgrOrder[static_cast<std::size_t>(foreground & 7)];
  const int sgrForeground = foreground >= 8 ? 90 + base : 30 + base;
  const int sgrBackground = 40 + kSgrOrder[static_cast<std::size_t>(background & 7)];
  return std::to_string(sgrForeground) + ";" + std::to_string(sgrBackground);
}

std::string TerminalPainter::paint(ScreenModel& model) {
  std::string out;
  const auto changed = model.takeChangedRows();
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    if (!changed.test(static_cast<std::size_t>(row - 1))) continue;
    out += cursorTo(row, 1);
    int foreground = -1;
    int background = -1;
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      const Cell& cell = model.cell(row, column);
      if (cell.foreground != foreground || cell.background != background) {
        foreground = cell.foreground;
        background = cell.background;
        out += "\x1b[" + colourParameters(foreground, background) + "m";
      }
      out += terminalGlyphOf(cell.byte, utf8_);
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

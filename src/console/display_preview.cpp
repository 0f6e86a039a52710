#include "console/display_preview.h"

#include <array>
#include <vector>

#include "console/code_page_437.h"
#include "console/terminal_painter.h"

namespace kestrl::console {

namespace {

constexpr int kColumns = 80;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the colour code at the start of `bytes`, and its colours;
// 0 when there is none.
std::size_t colourCode(std::string_view bytes, int& foreground, int& background) {
  if (bytes.size() < 4 || bytes[0] != '@' || bytes[1] != 'X') return 0;
  const int back = hexDigit(bytes[2]);
  const int fore = hexDigit(bytes[3]);
  if (back < 0 || fore < 0) return 0;
  // The background's high bit makes the foreground blink: its colour is the
  // low three bits.
  background = back & 7;
  foreground = fore;
  return 4;
}

struct Cell {
  unsigned char byte = ' ';
  int foreground = 7;
  int background = 0;
};
using Row = std::array<Cell, kColumns>;

// Calls `show(byte, foreground, background)` for each byte of `bytes` that
// is no part of a colour code, with the colours in force for it.
template <typename Show>
void forEachShownByte(std::string_view bytes, Show show) {
  int foreground = 7;
  int background = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t code = colourCode(bytes.substr(i), foreground, background);
    if (code != 0) {
      i += code;
    } else {
      show(static_cast<unsigned char>(bytes[i++]), foreground, background);
    }
  }
}

}  // namespace

int visibleColumns(std::string_view line) {
  int columns = 0;
  forEachShownByte(line, [&](unsigned char byte, int, int) {
    if (byte != '\r' && byte != '\n') ++columns;
  });
  return columns;
}

std::string displayPreview(std::string_view bytes, bool colour, bool utf8) {
  std::vector<Row> rows;
  Row row{};
  int column = 0;
  forEachShownByte(bytes, [&](unsigned char byte, int foreground, int background) {
    if (byte == '\r') return;
    if (byte == '\n') {
      rows.push_back(row);
      row = Row{};
      column = 0;
      return;
    }
    row[static_cast<std::size_t>(column)] = Cell{byte, foreground, background};
    if (++column == kColumns) {
      rows.push_back(row);
      row = Row{};
      column = 0;
    }
  });
  if (column != 0) rows.push_back(row);

  std::string out;
  for (const Row& cells : rows) {
    int foregroundShown = -1;
    int backgroundShown = -1;
    for (const Cell& cell : cells) {
      if (colour && (cell.foreground != foregroundShown || cell.background != backgroundShown)) {
        foregroundShown = cell.foreground;
        backgroundShown = cell.background;
        out += "\x1b[";
        out += TerminalPainter::colourParameters(cell.foreground, cell.background);
        out += 'm';
      }
      out += terminalGlyphOf(cell.byte, utf8);
    }
    if (colour) out += "\x1b[0m";
    out += '\n';
  }
  return out;
}

}  // namespace kestrl::console

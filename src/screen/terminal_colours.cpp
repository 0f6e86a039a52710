/*
 * Translates PC text colours into terminal colour sequences and writes cells with them.
 * appendTerminalCells remembers the last pair it sent, so a run of equal colours costs one
 * sequence.
 */
#include "screen/terminal_colours.h"

#include <array>

#include "codepages/code_pages.h"
#include "screen/code_page_437.h"

namespace kestrl::screen {

namespace {

// The PC palette's order of the eight base colours, in SGR numbers.
constexpr std::array<int, 8> kSgrOrder = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

int sgrColour(int colour) { return kSgrOrder[static_cast<std::size_t>(colour & 7)]; }

std::string sgrParameters(int foreground, int background) {
  // Foreground 12 on background 1: 12 & 7 is 4, which maps to 1, so 91; background 1 maps to 4, so
  // 44. The result is "91;44".
  const int base = sgrColour(foreground);
  const int sgrForeground = foreground >= 8 ? 90 + base : 30 + base;
  const int sgrBackground = 40 + sgrColour(background);
  return std::to_string(sgrForeground) + ";" + std::to_string(sgrBackground);
}

void appendTerminalCells(std::string& out, std::span<const Cell> cells, bool utf8) {
  appendTerminalCells(out, cells, utf8, codepages::codePage437());
}

void appendTerminalCells(std::string& out, std::span<const Cell> cells, bool utf8,
                         const codepages::CodePage& page) {
  // No cell has colour -1, so the first cell sends its colours. No reset follows the last cell.
  int foreground = -1;
  int background = -1;
  for (const Cell& cell : cells) {
    // A terminal shows no bright background: 8-15 look as 0-7 do.
    if (cell.foreground != foreground || (cell.background & 7) != background) {
      foreground = cell.foreground;
      background = cell.background & 7;
      out += "\x1b[" + sgrParameters(foreground, background) + "m";
    }
    out += terminalGlyphOf(page, cell.byte, utf8);
  }
}

}  // namespace kestrl::screen

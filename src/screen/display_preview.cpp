#include "screen/display_preview.h"

#include "screen/code_page_437.h"
#include "screen/screen_reader.h"
#include "screen/terminal_colours.h"
#include "screen/text_screen.h"

namespace kestrl::screen {

std::string displayPreview(std::string_view bytes, bool colour, bool utf8) {
  std::string out;
  for (const screen::Row& row : screenRows(bytes)) {
    if (colour) {
      screen::appendTerminalCells(out, row, utf8);
      out += "\x1b[0m";
    } else {
      for (const screen::Cell& cell : row) out += screen::terminalGlyphOf(cell.byte, utf8);
    }
    out += '\n';
  }
  return out;
}

}  // namespace kestrl::screen

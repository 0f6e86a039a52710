#include "screen/display_preview.h"

#include "pc/code_page_437.h"
#include "pc/terminal_colours.h"
#include "pc/text_screen.h"
#include "screen/screen_reader.h"

namespace kestrl::screen {

std::string displayPreview(std::string_view bytes, bool colour, bool utf8) {
  std::string out;
  for (const pc::Row& row : screenRows(bytes)) {
    if (colour) {
      pc::appendTerminalCells(out, row, utf8);
      out += "\x1b[0m";
    } else {
      for (const pc::Cell& cell : row) out += pc::terminalGlyphOf(cell.byte, utf8);
    }
    out += '\n';
  }
  return out;
}

}  // namespace kestrl::screen

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "screen/text_screen.h"

namespace kestrl::screen {

// The reader of a display screen as the board shows it. A colour code is
// "@X" and two upper-case hexadecimal digits, the background's then the
// foreground's; it sets the colours of what follows, carried over from line
// to line, from light grey on black (7 on 0). Every other byte is shown.

// The length of the colour code at the start of `bytes` (4), its colours
// put in `foreground` and `background` (0-15 each); 0, the colours left as
// they are, when `bytes` starts with none.
std::size_t colourCodeAt(std::string_view bytes, int& foreground, int& background);

// Calls `show(byte, foreground, background)` for each byte of `bytes` that
// is no part of a colour code (CR and LF included), in order, with the
// colours in force for it.
template <typename Show>
void forEachShownByte(std::string_view bytes, Show show) {
  int foreground = 7;
  int background = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t code = colourCodeAt(bytes.substr(i), foreground, background);
    if (code != 0) {
      i += code;
    } else {
      show(static_cast<unsigned char>(bytes[i++]), foreground, background);
    }
  }
}

// The columns a display screen line shows: its bytes less its colour codes,
// CR and LF not counted.
int visibleColumns(std::string_view line);

// The rows of the callers' screen that show `bytes`: CR is passed over and LF
// ends a row; a line goes on in the next row after screen::kColumns shown bytes,
// so one of exactly that many leaves an empty row after it. A last line
// without its LF is a row too. Each cell holds the shown byte and its
// colours (a background of 8-15 as it is written).
std::vector<screen::Row> screenRows(std::string_view bytes);

// The bytes a text shows: `bytes` less its colour codes.
std::string shownBytes(std::string_view bytes);

// The cells of `row` up to its last one that shows something: the cells
// after it are blanks on black, as the screen is without them.
int drawnLength(const Row& row);

}  // namespace kestrl::screen

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "screen/text_screen.h"

namespace kestrl::ansi {

// The reader of ANSI text (the escape sequences of a DOS ANSI driver) as
// the board's callers' terminals draw it on their 80-column screens.

// The length of the escape sequence at the start of `bytes`: ESC "[", its
// parameters and its final byte (64-126), or ESC and one other byte; up to
// the end of `bytes` when it is cut short. 0 when `bytes` does not start
// with ESC.
std::size_t escapeLengthAt(std::string_view bytes);
// Whether an escape sequence sets colours (SGR: ESC "[" ... "m").
bool setsColours(std::string_view sequence);

// What ANSI text shows.
struct AnsiScreen {
  // The rows of cells, from the top, as far down as anything was drawn or
  // the cursor went. Printed bytes go at the cursor, which goes on in the
  // next row after the 80th column; CR takes it to the row's start, LF to
  // the next row's start; byte 26 ends the text. ESC "[" with A, B, C, D
  // moves it (by 1 without a number), H and f place it (row;column from 1),
  // s and u keep and take back its place; J with 2 clears the screen, K
  // the rest of the row. m sets the colours (0 light grey on black, 1 a
  // bright foreground, 5 a bright background, 7 the two swapped, 22, 25
  // and 27 each undone, 30-37 and 40-47 the colours, 39 and 49 the
  // defaults); other sequences change nothing.
  std::vector<screen::Row> rows;
  // Some cell has a bright background (8-15), as SGR 5 asks.
  bool brightBackgrounds = false;
  // For each line of the text (ended by LF), the farthest column its bytes
  // reached (from 1, past 80 where they went on in the next row).
  std::vector<int> lineWidths;
};
AnsiScreen readAnsi(std::string_view text);

// Rows as a display screen: each row's cells up to its last drawn one (see
// drawnLength), an "@X" code (background, then foreground) wherever the
// colours change, from light grey on black; each row ends in CR LF unless
// it fills all 80 columns, where the board goes on in the next row itself.
std::string displayScreenOfRows(const std::vector<screen::Row>& rows);

}  // namespace kestrl::ansi

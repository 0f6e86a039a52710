#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kestrl::screen {

// The columns of the board's screen.
inline constexpr int kScreenColumns = 80;

// One character cell of the board's screen: the code-page-437 byte shown and
// its colours, 0 to 15 each in the PC palette (a background of 8 to 15 is a
// bright one).
struct Cell {
  unsigned char glyph = ' ';
  int foreground = 7;
  int background = 0;
};

// One row of the screen, and how many of its cells the display file wrote.
struct ScreenRow {
  std::array<Cell, kScreenColumns> cells{};
  int length = 0;
};

// The display screen `bytes` as the board shows it: each "@X" code (two
// upper-case hexadecimal digits, the background's then the foreground's)
// sets the colours of what follows, carried from line to line; CR is passed
// over, LF ends a row, and a row that reaches 80 cells goes on in the next.
std::vector<ScreenRow> screenCells(std::string_view bytes);

}  // namespace kestrl::screen

namespace kestrl::screen {

// The bytes a text shows: `bytes` less its "@X" codes.
std::string shownBytes(std::string_view bytes);

// The cells of a row up to its last one that shows something: what follows
// is blank on black, as the screen is. Gives their number.
int drawnLength(const ScreenRow& row);

}  // namespace kestrl::screen

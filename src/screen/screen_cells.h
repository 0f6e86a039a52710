#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrl::screen {

// The columns of the board's screen.
inline constexpr int kColumns = 80;

// One character cell of the board's screen: the code-page-437 byte shown and
// its colours, 0 to 15 each in the PC palette (a background of 8 to 15 is a
// bright one).
struct Cell {
  unsigned char byte = ' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
};

// A row of the screen; a row never written is blank, light grey on black.
using Row = std::array<Cell, kColumns>;

// The display screen `bytes` as the board shows it: each "@X" code (two
// upper-case hexadecimal digits, the background's then the foreground's)
// sets the colours of what follows, carried from line to line; CR is passed
// over, LF ends a row, and a row that reaches 80 cells goes on in the next.
std::vector<Row> screenRows(std::string_view bytes);

// The bytes a text shows: `bytes` less its "@X" codes.
std::string shownBytes(std::string_view bytes);

// The cells of a row up to its last one that shows something: what follows
// is blank on black, as the screen is. Gives their number.
int drawnLength(const Row& row);

}  // namespace kestrl::screen

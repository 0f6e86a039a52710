#pragma once

#include <array>
#include <cstdint>

namespace kestrl::screen {

// The columns of the PC's colour text screen, the board's callers' and the
// console's alike.
inline constexpr int kColumns = 80;

// One character cell: a code-page-437 byte and its colour pair, in the PC
// palette's numbers. A background of 8-15 is bright where the screen shows
// bright backgrounds; a terminal and the console show its low three bits.
struct Cell {
  unsigned char byte = ' ';
  std::uint8_t foreground = 7;  // 0-15
  std::uint8_t background = 0;  // 0-15
  bool operator==(const Cell&) const = default;
};

// A row of the screen; a row never written is blank, light grey on black.
using Row = std::array<Cell, kColumns>;

}  // namespace kestrl::screen

// Any bytes as ANSI art: reading it never fails, every row is 80 cells,
// and the display screen made of its rows reads back as the same rows
// (unless a shown "@" could begin an "@X" code there).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ansi/ansi_reader.h"
#include "screen/screen_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrl;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ansi::AnsiScreen shown = ansi::readAnsi(bytes);
  bool at = false;
  for (const screen::Row& row : shown.rows) {
    for (const screen::Cell& cell : row) {
      if (cell.foreground > 15 || cell.background > 15) __builtin_trap();
      at = at || cell.byte == '@';
    }
  }
  const std::string screen = ansi::displayScreenOfRows(shown.rows);
  if (!at) {
    std::vector<screen::Row> rows = screen::screenRows(screen);
    std::vector<screen::Row> expected = shown.rows;
    // Rows drawn with nothing at their end are the same rows.
    while (!expected.empty() && screen::drawnLength(expected.back()) == 0) expected.pop_back();
    while (!rows.empty() && screen::drawnLength(rows.back()) == 0) rows.pop_back();
    if (rows.size() != expected.size()) __builtin_trap();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const int length = screen::drawnLength(expected[r]);
      for (int c = 0; c < length; ++c) {
        if (!(rows[r][static_cast<std::size_t>(c)] == expected[r][static_cast<std::size_t>(c)])) {
          __builtin_trap();
        }
      }
    }
  }
  return 0;
}

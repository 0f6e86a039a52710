/*
 * Reads display screen bytes through a single scan, forEachShownByte, which tries colourCodeAt at
 * each position it reaches. Counting columns, building rows and stripping codes differ only in
 * what their callback does with a shown byte, so a change to colourCodeAt reaches all three.
 */
#include "screen/screen_reader.h"

#include <cstdint>

namespace kestrl::screen {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Both digits are checked before either colour is stored, so "@X1G" leaves the carried colours
// alone, while "@X1F" sets background 1 and foreground 15.
std::size_t colourCodeAt(std::string_view bytes, int& foreground, int& background) {
  if (bytes.size() < 4 || bytes[0] != '@' || bytes[1] != 'X') return 0;
  const int back = hexDigit(bytes[2]);
  const int fore = hexDigit(bytes[3]);
  if (back < 0 || fore < 0) return 0;
  background = back;
  foreground = fore;
  return 4;
}

// Nothing wraps here: a line of 100 shown bytes gives 100.
int visibleColumns(std::string_view line) {
  int columns = 0;
  forEachShownByte(line, [&](unsigned char byte, int, int) {
    if (byte != '\r' && byte != '\n') ++columns;
  });
  return columns;
}

std::vector<screen::Row> screenRows(std::string_view bytes) {
  std::vector<screen::Row> rows;
  screen::Row row{};
  int column = 0;
  forEachShownByte(bytes, [&](unsigned char byte, int foreground, int background) {
    if (byte == '\r') return;
    if (byte == '\n') {
      rows.push_back(row);
      row = screen::Row{};
      column = 0;
      return;
    }
    row[static_cast<std::size_t>(column)] = screen::Cell{
        byte, static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(background)};
    // Keeps the index in range: 81 shown bytes without an LF give two rows, the second holding one
    // byte.
    if (++column == screen::kColumns) {
      rows.push_back(row);
      row = screen::Row{};
      column = 0;
    }
  });
  if (column != 0) rows.push_back(row);
  return rows;
}

std::string shownBytes(std::string_view bytes) {
  std::string shown;
  forEachShownByte(bytes, [&](unsigned char byte, int, int) { shown += static_cast<char>(byte); });
  return shown;
}

// Scans back from the right edge. A blank on a coloured background still counts as drawn; a row of
// blanks on black gives 0.
int drawnLength(const Row& row) {
  int length = kColumns;
  while (length > 0) {
    const Cell& last = row[static_cast<std::size_t>(length - 1)];
    if (last.byte != ' ' || last.background != 0) break;
    --length;
  }
  return length;
}

}  // namespace kestrl::screen

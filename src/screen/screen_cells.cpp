/*
 * Turns display screen bytes into rows of coloured cells, and strips the colour codes from a text.
 * Both scans step four bytes over a colour code and one over anything else, so an incomplete code
 * is kept as ordinary text.
 */
#include "screen/screen_cells.h"

namespace kestrl::screen {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Needs i to be at most bytes.size(), since the subtraction is unsigned and would wrap round.
// "@X0f" is no code: its last digit is lower-case.
bool colourCodeAt(std::string_view bytes, std::size_t i) {
  return bytes.size() - i >= 4 && bytes[i] == '@' && bytes[i + 1] == 'X' &&
         hexDigit(bytes[i + 2]) >= 0 && hexDigit(bytes[i + 3]) >= 0;
}

}  // namespace

std::vector<Row> screenRows(std::string_view bytes) {
  std::vector<Row> rows;
  Row row{};
  std::size_t column = 0;
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (colourCodeAt(bytes, i)) {
      background = static_cast<std::uint8_t>(hexDigit(bytes[i + 2]));
      foreground = static_cast<std::uint8_t>(hexDigit(bytes[i + 3]));
      i += 4;
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[i++]);
    if (byte == '\r') continue;
    if (byte == '\n') {
      rows.push_back(row);
      row = Row{};
      column = 0;
      continue;
    }
    row[column] = Cell{byte, foreground, background};
    // Ending the row at once keeps column a valid index for the next cell. An LF straight after
    // the 80th cell therefore adds a blank row.
    if (++column == kColumns) {
      rows.push_back(row);
      row = Row{};
      column = 0;
    }
  }
  // Colour codes alone after the last LF add no row.
  if (column != 0) rows.push_back(row);
  return rows;
}

std::string shownBytes(std::string_view bytes) {
  std::string shown;
  for (std::size_t i = 0; i < bytes.size();) {
    if (colourCodeAt(bytes, i)) {
      i += 4;
    } else {
      shown += bytes[i++];
    }
  }
  return shown;
}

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

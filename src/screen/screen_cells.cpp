#include "screen/screen_cells.h"

namespace kestrl::screen {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool colourCodeAt(std::string_view bytes, std::size_t i) {
  return bytes.size() - i >= 4 && bytes[i] == '@' && bytes[i + 1] == 'X' &&
         hexDigit(bytes[i + 2]) >= 0 && hexDigit(bytes[i + 3]) >= 0;
}

}  // namespace

std::vector<ScreenRow> screenCells(std::string_view bytes) {
  std::vector<ScreenRow> rows;
  ScreenRow row;
  int foreground = 7;
  int background = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (colourCodeAt(bytes, i)) {
      background = hexDigit(bytes[i + 2]);
      foreground = hexDigit(bytes[i + 3]);
      i += 4;
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[i++]);
    if (byte == '\r') continue;
    if (byte == '\n') {
      rows.push_back(row);
      row = ScreenRow{};
      continue;
    }
    row.cells[static_cast<std::size_t>(row.length)] = Cell{byte, foreground, background};
    if (++row.length == kScreenColumns) {
      rows.push_back(row);
      row = ScreenRow{};
    }
  }
  if (row.length != 0) rows.push_back(row);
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

int drawnLength(const ScreenRow& row) {
  int length = row.length;
  while (length > 0) {
    const Cell& last = row.cells[static_cast<std::size_t>(length - 1)];
    if (last.glyph != ' ' || last.background != 0) break;
    --length;
  }
  return length;
}

}  // namespace kestrl::screen

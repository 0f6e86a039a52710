#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/text_screen.h"

namespace kestrl::console {

// The colour text screen of 25 rows by 80 columns, rows and columns from 1;
// a cell's background is 0-7.
// Rows 1 to 24 are the text area, which is written and scrolled; row 25 is
// only ever blanked. The cursor stands where the next character goes; after
// a character in column 80 it waits at the end of its row (column 81).
class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = screen::kColumns;
  static constexpr int kTextRows = 24;

  ScreenModel();

  // Blanks all 25 rows in the current colours; the cursor goes to 1,1.
  void clear();
  // Changes the current colour pair; cells already written keep theirs.
  void setColours(int foreground, int background);
  // Writes the bytes at the cursor. A text that does not fit in the rest of
  // a row that already holds text starts on a fresh row; bytes 7, 9, 10, 11,
  // 12, 13 and 28-31 act on the cursor instead of showing.
  void writeText(std::string_view bytes);
  // Moves the cursor to column 1 of the next row, scrolling at row 24.
  void endLine();

  const screen::Cell& cell(int row, int column) const {
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }
  const screen::Row& row(int number) const { return cells_[static_cast<std::size_t>(number - 1)]; }
  int cursorRow() const { return row_; }
  // 81 while the cursor waits at the end of a full row.
  int cursorColumn() const { return column_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  // Rows changed since the last takeChangedRows(), and bells sounded.
  std::bitset<kRows> takeChangedRows();
  int takeBells();
  // Marks every row changed, for a screen that is to be drawn anew.
  void changeAll() { changed_.set(); }

  // With `keep`, each row that scrolling takes off the top of the text area
  // is kept, in order, until takeScrolledOff(); without, none is.
  void keepScrolledOff(bool keep);
  std::vector<screen::Row> takeScrolledOff();

 private:
  void put(unsigned char byte);
  void control(unsigned char byte);
  void blankRow(int row);
  screen::Row& rowCells(int row) { return cells_[static_cast<std::size_t>(row - 1)]; }

  std::array<screen::Row, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
  std::bitset<kRows> changed_;
  int bells_ = 0;
  bool keepScrolledOff_ = false;
  std::vector<screen::Row> scrolledOff_;
};

}  // namespace kestrl::console

/*
 * Turns a stream of bytes into cells of a fixed screen, one byte at a time, and notes what a
 * painter has yet to show. Text goes through writeText(), which sends each byte either to the
 * cursor actions or into a cell in the current colours. Both ways share the cursor and end rows
 * through endLine(), where scrolling happens. Changed rows, bells and scrolled-off rows pile up
 * until a take call hands them over and empties the store, so each is reported once.
 */
#include "console/screen_model.h"

namespace kestrl::console {

namespace {

constexpr unsigned char kBell = 7;
constexpr unsigned char kTab = 9;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kHome = 11;
constexpr unsigned char kFormFeed = 12;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kRight = 28;
constexpr unsigned char kLeft = 29;
constexpr unsigned char kUp = 30;
constexpr unsigned char kDown = 31;

// Must name the same bytes as the cases of control(): one listed only here would be swallowed by
// its default branch.
bool isControl(unsigned char byte) {
  return byte == kBell || byte == kTab || byte == kLineFeed || byte == kHome || byte == kFormFeed ||
         byte == kCarriageReturn || (byte >= kRight && byte <= kDown);
}

}  // namespace

ScreenModel::ScreenModel() { changed_.set(); }

void ScreenModel::blankRow(int row) {
  rowCells(row).fill(screen::Cell{' ', foreground_, background_});
  changed_.set(static_cast<std::size_t>(row - 1));
}

void ScreenModel::clear() {
  for (int row = 1; row <= kRows; ++row) blankRow(row);
  row_ = 1;
  column_ = 1;
}

void ScreenModel::setColours(int foreground, int background) {
  foreground_ = static_cast<std::uint8_t>(foreground & 15);
  background_ = static_cast<std::uint8_t>(background & 7);
}

void ScreenModel::endLine() {
  column_ = 1;
  if (row_ < kTextRows) {
    ++row_;
    return;
  }
  // Row 1 is copied before the loop below overwrites it.
  if (keepScrolledOff_) scrolledOff_.push_back(rowCells(1));
  for (int row = 1; row < kTextRows; ++row) rowCells(row) = rowCells(row + 1);
  blankRow(kTextRows);
  changed_.set();
  changed_.reset(kRows - 1);
}

void ScreenModel::writeText(std::string_view bytes) {
  const auto left = static_cast<std::size_t>(kColumns - column_ + 1);
  // At column 71 ten bytes still fit and eleven start a new row; control bytes count too. From
  // column 1 a longer text is wrapped by put().
  if (column_ != 1 && bytes.size() > left) endLine();
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (isControl(byte))
      control(byte);
    else
      put(byte);
  }
}

void ScreenModel::put(unsigned char byte) {
  // The row ends only when another character comes, so exactly 80 characters on row 24 do not
  // scroll yet.
  if (column_ > kColumns) endLine();
  rowCells(row_)[static_cast<std::size_t>(column_ - 1)] =
      screen::Cell{byte, foreground_, background_};
  changed_.set(static_cast<std::size_t>(row_ - 1));
  ++column_;
}

void ScreenModel::control(unsigned char byte) {
  // A cursor waiting past column 80 moves as if from column 80.
  const int column = column_ > kColumns ? kColumns : column_;
  switch (byte) {
    case kBell:
      ++bells_;
      break;
    case kTab: {
      // On the screen a tab goes to the next column of the form 8k + 1; the
      // redirected stream counts its columns by another rule (StreamConsole).
      if (column_ > kColumns) endLine();
      // Column 1 gives stop 9; columns 73 to 80 give 81, so the blanks fill the row and the cursor
      // waits there without wrapping.
      const int stop = (column_ - 1) / 8 * 8 + 9;
      while (column_ < stop) put(' ');
      break;
    }
    case kLineFeed:
    case kCarriageReturn:
      endLine();
      break;
    case kHome:
      row_ = 1;
      column_ = 1;
      break;
    case kFormFeed:
      clear();
      break;
    case kRight:
      // Moving right never scrolls: at the end of row 24 the cursor stays put.
      if (column < kColumns) {
        column_ = column + 1;
      } else if (row_ < kTextRows) {
        ++row_;
        column_ = 1;
      }
      break;
    case kLeft:
      // From the waiting place this goes to column 79, as the step counts from 80.
      if (column > 1) {
        column_ = column - 1;
      } else if (row_ > 1) {
        --row_;
        column_ = kColumns;
      }
      break;
    case kUp:
      if (row_ > 1) --row_;
      column_ = column;
      break;
    case kDown:
      if (row_ < kTextRows) ++row_;
      column_ = column;
      break;
    default:
      break;
  }
}

std::bitset<ScreenModel::kRows> ScreenModel::takeChangedRows() {
  const auto changed = changed_;
  changed_.reset();
  return changed;
}

void ScreenModel::keepScrolledOff(bool keep) {
  keepScrolledOff_ = keep;
  if (!keep) scrolledOff_.clear();
}

std::vector<screen::Row> ScreenModel::takeScrolledOff() {
  std::vector<screen::Row> rows;
  // The swap leaves the member empty without copying rows.
  rows.swap(scrolledOff_);
  return rows;
}

int ScreenModel::takeBells() {
  const int bells = bells_;
  bells_ = 0;
  return bells;
}

}  // namespace kestrl::console

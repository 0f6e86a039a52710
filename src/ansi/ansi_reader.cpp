/*
 * Turns ANSI text into rows of coloured cells, and rows of cells into a display screen with "@X"
 * codes. readAnsi goes through the bytes once: escapeLengthAt measures each escape sequence for
 * the painter to carry out, and the other bytes are printed or move the cursor, until byte 26 or
 * the end. The painter holds the cursor, the colours and the rows, which rowAt makes as they are
 * reached. Its finish() must come last, as it moves the result out.
 */
#include "ansi/ansi_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "screen/screen_reader.h"
#include "text/ascii.h"

namespace kestrl::ansi {

using screen::Cell;
using screen::drawnLength;
using screen::kColumns;
using screen::Row;

namespace {

constexpr char kEscape = 27;
constexpr unsigned char kEndOfFile = 26;
// SGR numbers the colours red before blue; the PC palette blue before red.
constexpr std::array<std::uint8_t, 8> kPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// The numbers of a sequence's parameters, "" read as 0.
std::vector<int> parametersOf(std::string_view parameters) {
  // Begins with one 0, so that front() can be read even when there are no parameters. Each ';'
  // opens a further number: "1;31" gives {1, 31}, ";5" gives {0, 5}.
  std::vector<int> numbers{0};
  for (const char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (text::isAsciiDigit(c)) {
      // The cap keeps a long run of digits from overflowing int.
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 9999);
    }
  }
  return numbers;
}

class AnsiPainter {
 public:
  AnsiScreen finish() {
    // The last line has no LF to record its width.
    screen_.lineWidths.push_back(lineWidth_);
    return std::move(screen_);
  }

  void print(unsigned char byte) {
    rowAt(row_)[static_cast<std::size_t>(column_)] = Cell{byte, foreground(), background()};
    // fore_ and back_ stay within 0-7, so the background reaches 8 only through blink_.
    screen_.brightBackgrounds = screen_.brightBackgrounds || background() >= 8;
    ++lineColumns_;
    lineWidth_ = std::max(lineWidth_, lineColumns_);
    // Wraps at once, so column_ stays a valid index of 0 to 79. lineColumns_ runs on: a line of
    // 100 bytes has a width of 100.
    if (++column_ == kColumns) {
      column_ = 0;
      ++row_;
    }
  }
  void carriageReturn() {
    column_ = 0;
    lineColumns_ = 0;
  }
  void lineFeed() {
    ++row_;
    column_ = 0;
    // Makes the row even if nothing is printed on it: "A" and two LFs give three rows, of which
    // readAnsi drops the empty last one.
    rowAt(row_);
    screen_.lineWidths.push_back(lineWidth_);
    lineWidth_ = 0;
    lineColumns_ = 0;
  }
  void sequence(std::string_view sequence) {
    // Keeps the substr below from a negative length. A sequence that was cut short passes when
    // long enough, but ends in a parameter byte, which matches no case.
    if (sequence.size() < 3 || sequence[1] != '[') return;
    const char final = sequence.back();
    const std::vector<int> numbers = parametersOf(sequence.substr(2, sequence.size() - 3));
    const int count = std::max(numbers.front(), 1);
    switch (final) {
      case 'A':
        row_ = std::max(row_ - count, 0);
        break;
      case 'B':
        row_ += count;
        rowAt(row_);
        break;
      case 'C':
        // The cursor stops in the last column, while the width takes the whole count: 100 from the
        // row's start leaves column_ at 79 and lineColumns_ at 100.
        column_ = std::min(column_ + count, kColumns - 1);
        lineColumns_ += count;
        lineWidth_ = std::max(lineWidth_, lineColumns_);
        break;
      case 'D':
        column_ = std::max(column_ - count, 0);
        lineColumns_ = std::max(lineColumns_ - count, 0);
        break;
      case 'H':
      case 'f':
        // Numbers count from 1, row_ and column_ from 0, and a 0 or missing number is taken as 1:
        // "12;40" gives row_ 11 and column_ 39.
        row_ = std::max(numbers.front(), 1) - 1;
        column_ = std::min(std::max(numbers.size() > 1 ? numbers[1] : 1, 1), kColumns) - 1;
        lineColumns_ = column_;
        rowAt(row_);
        break;
      case 's':
        saved_ = {row_, column_};
        break;
      case 'u':
        // Without an earlier 's' this is the top left corner, where saved_ starts.
        row_ = saved_[0];
        column_ = saved_[1];
        break;
      case 'J':
        // The line widths and brightBackgrounds gathered so far stay as they are.
        if (numbers.front() == 2) {
          screen_.rows.clear();
          row_ = 0;
          column_ = 0;
        }
        break;
      case 'K':
        // Fills with the current colours and leaves the cursor where it is.
        for (int c = column_; c < kColumns; ++c) {
          rowAt(row_)[static_cast<std::size_t>(c)] = Cell{' ', foreground(), background()};
        }
        break;
      case 'm':
        colours(numbers);
        break;
      default:
        break;
    }
  }

 private:
  Row& rowAt(int row) {
    while (screen_.rows.size() <= static_cast<std::size_t>(row)) screen_.rows.emplace_back();
    return screen_.rows[static_cast<std::size_t>(row)];
  }
  void colours(const std::vector<int>& numbers) {
    // The numbers take effect in turn, so in "0;1;31" the reset comes first; 31 then sets fore_ to
    // 4, and foreground() gives 12 with the bright bit.
    for (const int n : numbers) {
      if (n == 0) {
        fore_ = 7;
        back_ = 0;
        bright_ = blink_ = reverse_ = false;
      } else if (n == 1) {
        bright_ = true;
      } else if (n == 5) {
        blink_ = true;
      } else if (n == 7) {
        reverse_ = true;
      } else if (n == 22) {
        bright_ = false;
      } else if (n == 25) {
        blink_ = false;
      } else if (n == 27) {
        reverse_ = false;
      } else if (n >= 30 && n <= 37) {
        fore_ = kPcColour[static_cast<std::size_t>(n - 30)];
      } else if (n == 39) {
        fore_ = 7;
      } else if (n >= 40 && n <= 47) {
        back_ = kPcColour[static_cast<std::size_t>(n - 40)];
      } else if (n == 49) {
        back_ = 0;
      }
    }
  }
  std::uint8_t foreground() const {
    // Only the colours are swapped, not the bright bits: bright_ stays with the foreground, blink_
    // with the background.
    return static_cast<std::uint8_t>((reverse_ ? back_ : fore_) | (bright_ ? 8 : 0));
  }
  std::uint8_t background() const {
    return static_cast<std::uint8_t>((reverse_ ? fore_ : back_) | (blink_ ? 8 : 0));
  }

  AnsiScreen screen_;
  int row_ = 0;
  int column_ = 0;
  std::array<int, 2> saved_{};
  std::uint8_t fore_ = 7;
  std::uint8_t back_ = 0;
  bool bright_ = false;
  bool blink_ = false;
  bool reverse_ = false;
  // The columns the bytes of the current line have reached, past the wrap.
  int lineColumns_ = 0;
  // The highest lineColumns_ of the line; it outlasts a CR, which sets lineColumns_ back to 0.
  int lineWidth_ = 0;
};

char hexDigit(int value) { return "0123456789ABCDEF"[value & 15]; }

}  // namespace

std::size_t escapeLengthAt(std::string_view bytes) {
  if (bytes.empty() || bytes[0] != kEscape) return 0;
  if (bytes.size() < 2) return bytes.size();
  if (bytes[1] != '[') return 2;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // Counts the final byte in: ESC "[1m" gives 4.
    if (c >= 64 && c <= 126) return i + 1;
    if (c < 32 || c > 63) return i;  // not part of a sequence: it ends before
  }
  return bytes.size();
}

bool setsColours(std::string_view sequence) {
  return sequence.size() >= 3 && sequence[0] == kEscape && sequence[1] == '[' &&
         sequence.back() == 'm';
}

AnsiScreen readAnsi(std::string_view text) {
  AnsiPainter painter;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == kEndOfFile) break;
    // At an ESC the length is at least 1, so the loop moves on even when the sequence is broken.
    if (const std::size_t length = escapeLengthAt(text.substr(i)); length != 0) {
      painter.sequence(text.substr(i, length));
      i += length;
      continue;
    }
    if (byte == '\r') {
      painter.carriageReturn();
    } else if (byte == '\n') {
      painter.lineFeed();
    } else {
      painter.print(byte);
    }
    ++i;
  }
  AnsiScreen screen = painter.finish();
  // A last row with nothing drawn is no row.
  if (!screen.rows.empty() && drawnLength(screen.rows.back()) == 0) screen.rows.pop_back();
  return screen;
}

std::string displayScreenOfRows(const std::vector<screen::Row>& rows) {
  std::string out;
  Cell shown;  // light grey on black, as the board starts
  for (const Row& row : rows) {
    const int length = drawnLength(row);
    for (int column = 0; column < length; ++column) {
      const Cell& cell = row[static_cast<std::size_t>(column)];
      // `shown` lasts across row ends, so a row that goes on in the same colours gets no new code.
      // Foreground 11 on background 1 is written "@X1B".
      if (cell.foreground != shown.foreground || cell.background != shown.background) {
        out += "@X";
        out += hexDigit(cell.background);
        out += hexDigit(cell.foreground);
        shown = cell;
      }
      out += static_cast<char>(cell.byte);
    }
    if (length < kColumns) out += "\r\n";
  }
  return out;
}

}  // namespace kestrl::ansi

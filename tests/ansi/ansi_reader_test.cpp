/*
 * Tests the reading of ANSI text into rows of coloured cells: first the lengths of single escape
 * sequences, then whole screens read by readAnsi. Two helpers turn a row into plain strings, so
 * that a failed expectation prints bytes and colour digits. The last test sends the rows on
 * through displayScreenOfRows and back through screenRows, which ties the reader to the board's
 * own @X form.
 */
#include "ansi/ansi_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/screen_reader.h"

namespace kestrl::ansi {
namespace {

using namespace std::string_literals;
using screen::Cell;
using screen::drawnLength;
using screen::Row;
using screen::screenRows;

// A row's bytes up to its last drawn cell, and each cell's colours as
// "bf" hexadecimal digits.
std::string bytesOf(const Row& row) {
  std::string bytes;
  for (int c = 0; c < drawnLength(row); ++c)
    bytes += static_cast<char>(row[static_cast<std::size_t>(c)].byte);
  return bytes;
}
std::string coloursOf(const Row& row) {
  std::string colours;
  for (int c = 0; c < drawnLength(row); ++c) {
    const Cell& cell = row[static_cast<std::size_t>(c)];
    // The background digit comes first: background 1 with foreground 14 gives "1E ". Both values
    // index a 16-digit table, so they must stay within 0 to 15.
    colours += "0123456789ABCDEF"[cell.background];
    colours += "0123456789ABCDEF"[cell.foreground];
    colours += ' ';
  }
  return colours;
}

TEST(AnsiReader, EscapeSequencesAndTheirLengths) {
  EXPECT_EQ(escapeLengthAt("\x1b[1;33mx"), 7u);
  EXPECT_EQ(escapeLengthAt("\x1b[5Cx"), 4u);
  EXPECT_EQ(escapeLengthAt("\x1b[?7h"), 5u);
  EXPECT_EQ(escapeLengthAt("\x1b"
                           "c"),
            2u);
  EXPECT_EQ(escapeLengthAt("\x1b[1;3"), 5u);     // cut short: to the end
  EXPECT_EQ(escapeLengthAt("\x1b[1\x01m"), 3u);  // a control ends it
  EXPECT_EQ(escapeLengthAt("x\x1b[m"), 0u);
  EXPECT_TRUE(setsColours("\x1b[0;1;33m"));
  EXPECT_FALSE(setsColours("\x1b[5C"));
}

TEST(AnsiReader, ColoursCursorMovesAndTheWrap) {
  const AnsiScreen shown = readAnsi(
      "\x1b[0;1;33;44mAB\x1b[0m C\r\n"           // bright yellow on blue, then grey
      "\x1b[3Cx\x1b[2Dy\r\n"                     // forward, back
      "\x1b[5;31mR\x1b[25mr\x1b[7mv\x1b[0m\r\n"  // blink is a bright background; reverse
      + std::string(80, '=') +
      "\r\n"  // a full row, then the wrap's empty one
      "\x1b[7;3Hz\x1b[s\x1b[1;1H\x1b[uw\x1a ignored after the end of file");
  // Cursor positions count from 1: 7;3 is row index 6, column index 2, hence seven rows and two
  // blanks before z. The restored position puts w right after z.
  ASSERT_EQ(shown.rows.size(), 7u);
  EXPECT_EQ(bytesOf(shown.rows[0]), "AB C");
  EXPECT_EQ(coloursOf(shown.rows[0]), "1E 1E 07 07 ");
  EXPECT_EQ(bytesOf(shown.rows[1]), "  yx");
  EXPECT_EQ(bytesOf(shown.rows[2]), "Rrv");
  EXPECT_EQ(coloursOf(shown.rows[2]), "84 04 40 ");
  EXPECT_TRUE(shown.brightBackgrounds);
  EXPECT_EQ(bytesOf(shown.rows[3]), std::string(80, '='));
  EXPECT_EQ(bytesOf(shown.rows[4]), "");
  EXPECT_EQ(bytesOf(shown.rows[6]), "  zw");
  EXPECT_EQ(shown.lineWidths[0], 4);
  EXPECT_EQ(shown.lineWidths[3], 80);
}

TEST(AnsiReader, LineWidthsGoOnPastTheWrap) {
  const AnsiScreen shown = readAnsi(std::string(83, 'x') + "\r\nshort\r\n\x1b[78Cabcd");
  ASSERT_EQ(shown.lineWidths.size(), 3u);
  EXPECT_EQ(shown.lineWidths[0], 83);
  EXPECT_EQ(shown.lineWidths[1], 5);
  // The cursor move counts too: 78 columns forward and four characters make 82.
  EXPECT_EQ(shown.lineWidths[2], 82);
  EXPECT_FALSE(shown.brightBackgrounds);
}

TEST(AnsiReader, RowsAsADisplayScreenReadBackTheSame) {
  const std::string ansi =
      "\x1b[0m \x1b[1;37m\xDA\xC4\xBF\x1b[0;36m label \x1b[5;45m  \r\n"
      "\x1b[0;34;47m" +
      std::string(80, '#') + "\x1b[0mend\r\n";
  const std::vector<Row> rows = readAnsi(ansi).rows;
  const std::string bbs = displayScreenOfRows(rows);
  // Blink with 45 lifts background 5 to D, and foreground 3 stays from the 36 before it, hence
  // @XD3.
  EXPECT_EQ(bbs,
            " @X0F\xDA\xC4\xBF@X03 label @XD3  \r\n@X71" + std::string(80, '#') + "@X07end\r\n");
  EXPECT_EQ(screenRows(bbs), rows);
}

}  // namespace
}  // namespace kestrl::ansi

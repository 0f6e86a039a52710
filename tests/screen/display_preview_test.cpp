/*
 * Turns the bytes of a board screen into terminal text and compares the result with strings
 * written out by hand. displayPreview is held to full rows of 80 cells, with the colour and
 * character set chosen by its two flags. fittedPreview takes the same flags and a terminal width,
 * and is held to the shorter rows a user sees: blanks trimmed, wide rows cut.
 */
#include "screen/display_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrl::screen {
namespace {

std::string spaces(std::size_t n) { return std::string(n, ' '); }

TEST(DisplayPreview, RowsOfEightyCellsAsTheCallersScreenWrapsThem) {
  const std::string eighty(80, 'e');
  const std::string screen = "ab\r\n" + eighty + "\r\n" + std::string(81, 'f') + "\r\n\r\nz";
  const std::string expected = "ab" + spaces(78) + "\n" +           // a short line
                               eighty + "\n" + spaces(80) + "\n" +  // exactly 80: an empty row
                               std::string(80, 'f') + "\n" + "f" + spaces(79) + "\n" + spaces(80) +
                               "\n" +                    // an empty line
                               "z" + spaces(79) + "\n";  // the last line, without its end
  EXPECT_EQ(displayPreview(screen, false, true), expected);
}

TEST(DisplayPreview, ColourCodesSetTheColoursOfWhatFollowsAcrossLines) {
  // @X1E: yellow (14) on blue (1); @X9C: light red (12) on blue (9 blinks:
  // its colour is 1). An "@X" without two upper-case hex digits is text.
  const std::string screen = "@X1Ea\r\nb@X9Cc@Xzz\r\n";
  const std::string yellowOnBlue = "\x1b[93;44m";
  const std::string redOnBlue = "\x1b[91;44m";
  const std::string greyOnBlack = "\x1b[37;40m";
  // Cells that no text reached stay grey on black, so the blue ends with the text. The second row
  // has "b" and the five cells of "c@Xzz", which leaves 80 - 6 = 74 blanks. Each row ends in a
  // reset, so the next must state its colours again even where they go on.
  const std::string expected = yellowOnBlue + "a" + greyOnBlack + spaces(79) + "\x1b[0m\n" +
                               yellowOnBlue + "b" + redOnBlue + "c@Xzz" + greyOnBlack + spaces(74) +
                               "\x1b[0m\n";
  EXPECT_EQ(displayPreview(screen, true, true), expected);
}

TEST(DisplayPreview, BytesShowAsTheirCodePage437Glyphs) {
  EXPECT_EQ(displayPreview("\xDA\xC4\xBF\x01", false, true),
            "\u250C\u2500\u2510\u263A" + spaces(76) + "\n");
  // Without the last flag no UTF-8 is written: 0xDA goes out as the same byte, and the control
  // byte 0x01 becomes "?" so that it cannot act on the terminal.
  EXPECT_EQ(displayPreview("\xDA\x01", false, false), "\xDA?" + spaces(78) + "\n");
}

TEST(FittedPreview, RowsLoseTheirTrailingBlanksAndAreCutWhereTheTerminalIsNarrower) {
  const std::string wide(70, 'w');
  struct Case {
    const char* name;
    std::string screen;
    bool colour;
    int columns;
    std::string expected;
  };
  // The notice appears only when some row is really cut. The mark takes a cell itself, so 60
  // columns hold 59 letters and the mark.
  const std::vector<Case> cases = {
      {"trailing blanks trimmed", "ab   \r\n\r\n z", false, 80, "ab\n\n z\n"},
      {"unknown width: 80", "ab", false, 0, "ab\n"},
      {"blanks on a colour are kept", "a@X10  \r\n", true, 80,
       "\x1b[37;40ma\x1b[30;44m  \x1b[0m\n"},
      {"a row as wide as the terminal is not cut", std::string(60, 'x'), false, 60,
       std::string(60, 'x') + "\n"},
      {"a row wider than the terminal is cut and marked", "short\r\n" + wide, false, 60,
       "callers see 80 columns; this terminal has 60 (\u2026: cut)\nshort\n" +
           std::string(59, 'w') + "\u2026\n"},
      {"cut in colour: the mark in reverse video", wide, true, 60,
       "callers see 80 columns; this terminal has 60 (\u2026: cut)\n\x1b[37;40m" +
           std::string(59, 'w') + "\x1b[0;7m\u2026\x1b[0m\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fittedPreview(c.screen, c.colour, true, c.columns), c.expected) << c.name;
  }
  // Where the terminal gets no UTF-8, ">" takes the place of the ellipsis in both the notice and
  // the row.
  EXPECT_EQ(
      fittedPreview(wide, false, false, 60),
      "callers see 80 columns; this terminal has 60 (>: cut)\n" + std::string(59, 'w') + ">\n");
}

}  // namespace
}  // namespace kestrl::screen

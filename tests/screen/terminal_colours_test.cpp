#include "screen/terminal_colours.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrl::screen {
namespace {

TEST(TerminalColours, MapsThePcPaletteToSgr) {
  EXPECT_EQ(sgrParameters(7, 0), "37;40");
  EXPECT_EQ(sgrParameters(14, 0), "93;40");
  EXPECT_EQ(sgrParameters(10, 0), "92;40");
  EXPECT_EQ(sgrParameters(15, 0), "97;40");
  EXPECT_EQ(sgrParameters(1, 4), "34;41");
  EXPECT_EQ(sgrParameters(6, 3), "33;46");
}

TEST(TerminalColours, ASequenceWhereTheColoursShownChange) {
  // A bright background (9) shows as its low three bits (1): no new sequence.
  const Cell cells[] = {{'a', 14, 1}, {'b', 14, 9}, {'c', 12, 1}, {'\x01', 12, 1}};
  std::string out;
  appendTerminalCells(out, cells, true);
  EXPECT_EQ(out, "\x1b[93;44mab\x1b[91;44mc\u263A");
}

}  // namespace
}  // namespace kestrl::screen

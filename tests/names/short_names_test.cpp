#include "names/short_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrl::names {
namespace {

struct ListedName {
  std::string hostName;
  std::string shortName;  // empty: it needs none
};

// Directories as the host listed them, and the short names that the DOS
// emulator showed for them (DIR), in that order.
const std::vector<std::vector<ListedName>> kListings = {
    {{"LongBoardZeta", "LONGBO~1"},
     {"LongBoardMid", "LONGBO~2"},
     {"LongBoardQuux", "LONGBO~3"},
     {"LongBoardAlpha", "LONGBO~4"},
     {"LongBoardBeta", "LONGBO~5"}},
    {{"board", ""},
     {".hidden", "HIDDEN~1"},
     {"LongBoardName.txt", "LONGBO~1.TXT"},
     {"LongBoardName.dat", "LONGBO~2.DAT"},
     {"ab.text", "AB~1.TEX"},
     {"x[1].txt", ""},
     {"a+b=c.txt", ""},
     {"\xC3\x84\xC3\x96\xC3\x9Clong", "\xC3\x84\xC3\x96\xC3\x9C~1"},
     {"comma,name", "COMMA,~1"},
     {"Board.Txt", ""},
     {"abcdefgh.ijkl", "ABCDEF~1.IJK"},
     {"abc.text", "ABC~2.TEX"},
     {"name.", ""},
     {"my.board.dir", "MY~1.DIR"},
     {"Long Board Name", "LONGBO~3"},
     {"abcdefghi", "ABCDEF~2"},
     {"semi;colon", "SEMI;C~1"},
     {"LongBoXYZ", "LONGBO~4"}},
    {{"abc.text", "ABC~1.TEX"}, {"abcd.text", "ABCD~2.TEX"}, {"abcde.text", "ABCDE~2.TEX"}},
    {{"12345678.1234", "123456~1.123"},
     {"a.b.c.d", "A~1.D"},
     {"abcdefgh.", ""},
     {"x..", ""},
     {"a b", "AB~2"},
     {"a.b.c", ""},
     {"ab.c d", "AB~2.CD"},
     {" lead", "LEAD~1"},
     {"LONG.BOARD.NAME.TXT", "LONG~1.TXT"},
     {"ab~cdefghij", "AB~CDE~1"},
     {"..x", ""},
     {"abcdefg h", "ABCDEF~2"},
     {"trail ", "TRAIL~1"},
     {"abc~1", ""},
     {"abc.de.", ""},
     {"x.y z", "X~1.YZ"},
     {"ab cd.t x", "ABCD~2.TX"}},
    {{".x", ""},
     {"abc.d e", "ABC~1.DE"},
     {".a.b", ""},
     {"a.bcde", "A~1.BCD"},
     {"ab..cdef", "AB~1.CDE"},
     {"LIST.TXT", ""},
     {"abcdefghijklmnopqrst", "ABCDEF~1"},
     {"..hiddenname", "HIDDEN~1"},
     {"abcdefghij.k.lmnop", "ABCDEF~2.LMN"},
     {".abcd", "ABCD~2"},
     {"a  b  c  d  e", "ABCDE~2"},
     {".hidden.txt", "HIDDEN~2.TXT"}},
    // Leading dots stay where the name without its blanks is 8.3.
    {{".oo o", "~1.OOO"}, {".  ccln", "CCLN~1"}, {"..oa ", "~1.OA"}},
    // Past ~9 the stem gives up a letter.
    {{"LongBoardFile2.dat", "LONGBO~1.DAT"},
     {"LongBoardName12", "LONGBO~2"},
     {"LongBoardFile4.dat", "LONGBO~3.DAT"},
     {"LongBoardName3", "LONGBO~4"},
     {"LongBoardName2", "LONGBO~5"},
     {"LongBoardName6", "LONGBO~6"},
     {"LongBoardName7", "LONGBO~7"},
     {"LongBoardName1", "LONGBO~8"},
     {"LongBoardFile3.dat", "LONGBO~9.DAT"},
     {"Long Board", "LONGB~10"},
     {"LongBoardName14", "LONGB~11"},
     {"LongBoardName13", "LONGB~12"},
     {"LongBoardName10", "LONGB~13"},
     {"LONGBOARD.TEXT", "LONGB~14.TEX"},
     {"LongBoardFile1.dat", "LONGB~15.DAT"},
     {"LongBoardName5", "LONGB~16"}},
};

TEST(ShortNames, AreTheEmulatorsInTheHostsListingOrder) {
  for (const std::vector<ListedName>& listing : kListings) {
    std::vector<std::string> names;
    for (const ListedName& listed : listing) names.push_back(listed.hostName);
    const std::vector<std::string> shortNames = shortNamesOf(names);
    for (std::size_t i = 0; i < listing.size(); ++i) {
      EXPECT_EQ(shortNames[i], listing[i].shortName) << listing[i].hostName;
      if (listing[i].shortName.empty()) continue;
      EXPECT_EQ(findShortName(names, listing[i].shortName), i) << listing[i].shortName;
    }
  }
}

TEST(ShortNames, AreFoundOnlyWhereTheListingGivesThem) {
  const std::vector<std::string> names = {"LongBoardZeta", "LongBoardMid", "LONGBO~9"};
  EXPECT_EQ(findShortName(names, "LONGBO~2"), 1u);
  EXPECT_EQ(findShortName(names, "LONGBO~3"), std::nullopt);
  EXPECT_EQ(findShortName(names, "LONGBO~9"), std::nullopt);  // a name of its own
  EXPECT_EQ(findShortName(names, "LONGBO~1.TXT"), std::nullopt);
}

TEST(ShortNames, HaveATildeAndDigitsBeforeTheDot) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"LONGBO~1", true}, {"MY~1.DIR", true}, {"LONGB~10", true}, {"~1.OOO", true},
      {"LONGBO~", false}, {"LONG~BO", false}, {"BOARD", false},   {"A.B~1", false},
  };
  for (const auto& [component, expected] : cases) {
    EXPECT_EQ(looksLikeShortName(component), expected) << component;
  }
}

}  // namespace
}  // namespace kestrl::names

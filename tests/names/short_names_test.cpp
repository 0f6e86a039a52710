/*
 * Checks the 8.3 names with a tilde that stand for long host names, in both directions:
 * shortNamesOf gives them for a whole listing, and findShortName leads from one back to its
 * position. The expected names come from recorded listings and from emulatorsShortNames, a plain
 * step-by-step model that is run beside the real code on thousands of generated listings. The
 * order of a listing matters throughout, since each number depends on the names that came before
 * it. A name that needs no short form has an empty string in its place.
 */
#include "names/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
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

// The emulator's own way, step by step, as a reference for the tree that
// follows it: the short names given so far in a vector in byte order, the
// halving by positions, the walk over the equal ones after the one found,
// and the insertion before the first greater name.
std::vector<std::string> emulatorsShortNames(const std::vector<std::string>& listing) {
  // Splits at the first dot, and later dots count towards the three characters after it: "a.b.c"
  // has "b.c" there and fits, while "a.b.c.d" has five and does not.
  const auto fits = [](std::string_view name) {
    const std::size_t dot = name.find('.');
    return dot == std::string_view::npos ? name.size() <= 8
                                         : dot <= 8 && name.size() - dot - 1 <= 3;
  };
  const auto compare = [](std::string_view a, std::string_view b) {
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  };
  struct Given {
    std::string name;
    int number;
  };
  std::vector<Given> given;
  std::vector<std::string> names;
  for (const std::string& listed : listing) {
    // Such a name is not added to `given` either, so it has no effect on the numbers of later
    // ones.
    if (listed.find(' ') == std::string::npos && fits(listed)) {
      names.emplace_back();
      continue;
    }
    std::string base;
    for (char c : listed) {
      if (c != ' ') base += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    // Leading dots go only if the name is still not 8.3 once its blanks are out: ".oo o" becomes
    // ".OOO", which fits and keeps its dot, while ".hidden" loses it.
    if (!fits(base)) base.erase(0, base.find_first_not_of('.'));
    const std::size_t ownPart = std::min(std::min(base.find('.'), base.size()), std::size_t{8});
    // Compares only as much as the stem that `base` would have with a number of the same length,
    // but at least all that stands before the tilde. "ABC.TEXT" against "AB~1.TEX" compares max(2,
    // 3 - 2) = 2 characters and counts as equal, which is why abc.text becomes ABC~2.TEX in the
    // listing above.
    const auto equalOrder = [&](std::string_view shortName) {
      const std::size_t tilde = shortName.find('~');
      if (tilde == std::string_view::npos) return compare(base, shortName);
      const std::size_t numberSize = std::min(shortName.find('.', tilde), shortName.size()) - tilde;
      const std::size_t count = std::max(tilde, ownPart > numberSize ? ownPart - numberSize : 0);
      return compare(std::string_view(base).substr(0, count), shortName.substr(0, count));
    };
    int found = 0;
    // The bounds are signed because `high` becomes -1 when `given` is empty or the name belongs
    // before its first element.
    long low = 0;
    long high = static_cast<long>(given.size()) - 1;
    while (low <= high) {
      long middle = (low + high) / 2;
      const int order = equalOrder(given[static_cast<std::size_t>(middle)].name);
      if (order > 0) {
        low = middle + 1;
      } else if (order < 0) {
        high = middle - 1;
      } else {
        // The last equal neighbour decides, not the highest number. For "ABCDE.TEXT" with
        // ABCD~2.TEX and ABC~1.TEX given, the halving hits the first with 2, the walk ends on the
        // second with 1, and the new name is ABCDE~2.TEX. For one long stem the last is also the
        // highest, as "~" sorts after the capitals and LONGB~10 therefore follows LONGBO~9.
        do {
          found = given[static_cast<std::size_t>(middle)].number;
          ++middle;
        } while (static_cast<std::size_t>(middle) < given.size() &&
                 equalOrder(given[static_cast<std::size_t>(middle)].name) == 0);
        break;
      }
    }
    const std::string number = "~" + std::to_string(found + 1);
    // The stem ends at the first dot and shrinks as the number grows, so that both fit in 8
    // characters: "~9" leaves six, "~10" five.
    std::string name = base.substr(0, std::min(base.find('.'), base.size()))
                           .substr(0, number.size() < 8 ? 8 - number.size() : 0) +
                       number;
    // The extension comes from the last dot, so "MY.BOARD.DIR" gives MY~1.DIR. A dot at the very
    // end gives none.
    if (const std::size_t dot = base.rfind('.');
        dot != std::string::npos && dot + 1 < base.size()) {
      name += "." + base.substr(dot + 1, 3);
    }
    // The halving relies on this byte order. Bytes count as unsigned, so a name that starts with
    // \xC3 goes after those in ASCII.
    const auto place =
        std::find_if(given.begin(), given.end(), [&](const Given& g) { return name < g.name; });
    given.insert(place, {name, found + 1});
    names.push_back(name);
  }
  return names;
}

// Listings made to collide: few stems, in every case, long and short, with
// dots, blanks, tildes and bytes past ASCII, many names of one stem.
std::vector<std::string> collidingListing(std::mt19937& random, std::size_t size) {
  static const std::vector<std::string> kStems = {
      "LongBoardName", "LONGBO", "longb",   "LONG",         "Lon",        "L", "ab",
      "AB~C",          "~",      "x~1y",    "\xC3\x84long", "\x7F\x80zz", "",  ".",
      "..hid",         "a b",    "LONGBOX", "LONGBOY",      "LONGB~",
  };
  static const std::vector<std::string> kTails = {
      "",  "1",  "22",     "Name",     "name", " ",  ".txt", ".TEXT", ".a.b",
      ".", "~9", " x.dat", "abcdefgh", ".",    "..", "~",    "Q.r s",
  };
  std::vector<std::string> listing;
  for (std::size_t i = 0; i < size; ++i) {
    std::string name = kStems[random() % kStems.size()];
    const std::size_t tails = random() % 4;
    for (std::size_t t = 0; t < tails; ++t) name += kTails[random() % kTails.size()];
    // An empty stem with no tails, or only empty ones, would leave no name at all.
    if (name.empty()) name = "x";
    listing.push_back(name);
  }
  return listing;
}

TEST(ShortNames, AreNumberedAsTheEmulatorsOwnWayNumbersThem) {
  // The fixed seed makes the rounds repeat, so the round number in a failure leads back to its
  // listing.
  std::mt19937 random(20270104);
  for (int round = 0; round < 3000; ++round) {
    const std::vector<std::string> listing = collidingListing(random, 1 + random() % 60);
    ASSERT_EQ(shortNamesOf(listing), emulatorsShortNames(listing)) << "round " << round;
  }
  // One stem, far past the numbers of one, two, three and four digits.
  std::vector<std::string> oneStem;
  // All these names share their first eight letters, so they are numbered 1 to 12000 in the
  // shuffled order. The last is LO~12000, with a stem of two letters, and LO~12001 is the first
  // that nothing has.
  for (int i = 0; i < 12000; ++i) oneStem.push_back("LongBoardNumber" + std::to_string(i));
  std::shuffle(oneStem.begin(), oneStem.end(), random);
  const std::vector<std::string> expected = emulatorsShortNames(oneStem);
  EXPECT_EQ(shortNamesOf(oneStem), expected);
  EXPECT_EQ(findShortName(oneStem, expected[11999]), 11999u);
  EXPECT_EQ(findShortName(oneStem, "LO~12001"), std::nullopt);
}

// LONGBO~9 is itself 8.3, so it has no short name and cannot be found as one. The extension must
// match too: LONGBO~1 exists, LONGBO~1.TXT does not.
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

#include "names/path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/ascii.h"

namespace kestrl::names {
namespace {

using host::PathStyle;

// The one place for the parent, the last name and the normalised form of a
// host path, in both spellings.
TEST(PathRulesTest, TheParentTheLastNameAndTheNormalisedPath) {
  struct Case {
    std::string path;
    PathStyle style;
    std::string parent;
    std::string last;
    std::string normalised;
  };
  const std::vector<Case> cases = {
      {"/board/users.dat", PathStyle::Posix, "/board", "users.dat", "/board/users.dat"},
      {"/users.dat", PathStyle::Posix, "/", "users.dat", "/users.dat"},
      {"/", PathStyle::Posix, "/", "", ""},
      {"/a/./b//c/../d", PathStyle::Posix, "/a/./b/c/..", "d", "/a/b/d"},
      {"/../../x", PathStyle::Posix, "/../..", "x", "/x"},
      {"/odd\\name", PathStyle::Posix, "/", "odd\\name", "/odd\\name"},
      {"C:\\BOARD\\USERS.DAT", PathStyle::Windows, "C:\\BOARD", "USERS.DAT", "/C:/BOARD/USERS.DAT"},
      {"C:\\USERS.DAT", PathStyle::Windows, "C:\\", "USERS.DAT", "/C:/USERS.DAT"},
      {"C:/BOARD/SUB\\A.BBS", PathStyle::Windows, "C:\\BOARD\\SUB", "A.BBS", "/C:/BOARD/SUB/A.BBS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(parentPath(c.path, c.style), c.parent);
    EXPECT_EQ(lastComponent(c.path, c.style), c.last);
    EXPECT_EQ(normalisedPath(c.path, c.style), c.normalised);
  }
}

// Letters are ASCII's alone: a byte of another code page is no letter and
// keeps its case.
TEST(PathRulesTest, CaseRulesAreThoseOfAsciiLetters) {
  EXPECT_EQ(text::asciiUpper("kestrl.cfg \x84\xE4"), "KESTRL.CFG \x84\xE4");
  EXPECT_TRUE(text::equalIgnoringCase("Kestrl.Cfg", "KESTRL.CFG"));
  EXPECT_FALSE(text::equalIgnoringCase("\x84", "\x8E"));
  EXPECT_FALSE(text::equalIgnoringCase("KESTRL.CF", "KESTRL.CFG"));
  EXPECT_TRUE(text::isAsciiLetter('z'));
  EXPECT_FALSE(text::isAsciiLetter('@'));
  EXPECT_FALSE(text::isAsciiLetter('['));
}

}  // namespace
}  // namespace kestrl::names

#include "text/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrl::text {
namespace {

TEST(ShownText, ControlsOfEitherKindOfTerminalAreShownAsHexAndAllElseKept) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain /srv/board", "plain /srv/board"},
      {"x\x1b]2;OWNED\a", "x\\x1B]2;OWNED\\x07"},
      {"one\ntwo\r", "one\\x0Atwo\\x0D"},
      {"del\x7f", "del\\x7F"},
      {"csi \xc2\x9b"
       "31m",
       "csi \\xC2\\x9B31m"},                         // U+009B in UTF-8
      {"\xc2\x80\xc2\x9f", "\\xC2\\x80\\xC2\\x9F"},  // the first and last C1 control
      {"raw \x9b\x80", "raw \\x9B\\x80"},            // C1 controls as bytes
      {"\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},      // U+00A0 and é are kept
      {"\xe2\x94\x9c\xe2\x94\x80",
       "\xe2\x94\x9c\xe2\x94\x80"},                   // box drawing, bytes 0x94 0x9C kept
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},       // a letter of four bytes
      {"cp437 \x81\xe1\xb0", "cp437 \\x81\xe1\xb0"},  // bytes of code page 437
      {"cut \xe2\x94", "cut \xe2\\x94"},              // a sequence cut short
      {"\xc2", "\xc2"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(visible(c.text), c.shown) << c.shown;
    std::string pieces;
    visiblePieces(c.text, [&pieces](std::string_view piece) { pieces.append(piece); });
    EXPECT_EQ(pieces, c.shown) << c.shown;
  }
  EXPECT_EQ(quoted("a\tb"), "\"a\\x09b\"");
}

}  // namespace
}  // namespace kestrl::text

/*
 * Checks how characters and bytes are turned into each other: the code page tables, UTF-8 reading
 * and writing, the encoding of a text into a page, and the replacement by near ASCII letters.
 * encodeText brings these together: it takes UTF-8 text and a page, and replaces what the page
 * lacks only when asked to. The expected bytes are written out as numbers, so that the tables are
 * not merely compared with themselves.
 */
#include "codepages/code_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "codepages/encoding.h"
#include "codepages/transliteration.h"
#include "codepages/utf8.h"

namespace kestrl::codepages {
namespace {

// The number must be that of a known page, as the result is dereferenced. ASSERT_NE cannot stand
// here, because it returns without a value and this function has to return one.
const CodePage& page(int number) {
  const CodePage* found = codePageNumbered(number);
  EXPECT_NE(found, nullptr) << number;
  return *found;
}

TEST(CodePages, TheBoxAndTheBlocksAreTheSameBytesInEveryPage) {
  // The default template's box and the bars: a label in any page leaves
  // them as they are.
  const std::u32string drawn = U"┌┐└┘┬┴─│█▓▒░";
  for (const int number : knownCodePages()) {
    for (const char32_t c : drawn) {
      EXPECT_EQ(byteOf(page(number), c), byteOf(codePage437(), c)) << number;
    }
  }
  // Two characters that are both missing would compare equal above, so one byte is fixed by its
  // number.
  EXPECT_EQ(byteOf(codePage437(), U'█'), 219);
  EXPECT_EQ(codePageNumbered(1252), nullptr);
  EXPECT_EQ(page(850).sauceFont, "IBM VGA 850");
  EXPECT_EQ(codePage437().sauceFont, "IBM VGA");
}

TEST(CodePages, ControlsAreNeverHeldAndAsciiIsItself) {
  for (const int number : knownCodePages()) {
    // byteOf gives no byte for a control character, although glyphOf has a picture for the same
    // byte: a text cannot bring in a control byte by way of the tables.
    for (char32_t c = 0; c < 32; ++c) EXPECT_FALSE(byteOf(page(number), c));
    EXPECT_FALSE(byteOf(page(number), 127));
    EXPECT_EQ(byteOf(page(number), U'A'), 'A');
    // Their pictures are the same everywhere.
    EXPECT_EQ(glyphOf(page(number), 1), U'☺');
    // Byte 0 is shown as a blank, just as a byte without a character is.
    EXPECT_EQ(glyphOf(page(number), 0), U' ');
  }
  // 857 defines no character for byte 213.
  EXPECT_EQ(glyphOf(page(857), 213), U' ');
}

TEST(Utf8, WellFormedAndNot) {
  const struct {
    std::string text;
    // The offset at which the first ill-formed sequence begins, or the text's length when there is
    // none. The second text is well formed with 2 + 2 + 3 + 4 = 11 bytes; "ok" with a lone lead
    // byte gives 2, where the cut sequence starts.
    std::size_t firstBad;
  } cases[] = {
      {"plain", 5},
      {"\xC3\xA4\xC5\x82\xE2\x82\xAC\xF0\x9F\x98\x80", 11},  // ä ł € and a face
      {"a\x80", 1},                                          // a stray continuation
      {"\xC0\xAF", 0},                                       // overlong "/"
      {"\xE0\x80\xAF", 0},                                   // overlong in three
      {"\xED\xA0\x80", 0},                                   // a surrogate
      {"\xF4\x90\x80\x80", 0},                               // past U+10FFFF
      {"ok\xC3", 2},                                         // cut short
      {"\xFF", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(firstBadUtf8(c.text), c.firstBad) << c.text;
  // takeUtf8 moves the view past the character it read: of three bytes, the two of the letter go
  // and "x" stays.
  std::string_view rest = "\xC5\x82x";
  Utf8Character character;
  ASSERT_TRUE(takeUtf8(rest, character));
  EXPECT_EQ(character.point, U'ł');
  EXPECT_EQ(character.bytes, "\xC5\x82");
  EXPECT_EQ(rest, "x");
  std::string out;
  // One character for each length that UTF-8 has, from one byte to four.
  for (const char32_t c : {U'a', U'ä', U'€', U'😀'}) appendUtf8(out, c);
  EXPECT_EQ(out, "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Encoding, IntoEachPageOrRefusedWithTheCharacterAndItsPlace) {
  const struct {
    std::string text;
    int page;
    bool transliterate;
    // Where a character cannot be held, the bytes before it. Some literals are split after an
    // escape because \x takes in all hex digits that follow, and the "b", "e" and "d" of the text
    // are such digits.
    std::string bytes;
    std::string unheld;  // empty: all held
    // Counted from 1; 0 in the rows where all is held.
    int column;
  } cases[] = {
      {"Über 60", 437, false,
       "\x9A"
       "ber 60",
       "", 0},
      {"São Paulo", 437, false, "S", "ã", 2},
      {"São Paulo", 850, false, "S\xC6o Paulo", "", 0},
      {"São Paulo", 860, false, "S\x84o Paulo", "", 0},
      {"São Paulo", 437, true, "Sao Paulo", "", 0},
      {"Łódź", 852, false, "\x9D\xA2\x64\xAB", "", 0},
      {"Łódź", 437, true,
       "L\xA2"
       "dz",
       "", 0},  // ó is in 437
      {"60 и старше", 866, false, "60 \xA8 \xE1\xE2\xA0\xE0\xE8\xA5", "", 0},
      {"60 и старше", 437, true, "60 i starshe", "", 0},
      {"λ", 437, true, "", "λ", 1},  // nothing in ASCII is near it
      {"a\tb", 437, true, "a", "\t", 2},
  };
  for (const auto& c : cases) {
    const EncodedText encoded = encodeText(c.text, page(c.page), c.transliterate);
    EXPECT_EQ(encoded.bytes, c.bytes) << c.text << " in " << c.page;
    if (c.unheld.empty()) {
      EXPECT_FALSE(encoded.unheld) << c.text << " in " << c.page;
    } else {
      ASSERT_TRUE(encoded.unheld) << c.text << " in " << c.page;
      EXPECT_EQ(encoded.unheld->character, c.unheld);
      EXPECT_EQ(encoded.unheld->column, c.column);
    }
    // Fits the rows above: each one that asks for replacement in 437 and is held to its end has at
    // least one character that 437 lacks. A row without such a character would need its own
    // expected value.
    const bool near = c.transliterate && c.page == 437 && c.unheld.empty();
    EXPECT_EQ(encoded.transliterated, near) << c.text;
  }
}

TEST(Encoding, LettersAlikeOnBoardsThatTakeTheirScreensFor437) {
  // ä is 0x84 in 850 as in 437; ã is 0xC6 in 850, a box piece in 437.
  EXPECT_TRUE(showsAlikeAs437(page(850), *byteOf(page(850), U'ä')));
  EXPECT_FALSE(showsAlikeAs437(page(850), *byteOf(page(850), U'ã')));
  EXPECT_TRUE(showsAlikeAs437(page(852), 0xC4));  // ─ in both
}

// A replacement may be longer than one character, as "EUR" is, and an empty one means that there
// is none.
TEST(Transliteration, NearestAsciiNeverABoardCode) {
  EXPECT_EQ(nearestAscii(U'ł'), "l");
  EXPECT_EQ(nearestAscii(U'ß'), "ss");
  EXPECT_EQ(nearestAscii(U'Æ'), "AE");
  EXPECT_EQ(nearestAscii(U'ő'), "o");
  EXPECT_EQ(nearestAscii(U'ș'), "s");
  EXPECT_EQ(nearestAscii(U'Ж'), "Zh");
  EXPECT_EQ(nearestAscii(U'€'), "EUR");
  EXPECT_EQ(nearestAscii(U'λ'), "");
  EXPECT_EQ(nearestAscii(U'¦'), "");  // "|" would begin a colour code
}

}  // namespace
}  // namespace kestrl::codepages

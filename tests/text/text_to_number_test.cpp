/*
 * Checks how text is read as a number: decimal, hexadecimal and octal forms, exponents, and the
 * marks % and & after the number. readNumber reports a rejection in the failure of its result,
 * while textToNumber takes a Text and throws RunError instead. Text without a number mostly reads
 * as 0; the failures tested are Overflow and TypeMismatch.
 */
#include "text/text_to_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::text {
namespace {

struct Reading {
  std::string text;
  double value;
};

// Reading stops at the first character that does not fit: 9/ gives 9, /9 gives 0. A bare &
// introduces octal, so &7 is 7 and &8 is 0. The literal \xB5 is split from the 5 because the hex
// escape would otherwise take it in.
TEST(TextToNumber, ReadsTheTwoCharacterPieces) {
  const std::vector<Reading> cases = {
      {"08", 8},
      {" 8", 8},
      {"8-", 8},
      {"-8", -8},
      {"--", 0},
      {"  ", 0},
      {std::string("\0\0", 2), 0},
      {"1.", 1},
      {".5", 0.5},
      {"1E", 1},
      {"1D", 1},
      {"9/", 9},
      {"/9", 0},
      {"5%", 5},
      {"&7", 7},
      {"&H", 0},
      {"&8", 0},
      {"\r5", 5},
      {"+5", 5},
      {".5", 0.5},
      {"5\xFF", 5},
      {"\xB5"
       "5",
       0},
      {"", 0},
      {"-", 0},
      {".", 0},
      {"7#", 7},
      {"7!", 7},
      {"+-", 0},
  };
  for (const Reading& c : cases) {
    const NumberReading reading = readNumber(c.text);
    EXPECT_FALSE(reading.failure) << '"' << c.text << '"';
    EXPECT_EQ(reading.value, c.value) << '"' << c.text << '"';
  }
}

TEST(TextToNumber, ReadsLongerDecimalForms) {
  const std::vector<Reading> cases = {
      {"  \t\n42", 42},
      {"1 2", 12},
      {"1\t2\r3\n4", 1234},
      {"- 8", -8},
      {"1.5.5", 1.5},
      {"1e3", 1000},
      {"1D-2", 0.01},
      {"2.5E+2", 250},
      {"1E 2", 100},
      {"3E+", 3},
      {"12345678901234567890", 12345678901234567000.0},
      {"0.1", 0.1},
      {"1e-400", 0},
      {"000123", 123},
      {".000001", 0.000001},
      {"123456789012345678.9", 123456789012345678.0},
      {"1E99999", INFINITY},
  };
  for (const Reading& c : cases) {
    const NumberReading reading = readNumber(c.text);
    // INFINITY in the table marks a text that must overflow; its value is not looked at. Underflow
    // is no failure: 1e-400 reads as 0.
    if (std::isinf(c.value)) {
      EXPECT_EQ(reading.failure, ErrorNumber::Overflow) << c.text;
      continue;
    }
    EXPECT_FALSE(reading.failure) << c.text;
    EXPECT_DOUBLE_EQ(reading.value, c.value) << c.text;
  }
  // At most 18 significant digits are used: the 19th does not round.
  EXPECT_EQ(readNumber("1234567890123456789").value, 1234567890123456780.0);
  EXPECT_EQ(readNumber("0.30000000000000001").value, 0.3);
}

// Values up to FFFF are taken as signed 16-bit: FFFF is 65535 - 65536 = -1. The mark & after them
// asks for 32 bits, which gives 65535. Larger values use 32 bits, so 10000 is 65536 and FFFFFFFF
// is -1.
TEST(TextToNumber, ReadsRadixForms) {
  const std::vector<Reading> cases = {
      {"&HFF", 255},      {"&hff", 255},      {"&HFFFF", -1},     {"&HFFFF&", 65535},
      {"&H8000", -32768}, {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"&O17", 15},
      {"&o17", 15},       {"&17", 15},        {"&H-1", -1},       {"&-7", -7},
      {"&H 1", 0},        {"&O8", 0},         {"&HG", 0},         {"&H7FFFFFFF", 2147483647},
  };
  for (const Reading& c : cases) {
    const NumberReading reading = readNumber(c.text);
    EXPECT_FALSE(reading.failure) << c.text;
    EXPECT_EQ(reading.value, c.value) << c.text;
  }
  EXPECT_EQ(readNumber("&H100000000").failure, ErrorNumber::Overflow);
}

// % demands a whole number from -32768 to 32767, & one of 32-bit range. A point or an exponent is
// refused even when the value is whole, as in 1.0& and 1E2%, and so is a mark with no digits
// before it.
TEST(TextToNumber, TypeMarksAfterTheNumberAreChecked) {
  const std::vector<std::string> rejected = {
      "%5",   "%",      " %",      "-%",          "&%",   "&&", "1.5%",
      "1E2%", "32768%", "-32769%", "2147483648&", "1.0&", "%&",
  };
  for (const std::string& text : rejected) {
    EXPECT_EQ(readNumber(text).failure, ErrorNumber::TypeMismatch) << text;
  }
  const std::vector<Reading> accepted = {
      {"32767%", 32767}, {"-32768%", -32768}, {"2147483647&", 2147483647},
      {"5 %", 5},        {"&HFFFF%", -1},     {"7&", 7},
  };
  for (const Reading& c : accepted) {
    const NumberReading reading = readNumber(c.text);
    EXPECT_FALSE(reading.failure) << c.text;
    EXPECT_EQ(reading.value, c.value) << c.text;
  }
}

TEST(TextToNumber, TheRunsFormThrowsTheRejection) {
  TextPool pool;
  ScopedTextPool scope(pool);
  EXPECT_EQ(textToNumber(Text("61")), 61);
  try {
    textToNumber(Text("%5"));
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), ErrorNumber::TypeMismatch);
  }
}

}  // namespace
}  // namespace kestrl::text

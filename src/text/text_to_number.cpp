/*
 * Turns the start of a text into a double. readNumber answers plain digits at once; for other
 * texts it passes leading blanks and hands over to scanRadix after an & or to scanDecimal. Both
 * return a Scanned whose `end` is the first character not taken, and readNumber uses that to check
 * a % or & type mark. Rejections travel as an ErrorNumber in the result, and only textToNumber
 * turns one into a thrown RunError.
 */
#include "text/text_to_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "text/ascii.h"
#include "text/text.h"

namespace kestrl::text {

namespace {

constexpr int kSignificantDigits = 18;
constexpr long kMaxExponentDigitsValue = 32767;

bool isLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Inside a decimal number these are passed over wherever they stand.
bool isInnerBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A digit too large for the base ends the number like any other character: &O18 stops at the 8 and
// reads 1.
int digitValue(char c, int base) {
  const int value = hexDigitValue(c);
  return value < base ? value : -1;
}

// The double nearest to digits x 10^power. Up to 15 digits times a power
// of ten that a double holds exactly needs one rounding only, which is
// then correct; anything else goes to strtod.
double decimalValue(std::string_view digits, long power) {
  static constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (digits.size() <= 15 && power >= -22 && power <= 22) {
    std::uint64_t mantissa = 0;
    for (char c : digits) mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
    const double exact = static_cast<double>(mantissa);
    // A negative power divides, because 10^-2 has no exact double while 100 has: "125" with power
    // -2 is 125 / 100 = 1.25.
    return power >= 0 ? exact * kExactPowers[power] : exact / kExactPowers[-power];
  }
  // Written without a decimal point, as in "123456789012345678e-3", so the point character of the
  // C locale plays no part in strtod.
  std::string normalised(digits);
  normalised += 'e';
  normalised += std::to_string(power);
  return std::strtod(normalised.c_str(), nullptr);
}

// What a number looked like, for the check of the character after it.
struct Scanned {
  double value = 0;
  bool hasDigit = false;
  bool whole = true;  // no point and no exponent letter
  std::size_t end = 0;
  std::optional<ErrorNumber> failure;
};

Scanned scanRadix(std::string_view text, std::size_t i) {
  Scanned result;
  int base = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint64_t digits = 0;
  for (; i < text.size(); ++i) {
    const int d = digitValue(text[i], base);
    if (d < 0) break;
    digits = digits * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    result.hasDigit = true;
    // Tested after each digit, so the 64-bit sum cannot wrap however long the text is.
    if (digits > std::numeric_limits<std::uint32_t>::max()) {
      result.failure = ErrorNumber::Overflow;
      return result;
    }
  }
  // Up to 16 bits are read as a signed 16-bit pattern unless & follows: &HFFFF is -1, &HFFFF& is
  // 65535 and &H10000 is 65536. The value is held in 64 bits so that negating -2147483648 fits.
  const bool longForm = i < text.size() && text[i] == '&';
  std::int64_t value = (digits >> 16) == 0 && !longForm
                           ? static_cast<std::int16_t>(static_cast<std::uint16_t>(digits))
                           : static_cast<std::int32_t>(static_cast<std::uint32_t>(digits));
  if (negative) value = -value;
  result.value = static_cast<double>(value);
  result.end = i;
  return result;
}

Scanned scanDecimal(std::string_view text, std::size_t i) {
  Scanned result;
  auto skipBlanks = [&] {
    while (i < text.size() && isInnerBlank(text[i])) ++i;
  };

  bool negative = false;
  skipBlanks();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // The significant digits, without leading zeros, and the power of ten
  // that the last kept digit stands for.
  char significant[kSignificantDigits];
  int digits = 0;
  long scale = 0;
  bool seenPoint = false;
  for (;;) {
    skipBlanks();
    if (i >= text.size()) break;
    const char c = text[i];
    if (isAsciiDigit(c)) {
      result.hasDigit = true;
      // Leading zeros take no room in `significant`, but after the point they still move the
      // scale: "0.0125" keeps 125 with scale -4.
      if (digits == 0 && c == '0') {
        if (seenPoint) --scale;
      } else if (digits < kSignificantDigits) {
        significant[digits++] = c;
        if (seenPoint) --scale;
      } else if (!seenPoint) {
        // A digit past the eighteenth is dropped. Before the point it still counts as a place,
        // after the point it changes nothing.
        ++scale;
      }
      ++i;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
      result.whole = false;
      ++i;
    } else {
      break;
    }
  }

  long exponent = 0;
  // The letter alone is enough: "1E" reads as 1, but is no longer whole, so "1E%" is a type
  // mismatch.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    result.whole = false;
    ++i;
    skipBlanks();
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    for (;;) {
      skipBlanks();
      if (i >= text.size() || !isAsciiDigit(text[i])) break;
      // Held at the cap so that a long run of exponent digits cannot overflow the long.
      exponent = std::min(kMaxExponentDigitsValue, exponent * 10 + (text[i] - '0'));
      ++i;
    }
    if (negativeExponent) exponent = -exponent;
  }
  result.end = i;

  // No digits or only zeros: the result is plain 0 whatever the sign or exponent, so "0E9999" is
  // no overflow.
  if (digits == 0) {
    result.value = 0;
    return result;
  }
  const double magnitude = decimalValue(
      std::string_view(significant, static_cast<std::size_t>(digits)), scale + exponent);
  if (std::isinf(magnitude)) {
    result.failure = ErrorNumber::Overflow;
    return result;
  }
  result.value = negative ? -magnitude : magnitude;
  return result;
}

}  // namespace

NumberReading readNumber(std::string_view text) {
  // The common case, digits alone, needs none of the rules below.
  if (!text.empty() && text.size() <= 15 && std::all_of(text.begin(), text.end(), isAsciiDigit)) {
    // Fifteen digits stay below 2^53, so the conversion to double is exact.
    std::uint64_t value = 0;
    for (char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
    return {static_cast<double>(value), std::nullopt, true};
  }

  std::size_t i = 0;
  while (i < text.size() && isLeadingBlank(text[i])) ++i;

  const Scanned number =
      i < text.size() && text[i] == '&' ? scanRadix(text, i + 1) : scanDecimal(text, i);
  if (number.failure) return {0, number.failure};

  // A % demands a whole number of 16 bits and an & one of 32: "12%" reads 12, while "1.5%",
  // "40000%" and a % without digits are type mismatches. Other characters after the number are
  // ignored, so "12abc" reads 12.
  if (number.end < text.size()) {
    const char after = text[number.end];
    const bool whole = number.hasDigit && number.whole;
    if (after == '%' && !(whole && number.value >= -32768 && number.value <= 32767)) {
      return {0, ErrorNumber::TypeMismatch};
    }
    if (after == '&' && !(whole && number.value >= -2147483648.0 && number.value <= 2147483647.0)) {
      return {0, ErrorNumber::TypeMismatch};
    }
  }
  return {number.value, std::nullopt, number.hasDigit};
}

double textToNumber(const Text& text) {
  const NumberReading reading = readNumber(text.bytes());
  if (reading.failure) throw RunError(*reading.failure);
  return reading.value;
}

}  // namespace kestrl::text

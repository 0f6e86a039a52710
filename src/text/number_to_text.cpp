#include "text/number_to_text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "text/text.h"

namespace kestrl::text {

namespace {

// The exact decimal digits of a finite, positive float, most significant
// first, and the power of ten of the first digit. A float is M * 2^E with
// M < 2^24, so its decimal expansion is finite and is worked out here exactly
// with digit-by-digit arithmetic.
struct DecimalExpansion {
  std::vector<std::uint8_t> digits;
  int firstPower = 0;
};

// Digits are kept least significant first while working.
void multiplyBy(std::vector<std::uint8_t>& digits, unsigned factor) {
  unsigned carry = 0;
  for (auto& d : digits) {
    const unsigned product = d * factor + carry;
    d = static_cast<std::uint8_t>(product % 10);
    carry = product / 10;
  }
  while (carry != 0) {
    digits.push_back(static_cast<std::uint8_t>(carry % 10));
    carry /= 10;
  }
}

DecimalExpansion expand(float x) {
  // The float's own fields: x = mantissa * 2^binaryExponent.
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const int biasedExponent = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mantissa = bits & 0x7FFFFF;
  int binaryExponent = -149;  // subnormal
  if (biasedExponent != 0) {
    mantissa |= 0x800000;
    binaryExponent = biasedExponent - 150;
  }

  std::vector<std::uint8_t> digits;
  for (; mantissa != 0; mantissa /= 10) digits.push_back(static_cast<std::uint8_t>(mantissa % 10));

  int pointShift = 0;  // value = digits * 10^pointShift
  for (; binaryExponent > 0; --binaryExponent) multiplyBy(digits, 2);
  // M * 2^-k = M * 5^k * 10^-k
  for (; binaryExponent < 0; ++binaryExponent) {
    multiplyBy(digits, 5);
    --pointShift;
  }

  DecimalExpansion result;
  result.digits.assign(digits.rbegin(), digits.rend());
  result.firstPower = static_cast<int>(digits.size()) - 1 + pointShift;
  return result;
}

}  // namespace

std::string numberBytes(float x) {
  if (x == 0.0f) return " 0";
  std::string text(1, std::signbit(x) ? '-' : ' ');

  const DecimalExpansion expansion = expand(std::fabs(x));
  // Seven digits, rounded up by an eighth of 5 or more.
  std::uint32_t kept = 0;
  for (int i = 0; i < 7; ++i) {
    const auto index = static_cast<std::size_t>(i);
    kept = kept * 10 + (index < expansion.digits.size() ? expansion.digits[index] : 0);
  }
  int firstPower = expansion.firstPower;
  if (expansion.digits.size() > 7 && expansion.digits[7] >= 5) ++kept;
  if (kept == 10'000'000) {
    kept = 1'000'000;
    ++firstPower;
  }

  std::string digits = std::to_string(kept);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());
  const int e = firstPower - (n - 1);  // power of ten of the last digit

  if (e >= -7 && n + e <= 7) {
    if (e >= 0) {
      text += digits;
      text.append(static_cast<std::size_t>(e), '0');
    } else if (n + e > 0) {
      text.append(digits, 0, static_cast<std::size_t>(n + e));
      text += '.';
      text.append(digits, static_cast<std::size_t>(n + e));
    } else {
      text += '.';
      text.append(static_cast<std::size_t>(-(n + e)), '0');
      text += digits;
    }
    return text;
  }

  text += digits[0];
  if (n > 1) {
    text += '.';
    text.append(digits, 1);
  }
  const int power = e + n - 1;
  text += 'E';
  text += power < 0 ? '-' : '+';
  const std::string powerDigits = std::to_string(power < 0 ? -power : power);
  if (powerDigits.size() < 2) text += '0';
  text += powerDigits;
  return text;
}

Text numberToText(float x) { return Text(numberBytes(x)); }

}  // namespace kestrl::text

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/name_lookup.h"

namespace kestrl::text {

// The rules of ASCII letters and digits that names and codes go by: bytes
// outside A-Z, a-z and 0-9 are never letters or digits, and change no case,
// whatever code page they are in.

constexpr bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
// The value of a hexadecimal digit of either case; -1 for any other byte.
constexpr int hexDigitValue(char c) {
  if (isAsciiDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The seam's case rule (host/name_lookup.h), which the hosts' lookups of a
// name keep too.
using host::asciiUpper;
using host::equalIgnoringCase;

// The number that `digits` writes: decimal digits alone (no sign, no
// blank), at least one; none for anything else or past 64 bits.
constexpr std::optional<std::int64_t> digitsValue(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (!isAsciiDigit(c) || value > (INT64_MAX - (c - '0')) / 10) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// `text` without the blanks and tabs at its ends.
constexpr std::string_view trimmedOfBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// `text` with its ASCII letters in upper case.
inline std::string asciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = asciiUpper(c);
  return upper;
}

}  // namespace kestrl::text

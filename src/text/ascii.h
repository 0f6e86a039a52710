#pragma once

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

// `text` with its ASCII letters in upper case.
inline std::string asciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = asciiUpper(c);
  return upper;
}

}  // namespace kestrl::text

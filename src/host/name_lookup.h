#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrl::host {

// The case rule of names, which the core and the hosts keep alike: only
// ASCII letters have a case; every other byte, whatever code page it is in,
// changes none.
constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether two texts are the same but for the case of ASCII letters.
constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  }
  return true;
}

// The entry of a directory's `listing` that a lookup of `name` takes when
// `name` itself is not there: the first in byte order of those equal to it
// regardless of the case of ASCII letters, whatever order the host lists
// them in, so that every lookup of one name in one directory takes the
// same. None when no entry is.
inline std::optional<std::size_t> otherSpellingOf(std::string_view name,
                                                  const std::vector<std::string>& listing) {
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    if (equalIgnoringCase(listing[i], name) && (!first || listing[i] < listing[*first])) first = i;
  }
  return first;
}

}  // namespace kestrl::host

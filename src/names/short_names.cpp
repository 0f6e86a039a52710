#include "names/short_names.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "text/ascii.h"

namespace kestrl::names {

namespace {

constexpr std::size_t kNameLength = 8;
constexpr std::size_t kExtensionLength = 3;

// 8.3 by length: at most eight characters before the first dot and three
// after it. The emulator counts the dots after the first one as characters.
bool fitsByLength(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= kNameLength;
  return dot <= kNameLength && name.size() - dot - 1 <= kExtensionLength;
}

bool needsShortName(std::string_view name) {
  return name.find(' ') != std::string_view::npos || !fitsByLength(name);
}

// The name the short name is made from and numbered by: upper case, without
// blanks, and without leading dots when it is still too long for 8.3.
std::string baseOf(std::string_view name) {
  std::string base;
  for (char c : name) {
    if (c != ' ') base += text::asciiUpper(c);
  }
  if (!fitsByLength(base)) base.erase(0, base.find_first_not_of('.'));
  return base;
}

int compareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// How the emulator compares a name it numbers with a short name given
// before: on as many characters as stand before the "~" there, or as the
// name's own part before its dot (at most eight) less the room of that
// number, whichever is more.
int compareWithGiven(std::string_view base, std::string_view given) {
  const std::size_t tilde = given.find('~');
  if (tilde == std::string_view::npos) return compareBytes(base, given);
  const std::size_t numberEnd = std::min(given.find('.', tilde), given.size());
  const std::size_t numberSize = numberEnd - tilde;
  const std::size_t ownPart = std::min(std::min(base.find('.'), base.size()), kNameLength);
  const std::size_t count = std::max(tilde, ownPart > numberSize ? ownPart - numberSize : 0);
  return compareBytes(base.substr(0, std::min(count, base.size())),
                      given.substr(0, std::min(count, given.size())));
}

struct Given {
  std::string name;
  int number;
};

// The number the emulator gives the next name: it looks by halving through
// the short names given so far, in byte order, for one that compares equal,
// takes the last equal one that follows it, and goes one past that one's
// number; an equal one that the halving passes by is not seen, as in the
// emulator.
int nextNumber(const std::vector<Given>& given, std::string_view base) {
  std::ptrdiff_t low = 0;
  std::ptrdiff_t high = static_cast<std::ptrdiff_t>(given.size()) - 1;
  while (low <= high) {
    std::ptrdiff_t middle = (low + high) / 2;
    const int order = compareWithGiven(base, given[static_cast<std::size_t>(middle)].name);
    if (order > 0) {
      low = middle + 1;
    } else if (order < 0) {
      high = middle - 1;
    } else {
      int found = 0;
      do {
        found = given[static_cast<std::size_t>(middle)].number;
        ++middle;
      } while (static_cast<std::size_t>(middle) < given.size() &&
               compareWithGiven(base, given[static_cast<std::size_t>(middle)].name) == 0);
      return found + 1;
    }
  }
  return 1;
}

// Makes the short names of `listing` in order, handing each (with its
// index) to `take` until it gives true; a name's short name depends only on
// the names before it. Gives the index where `take` stopped, if it did.
template <typename Take>
std::optional<std::size_t> makeShortNames(std::span<const std::string> listing, Take take) {
  std::vector<Given> given;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    if (!needsShortName(listing[i])) continue;
    const std::string base = baseOf(listing[i]);
    const int number = nextNumber(given, base);
    // Appended, not "~" + to_string: GCC 12 at -O3 warns of an overlap
    // (-Wrestrict) in the inlined operator+ that cannot happen.
    std::string tail(1, '~');
    tail += std::to_string(number);
    const std::string_view own = std::string_view(base).substr(0, base.find('.'));
    std::string name(own.substr(0, kNameLength > tail.size() ? kNameLength - tail.size() : 0));
    name += tail;
    if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) {
      const std::string_view extension = std::string_view(base).substr(dot + 1, kExtensionLength);
      if (!extension.empty()) {
        name += '.';
        name += extension;
      }
    }
    if (take(i, name)) return i;
    const auto place = std::upper_bound(
        given.begin(), given.end(), name,
        [](const std::string& a, const Given& b) { return compareBytes(a, b.name) < 0; });
    given.insert(place, {std::move(name), number});
  }
  return std::nullopt;
}

}  // namespace

bool looksLikeShortName(std::string_view component) {
  const std::string_view part = component.substr(0, component.find('.'));
  const std::size_t tilde = part.rfind('~');
  if (tilde == std::string_view::npos || tilde + 1 == part.size()) return false;
  return std::all_of(part.begin() + static_cast<std::ptrdiff_t>(tilde) + 1, part.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> shortNamesOf(std::span<const std::string> listing) {
  std::vector<std::string> names(listing.size());
  makeShortNames(listing, [&](std::size_t i, const std::string& name) {
    names[i] = name;
    return false;
  });
  return names;
}

std::optional<std::size_t> findShortName(std::span<const std::string> listing,
                                         std::string_view component) {
  return makeShortNames(listing,
                        [&](std::size_t, const std::string& name) { return name == component; });
}

}  // namespace kestrl::names

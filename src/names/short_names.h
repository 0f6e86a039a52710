#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrl::names {

// The short names (8.3 aliases such as LONGBO~1 or MY~1.DIR) that the DOS
// emulator's drives give host names that have no 8.3 form of their own.
// They depend on the order in which the host lists the directory, which the
// emulator follows when it first reads it.

// A short name ("LONGBO~1") and the host name it was found to stand for.
struct ShortNameFound {
  std::string shortName;
  std::string hostName;
};

// Whether `component` (upper case, as a full name holds it) has the form of
// such a short name: a "~" and digits closing the part before the dot.
bool looksLikeShortName(std::string_view component);

// The short name of each of `listing`'s names, in the host's listing order;
// empty for a name that needs none (it is 8.3 already, in any case of its
// letters).
std::vector<std::string> shortNamesOf(std::span<const std::string> listing);

// The index in `listing` of the name whose short name is `component`, if any.
std::optional<std::size_t> findShortName(std::span<const std::string> listing,
                                         std::string_view component);

}  // namespace kestrl::names

#pragma once

#include <string>
#include <string_view>

namespace kestrl::run {

// A text from a file or the host as the check may show it: control bytes
// (which could retitle a terminal or hide its cursor) as \xNN.
std::string visible(std::string_view text);

// visible(text) between double quotes.
std::string quoted(std::string_view text);

}  // namespace kestrl::run

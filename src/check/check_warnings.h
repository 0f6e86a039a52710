#pragma once

#include <string>
#include <vector>

namespace kestrl::check {

struct CheckFacts;

// The traps that the check's facts show, one text each, in the order the
// report gives them: the clock, KESTRL.CFG's lines and names, the user file,
// names found regardless of case, lines of the screen too wide, board codes
// in the heading, footer and title. Empty when there is none.
std::vector<std::string> checkWarnings(const CheckFacts& facts);

}  // namespace kestrl::check

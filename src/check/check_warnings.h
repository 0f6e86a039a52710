#pragma once

#include <string>
#include <vector>

namespace kestrl::dry_run {
struct CheckFacts;
}  // namespace kestrl::dry_run

namespace kestrl::check {

// The traps that the check's facts show, one text each, in the order the
// report gives them: the clock, KESTRL.CFG's lines and names, the user file,
// names found regardless of case, lines of the screen too wide, board codes
// in the heading, footer and title. Empty when there is none.
std::vector<std::string> checkWarnings(const dry_run::CheckFacts& facts);

}  // namespace kestrl::check

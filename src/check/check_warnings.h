#pragma once

#include <string>
#include <vector>

namespace kestrl::dry_run {
struct CheckFacts;
}  // namespace kestrl::dry_run

namespace kestrl::screen {
struct FoundCode;
}  // namespace kestrl::screen

namespace kestrl::check {

// What a board code found in the sysop's text is to the board, as a
// warning says it: "the colour code "@X1F"", ""@HANGUP@", which the board
// may take for one of its macros (…)", ""|07", a colour code of other
// boards", "byte 1 (Ctrl-A), which begins a colour code on other boards".
std::string boardCodeWords(const screen::FoundCode& code);

// The traps that the check's facts show, one text each, in the order the
// report gives them: the clock, KESTRL.CFG's lines and names, the user file,
// names found regardless of case, lines of the screen too wide, board codes
// in the heading, footer and title. Empty when there is none.
std::vector<std::string> checkWarnings(const dry_run::CheckFacts& facts);

}  // namespace kestrl::check

#pragma once

#include <string>
#include <vector>

namespace kestrl::dry_run {
struct CheckFacts;
}  // namespace kestrl::dry_run

namespace kestrl::check {

// What may be wrong with how the screen is drawn, one sentence each: the
// template's codes kestrl does not know, a group it never shows, board
// codes in its art, a value longer than its field or set apart from the
// art, a line of an ANSI template past 80 columns once filled; labels of
// groups there are not; letters of the labels that boards converting code
// page 437 show otherwise; a hidden count the total gives away.
std::vector<std::string> designWarnings(const dry_run::CheckFacts& facts);

}  // namespace kestrl::check

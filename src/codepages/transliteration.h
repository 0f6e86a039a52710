#pragma once

#include <string_view>

namespace kestrl::codepages {

// The ASCII nearest to `character`, for a text in a code page that cannot
// hold it: a Latin letter without its accent or stroke ("ł" gives "l", "ß"
// "ss", "Æ" "AE"), a Cyrillic letter in Latin ones ("ж" gives "zh"), a
// sign in ASCII ones ("€" gives "EUR", "«" "<<"). Empty when nothing in
// ASCII is near (Greek letters, most signs). Never "@" or "|", which begin
// board codes.
std::string_view nearestAscii(char32_t character);

}  // namespace kestrl::codepages

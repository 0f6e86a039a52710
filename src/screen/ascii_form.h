#pragma once

#include <string>
#include <vector>

#include "screen/screen_reader.h"
#include "screen/text_screen.h"

namespace kestrl::codepages {
struct CodePage;
}  // namespace kestrl::codepages

namespace kestrl::screen {

// The ASCII character nearest to what code page 437 shows for `byte`: the
// byte itself from 32 to 126; the box's lines and corners "-", "|" and "+";
// a letter without its accent; "?" where nothing is near.
char nearestAscii(unsigned char byte);

// The ASCII character nearest to what `page` shows for `byte`: where it
// shows what code page 437 does, nearestAscii(byte); else the first letter
// of the character's nearest ASCII (codepages/transliteration.h), or "?".
char nearestAscii(const codepages::CodePage& page, unsigned char byte);

// The screen's rows without colour, each byte below 128: every row one line
// ending in CR LF, without the blanks that end it; the rows' bytes in code
// page 437 or `page`.
std::string asciiForm(const std::vector<Row>& rows);
std::string asciiForm(const std::vector<Row>& rows, const codepages::CodePage& page);

}  // namespace kestrl::screen

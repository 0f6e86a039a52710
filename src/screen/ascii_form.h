#pragma once

#include <string>
#include <vector>

#include "screen/screen_reader.h"
#include "screen/text_screen.h"

namespace kestrl::screen {

// The ASCII character nearest to what code page 437 shows for `byte`: the
// byte itself from 32 to 126; the box's lines and corners "-", "|" and "+";
// a letter without its accent; "?" where nothing is near.
char nearestAscii(unsigned char byte);

// The screen's rows without colour, each byte below 128: every row one line
// ending in CR LF, without the blanks that end it.
std::string asciiForm(const std::vector<Row>& rows);

}  // namespace kestrl::screen

#pragma once

#include <string>
#include <string_view>

namespace kestrl::screen {

// The display screen `bytes` as the board's callers see it on their
// 80-column screens, for a terminal: the rows of screenRows()
// (screen/screen_reader.h), each cell its code-page-437 glyph (UTF-8 when
// `utf8`, else the byte where a terminal shows it, else "?"). With `colour`,
// the 16 colours of the PC palette as SGR sequences (a background's high bit
// makes the foreground blink: its colour is the low three bits), and each
// row ends in a reset; without, the glyphs alone. Each row ends in "\n".
std::string displayPreview(std::string_view bytes, bool colour, bool utf8);

}  // namespace kestrl::screen

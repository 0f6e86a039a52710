#pragma once

#include <string>
#include <string_view>

namespace kestrl::console {

// The display screen `bytes` as the board's callers see it on their
// 80-column screens, for a terminal: each "@X" code (two upper-case
// hexadecimal digits, the background's then the foreground's) sets the
// colours of what follows, carried over from line to line; every other byte
// is its code-page-437 glyph (UTF-8 when `utf8`, else the byte where a
// terminal shows it, else "?"); CR is passed over and LF ends a row. A row
// is 80 cells: a line goes on in the next row after 80 characters, so one of
// exactly 80 leaves an empty row after it, as the caller's screen does.
// With `colour`, the 16 colours of the PC palette as SGR sequences; without,
// the glyphs alone. Each row ends in "\n".
std::string displayPreview(std::string_view bytes, bool colour, bool utf8);

// The columns a display screen line shows: its bytes less its "@X" codes.
int visibleColumns(std::string_view line);

}  // namespace kestrl::console

#pragma once

#include <string>
#include <string_view>

#include "codepages/code_pages.h"

namespace kestrl::screen {

// The display screen `bytes` as the board's callers see it on their
// 80-column screens, for a terminal: the rows of screenRows()
// (screen/screen_reader.h), each cell its code-page-437 glyph (UTF-8 when
// `utf8`, else the byte where a terminal shows it, else "?"). With `colour`,
// the 16 colours of the PC palette as SGR sequences (a background's high bit
// makes the foreground blink: its colour is the low three bits), and each
// row ends in a reset; without, the glyphs alone. Each row ends in "\n".
// The glyphs are those of `page`.
std::string displayPreview(std::string_view bytes, bool colour, bool utf8,
                           const codepages::CodePage& page = codepages::codePage437());

// The same preview fitted to a terminal `columns` wide (0: not known, taken
// as 80): each row without its trailing blanks (blanks on black). When a
// row is still wider than the terminal, a first line says how wide the
// callers' screen is and how wide the terminal ("callers see 80 columns;
// this terminal has 60", and the mark), and each such row is cut to its first columns - 1
// cells and a mark (reverse video in colour; "…", or ">" without UTF-8),
// so that no row wraps.
std::string fittedPreview(std::string_view bytes, bool colour, bool utf8, int columns,
                          const codepages::CodePage& page = codepages::codePage437());

}  // namespace kestrl::screen

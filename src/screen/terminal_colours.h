#pragma once

#include <span>
#include <string>

#include "screen/text_screen.h"

namespace kestrl::codepages {
struct CodePage;
}  // namespace kestrl::codepages

namespace kestrl::screen {

// The SGR number (0-7, after 30 for a foreground or 40 for a background) of
// the base colour of PC colour `colour`, its low three bits: the PC palette
// counts blue before red, SGR red before blue.
int sgrColour(int colour);

// The SGR parameters that show a colour pair on a terminal, "37;40" for
// light grey on black: a bright foreground (8-15) as 90-97, the background's
// low three bits.
std::string sgrParameters(int foreground, int background);

// Appends `cells` as a terminal shows them: an SGR colour sequence before the
// first cell and wherever the colours shown change, and each cell's glyph
// (screen/code_page_437.h, UTF-8 when `utf8`), in code page 437 or `page`.
void appendTerminalCells(std::string& out, std::span<const Cell> cells, bool utf8);
void appendTerminalCells(std::string& out, std::span<const Cell> cells, bool utf8,
                         const codepages::CodePage& page);

}  // namespace kestrl::screen

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen/screen_reader.h"
#include "screen/text_screen.h"

namespace kestrl::screen {

// The screen as one self-contained UTF-8 web page: its rows in a <pre> on a
// black page, each run of one foreground and background a <span> in the
// VGA palette, each byte its code-page-437 glyph as Unicode, escaped; the page's
// <title> is `title` less its "@X" codes, and `date` ("YYYY-MM-DD") is the
// day of the counts. No script, no style sheet or font of its own outside
// the page, nothing that asks for anything.
std::string htmlForm(const std::vector<Row>& rows, std::string_view title, std::string_view date);

}  // namespace kestrl::screen

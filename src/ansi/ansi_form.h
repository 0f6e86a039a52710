#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ansi/sauce_record.h"
#include "screen/screen_reader.h"
#include "screen/text_screen.h"

namespace kestrl::ansi {

// The screen's rows as ANSI text: code-page-437 bytes, each change of
// colours an SGR sequence of the 16 classic colours (a full one each time:
// 0, then 1 for a bright foreground, 5 for a bright background, 30-37 and
// 40-47), starting and ending with a reset. A row ends in CR LF, unless it
// fills all 80 columns, where the screen goes on in the next row by itself;
// the blanks on black that end a row are left out. Then byte 26 and the
// SAUCE record, with `title` (its "@X" codes taken out), `date`
// ("CCYYMMDD") and the code page's `font`.
std::string ansiForm(const std::vector<screen::Row>& rows, std::string_view title,
                     std::string_view date, std::string_view font = kVgaFont);

}  // namespace kestrl::ansi

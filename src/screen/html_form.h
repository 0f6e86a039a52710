#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen_reader.h"
#include "screen/text_screen.h"
#include "stats/age_groups.h"

namespace kestrl::screen {

// The screen as one self-contained UTF-8 web page in English: its rows in a
// <pre> on a black page, scaled to the window's width so that its 80 columns
// fit (16 px at most), each run of one foreground and background a <span> in
// the VGA palette (black backgrounds left to the page; the rows one em
// apart, so that the box characters of one row join those of the next),
// each byte its code-page-437 glyph as Unicode, escaped, and the whole art
// hidden from screen readers, which read the table; below it a table of
// the twelve groups, `counts`
// youngest first (from 1 to hideBelow - 1 shown as "<K"), in light text, with
// the title as its caption; the page's <title> and the caption are `title`
// less its "@X" codes, and `date` ("YYYY-MM-DD") is the day of the counts.
// No script, no style sheet or font of its own outside the page, nothing
// that asks for anything.
std::string htmlForm(const std::vector<Row>& rows, std::string_view title, std::string_view date,
                     std::span<const float, stats::kAgeGroupCount> counts, int hideBelow);

}  // namespace kestrl::screen

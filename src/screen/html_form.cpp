#include "screen/html_form.h"

#include <array>
#include <cstdint>

#include "screen/code_page_437.h"
#include "screen/display_screen.h"

namespace kestrl::screen {

namespace {

// The 16 colours as the VGA draws them, in the PC palette's order.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

void appendEscaped(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

void appendShown(std::string& out, std::string_view bytes) {
  for (const char byte : bytes) appendEscaped(out, utf8GlyphOf(static_cast<unsigned char>(byte)));
}

// The <pre>'s font is as large as lets 80 columns of a monospace font
// (0.6 em or a little more a column) fit the window, and 16 px at most; its
// rows are one em apart, less than a monospace font's box characters reach
// (their lines overlap a little and join, as on the PC's screen), and a
// coloured background fills its row's box exactly, joining the next row's.
// The table's text is light on black, far above a contrast of 4.5:1.
std::string styleSheet() {
  std::string css =
      "html{-webkit-text-size-adjust:100%;text-size-adjust:100%}"
      "body{margin:0;padding:16px 0;background:#000000;color:#aaaaaa;"
      "font:16px/1.5 \"DejaVu Sans Mono\",\"Liberation Mono\",monospace}"
      "\npre{width:80ch;margin:0 auto;font-family:\"DejaVu Sans Mono\",\"Liberation Mono\","
      "monospace;font-size:min(16px,calc(100vw / 48.5));line-height:1}"
      "\ntable{min-width:20em;margin:24px auto 0;border-collapse:collapse;color:#ffffff}"
      "caption{padding-bottom:8px;font-weight:bold;color:#ffffff}"
      "th,td{padding:2px 12px;border-bottom:1px solid #555555}"
      "th{text-align:left;font-weight:normal}td{text-align:right}"
      "thead th{font-weight:bold}"
      "\np{margin:16px 0 0;text-align:center;font-size:14px}";
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    css += "\n.f" + std::to_string(i) + "{color:" + std::string(kPalette[i]) + "}";
    if (i != 0) {
      css += ".b" + std::to_string(i) +
             "{display:inline-block;background:" + std::string(kPalette[i]) + "}";
    }
  }
  return css;
}

std::string countText(float count, int hideBelow) {
  if (isHidden(count, hideBelow)) return "&lt;" + std::to_string(hideBelow);
  return std::to_string(static_cast<std::int64_t>(count));
}

}  // namespace

std::string htmlForm(const std::vector<Row>& rows, std::string_view title, std::string_view date,
                     std::span<const float, stats::kAgeGroupCount> counts, int hideBelow) {
  std::string shownTitle;
  appendShown(shownTitle, shownBytes(title));
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += shownTitle;
  out += "</title>\n<style>\n" + styleSheet() +
         "\n</style>\n</head>\n<body>\n<pre aria-hidden=\"true\">";
  for (const Row& row : rows) {
    const int length = drawnLength(row);
    for (int column = 0; column < length;) {
      const Cell& first = row[static_cast<std::size_t>(column)];
      out += "<span class=\"f" + std::to_string(first.foreground);
      if (first.background != 0) out += " b" + std::to_string(first.background);
      out += "\">";
      for (; column < length; ++column) {
        const Cell& cell = row[static_cast<std::size_t>(column)];
        if (cell.foreground != first.foreground || cell.background != first.background) break;
        appendEscaped(out, utf8GlyphOf(cell.byte));
      }
      out += "</span>";
    }
    out += '\n';
  }
  out += "</pre>\n<table>\n<caption>" + shownTitle + "</caption>\n";
  out +=
      "<thead><tr><th scope=\"col\">Ages</th><th scope=\"col\">Users</th></tr></thead>\n<tbody>\n";
  for (std::size_t k = 0; k < stats::kAgeGroups.size(); ++k) {
    out += "<tr><th scope=\"row\">" + stats::kAgeGroups[k].label() + "</th><td>" +
           countText(counts[k], hideBelow) + "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n<p>Counted on <time datetime=\"";
  out += date;
  out += "\">";
  out += date;
  out += "</time>.</p>\n</body>\n</html>\n";
  return out;
}

}  // namespace kestrl::screen

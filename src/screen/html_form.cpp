#include "screen/html_form.h"

#include <array>

#include "screen/code_page_437.h"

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

std::string styleSheet() {
  std::string css =
      "body{margin:0;padding:16px;background:#000000;color:#aaaaaa}"
      "pre{margin:0;font:16px/1 \"DejaVu Sans Mono\",\"Liberation Mono\",monospace}"
      "p{font:14px monospace}";
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    css += "\n.f" + std::to_string(i) + "{color:" + std::string(kPalette[i]) + "}";
    css += ".b" + std::to_string(i) + "{background:" + std::string(kPalette[i]) + "}";
  }
  return css;
}

}  // namespace

std::string htmlForm(const std::vector<Row>& rows, std::string_view title, std::string_view date) {
  std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
  appendShown(out, shownBytes(title));
  out += "</title>\n<style>\n" + styleSheet() + "\n</style>\n</head>\n<body>\n<pre>";
  for (const Row& row : rows) {
    const int length = drawnLength(row);
    for (int column = 0; column < length;) {
      const Cell& first = row[static_cast<std::size_t>(column)];
      out += "<span class=\"f" + std::to_string(first.foreground) + " b" +
             std::to_string(first.background) + "\">";
      for (; column < length; ++column) {
        const Cell& cell = row[static_cast<std::size_t>(column)];
        if (cell.foreground != first.foreground || cell.background != first.background) break;
        appendEscaped(out, utf8GlyphOf(cell.byte));
      }
      out += "</span>";
    }
    out += '\n';
  }
  out += "</pre>\n<p>Counted on <time datetime=\"";
  out += date;
  out += "\">";
  out += date;
  out += "</time>.</p>\n</body>\n</html>\n";
  return out;
}

}  // namespace kestrl::screen

#include "screen/html_form.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "codepages/code_pages.h"
#include "labels/group_labels.h"
#include "screen/shown_counts.h"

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

void appendShown(std::string& out, std::string_view bytes, const codepages::CodePage& page) {
  for (const char byte : bytes) {
    appendEscaped(out, codepages::utf8GlyphOf(page, static_cast<unsigned char>(byte)));
  }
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
      "\ntable{min-width:20em;width:min(100% - 16px,40em);margin:24px auto 0;"
      "border-collapse:collapse;color:#ffffff}"
      "caption{padding-bottom:8px;font-weight:bold;color:#ffffff}"
      "th,td{padding:2px 12px;border-bottom:1px solid #555555}"
      "th{text-align:left;font-weight:normal}td{text-align:right}"
      "thead th{font-weight:bold}"
      "\n.bar{width:40%;padding-left:0}.bar span{display:block;height:0.75em;"
      "background:#55ffff}"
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
  std::string text;
  appendEscaped(text, shownCount(count, hideBelow));
  return text;
}

}  // namespace

std::string htmlForm(const std::vector<Row>& rows, std::string_view title, std::string_view date,
                     std::span<const float, stats::AgeGroups::kMostGroups> counts, int hideBelow) {
  const stats::AgeGroups groups;
  return htmlForm(rows, title, date, counts, hideBelow, groups, labels::englishLabels(groups),
                  codepages::codePage437());
}

std::string htmlForm(const std::vector<Row>& rows, std::string_view title, std::string_view date,
                     std::span<const float, stats::AgeGroups::kMostGroups> counts, int hideBelow,
                     const stats::AgeGroups& groups, const labels::Labels& labels,
                     const codepages::CodePage& page) {
  std::string shownTitle;
  appendShown(shownTitle, shownBytes(title), page);
  std::string out = "<!DOCTYPE html>\n<html lang=\"";
  appendEscaped(out, labels.language);
  out +=
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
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
        appendEscaped(out, codepages::utf8GlyphOf(page, cell.byte));
      }
      out += "</span>";
    }
    out += '\n';
  }
  out += "</pre>\n<table>\n<caption>" + shownTitle + "</caption>\n";
  out += "<thead><tr><th scope=\"col\">";
  appendEscaped(out, labels.ages);
  out += "</th><th scope=\"col\">";
  appendEscaped(out, labels.users);
  out += "</th><td aria-hidden=\"true\"></td></tr></thead>\n<tbody>\n";
  // Each shown count's bar, as wide in its cell as the count is of the
  // largest shown one; a hidden count has none, as its width would tell it.
  float largest = 0;
  for (int k = 0; k < groups.count(); ++k) {
    const float count = counts[static_cast<std::size_t>(k)];
    if (!isHidden(count, hideBelow) && count > largest) largest = count;
  }
  for (int k = 0; k < groups.count(); ++k) {
    const auto i = static_cast<std::size_t>(k);
    out += "<tr><th scope=\"row\">";
    appendEscaped(out, labels.groups[i].text);
    out += "</th><td>" + countText(counts[i], hideBelow) +
           "</td><td class=\"bar\" aria-hidden=\"true\">";
    if (!isHidden(counts[i], hideBelow) && counts[i] > 0) {
      char width[32];
      std::snprintf(width, sizeof width, "%.2f%%", 100.0 * counts[i] / largest);
      out += "<span style=\"width:" + std::string(width) + "\"></span>";
    }
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n<p>";
  appendEscaped(out, labels.countedOn);
  out += " <time datetime=\"";
  out += date;
  out += "\">";
  out += date;
  out += "</time>.</p>\n</body>\n</html>\n";
  return out;
}

}  // namespace kestrl::screen

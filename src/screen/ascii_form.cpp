#include "screen/ascii_form.h"

#include <string_view>

#include "codepages/code_pages.h"
#include "codepages/encoding.h"
#include "codepages/transliteration.h"

namespace kestrl::screen {

namespace {

// The glyphs of bytes 0-31 (` where nothing is near): a blank, faces and card suits, a bullet,
// arrows and triangles.
constexpr std::string_view kLow = " ``````*`o`````*><`!``-`^v><`-^v";
// Bytes 128-255, sixteen a line (` where nothing is near): accented letters, the currency signs,
// shades and boxes (lines "-", "|" and "=", corners and tees "+", blocks
// "#"), Greek letters and mathematical signs.
// clang-format off
constexpr std::string_view kHigh =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao`--``!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "as````u````d``e`"
    "=`><``/~o..`n2# ";
// clang-format on
static_assert(kLow.size() == 32 && kHigh.size() == 128);
constexpr char kNone = '`';

}  // namespace

char nearestAscii(unsigned char byte) {
  if (byte >= 32 && byte < 127) return static_cast<char>(byte);
  const char nearest = byte < 32 ? kLow[byte] : byte == 127 ? kNone : kHigh[byte - 128];
  return nearest == kNone ? '?' : nearest;
}

char nearestAscii(const codepages::CodePage& page, unsigned char byte) {
  if (codepages::showsAlikeAs437(page, byte)) return nearestAscii(byte);
  const std::string_view near = codepages::nearestAscii(codepages::glyphOf(page, byte));
  return near.empty() ? '?' : near.front();
}

std::string asciiForm(const std::vector<Row>& rows) {
  return asciiForm(rows, codepages::codePage437());
}

std::string asciiForm(const std::vector<Row>& rows, const codepages::CodePage& page) {
  std::string out;
  for (const Row& row : rows) {
    std::string line;
    for (const Cell& cell : row) line += nearestAscii(page, cell.byte);
    // Without colours, no blank at the end of a row shows.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace kestrl::screen

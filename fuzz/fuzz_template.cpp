// Any bytes as a template: the first byte says which kind (odd: ANSI art),
// the rest is the art. Reading it never fails, and filling it, with labels
// cut from the same bytes, puts in no escape or board-code byte of its own:
// the filled art holds exactly the escapes and Ctrl-As its kept lines do.
// Art without codes comes out as it went in.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "template/template_art.h"
#include "template/template_fill.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrl::templates;
  if (size == 0) return 0;
  const ArtKind kind = (data[0] & 1) != 0 ? ArtKind::Ans : ArtKind::Bbs;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const TemplateArt art = readTemplate(bytes, kind);

  TemplateValues values;
  values.heading = "Heading";
  values.footer = "Footer";
  values.title = "Title";
  values.date = "12-23-2026";
  values.groups = 1 + data[0] % 12;
  for (std::size_t k = 0; k < values.labels.size(); ++k) {
    // Labels of any bytes: escapes, "@" and "|" among them.
    values.labels[k] = std::string(bytes.substr(std::min(bytes.size(), k * 7), 9));
    values.counts[k] = " " + std::to_string(k * 1234);
    if (k % 3 != 2) values.shares[k] = static_cast<double>(k) / 11;
  }
  values.total = " 99";
  std::vector<FillNote> notes;
  const std::string filled = fillArt(art, values, &notes);

  std::string kept;
  bool fields = false;
  for (const ArtLine& line : art.lines) {
    std::string written;
    for (const Piece& piece : line.pieces) {
      written += piece.art;
      if (piece.field) {
        written += piece.field->coloursBefore;
        fields = true;
      }
    }
    if (keepsLine(line, values)) kept += written + line.ending;
  }
  kept += art.sauce;
  for (const char c : {'\x1b', '\x01'}) {
    if (std::count(filled.begin(), filled.end(), c) != std::count(kept.begin(), kept.end(), c)) {
      __builtin_trap();
    }
  }
  if (!fields && filled != kept) __builtin_trap();
  return 0;
}

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrl::templates {

// What a template is drawn in: a display screen's "@X" colour codes, or
// ANSI escape sequences.
enum class ArtKind { Bbs, Ans };

// What a code stands for.
enum class CodeName {
  Heading,     // {heading}: the configuration's heading
  Footer,      // {footer}
  Title,       // {title}
  Date,        // {date}: the run's date, mm-dd-yyyy
  Total,       // {total}: the users counted
  Records,     // {records}: the user file's records
  LeftOut,     // {leftout}: those --leave-out left out
  Unreadable,  // {unreadable}: those whose birth date cannot be read
  Hidden,      // {hidden}: the groups whose count is hidden
  Label,       // {label1} ... {label12}: a group's label
  Count,       // {#1} ... {#12}: its count
  Bar,         // {bar1} ... {bar12}: its bar
};

enum class Align { Left, Right, Centre };

// A code in the art, and the field it makes.
struct Field {
  CodeName name = CodeName::Heading;
  int group = -1;  // Label, Count, Bar: the group, 0 for the youngest
  // The field's width: the code as written, braces and the blanks inside
  // them included.
  int width = 0;
  Align align = Align::Left;
  // The colour codes written right before the code: they colour the value
  // alone, and the blanks that align it come before them.
  std::string coloursBefore;
  std::string written;  // the code as written
};

// A piece of a line: bytes of the art, or a field.
struct Piece {
  std::string art;
  std::optional<Field> field;
};

struct ArtLine {
  int number = 0;  // from 1
  std::vector<Piece> pieces;
  std::string ending;  // "\r\n", "\n", or "" for a last line without one
  // The youngest group that no code of the line names beyond: -1 when no
  // code names a group.
  int lastGroup = -1;
};

// Text in braces shaped as a code whose name or alignment kestrl does not
// know: it is left as written.
struct UnknownCode {
  int line = 0;
  std::string written;
};

struct TemplateArt {
  ArtKind kind = ArtKind::Bbs;
  std::vector<ArtLine> lines;
  // The end of the file that is no art: byte 26 and the SAUCE record (with
  // its comments) after the art, kept as they are; empty when there is
  // none.
  std::string sauce;
  std::vector<UnknownCode> unknown;
};

// Reads a template. A code is "{", a name (heading, footer, title, date,
// total, records, leftout, unreadable, hidden, labelK, #K or barK with K
// from 1 to 12), an optional ":" and alignment letter (L, R or C; without
// one, the numbers are right-aligned and the rest left), blanks, "}". Lines
// end in LF; a SAUCE record at the end (byte 26, "COMNT" comments, the
// 128-byte "SAUCE00" record) is no art. Never fails: what is no code is art.
TemplateArt readTemplate(std::string_view bytes, ArtKind kind);

// The name of a code as a template writes it: "heading", "label3", "#3".
std::string codeText(CodeName name, int group);

}  // namespace kestrl::templates

/*
 * Splits a template file into lines, and each line into pieces of raw art and fields to be filled
 * later. The SAUCE part is cut off the end first, then each line is scanned from left to right for
 * colour codes or escapes, then for codes in braces, with any other byte copied as art. Text that
 * looks like a code but has an unknown name or alignment stays in the art and is also listed for
 * the caller. The same two name tables serve reading and the way back from a code to its text.
 */
#include "template/template_art.h"

#include <algorithm>
#include <array>

#include "ansi/ansi_reader.h"
#include "screen/screen_reader.h"
#include "stats/age_groups.h"
#include "text/ascii.h"

namespace kestrl::templates {

namespace {

constexpr std::size_t kSauceLength = 128;
constexpr std::size_t kCommentLength = 64;
constexpr std::size_t kCommentsAt = 104;
constexpr char kEndOfFile = 26;

struct NamedCode {
  std::string_view name;
  CodeName code;
  bool number;  // right-aligned unless told otherwise
};
constexpr std::array<NamedCode, 9> kPlainCodes = {{
    {"heading", CodeName::Heading, false},
    {"footer", CodeName::Footer, false},
    {"title", CodeName::Title, false},
    {"date", CodeName::Date, false},
    {"total", CodeName::Total, true},
    {"records", CodeName::Records, true},
    {"leftout", CodeName::LeftOut, true},
    {"unreadable", CodeName::Unreadable, true},
    {"hidden", CodeName::Hidden, true},
}};
struct GroupCode {
  std::string_view prefix;
  CodeName code;
  bool number;
};
constexpr std::array<GroupCode, 3> kGroupCodes = {{
    {"label", CodeName::Label, false},
    {"#", CodeName::Count, true},
    {"bar", CodeName::Bar, false},
}};

// What a name stands for: its code, group and whether it is a number.
struct Meaning {
  CodeName code;
  // Counted from 0, while the written number starts at 1; -1 for a code that names no group.
  int group;
  bool number;
};
std::optional<Meaning> meaningOf(std::string_view name) {
  for (const NamedCode& plain : kPlainCodes) {
    // The whole name has to match, case included, so "Title" is not "title".
    if (plain.name == name) return Meaning{plain.code, -1, plain.number};
  }
  for (const GroupCode& group : kGroupCodes) {
    if (!name.starts_with(group.prefix)) continue;
    if (const auto k = stats::AgeGroups::numbered(name.substr(group.prefix.size()))) {
      return Meaning{group.code, *k, group.number};
    }
  }
  return std::nullopt;
}

// The length of the text shaped as a code at the start of `line` ("{",
// a name of letters, digits and "#", ":" and a letter, blanks, "}"), with
// its name and letter; 0 when there is none.
std::size_t codeShapeAt(std::string_view line, std::string_view& name, char& letter) {
  // Name and letter may be set even when the result is 0, so a caller must test the length before
  // using them.
  if (line.empty() || line[0] != '{') return 0;
  std::size_t at = 1;
  while (at < line.size() &&
         (text::isAsciiLetter(line[at]) || text::isAsciiDigit(line[at]) || line[at] == '#'))
    ++at;
  if (at == 1) return 0;
  name = line.substr(1, at - 1);
  letter = 0;
  // A ":" without a letter after it is not skipped, so "{bar1:}" fails the test for "}" below and
  // is plain art.
  if (at + 1 < line.size() && line[at] == ':' && text::isAsciiLetter(line[at + 1])) {
    letter = line[at + 1];
    at += 2;
  }
  while (at < line.size() && line[at] == ' ') ++at;
  if (at == line.size() || line[at] != '}') return 0;
  return at + 1;
}

std::optional<Align> alignmentOf(char letter, bool number) {
  switch (letter) {
    case 0:
      // No letter was written, so the kind of value decides.
      return number ? Align::Right : Align::Left;
    case 'L':
    case 'l':
      return Align::Left;
    case 'R':
    case 'r':
      return Align::Right;
    case 'C':
    case 'c':
      return Align::Centre;
    default:
      return std::nullopt;
  }
}

// The length of the colour code at the start of `bytes` in art of `kind`,
// or of another escape sequence (`colour` false); 0 for neither.
std::size_t codeOfArtAt(std::string_view bytes, ArtKind kind, bool& colour) {
  if (kind == ArtKind::Bbs) {
    int foreground = 0;
    int background = 0;
    // Set even when no colour code is found; it means something only with a length other than 0.
    colour = true;
    return screen::colourCodeAt(bytes, foreground, background);
  }
  const std::size_t length = ansi::escapeLengthAt(bytes);
  colour = length != 0 && ansi::setsColours(bytes.substr(0, length));
  return length;
}

// The last piece is always the one being built: art is added to it until a field closes it and a
// new piece begins.
ArtLine readLine(std::string_view line, int number, ArtKind kind, TemplateArt& art) {
  ArtLine read;
  read.number = number;
  read.pieces.emplace_back();
  // Where the colour codes right before the current place begin in the
  // last piece's art; npos when the byte before is none.
  std::size_t coloursFrom = std::string::npos;
  for (std::size_t i = 0; i < line.size();) {
    // Fetched anew on each pass, because adding a piece can move the vector's elements and leave
    // an older reference dangling.
    std::string& bytes = read.pieces.back().art;
    const std::string_view rest = line.substr(i);
    bool colour = false;
    if (const std::size_t length = codeOfArtAt(rest, kind, colour); length != 0) {
      // Only an unbroken run of colour codes belongs to the next field. A cursor move, a plain
      // byte or an unknown code ends the run, while a further colour code keeps its start.
      if (!colour) {
        coloursFrom = std::string::npos;
      } else if (coloursFrom == std::string::npos) {
        coloursFrom = bytes.size();
      }
      bytes += rest.substr(0, length);
      i += length;
      continue;
    }
    std::string_view name;
    char letter = 0;
    const std::size_t length = codeShapeAt(rest, name, letter);
    if (length == 0) {
      // Only one byte is taken, so a code can still start at the next: "{{title}" gives the art
      // "{" and then a title field.
      bytes += rest.front();
      coloursFrom = std::string::npos;
      ++i;
      continue;
    }
    const std::string_view written = rest.substr(0, length);
    const auto meaning = meaningOf(name);
    const auto align = meaning ? alignmentOf(letter, meaning->number) : std::nullopt;
    if (!meaning || !align) {
      art.unknown.push_back({number, std::string(written)});
      bytes += written;
      coloursFrom = std::string::npos;
      i += length;
      continue;
    }
    Field field;
    field.name = meaning->code;
    field.group = meaning->group;
    // "{title   }" makes a field 10 wide: the name's 5 letters, 3 blanks and 2 braces.
    field.width = static_cast<int>(length);
    field.align = *align;
    field.written = written;
    // The colour run moves from the art into the field, so that filling can put the aligning
    // blanks ahead of it. Left in the art, it would colour those blanks too.
    if (coloursFrom != std::string::npos) {
      field.coloursBefore = bytes.substr(coloursFrom);
      bytes.resize(coloursFrom);
    }
    read.lastGroup = std::max(read.lastGroup, field.group);
    read.pieces.back().field = std::move(field);
    read.pieces.emplace_back();
    coloursFrom = std::string::npos;
    i += length;
  }
  // Drops the empty piece begun after a closing field. fillLine relies on this: a field in the
  // last piece is one that ends its line. An empty line is left with no pieces.
  if (read.pieces.back().art.empty()) read.pieces.pop_back();
  return read;
}

// Where the SAUCE part begins (byte 26, comments, record), or the end.
std::size_t sauceStart(std::string_view bytes) {
  if (bytes.size() < kSauceLength) return bytes.size();
  std::size_t start = bytes.size() - kSauceLength;
  if (bytes.substr(start, 7) != "SAUCE00") return bytes.size();
  // Read as unsigned, or a count above 127 would turn negative where char is signed.
  const auto comments = static_cast<unsigned char>(bytes[start + kCommentsAt]);
  const std::size_t block = 5 + comments * kCommentLength;
  // The size test comes first, since these are unsigned numbers and the subtraction would wrap.
  // With 2 comments the block is 5 + 2 * 64 = 133 bytes; in a 1000-byte file the record starts at
  // 872 and the block at 739.
  if (comments > 0 && start >= block && bytes.substr(start - block, 5) == "COMNT") start -= block;
  if (start > 0 && bytes[start - 1] == kEndOfFile) --start;
  return start;
}

}  // namespace

TemplateArt readTemplate(std::string_view bytes, ArtKind kind) {
  TemplateArt art;
  art.kind = kind;
  // Cut off before the lines are split, or the record's bytes would be read as art and codes.
  const std::size_t sauce = sauceStart(bytes);
  art.sauce = bytes.substr(sauce);
  std::string_view rest = bytes.substr(0, sauce);
  // Ends when nothing is left, so a final LF does not produce an extra empty line.
  for (int number = 1; !rest.empty(); ++number) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The line's end as written: CR LF, LF, or none for a last line.
    std::string_view ending;
    if (end != std::string_view::npos) {
      // One CR is dropped, and only right before LF; any other CR stays in the art.
      const bool carriageReturn = line.ends_with('\r');
      if (carriageReturn) line.remove_suffix(1);
      ending = rest.substr(end - (carriageReturn ? 1 : 0), carriageReturn ? 2 : 1);
    }
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    ArtLine read = readLine(line, number, kind, art);
    read.ending.assign(ending.data(), ending.size());
    art.lines.push_back(std::move(read));
  }
  return art;
}

// The reverse of meaningOf: group 2 of Label gives "label3". The group is ignored for codes
// without one.
std::string codeText(CodeName name, int group) {
  for (const NamedCode& plain : kPlainCodes) {
    if (plain.code == name) return std::string(plain.name);
  }
  for (const GroupCode& code : kGroupCodes) {
    if (code.code == name) return std::string(code.prefix) + std::to_string(group + 1);
  }
  return {};
}

}  // namespace kestrl::templates

/*
 * Fills a template's lines with values, keeping each field's width where the value fits. A line
 * becomes a list of segments (art, blanks, values), which is searched for board codes that arise
 * only where a value meets its neighbour, parted by blanks there, and then joined. Values from the
 * configuration go in as written, while the program's own are first cleared of bytes that could
 * start a code. Bars are drawn here too, from a share and the width of their field.
 */
#include "template/template_fill.h"

#include <algorithm>

#include "screen/board_codes.h"

namespace kestrl::templates {

namespace {

constexpr char kFullBlock = static_cast<char>(219);
// Indexed by the quarters left over after the whole cells; 0 means no part cell.
constexpr std::array<char, 4> kParts = {0, static_cast<char>(176), static_cast<char>(177),
                                        static_cast<char>(178)};

// A piece of a filled line: art, kestrl's blanks, or a value.
struct Segment {
  enum class Kind { Art, Blanks, SysopValue, Value };
  Kind kind = Kind::Art;
  std::string bytes;
  // Set for each value segment, which setApart relies on for its notes; null for the art between
  // fields and for blanks put in later. It points into the ArtLine being filled.
  const Field* field = nullptr;
  bool isValue() const { return kind == Kind::SysopValue || kind == Kind::Value; }
};

// A value of kestrl's with nothing in it that begins a board code or an
// escape.
std::string guarded(std::string_view value) {
  std::string safe(value);
  for (char& c : safe) {
    // Unsigned, or the bar's block bytes would count as below 32 where char is signed and turn
    // into "?". One byte replaces one byte, so the length stays the same.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '@' || c == '|' || byte < 32 || byte == 127) c = '?';
  }
  return safe;
}

std::string valueOf(const Field& field, const TemplateValues& values, bool& sysop) {
  sysop = false;
  // Codes without a group carry -1, which must not become a huge index. The upper end is not
  // checked here: keepsLine has to have passed the line first.
  const auto group = static_cast<std::size_t>(field.group < 0 ? 0 : field.group);
  switch (field.name) {
    case CodeName::Heading:
      sysop = true;
      return std::string(values.heading);
    case CodeName::Footer:
      sysop = true;
      return std::string(values.footer);
    case CodeName::Title:
      sysop = true;
      return std::string(values.title);
    case CodeName::Date:
      return values.date;
    case CodeName::Total:
      return values.total;
    case CodeName::Records:
      return values.records;
    case CodeName::LeftOut:
      return values.leftOut;
    case CodeName::Unreadable:
      return values.unreadable;
    case CodeName::Hidden:
      return values.hidden;
    case CodeName::Label:
      return values.labels[group];
    case CodeName::Count:
      return values.counts[group];
    case CodeName::Bar:
      return values.shares[group] ? barBytes(*values.shares[group], field.width, field.align)
                                  : std::string();
  }
  return {};
}

// The blanks before a value of `length` in `width`: a centred one's odd
// blank on the side that leaves an even number before it.
int blanksBefore(Align align, int width, int length) {
  const int room = width - length;
  if (room <= 0 || align == Align::Left) return 0;
  if (align == Align::Right) return room;
  int before = room / 2;
  // Width 10 and length 7 leave room for 3: half is 1, which is odd, so 2 go before and 1 after.
  // Room for 5 gives 2 before and 3 after.
  if (room % 2 != 0 && before % 2 != 0) ++before;
  return before;
}

// Sets apart each value from the art beside it that a board code would
// join it to: a blank at the edge, taken from the blanks after the value
// where there are some.
void setApart(std::vector<Segment>& segments, int line, std::vector<FillNote>* notes) {
  // Each round puts in at most one blank and then starts over, since the blank shifts the offsets
  // and may change which codes are found. The limit makes sure that the loop ends.
  for (int round = 0; round < 64; ++round) {
    std::string joined;
    std::vector<std::size_t> starts;
    for (const Segment& segment : segments) {
      starts.push_back(joined.size());
      joined += segment.bytes;
    }
    starts.push_back(joined.size());
    // Finds the last segment that starts at or before the offset, which passes over empty ones.
    // With starts 0, 3, 3, 8, offset 3 belongs to the third segment, not the empty second.
    auto segmentAt = [&](std::size_t offset) {
      return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) -
                                      starts.begin()) -
             1;
    };
    bool moved = false;
    for (const screen::FoundCode& code : screen::boardCodesIn(joined)) {
      const auto begin = static_cast<std::size_t>(code.text.data() - joined.data());
      const std::size_t first = segmentAt(begin);
      const std::size_t last = segmentAt(begin + code.text.size() - 1);
      // A code within one segment was written that way in the art or the sysop's text, and stays.
      if (first == last) continue;
      // The first edge inside the code with a value on one side of it.
      for (std::size_t s = first; s < last; ++s) {
        if (!segments[s].isValue() && !segments[s + 1].isValue()) continue;
        const std::size_t value = segments[s + 1].isValue() ? s + 1 : s;
        const bool before = value == s + 1;
        if (notes != nullptr) {
          notes->push_back({FillNote::Kind::SetApart, line, segments[value].field->written,
                            segments[value].bytes, segments[value].field->width});
        }
        Segment blank{Segment::Kind::Blanks, " ", nullptr};
        // A blank after the value (its field's) gives up its place.
        const std::size_t after = value + 1;
        // Giving up a blank keeps the art after the field in its column. When the field has none
        // to spare, the rest of the line moves right by one.
        if (after < segments.size() && segments[after].kind == Segment::Kind::Blanks &&
            !segments[after].bytes.empty()) {
          segments[after].bytes.pop_back();
        }
        segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(before ? value : value + 1),
                        blank);
        moved = true;
        break;
      }
      if (moved) break;
    }
    if (!moved) return;
  }
}

}  // namespace

bool keepsLine(const ArtLine& line, const TemplateValues& values) {
  // Groups count from 0: in a run of 6 groups, "{label6}" is group 5 and stays, while "{label7}"
  // is group 6 and drops its line. A line without groups has -1 and stays.
  return line.lastGroup < values.groups;
}

std::string fillLine(const ArtLine& line, const TemplateValues& values,
                     std::vector<FillNote>* notes) {
  std::vector<Segment> segments;
  for (std::size_t p = 0; p < line.pieces.size(); ++p) {
    const Piece& piece = line.pieces[p];
    if (!piece.art.empty()) segments.push_back({Segment::Kind::Art, piece.art, nullptr});
    if (!piece.field) continue;
    const Field& field = *piece.field;
    bool sysop = false;
    std::string value = valueOf(field, values, sysop);
    // Done before the length is measured and the segments are built, so that setApart sees the
    // bytes that will be written.
    if (!sysop) value = guarded(value);
    const int length = static_cast<int>(value.size());
    const bool endsLine = p + 1 == line.pieces.size();
    const int before = blanksBefore(field.align, field.width, length);
    const int after = endsLine ? 0 : std::max(field.width - length - before, 0);
    // A long value that ends its line pushes nothing out, so it gets no note.
    if (length > field.width && !endsLine && notes != nullptr) {
      notes->push_back({FillNote::Kind::TooLong, line.number, field.written, value, field.width});
    }
    // The order matters: blanks, colours, value, blanks. Colours placed first would also tint the
    // blanks that align the value.
    segments.push_back(
        {Segment::Kind::Blanks, std::string(static_cast<std::size_t>(before), ' '), &field});
    if (!field.coloursBefore.empty()) {
      segments.push_back({Segment::Kind::Art, field.coloursBefore, &field});
    }
    segments.push_back(
        {sysop ? Segment::Kind::SysopValue : Segment::Kind::Value, std::move(value), &field});
    segments.push_back(
        {Segment::Kind::Blanks, std::string(static_cast<std::size_t>(after), ' '), &field});
  }
  // Needs the whole line, since a code can form across the edge of two neighbouring fields.
  setApart(segments, line.number, notes);
  std::string filled;
  for (const Segment& segment : segments) filled += segment.bytes;
  return filled + line.ending;
}

std::string fillArt(const TemplateArt& art, const TemplateValues& values,
                    std::vector<FillNote>* notes) {
  std::string filled;
  for (const ArtLine& line : art.lines) {
    if (keepsLine(line, values)) filled += fillLine(line, values, notes);
  }
  // The SAUCE part is added unchanged, so a size in it is not adjusted here; filledAnsi goes
  // through the lines itself to do that.
  return filled + art.sauce;
}

std::string barBytes(double share, int width, Align align) {
  // Written as a negated test so that a NaN share gives no bar either.
  if (!(share > 0) || width <= 0) return {};
  // Keeps the bar within its width: a share of 1 gives width * 4 quarters, which is width whole
  // cells and no part.
  const double clamped = std::min(share, 1.0);
  // Rounded to the nearest quarter (without the C library's rounding).
  long quarters = static_cast<long>(clamped * width * 4 + 0.5);
  if (quarters == 0) quarters = 1;
  const auto full = static_cast<std::size_t>(quarters / 4);
  const char part = kParts[static_cast<std::size_t>(quarters % 4)];
  std::string bar(full, kFullBlock);
  if (part != 0) {
    if (align == Align::Right) {
      // The part cell is the bar's growing tip, which is on the left when the bar is
      // right-aligned.
      bar.insert(bar.begin(), part);
    } else {
      bar += part;
    }
  }
  return bar;
}

}  // namespace kestrl::templates

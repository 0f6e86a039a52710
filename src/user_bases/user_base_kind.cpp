/*
 * Turns the text of --users= into a UserBaseChoice, and kinds and formats back into the words that
 * name them. readUserBaseChoice cuts the text at its colons from the left: the first piece picks
 * the kind, layout takes three more for its record, and what is left uncut becomes the path. A
 * refusal gives no choice and leaves its reason in the caller's mistake string. The two tables
 * serve both directions: searched by word when reading, indexed by enum value when naming.
 */
#include "user_bases/user_base_kind.h"

#include <array>

#include "text/ascii.h"

namespace kestrl::user_bases {

namespace {

struct KindRow {
  Kind kind;
  std::string_view word;
  std::string_view board;
  std::string_view fileName;
};
// The rows stand in the order of Kind's enumerators, because kindWord, kindBoard and usualFileName
// index by the enum's value: Kind::Wwiv is 4 and finds row 4, counted from 0. A kind inserted here
// or in the enum alone would shift the names of those after it.
constexpr std::array<KindRow, 10> kKinds = {{
    {Kind::Default, "default", "the default layout", "USERS.DAT"},
    {Kind::Synchronet, "synchronet", "Synchronet 3.20 and later", "user.tab"},
    {Kind::Enigma, "enigma", "ENiGMA 1/2", "user.sqlite3"},
    {Kind::Mystic, "mystic", "Mystic 1.10", "USERS.DAT"},
    {Kind::Wwiv, "wwiv", "WWIV 5", "USER.LST"},
    {Kind::Renegade, "renegade", "Renegade 1.19", "USERS.DAT"},
    {Kind::Telegard, "telegard", "Telegard", "USER.LST"},
    {Kind::Maximus, "maximus", "Maximus 3.0x", "USER.BBS"},
    {Kind::RemoteAccess, "remoteaccess", "RemoteAccess 2.0x", "USERS.BBS"},
    {Kind::Layout, "layout", "a fixed record layout", "USERS.DAT"},
}};

constexpr std::string_view kDayFirst = "synchronet-day-first";

struct FormatRow {
  LayoutFormat format;
  std::string_view word;
};
// In the order of LayoutFormat, which formatWord uses as the index.
constexpr std::array<FormatRow, 6> kFormats = {{
    {LayoutFormat::MonthDayYear, "MM-DD-YY"},
    {LayoutFormat::DayMonthYear, "DD-MM-YY"},
    {LayoutFormat::MonthDayFullYear, "MM/DD/YYYY"},
    {LayoutFormat::CenturyYearMonthDay, "CCYYMMDD"},
    {LayoutFormat::JulianDay, "julian-le32"},
    {LayoutFormat::UnixSeconds, "unix-le32"},
}};

// The width in bytes of a format's field.
std::int32_t widthOf(LayoutFormat format) {
  switch (format) {
    case LayoutFormat::MonthDayYear:
    case LayoutFormat::DayMonthYear:
    case LayoutFormat::CenturyYearMonthDay:
      return 8;
    case LayoutFormat::MonthDayFullYear:
      return 10;
    case LayoutFormat::JulianDay:
    case LayoutFormat::UnixSeconds:
      return 4;
  }
  return 8;
}

// The next piece up to a colon, taken off `rest`.
std::string_view piece(std::string_view& rest) {
  const std::size_t colon = rest.find(':');
  const std::string_view taken = rest.substr(0, colon);
  // The npos case needs its own branch: npos + 1 wraps to 0, which would remove nothing and hand
  // out the same piece again.
  rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
  return taken;
}

std::optional<UserBaseChoice> layoutChoice(std::string_view rest, std::string& mistake) {
  // Set first, so that the plain refusals below need no message of their own; a date that does not
  // fit replaces it, and success clears it.
  mistake =
      "--users=layout needs a record size, the birth date's offset and its format, as in "
      "--users=layout:256:91:MM-DD-YY (formats MM-DD-YY, DD-MM-YY, MM/DD/YYYY, CCYYMMDD, "
      "julian-le32, unix-le32)";
  const auto size = text::digitsValue(piece(rest));
  const auto offset = text::digitsValue(piece(rest));
  const std::string_view word = piece(rest);
  if (!size || !offset || *size < 1 || *size > 65535 || *offset < 0) return std::nullopt;
  for (const FormatRow& format : kFormats) {
    if (format.word != word) continue;
    // The field may end exactly with the record: in 256 bytes an 8-byte date fits at offset 248
    // (248 + 8 = 256) but not at 249.
    if (*offset + widthOf(format.format) > *size) {
      mistake = "--users=layout: the birth date at offset " + std::to_string(*offset) +
                " does not fit in a record of " + std::to_string(*size) + " bytes";
      return std::nullopt;
    }
    UserBaseChoice choice;
    choice.kind = Kind::Layout;
    choice.layout = {static_cast<std::int32_t>(*size), static_cast<std::int32_t>(*offset),
                     format.format};
    choice.path = std::string(rest);
    mistake.clear();
    return choice;
  }
  return std::nullopt;
}

}  // namespace

std::optional<UserBaseChoice> readUserBaseChoice(std::string_view text, std::string& mistake) {
  std::string_view rest = text;
  const std::string_view word = piece(rest);
  // piece drops the colon too, so the lengths tell "mystic" (6 and 6, no path) from "mystic:" (7
  // and 6), which is refused for its empty path.
  const bool pathGiven = text.size() > word.size();
  if (pathGiven && rest.empty()) {
    mistake = "--users=" + std::string(word) + ": needs a path after the colon";
    return std::nullopt;
  }
  if (word == "layout") return layoutChoice(rest, mistake);
  UserBaseChoice choice;
  choice.path = std::string(rest);
  if (word == "default" && pathGiven) {
    mistake = "--users=default reads USERS.DAT in line 3's directory, and takes no path";
    return std::nullopt;
  }
  // This word has no row in kKinds: it is Synchronet with the other date order, so kindWord gives
  // plain "synchronet" for it.
  if (word == kDayFirst) {
    choice.kind = Kind::Synchronet;
    choice.order = DateOrder::DayFirst;
    return choice;
  }
  for (const KindRow& row : kKinds) {
    if (row.word != word || row.kind == Kind::Layout) continue;  // layout: read above
    choice.kind = row.kind;
    return choice;
  }
  mistake =
      "--users needs the kind of user base: synchronet, synchronet-day-first, enigma, mystic, "
      "wwiv, renegade, telegard, maximus, remoteaccess or layout:SIZE:OFFSET:FORMAT, then "
      "optionally :PATH";
  return std::nullopt;
}

std::string_view kindWord(Kind kind) { return kKinds[static_cast<std::size_t>(kind)].word; }
std::string_view kindBoard(Kind kind) { return kKinds[static_cast<std::size_t>(kind)].board; }
std::string_view usualFileName(Kind kind) {
  return kKinds[static_cast<std::size_t>(kind)].fileName;
}
std::string_view formatWord(LayoutFormat format) {
  return kFormats[static_cast<std::size_t>(format)].word;
}

}  // namespace kestrl::user_bases

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrl::user_bases {

// The user bases kestrl reads; the sysop names one, none is guessed.
enum class Kind {
  Default,       // 256-byte records, "mm-dd-yy" at offset 91 (USERS.DAT)
  Synchronet,    // user.tab, 3.20 and later
  Enigma,        // user.sqlite3 (SQLite)
  Mystic,        // 1.10's USERS.DAT
  Wwiv,          // WWIV 5's USER.LST
  Renegade,      // 1.19's USERS.DAT
  Telegard,      // USER.LST, 8- and 10-character dates
  Maximus,       // 3.0x's USER.BBS
  RemoteAccess,  // 2.0x's USERS.BBS
  Layout,        // any other fixed record: layout:SIZE:OFFSET:FORMAT
};

// The order of a date's first two numbers in Synchronet's system setting.
enum class DateOrder { MonthFirst, DayFirst };

// How a date is stored in a record of `layout:`.
enum class LayoutFormat {
  MonthDayYear,        // MM-DD-YY, any separators
  DayMonthYear,        // DD-MM-YY
  MonthDayFullYear,    // MM/DD/YYYY
  CenturyYearMonthDay, // CCYYMMDD
  JulianDay,           // julian-le32: a Julian day number, 32-bit little-endian
  UnixSeconds,         // unix-le32: seconds since 1970, signed 32-bit little-endian
};

struct Layout {
  std::int32_t recordLength = 0;
  std::int32_t offset = 0;
  LayoutFormat format = LayoutFormat::MonthDayYear;
};

// What --users= (or KESTRL_USERS) chose.
struct UserBaseChoice {
  Kind kind = Kind::Default;
  DateOrder order = DateOrder::MonthFirst;  // Synchronet's setting
  Layout layout;                            // Layout's record
  // The host path given after the kind; empty for the board's usual name in
  // line 3's directory.
  std::string path;
};

// Reads "KIND[:PATH]": default (no path: the default layout, over a
// KESTRL_USERS), synchronet, synchronet-day-first, enigma, mystic,
// wwiv, renegade, telegard, maximus, remoteaccess, or
// layout:SIZE:OFFSET:FORMAT; PATH is the rest, colons and all. None, with
// the one line that says why in `mistake`, for anything else.
std::optional<UserBaseChoice> readUserBaseChoice(std::string_view text, std::string& mistake);

// The kind's word ("synchronet") and the board it is ("Synchronet 3.20 and later, user.tab").
std::string_view kindWord(Kind kind);
std::string_view kindBoard(Kind kind);
// The file's usual name, in line 3's directory when no PATH is given.
std::string_view usualFileName(Kind kind);
// The layout's format as written in the option ("MM-DD-YY").
std::string_view formatWord(LayoutFormat format);
// Whether the kind is read through the host's database library.
inline bool readsDatabase(Kind kind) { return kind == Kind::Enigma; }
// The words of RunError 2 for a database where the build has no database library.
inline constexpr std::string_view kNoDatabase =
    "this build reads no SQLite user base (enigma): use kestrl for Linux";
// Whether a kind keeps the names (the security levels) that
// --leave-out=name: (level:) finds users by.
inline bool hasNames(Kind kind) { return kind != Kind::Layout && kind != Kind::Default; }
inline bool hasLevels(Kind kind) { return kind == Kind::RemoteAccess; }

}  // namespace kestrl::user_bases

// Writes one synthetic population of users in every user base layout that
// kestrl reads: the default layout's USERS.DAT, Synchronet's user.tab,
// ENiGMA's user.sqlite3, Mystic's, WWIV's, Renegade's, Telegard's,
// Maximus's and RemoteAccess's files, and a file for each format of
// `layout:`. The same people are in every file, born on days that give
// every layout the same age on 2026-12-23 (and on any day up to 2027-12-23):
// ages 0 to 98. The layouts with a deleted flag also hold a few deleted
// users more, who are in no other file, so that all give the same twelve
// counts. The same seed gives the same files on every machine. It prints
// one line per file: the --users value (without the path) and the file.
//
//   make_user_bases DIRECTORY [USERS [SEED]]

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "seeded_random.h"

namespace {

struct Date {
  int year, month, day;
};

// Days from 1970-01-01 and back (Hinnant's algorithms).
std::int64_t daysOf(Date d) {
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}
Date dateOf(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

struct Person {
  Date birth;
  bool deleted;  // only in the layouts that keep a deleted flag
  std::string name;
};

std::string format(const char* pattern, int a, int b, int c) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

void put(std::string& record, std::size_t offset, std::string_view bytes) {
  record.replace(offset, bytes.size(), bytes);
}
void putPascal(std::string& record, std::size_t offset, std::string_view text) {
  record[offset] = static_cast<char>(text.size());
  put(record, offset + 1, text);
}
void putLittleEndian(std::string& record, std::size_t offset, std::int64_t value, int width) {
  for (int i = 0; i < width; ++i)
    record[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xff);
}
std::int64_t julianDay(Date d) { return daysOf(d) + 2440588; }
std::int64_t renegadeSeconds(Date d) { return daysOf(d) * 86400 + 1; }

class Output {
 public:
  Output(std::string directory) : directory_(std::move(directory)) {}
  // Writes `bytes` to `name` and prints the line for it.
  void file(std::string_view kind, const std::string& name, const std::string& bytes) {
    const std::string path = directory_ + "/" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
      std::fprintf(stderr, "make_user_bases: cannot write %s\n", path.c_str());
      std::exit(1);
    }
    std::printf("%.*s %s\n", static_cast<int>(kind.size()), kind.data(), name.c_str());
  }
  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
};

// One file of fixed records, `length` bytes each, one per person (the
// deleted ones where `flags`), after `leading` records that are no users.
template <typename Fill>
std::string records(const std::vector<Person>& people, std::size_t length, bool flags,
                    std::size_t leading, Fill fill) {
  std::string file(leading * length, '\0');
  for (const Person& person : people) {
    if (person.deleted && !flags) continue;
    std::string record(length, '\0');
    fill(record, person);
    file += record;
  }
  return file;
}

void writeEnigma(const std::vector<Person>& people, const std::string& path) {
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "make_user_bases: cannot make %s\n", path.c_str());
    std::exit(1);
  }
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL;"
               "CREATE TABLE user (id INTEGER PRIMARY KEY, user_name VARCHAR NOT NULL, "
               "UNIQUE(user_name));"
               "CREATE TABLE user_property (user_id INTEGER NOT NULL, prop_name VARCHAR NOT NULL,"
               " prop_value VARCHAR, UNIQUE(user_id, prop_name));"
               "BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* user = nullptr;
  sqlite3_stmt* property = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO user VALUES (?, ?)", -1, &user, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO user_property VALUES (?, ?, ?)", -1, &property, nullptr);
  auto addProperty = [&](int id, const char* name, const std::string& value) {
    sqlite3_bind_int(property, 1, id);
    sqlite3_bind_text(property, 2, name, -1, SQLITE_STATIC);
    sqlite3_bind_text(property, 3, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(property);
    sqlite3_reset(property);
  };
  int id = 0;
  for (const Person& person : people) {
    if (person.deleted) continue;  // ENiGMA removes a deleted user's rows
    ++id;
    sqlite3_bind_int(user, 1, id);
    sqlite3_bind_text(user, 2, person.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(user);
    sqlite3_reset(user);
    // Local midnight of a host east of Greenwich, as ENiGMA stores it.
    addProperty(id, "birthdate",
                format("%04d-%02d-%02dT00:00:00.000+12:00", person.birth.year, person.birth.month,
                       person.birth.day));
    addProperty(id, "account_status", id % 7 == 0 ? "1" : "2");
    addProperty(id, "real_name", person.name);
  }
  sqlite3_finalize(user);
  sqlite3_finalize(property);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  if (sqlite3_close(db) != SQLITE_OK) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: make_user_bases DIRECTORY [USERS [SEED]]\n");
    return 2;
  }
  const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1000;
  const long seed = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 1;
  if (count < 1 || count > 10000000) return 2;
  SeededRandom random(static_cast<std::uint64_t>(seed));

  // Born from 1928-12-24 to 2026-12-23: ages 0 to 97 on 2026-12-23 and at
  // most 98 a year later, within every two-digit window here.
  const std::int64_t first = daysOf({1928, 12, 24});
  const std::int64_t last = daysOf({2026, 12, 23});
  std::vector<Person> people;
  for (long i = 0; i < count; ++i) {
    const Date birth = dateOf(first + random.below(static_cast<std::uint32_t>(last - first + 1)));
    people.push_back({birth, false, format("USER %d", static_cast<int>(i + 1), 0, 0)});
    // Now and then a deleted user, in the layouts that mark one.
    if (random.below(40) == 0) {
      people.push_back({birth, true, format("GONE %d", static_cast<int>(i + 1), 0, 0)});
    }
  }

  Output out(argv[1]);
  const auto mmddyy = [](Date d, char separator) {
    std::string text = format("%02d-%02d-%02d", d.month, d.day, d.year % 100);
    text[2] = text[5] = separator;
    return text;
  };

  out.file("default", "USERS.DAT",
           records(people, 256, false, 0, [&](std::string& r, const Person& p) {
             r.assign(256, ' ');
             put(r, 0, p.name);
             put(r, 91, mmddyy(p.birth, '-'));
           }));

  std::string tab;
  int number = 0;
  for (const Person& p : people) {
    ++number;
    std::string line = std::to_string(number) + "\t" + p.name + "\t" + p.name;
    for (int field = 4; field <= 13; ++field) line += "\t";
    line += format("%04d%02d%02d", p.birth.year, p.birth.month, p.birth.day);
    line += "\t\t\t\t";
    line += p.deleted ? "1" : "0";
    line.resize(999, '\t');
    tab += line + "\n";
  }
  out.file("synchronet", "user.tab", tab);

  writeEnigma(people, out.directory() + "/user.sqlite3");
  std::printf("enigma user.sqlite3\n");

  out.file("mystic", "MYSTIC.DAT",
           records(people, 1536, true, 0, [&](std::string& r, const Person& p) {
             if (p.deleted) r[4] = 0x04;
             putPascal(r, 8, p.name);
             putLittleEndian(r, 185, julianDay(p.birth), 4);
           }));
  out.file("wwiv", "USER.LST", records(people, 1024, true, 1, [&](std::string& r, const Person& p) {
             put(r, 0, p.name);
             r[576] = p.deleted ? 1 : 0;
             r[630] = static_cast<char>(p.birth.month);
             r[631] = static_cast<char>(p.birth.day);
             r[632] = static_cast<char>(p.birth.year - 1900);
           }));
  out.file("renegade", "RENEGADE.DAT",
           records(people, 604, true, 0, [&](std::string& r, const Person& p) {
             putPascal(r, 0, p.name);
             putLittleEndian(r, 418, renegadeSeconds(p.birth), 4);
             r[561] = p.deleted ? 0x02 : 0;
           }));
  out.file("telegard", "TELEGARD.LST",
           records(people, 893, true, 0, [&](std::string& r, const Person& p) {
             putPascal(r, 0, p.name);
             putPascal(r, 108, mmddyy(p.birth, '/'));
             r[366] = p.deleted ? 1 : 0;
           }));
  out.file("maximus", "USER.BBS",
           records(people, 460, true, 0, [&](std::string& r, const Person& p) {
             put(r, 0, p.name);
             putLittleEndian(r, 136, p.birth.year, 2);
             r[164] = p.deleted ? 1 : 0;
             r[390] = static_cast<char>(p.birth.day);
             r[391] = static_cast<char>(p.birth.month);
           }));
  out.file("remoteaccess", "USERS.BBS",
           records(people, 1016, true, 0, [&](std::string& r, const Person& p) {
             putPascal(r, 0, p.name);
             r[434] = p.deleted ? 1 : 0;
             putLittleEndian(r, 450, 10, 2);
             putPascal(r, 896, mmddyy(p.birth, '-'));
           }));

  struct Layout {
    const char* format;
    const char* file;
  };
  for (const Layout layout :
       {Layout{"MM-DD-YY", "LAYOUT1.DAT"}, Layout{"DD-MM-YY", "LAYOUT2.DAT"},
        Layout{"MM/DD/YYYY", "LAYOUT3.DAT"}, Layout{"CCYYMMDD", "LAYOUT4.DAT"},
        Layout{"julian-le32", "LAYOUT5.DAT"}, Layout{"unix-le32", "LAYOUT6.DAT"}}) {
    const std::string kind = std::string("layout:128:40:") + layout.format;
    out.file(kind, layout.file,
             records(people, 128, false, 0, [&](std::string& r, const Person& p) {
               const Date d = p.birth;
               const std::string_view format = layout.format;
               if (format == "MM-DD-YY") put(r, 40, mmddyy(d, '-'));
               if (format == "DD-MM-YY")
                 put(r, 40, ::format("%02d-%02d-%02d", d.day, d.month, d.year % 100));
               if (format == "MM/DD/YYYY")
                 put(r, 40, ::format("%02d/%02d/%04d", d.month, d.day, d.year));
               if (format == "CCYYMMDD")
                 put(r, 40, ::format("%04d%02d%02d", d.year, d.month, d.day));
               if (format == "julian-le32") putLittleEndian(r, 40, julianDay(d), 4);
               if (format == "unix-le32") putLittleEndian(r, 40, daysOf(d) * 86400, 4);
             }));
  }
  return 0;
}

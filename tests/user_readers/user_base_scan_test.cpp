#include "user_readers/user_base_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "host/database.h"
#include "stats/age_buckets.h"
#include "support/board_fixture.h"
#include "text/text.h"
#include "user_readers/fixed_records.h"
#include "user_readers/user_database.h"
#include "user_readers/user_tab.h"

namespace kestrl::user_readers {
namespace {

using testing::failureOf;
using testing::Op;
using user_bases::DateOrder;
using user_bases::Kind;
using user_bases::kindWord;
using user_bases::readUserBaseChoice;
using user_bases::UserBaseChoice;

constexpr std::string_view kRunDate = "12-23-2026";

// A record of `length` zero bytes with `bytes` put in at `offset`.
void put(std::string& record, std::size_t offset, std::string_view bytes) {
  record.replace(offset, bytes.size(), bytes);
}
std::string pascal(std::string_view text) { return std::string(1, static_cast<char>(text.size())) + std::string(text); }
std::string le32(std::int32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}
std::string le16(std::uint16_t value) { return {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)}; }

// One user of each fixed-record kind: a name, a birth date as the board
// stores it, and the deleted flag.
struct Board {
  Kind kind;
  std::string record;
};
Board mystic(std::string_view handle, std::int32_t julian, bool deleted) {
  std::string r(1536, '\0');
  put(r, 8, pascal(handle));
  put(r, 185, le32(julian));
  if (deleted) r[4] = 0x04;
  return {Kind::Mystic, r};
}
Board wwiv(std::string_view name, int month, int day, int year, unsigned char inact) {
  std::string r(1024, '\0');
  put(r, 0, name);
  r[630] = static_cast<char>(month), r[631] = static_cast<char>(day), r[632] = static_cast<char>(year);
  r[576] = static_cast<char>(inact);
  return {Kind::Wwiv, r};
}
Board renegade(std::string_view name, std::int32_t seconds, unsigned char flags) {
  std::string r(604, '\0');
  put(r, 0, pascal(name));
  put(r, 418, le32(seconds));
  r[561] = static_cast<char>(flags);
  return {Kind::Renegade, r};
}
Board telegard(std::string_view name, std::string_view bday, bool deleted) {
  std::string r(893, '\0');
  put(r, 0, pascal(name));
  put(r, 108, pascal(bday));
  r[366] = deleted ? 1 : 0;
  return {Kind::Telegard, r};
}
Board maximus(std::string_view alias, int year, int month, int day, bool deleted) {
  std::string r(460, '\0');
  put(r, 72, alias);
  put(r, 136, le16(static_cast<std::uint16_t>(year)));
  r[390] = static_cast<char>(day), r[391] = static_cast<char>(month);
  r[164] = deleted ? 1 : 0;
  return {Kind::Maximus, r};
}
Board remoteAccess(std::string_view handle, std::string_view birth, int level, bool deleted) {
  std::string r(1016, '\0');
  put(r, 266, pascal(handle));
  put(r, 896, pascal(birth));
  put(r, 450, le16(static_cast<std::uint16_t>(level)));
  r[434] = deleted ? 1 : 0;
  return {Kind::RemoteAccess, r};
}

class UserBaseScanTest : public testing::BoardTest {
 protected:
  UserBaseScan scan(const UserBaseChoice& choice, const LeaveOut& leaveOut = {},
                    host::Database* database = nullptr) {
    buckets.reset();
    return scanUserBase(files, database, choice, text::Text(""), kRunDate, buckets, leaveOut);
  }
  UserBaseChoice choiceOf(Kind kind, std::string path = {}) {
    UserBaseChoice choice;
    choice.kind = kind;
    choice.path = std::move(path);
    return choice;
  }
  // The error a scan ends with; the file is then closed, as the steps do.
  std::optional<ErrorNumber> failed(const std::function<void()>& operation) {
    const auto error = failureOf(operation);
    files.closeAllAfterFailure();
    return error;
  }
  std::vector<int> groups() const {
    std::vector<int> counted;
    for (int k = 0; k < stats::AgeBuckets::kCount; ++k) {
      for (float n = 0; n < buckets.counter(k); ++n) counted.push_back(k);
    }
    return counted;
  }
};

// Each kind of fixed record: the date read as the board stores it (its
// "none" marks unreadable, its quirks not copied), deleted left apart,
// the names found by --leave-out=name:.
TEST_F(UserBaseScanTest, EachFixedRecordKindReadsItsOwnFields) {
  struct Case {
    std::vector<Board> users;  // one kind each case
    std::vector<int> groups;   // of the counted users, youngest first
    std::int64_t deleted, unreadable;
    std::string leftOutName;   // a name --leave-out finds, "" for none
  };
  const std::vector<Case> cases = {
      // Mystic: Julian days; 0 is blank; a day past the month was run on
      // into the next (stored 1985-03-02), which is what is read.
      {{mystic("Sysop", 2437374, false), mystic("b", 0, false), mystic("c", 2446127, false),
        mystic("d", 2437374, true)},
       {7, 11},  // 41 (1985-03-02) and 65
       1, 1, "SYSOP"},
      // WWIV: month, day, year - 1900; all zero is none (its age 0 not copied).
      {{wwiv("SYSOP", 3, 15, 61, 0), wwiv("b", 0, 0, 0, 0), wwiv("c", 12, 24, 126, 0),
        wwiv("d", 3, 15, 61, 1), wwiv("e", 2, 30, 85, 2)},
       {11}, 1, 3, "sysop"},  // 2026-12-24 is after the run's date; 02/30 impossible
      // Renegade: 0 and User_Date_None are none; 1900's overflow is 2036, no birth yet.
      {{renegade("Sysop", -277603199, 0), renegade("b", 0, 0), renegade("c", -2146003199, 0),
        renegade("d", 2085892097, 0), renegade("e", 951782401, 0x02)},
       {11}, 1, 3, "sysop"},
      // Telegard: no window of its own: the default layout's (its negative
      // ages after 1999 not copied); the Linux port's ten characters.
      {{telegard("Sysop", "09/21/99", false), telegard("b", "", false),
        telegard("c", "03/15/1961", false), telegard("d", "02/30/85", false),
        telegard("e", "03/15/61", true)},
       {4, 11}, 1, 2, "sysop"},
      // Maximus: the year a word, day and month bytes; all zero is none.
      {{maximus("sysop", 1961, 3, 15, false), maximus("b", 0, 0, 0, false),
        maximus("c", 1985, 2, 30, false), maximus("d", 2016, 2, 29, true)},
       {11}, 1, 2, "Sysop"},
      // RemoteAccess: "MM-DD-YY" with the default window.
      {{remoteAccess("Sysop", "03-15-61", 255, false), remoteAccess("b", "", 10, false),
        remoteAccess("c", "12-24-16", 10, false), remoteAccess("d", "03-15-61", 10, true)},
       {0, 11}, 1, 1, "sysop"},  // 9: the birthday is tomorrow
  };
  for (const Case& c : cases) {
    std::string file;
    const Kind kind = c.users.front().kind;
    if (kind == Kind::Wwiv) file = std::string(1024, '\0');  // record 0 is no user
    for (const Board& user : c.users) file += user.record;
    fs.addFile("/BOARD/USERS", file);
    const UserBaseScan found = scan(choiceOf(kind, "/BOARD/USERS"));
    const std::string what(kindWord(kind));
    EXPECT_EQ(found.records, static_cast<std::int64_t>(c.users.size())) << what;
    EXPECT_EQ(groups(), c.groups) << what;
    EXPECT_EQ(found.deleted, c.deleted) << what;
    EXPECT_EQ(buckets.deletedUsers(), c.deleted) << what;
    EXPECT_EQ(found.unreadable, c.unreadable) << what;
    EXPECT_EQ(buckets.unreadableBirthDates(), c.unreadable) << what;
    const UserBaseScan named = scan(choiceOf(kind, "/BOARD/USERS"), {{}, {c.leftOutName}, {}});
    EXPECT_EQ(named.leftOut, 1) << what;
    EXPECT_EQ(named.records, found.records) << what;
  }
  EXPECT_FALSE(files.isOpen());
}

TEST_F(UserBaseScanTest, LeftOutByRecordNameAndLevel) {
  std::string file;
  for (const Board& user : {remoteAccess("Sysop", "03-15-61", 255, false),
                            remoteAccess("CoSysop  ", "03-15-71", 200, false),
                            remoteAccess("Caller", "03-15-81", 10, false),
                            remoteAccess("Test", "03-15-91", 10, false)}) {
    file += user.record;
  }
  fs.addFile("/BOARD/USERS.BBS", file);
  struct Case {
    LeaveOut leaveOut;
    std::vector<int> groups;
  };
  const std::vector<Case> cases = {
      {{}, {6, 8, 10, 11}},
      {{*stats::RecordList::read("1,4"), {}, {}}, {8, 10}},
      {{{}, {"cosysop", "test"}, {}}, {8, 11}},  // padding and case aside
      {{{}, {}, 200}, {6, 8}},
      {{*stats::RecordList::read("3"), {"Sysop"}, 200}, {6}},
  };
  for (const Case& c : cases) {
    const UserBaseScan found = scan(choiceOf(Kind::RemoteAccess), c.leaveOut);
    EXPECT_EQ(groups(), c.groups);
    EXPECT_EQ(found.records, 4);
    EXPECT_EQ(found.leftOut, 4 - static_cast<std::int64_t>(c.groups.size()));
  }
}

// A file that does not read as its kind, or one that is not there: a clear
// error, nothing created.
TEST_F(UserBaseScanTest, AFileNotOfItsKindIsAnError) {
  fs.addFile("/BOARD/USER.LST", std::string(1000, '\0'));
  EXPECT_EQ(failed([&] { scan(choiceOf(Kind::Wwiv)); }), ErrorNumber::BadFileMode);
  EXPECT_EQ(files.lastName().hostPath, "/BOARD/USER.LST");
  fs.addFile("/BOARD/user.tab", std::string(70000, 'x'));
  EXPECT_EQ(failed([&] { scan(choiceOf(Kind::Synchronet)); }), ErrorNumber::BadFileMode);
  fs.addFile("/BOARD/user.tab", "1\tsysop\tname\n");
  EXPECT_EQ(failed([&] { scan(choiceOf(Kind::Synchronet)); }), ErrorNumber::BadFileMode);
  EXPECT_EQ(failed([&] { scan(choiceOf(Kind::Mystic)); }), ErrorNumber::FileNotFound);
  EXPECT_FALSE(fs.exists("/BOARD/USERS.DAT"));
  EXPECT_EQ(failed([&] { scan(choiceOf(Kind::Mystic, "/ELSEWHERE/USERS.DAT")); }),
            ErrorNumber::PathNotFound);
  EXPECT_EQ(fs.callsOf(Op::Write), 0);
  EXPECT_EQ(fs.openHandles(), 0);
}

// More records than a board numbers: refused before anything is read.
TEST_F(UserBaseScanTest, ARecordCountPastTwoToTheThirtyFirstIsRefused) {
  class HugeFile final : public testing::FakeFileSystem {
   public:
    using FakeFileSystem::FakeFileSystem;
    host::HostResult<std::int64_t> length(host::Handle) override {
      return {(kMostRecords + 1) * 460, {}};
    }
  } huge("/BOARD");
  huge.addFile("/BOARD/USER.BBS", std::string(460, '\0'));
  files::FileFacility hugeFiles(huge);
  buckets.reset();
  EXPECT_EQ(failureOf([&] {
              scanUserBase(hugeFiles, nullptr, choiceOf(Kind::Maximus), text::Text(""), kRunDate,
                           buckets, {});
            }),
            ErrorNumber::BadRecordNumber);
  EXPECT_EQ(huge.callsOf(Op::Read), 0);
}

// Records are read in blocks of many, each read checked: a failing read
// ends the scan with the host's error.
TEST_F(UserBaseScanTest, RecordsAreReadInBlocksAndEveryReadIsChecked) {
  std::string file;
  for (int i = 0; i < 300; ++i) file += maximus("u", 1961, 3, 15, false).record;
  fs.addFile("/BOARD/USER.BBS", file);
  const UserBaseScan found = scan(choiceOf(Kind::Maximus));
  EXPECT_EQ(found.records, 300);
  EXPECT_EQ(buckets.counter(11), 300);
  EXPECT_LE(fs.callsOf(Op::Read), 4);
  fs.failNext(Op::Read, host::HostFailure::IoError);
  EXPECT_EQ(failed([&] { scan(choiceOf(Kind::Maximus)); }), ErrorNumber::DeviceIoError);
  EXPECT_EQ(fs.openHandles(), 0);
}

// Synchronet's user.tab: the user number is the line's, field 13 the date,
// 17 the flags; a line of TABs alone numbers no user.
TEST_F(UserBaseScanTest, SynchronetLines) {
  auto line = [](std::string alias, std::string birth, std::string misc) {
    std::string text = "1\t" + alias + "\t" + alias;
    for (int field = 4; field <= 12; ++field) text += "\t";
    text += "\t" + birth + "\t\t\t\t" + misc;
    text.resize(999, '\t');
    return text + "\n";
  };
  fs.addFile("/BOARD/user.tab", line("sysop", "03/15/61", "0") + std::string(999, '\t') + "\n" +
                                    line("old", "24/12/99", "40") + line("gone", "03/15/61", "1") +
                                    line("none", "", "0") + line("bad", "02/30/01", "26914"));
  const UserBaseScan found = scan(choiceOf(Kind::Synchronet));
  EXPECT_EQ(found.records, 5);
  EXPECT_EQ(groups(), (std::vector<int>{4, 11}));
  EXPECT_EQ(found.deleted, 1);
  EXPECT_EQ(found.unreadable, 2);
  ASSERT_EQ(found.ambiguousExamples.size(), 1u);  // 24/12/99, day first by the rule
  EXPECT_EQ(found.ambiguousExamples[0].record, 3);
  ASSERT_EQ(found.states.size(), 1u);
  EXPECT_EQ(found.states[0], (std::pair<std::string, std::int64_t>{"inactive", 1}));
  EXPECT_EQ(scan(choiceOf(Kind::Synchronet), {{}, {"SYSOP"}, {}}).leftOut, 1);
}

// ENiGMA through the seam: one query, the rows as the database gives them,
// its failures as errors of the user file.
class FakeDatabase final : public host::Database {
 public:
  std::vector<std::vector<std::optional<std::string>>> rows;
  host::HostError failure;
  std::vector<std::string> queried;
  host::HostError readRows(const std::string& path, std::string_view query,
                           host::RowSink& sink) override {
    queried.push_back(path + " " + std::string(query));
    if (failure.failed()) return failure;
    for (const auto& row : rows) {
      std::vector<std::optional<std::string_view>> columns(row.begin(), row.end());
      sink.take(columns);
    }
    return {};
  }
};

TEST_F(UserBaseScanTest, EnigmaRows) {
  FakeDatabase database;
  database.rows = {
      {"1", "sysop", "1961-03-15T00:00:00.000+12:00", "2", "Real Name"},
      {"2", "locked", "1971-03-15T00:00:00.000-08:00", "3", std::nullopt},
      {"3", "fallback", "2026-12-23T12:00:13.225+13:00", "2", std::nullopt},
      {"4", "none", std::nullopt, "1", std::nullopt},
  };
  const UserBaseScan found = scan(choiceOf(Kind::Enigma), {}, &database);
  EXPECT_EQ(found.hostPath, "/BOARD/user.sqlite3");
  EXPECT_EQ(database.queried, (std::vector<std::string>{"/BOARD/user.sqlite3 " +
                                                        std::string(kEnigmaQuery)}));
  EXPECT_EQ(groups(), (std::vector<int>{10, 11}));
  EXPECT_EQ(found.unreadable, 2);
  EXPECT_EQ(found.deleted, 0);
  ASSERT_EQ(found.states.size(), 1u);
  EXPECT_EQ(found.states[0].first, "locked");
  EXPECT_EQ(scan(choiceOf(Kind::Enigma), {{}, {"real name"}, {}}, &database).leftOut, 1);

  database.failure = {host::HostFailure::BadData, "file is not a database"};
  EXPECT_EQ(failed([&] { scan(choiceOf(Kind::Enigma), {}, &database); }),
            ErrorNumber::BadFileMode);
  database.failure = {host::HostFailure::NotFound, "No such file or directory"};
  EXPECT_EQ(failed([&] { scan(choiceOf(Kind::Enigma, "/srv/db/user.sqlite3"), {}, &database); }),
            ErrorNumber::FileNotFound);
  EXPECT_EQ(files.lastName().hostPath, "/srv/db/user.sqlite3");
  // A host without the database library says so.
  EXPECT_EQ(failed([&] { scan(choiceOf(Kind::Enigma)); }), ErrorNumber::SyntaxError);
}

// The layouts of the sysop's own: every format at its offset.
TEST_F(UserBaseScanTest, Layouts) {
  struct Case {
    std::string option;
    std::string field;
    std::optional<int> group;  // none: unreadable
  };
  const std::vector<Case> cases = {
      {"layout:64:10:MM-DD-YY", "03-15-61", 11}, {"layout:64:10:DD-MM-YY", "15/03/61", 11},
      {"layout:64:10:MM/DD/YYYY", "03/15/1991", 6}, {"layout:64:0:CCYYMMDD", "20161224", 0},
      {"layout:64:60:julian-le32", le32(2437374), 11},
      {"layout:64:60:unix-le32", le32(951782401), 4},
      {"layout:64:10:MM-DD-YY", "02-30-85", std::nullopt},
      {"layout:64:60:unix-le32", le32(0), std::nullopt},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto choice = readUserBaseChoice(c.option + ":/BOARD/LAYOUT.DAT", why);
    ASSERT_TRUE(choice) << why;
    std::string record(64, ' ');
    const std::size_t at = static_cast<std::size_t>(choice->layout.offset);
    record.replace(at, c.field.size(), c.field);
    fs.addFile("/BOARD/LAYOUT.DAT", record + record);
    const UserBaseScan found = scan(*choice);
    EXPECT_EQ(found.records, 2) << c.option;
    if (c.group) {
      EXPECT_EQ(groups(), (std::vector<int>{*c.group, *c.group})) << c.option;
    } else {
      EXPECT_EQ(found.unreadable, 2) << c.option;
    }
  }
}

TEST(UserBaseChoice, KindsPathsAndMistakes) {
  struct Case {
    std::string text;
    std::optional<Kind> kind;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"synchronet", Kind::Synchronet, ""},
      {"synchronet:/sbbs/data/user/user.tab", Kind::Synchronet, "/sbbs/data/user/user.tab"},
      {"synchronet-day-first:user.tab", Kind::Synchronet, "user.tab"},
      {"enigma:/srv/enigma/db/user.sqlite3", Kind::Enigma, "/srv/enigma/db/user.sqlite3"},
      {"mystic:C:\\MYSTIC\\DATA\\USERS.DAT", Kind::Mystic, "C:\\MYSTIC\\DATA\\USERS.DAT"},
      {"wwiv", Kind::Wwiv, ""},
      {"renegade", Kind::Renegade, ""},
      {"telegard", Kind::Telegard, ""},
      {"maximus", Kind::Maximus, ""},
      {"remoteaccess", Kind::RemoteAccess, ""},
      {"layout:256:91:MM-DD-YY", Kind::Layout, ""},
      {"layout:256:91:MM-DD-YY:/a:b", Kind::Layout, "/a:b"},
      {"layout:256:250:MM/DD/YYYY", std::nullopt, ""},  // past the record's end
      {"layout:0:0:MM-DD-YY", std::nullopt, ""},
      {"layout:256:91:YY-MM-DD", std::nullopt, ""},
      {"layout:256", std::nullopt, ""},
      {"synchronet:", std::nullopt, ""},
      {"Synchronet", std::nullopt, ""},
      {"default", Kind::Default, ""},  // over KESTRL_USERS
      {"default:/BOARD/USERS.DAT", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto choice = readUserBaseChoice(c.text, why);
    ASSERT_EQ(choice.has_value(), c.kind.has_value()) << c.text;
    if (!choice) {
      EXPECT_FALSE(why.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(choice->kind, *c.kind) << c.text;
    EXPECT_EQ(choice->path, c.path) << c.text;
  }
  std::string why;
  EXPECT_EQ(readUserBaseChoice("synchronet-day-first", why)->order, DateOrder::DayFirst);
  EXPECT_EQ(readUserBaseChoice("synchronet", why)->order, DateOrder::MonthFirst);
}

}  // namespace
}  // namespace kestrl::user_readers

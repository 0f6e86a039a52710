/*
 * Reads a user base from a file or a database and counts its users by age. scanUserBase wraps the
 * caller's buckets and a new scan in a Counting sink and passes it to readUserBase, which opens
 * the source, picks the reader by kind and fills in the scan's kind, path and length. The reader
 * hands over one user at a time, and take books each as left out, deleted, unreadable or counted,
 * keeping the scan's totals and the buckets in step.
 */
#include "user_readers/user_base_scan.h"

#include <algorithm>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "stats/age_buckets.h"
#include "stats/user_file_scan.h"
#include "text/ascii.h"
#include "text/text.h"
#include "user_readers/fixed_records.h"
#include "user_readers/user_database.h"
#include "user_readers/user_tab.h"

namespace kestrl::user_readers {

// The kinds, the boards' dates and the user found, which every reader takes.
using namespace user_bases;

namespace {

// A name as stored, without the blanks and zero bytes that pad it.
std::string_view trimmed(std::string_view name) {
  // The length 2 is needed: built from the literal alone, the view would stop at the zero byte and
  // only blanks would be trimmed. Leading blanks stay.
  const std::size_t end = name.find_last_not_of(std::string_view(" \0", 2));
  return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

// An empty stored name matches nothing; otherwise an empty given name would match every user whose
// format has fewer names.
bool sameName(std::string_view stored, std::string_view given) {
  stored = trimmed(stored);
  return !stored.empty() && text::equalIgnoringCase(stored, given);
}

bool listed(const stats::RecordList& list, std::int64_t record) {
  const auto& ranges = list.ranges();
  // Finds the first range that starts after the record, so only the one before it can hold the
  // record; this needs ranges sorted and not overlapping. With 3-5 and 9-9, record 4 lands before
  // 9 and 5 >= 4 lists it, while 7 fails on 5 and 2 has no range before it.
  const auto after = std::upper_bound(
      ranges.begin(), ranges.end(), record,
      [](std::int64_t number, const stats::RecordRange& range) { return number < range.first; });
  return after != ranges.begin() && std::prev(after)->last >= record;
}

// Keeps references to the scan, the buckets and the leave-out list, so all three must outlive it.
// Whether anything is to be left out is worked out once, sparing the other runs the test for each
// user.
class Counting final : public UserSink {
 public:
  Counting(UserBaseScan& scan, stats::AgeBuckets& buckets, const LeaveOut& leaveOut,
           stats::CalendarDate today, stats::BetweenRecords* between)
      : scan_(scan),
        buckets_(buckets),
        leaveOut_(leaveOut),
        today_(today),
        leavesOut_(!leaveOut.records.empty() || !leaveOut.names.empty() || leaveOut.level),
        between_(between) {}

  void take(const FoundUser& user) override {
    ++scan_.records;
    // Comes before the deleted test, so a deleted user who is also on the list counts as left out
    // only and never reaches the buckets.
    if (leavesOut_ && leftOut(user)) [[unlikely]] {
      ++scan_.leftOut;
      return;
    }
    if (user.deleted) {
      ++scan_.deleted;
      buckets_.countDeleted();
      return;
    }
    const std::optional<int> age = countedAge(user, today_);
    if (!age) {
      ++scan_.unreadable;
      buckets_.countUnreadable();
      return;
    }
    buckets_.countAge(*age);
    if (between_ != nullptr) between_->afterRecord();
    // Only users with a counted age get this far, so a locked account without a readable date is
    // missing from the states.
    if (!user.state.empty()) countState(user.state);
    if (user.birth.ambiguous) {
      ++scan_.ambiguous;
      if (scan_.ambiguousExamples.size() < 5) {
        // The stored bytes are copied because the user's views last only until take returns. The
        // date is present here, since countedAge gave an age.
        scan_.ambiguousExamples.push_back(
            {user.record, std::string(user.stored), *user.birth.date});
      }
    }
  }

 private:
  bool leftOut(const FoundUser& user) const {
    if (listed(leaveOut_.records, user.record)) return true;
    for (const std::string& name : leaveOut_.names) {
      for (std::string_view stored : user.names) {
        if (sameName(stored, name)) return true;
      }
    }
    // A user without a level is never left out by level. With 100 given, 100 and 255 are left out
    // and 99 stays.
    return leaveOut_.level && user.level && *user.level >= *leaveOut_.level;
  }

  void countState(std::string_view state) {
    for (auto& [name, count] : scan_.states) {
      if (name == state) {
        ++count;
        return;
      }
    }
    scan_.states.emplace_back(std::string(state), 1);
  }

  UserBaseScan& scan_;
  stats::AgeBuckets& buckets_;
  const LeaveOut& leaveOut_;
  stats::CalendarDate today_;
  bool leavesOut_;
  stats::BetweenRecords* between_;
};

}  // namespace

std::optional<int> countedAge(const FoundUser& user, const stats::CalendarDate& today) {
  if (!user.birth.date) return std::nullopt;
  const std::optional<int> age = stats::calendarAge(*user.birth.date, today);
  // An age of exactly 150 still counts; 151 does not.
  if (!age || *age > kOldestAge) return std::nullopt;
  return age;
}

UserBaseScan scanUserBase(files::FileFacility& files, host::Database* database,
                          const UserBaseChoice& choice, const text::Text& userDir,
                          std::string_view runDate, stats::AgeBuckets& buckets,
                          const LeaveOut& leaveOut, stats::BetweenRecords* between) {
  UserBaseScan scan;
  // One date serves both the reader, for dates that depend on the day of the run, and the ages
  // counted from them.
  const stats::CalendarDate today = stats::calendarDateOfRun(runDate);
  Counting counting(scan, buckets, leaveOut, today, between);
  readUserBase(files, database, choice, userDir, today, counting, scan);
  return scan;
}

void readUserBase(files::FileFacility& files, host::Database* database,
                  const UserBaseChoice& choice, const text::Text& userDir,
                  const stats::CalendarDate& today, UserSink& sink, UserBaseScan& scan) {
  scan.kind = choice.kind;
  const text::Text usual = join(userDir, usualFileName(choice.kind));

  if (readsDatabase(choice.kind)) {
    scan.hostPath = choice.path.empty()
                        ? files.resolveHostName(userDir, usualFileName(choice.kind)).hostPath
                        : files.nameHostPath(choice.path).hostPath;
    // Thrown after the path is filled in, so a caller holding its own scan can still name the
    // database.
    if (database == nullptr) throw RunError(ErrorNumber::SyntaxError, kNoDatabase);
    readEnigmaUsers(*database, scan.hostPath, sink);
    return;
  }

  if (choice.path.empty()) {
    files.open(usual, files::kFileNumber, files::FileMode::ReadBlocks);
  } else {
    files.openHostPathToRead(choice.path, files::kFileNumber);
  }
  scan.hostPath = files.lastName().hostPath;
  scan.length = files.fileLength(files::kFileNumber);
  if (choice.kind == Kind::Synchronet) {
    readUserTab(files, files::kFileNumber, choice.order, today, sink);
  } else {
    // Kind::Default must not come here: its layout has record length 0, by which readFixedRecords
    // would divide.
    readFixedRecords(files, files::kFileNumber, scan.length, recordLayoutOf(choice), today, sink);
  }
  files.close(files::kFileNumber);
}

}  // namespace kestrl::user_readers

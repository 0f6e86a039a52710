/*
 * Turns the rows of one SQL query into FoundUsers. readEnigmaUsers() gives the query and an
 * EnigmaRows to the database; take() checks a row's columns, converts them and passes the user on
 * at once, so no list of users is built here. The row count serves both as the limit check and as
 * the result.
 */
#include "user_readers/user_database.h"

#include "base/run_error.h"
#include "files/host_errors.h"
#include "host/database.h"
#include "text/ascii.h"
#include "user_readers/fixed_records.h"

namespace kestrl::user_readers {

// The kinds, the boards' dates and the user found, which every reader takes.
using namespace user_bases;

// take() reads these columns by position, so their order and number must change together with it.
// The LEFT JOINs keep a user who lacks a property, with NULL in its column.
const std::string_view kEnigmaQuery =
    "SELECT u.id, u.user_name, b.prop_value, s.prop_value, r.prop_value FROM user u"
    " LEFT JOIN user_property b ON b.user_id = u.id AND b.prop_name = 'birthdate'"
    " LEFT JOIN user_property s ON s.user_id = u.id AND s.prop_name = 'account_status'"
    " LEFT JOIN user_property r ON r.user_id = u.id AND r.prop_name = 'real_name'"
    " ORDER BY u.id";

std::string_view enigmaState(std::string_view status) {
  if (status == "0") return "disabled";
  if (status == "1") return "inactive";
  if (status == "3") return "locked";
  return {};
}

namespace {

std::int64_t numberOf(std::string_view digits) {
  // Eighteen digits always fit in 64 bits, so a longer id is cut to its first 18; text that gives
  // no value becomes 0.
  return text::digitsValue(digits.substr(0, 18)).value_or(0);
}

class EnigmaRows final : public host::RowSink {
 public:
  explicit EnigmaRows(UserSink& sink) : sink_(sink) {}
  void take(std::span<const std::optional<std::string_view>> columns) override {
    if (columns.size() != 5) {
      throw RunError(ErrorNumber::BadFileMode, "the query gave other columns: not ENiGMA's");
    }
    // Counted before the test, so exactly kMostRecords rows pass and the next one throws.
    if (++rows_ > kMostRecords) {
      throw RunError(ErrorNumber::BadRecordNumber, "more users than a board numbers (2^31)");
    }
    FoundUser user;
    user.record = columns[0] ? numberOf(*columns[0]) : 0;
    user.names = {columns[1].value_or(""), columns[4].value_or("")};
    if (columns[2]) {
      user.stored = *columns[2];
      user.birth = isoBirth(*columns[2]);
    }
    if (columns[3]) user.state = enigmaState(*columns[3]);
    sink_.take(user);
  }
  std::int64_t rows() const { return rows_; }

 private:
  UserSink& sink_;
  std::int64_t rows_ = 0;
};

}  // namespace

std::int64_t readEnigmaUsers(host::Database& database, const std::string& path, UserSink& sink) {
  EnigmaRows rows(sink);
  const host::HostError failed = database.readRows(path, kEnigmaQuery, rows);
  if (failed.failed()) {
    throw RunError(files::errorForHost(failed.failure, files::HostStep::OpenReadLines),
                   failed.text);
  }
  return rows.rows();
}

}  // namespace kestrl::user_readers

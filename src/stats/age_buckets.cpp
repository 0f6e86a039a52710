/*
 * Counts users by age group from birth dates with two-digit years. takeRunDate must come before
 * the counting: it keeps the run's date both as doubles, for the general reading here, and as
 * whole numbers, for the quick path in the header. Both paths follow the same birthday and century
 * rules.
 */
#include "stats/age_buckets.h"

#include <string_view>

#include "stats/birth_date_piece.h"
#include "stats/run_date.h"
#include "text/text_to_number.h"

namespace kestrl::stats {

namespace {

// A value of the run date that whole-number arithmetic gives exactly.
bool isWholePiece(double value) {
  // The range is tested first because casting a double that does not fit an int is undefined. 7.5
  // fails, as its cast gives 7.
  return value >= 0 && value < 100 && value == static_cast<double>(static_cast<int>(value));
}

}  // namespace

// The run's date is kept.
void AgeBuckets::reset() {
  counters_.fill(0);
  unreadable_ = 0;
  deleted_ = 0;
}

void AgeBuckets::takeRunDate(const RunDate& runDate) {
  runMonth_ = textToNumber(runDate.month);
  runDay_ = textToNumber(runDate.day);
  runYear_ = textToNumber(runDate.year);
  wholeRunDate_ = isWholePiece(runMonth_) && isWholePiece(runDay_) && isWholePiece(runYear_);
  // Month and day compared as one number, mmdd: both below 100.
  runMonthDay_ = static_cast<unsigned>(runMonth_) * 100 + static_cast<unsigned>(runDay_);
  runYearWhole_ = static_cast<int>(runYear_);
}

int AgeBuckets::bucketFor(float age) {
  int bucket = 0;
  // The last group needs no bound. Age 17 passes the bounds 10 and 15, stops at 20 and gets group
  // 2.
  while (bucket < kCount - 1 && !(age < kAgeGroups[static_cast<std::size_t>(bucket)].upperBound)) {
    ++bucket;
  }
  return bucket;
}

void AgeBuckets::countByGeneralReading(std::string_view field) {
  const PieceReading birthMonth = readPiece(field.substr(0, 2));
  const PieceReading birthDay = readPiece(field.substr(3, 2));
  const PieceReading birthYear = readPiece(field.substr(6, 2));
  // Adds one per user, however many pieces fail.
  if (!birthMonth.readable || !birthDay.readable || !birthYear.readable) ++unreadable_;
  countBornOn(birthMonth.value, birthDay.value, birthYear.value);
}

void AgeBuckets::countBornOn(double birthMonth, double birthDay, double birthYear) {
  // Run 03-09-24, born 06-01-80: 24 - 80 is -56, the birthday to come makes it -57, and adding 100
  // gives 43.
  double age = runYear_ - birthYear;
  const bool beforeBirthday =
      runMonth_ < birthMonth || (runMonth_ == birthMonth && runDay_ < birthDay);
  if (beforeBirthday) age -= 1;
  // Two-digit years: a year above the run's is in the century before.
  if (age < 0) age += 100;

  counters_[static_cast<std::size_t>(bucketFor(static_cast<float>(age)))] += 1;
}

}  // namespace kestrl::stats

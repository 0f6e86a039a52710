#include "stats/age_buckets.h"

#include "stats/run_date.h"
#include "text/text.h"
#include "text/text_to_number.h"

namespace kestrl {

namespace {

constexpr float kUpperBounds[AgeBuckets::kCount - 1] = {10, 15, 20, 25, 30, 35,
                                                        40, 45, 50, 55, 60};

// A piece of a birth date that is no number counts as 0, so that one
// damaged record cannot end the run.
double pieceValue(const Text& piece) {
  const NumberReading reading = readNumber(piece.bytes());
  return reading.failure ? 0 : reading.value;
}

}  // namespace

void AgeBuckets::reset() { counters_.fill(0); }

void AgeBuckets::takeRunDate(const RunDate& runDate) {
  runMonth_ = textToNumber(runDate.month);
  runDay_ = textToNumber(runDate.day);
  runYear_ = textToNumber(runDate.year);
}

int AgeBuckets::bucketFor(float age) {
  int bucket = 0;
  while (bucket < kCount - 1 && !(age < kUpperBounds[bucket])) ++bucket;
  return bucket;
}

void AgeBuckets::countOneUser(std::span<const std::byte, kBirthDateWidth> birthDate) {
  const Text field = fieldText(birthDate);
  const double birthMonth = pieceValue(leftPart(field, 2));
  const double birthDay = pieceValue(middlePart(field, 4, 2));
  const double birthYear = pieceValue(middlePart(field, 7, 2));

  double age = runYear_ - birthYear;
  const bool beforeBirthday =
      runMonth_ < birthMonth || (runMonth_ == birthMonth && runDay_ < birthDay);
  if (beforeBirthday) age -= 1;
  // Two-digit years: a year above the run's is in the century before.
  if (age < 0) age += 100;

  counters_[static_cast<std::size_t>(bucketFor(static_cast<float>(age)))] += 1;
}

}  // namespace kestrl

#include "stats/age_buckets.h"

#include "stats/run_date.h"
#include "text/text_pool.h"
#include "text/text_to_number.h"

namespace kestrl {

namespace {

constexpr float kUpperBounds[AgeBuckets::kCount - 1] = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60};

// A piece of a birth date that is no number counts as 0, so that one
// damaged record cannot end the run.
double pieceValue(std::string_view piece) {
  const NumberReading reading = readNumber(piece);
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
  // The field and its pieces (characters 1-2, 4-5 and 7-8) are read in
  // place, taking the room in the memory for texts that they would as texts.
  const TextRoom room({kBirthDateWidth, 2, 2, 2});
  const std::string_view field(reinterpret_cast<const char*>(birthDate.data()), birthDate.size());
  const double birthMonth = pieceValue(field.substr(0, 2));
  const double birthDay = pieceValue(field.substr(3, 2));
  const double birthYear = pieceValue(field.substr(6, 2));

  double age = runYear_ - birthYear;
  const bool beforeBirthday =
      runMonth_ < birthMonth || (runMonth_ == birthMonth && runDay_ < birthDay);
  if (beforeBirthday) age -= 1;
  // Two-digit years: a year above the run's is in the century before.
  if (age < 0) age += 100;

  counters_[static_cast<std::size_t>(bucketFor(static_cast<float>(age)))] += 1;
}

}  // namespace kestrl

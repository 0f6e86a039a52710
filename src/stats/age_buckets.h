#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace kestrl {

struct RunDate;

// The twelve age groups and their single-precision counters.
class AgeBuckets {
 public:
  static constexpr int kCount = 12;
  static constexpr std::size_t kBirthDateWidth = 9;

  // Sets every counter to 0.
  void reset();
  // Takes the run's month, day and two-digit year as numbers, for the ages.
  void takeRunDate(const RunDate& runDate);
  // Works out the age of one user from a birth-date field "mm-dd-yy?" and
  // adds 1 to the counter of its group. Never fails on the field's contents.
  void countOneUser(std::span<const std::byte, kBirthDateWidth> birthDate);

  float counter(int bucket) const { return counters_[static_cast<std::size_t>(bucket)]; }
  const std::array<float, kCount>& counters() const { return counters_; }

  // The group of an age: 0 below 10, then one per five years, 11 from 60.
  static int bucketFor(float age);

 private:
  std::array<float, kCount> counters_{};
  double runMonth_ = 0;
  double runDay_ = 0;
  double runYear_ = 0;
};

}  // namespace kestrl

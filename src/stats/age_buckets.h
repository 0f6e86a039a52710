#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "stats/age_groups.h"
#include "stats/birth_date_piece.h"
#include "text/text_pool.h"

namespace kestrl::stats {

struct RunDate;

// The counters of the twelve age groups (kAgeGroups), in single precision.
class AgeBuckets {
 public:
  static constexpr int kCount = kAgeGroupCount;
  static constexpr std::size_t kBirthDateWidth = 9;

  // Sets every counter to 0.
  void reset();
  // Takes the run's month, day and two-digit year as numbers, for the ages.
  void takeRunDate(const RunDate& runDate);
  // Works out the age of one user from a birth-date field "mm-dd-yy?" and
  // adds 1 to the counter of its group. Never fails on the field's contents;
  // the field and its three pieces take their room in the memory for texts
  // while it works (RunError 14 or 16 when there is none).
  void countOneUser(std::span<const std::byte, kBirthDateWidth> birthDate) {
    const text::TextRoom room = roomForOneUser();
    countOneUserInRoom(birthDate);
  }

  // The room that counting one user takes: the field and its pieces, as
  // intermediate texts would. A scan, during which nothing else takes room,
  // may take it once for all its records: each record would take it and
  // give it back, so it fails at its first record or not at all.
  static constexpr std::initializer_list<std::size_t> kTextsOfOneUser = {kBirthDateWidth, 2, 2, 2};
  static text::TextRoom roomForOneUser() { return text::TextRoom(kTextsOfOneUser); }
  // Count one user, with the room already held by the caller.
  void countOneUserInRoom(std::span<const std::byte, kBirthDateWidth> birthDate) {
    // The field and its pieces (characters 1-2, 4-5 and 7-8) are read in
    // place. Pieces of digits, as nearly every record holds, are read
    // directly and the age worked out in whole numbers, which give the same
    // age as the general reading and arithmetic do for them.
    const auto* bytes = reinterpret_cast<const unsigned char*>(birthDate.data());
    const unsigned birthMonth = plainPieceValue(bytes[0], bytes[1]);
    const unsigned birthDay = plainPieceValue(bytes[3], bytes[4]);
    const unsigned birthYear = plainPieceValue(bytes[6], bytes[7]);
    if (!wholeRunDate_ || (birthMonth | birthDay | birthYear) >= kNotPlain) [[unlikely]] {
      countByGeneralReading(
          std::string_view(reinterpret_cast<const char*>(bytes), birthDate.size()));
      return;
    }
    int age = runYearWhole_ - static_cast<int>(birthYear);
    if (runMonthDay_ < birthMonth * 100 + birthDay) --age;
    // Two-digit years: a year above the run's is in the century before.
    if (age < 0) age += 100;
    counters_[kBucketOfWholeAge[static_cast<std::size_t>(age)]] += 1;
  }

  // Counts one user of a known whole age (0 or more), read by a user base
  // reader that took the calendar age of a full date (stats/calendar_age.h).
  void countAge(int age) {
    const auto whole = static_cast<std::size_t>(age);
    counters_[whole < kBucketOfWholeAge.size() ? kBucketOfWholeAge[whole]
                                               : static_cast<std::size_t>(bucketFor(static_cast<float>(age)))] += 1;
  }
  // A user whose birth date a reader could not read as a date (empty,
  // impossible, out of range): in the unreadable count, in no group.
  void countUnreadable() { ++unreadable_; }
  // A user that the user base marks deleted: counted apart, in no group.
  void countDeleted() { ++deleted_; }
  // The deleted users met since the last reset.
  std::int64_t deletedUsers() const { return deleted_; }

  float counter(int bucket) const { return counters_[static_cast<std::size_t>(bucket)]; }
  // The users whose birth date did not read as three numbers (a blank or
  // damaged field), since the last reset; they are counted all the same.
  std::int64_t unreadableBirthDates() const { return unreadable_; }
  const std::array<float, kCount>& counters() const { return counters_; }

  // The group of an age: 0 below 10, then one per five years, 11 from 60.
  static int bucketFor(float age);

 private:
  // The group of each whole age from 0 to 99, as bucketFor gives it.
  static constexpr std::array<unsigned char, 100> kBucketOfWholeAge = [] {
    std::array<unsigned char, 100> buckets{};
    for (std::size_t age = 0; age < buckets.size(); ++age) {
      unsigned char bucket = 0;
      while (bucket < kCount - 1 && !(static_cast<float>(age) < kAgeGroups[bucket].upperBound)) {
        ++bucket;
      }
      buckets[age] = bucket;
    }
    return buckets;
  }();

  // The user whose pieces are not all plain: by the general reading.
  [[gnu::noinline]] void countByGeneralReading(std::string_view field);
  // Counts the user of these birth month, day and year by the general rules.
  void countBornOn(double birthMonth, double birthDay, double birthYear);

  std::array<float, kCount> counters_{};
  std::int64_t unreadable_ = 0;
  std::int64_t deleted_ = 0;
  double runMonth_ = 0;
  double runDay_ = 0;
  double runYear_ = 0;
  // The run's date as whole numbers, when it reads as such (it always does
  // from the date text), for the ages worked out in whole numbers.
  bool wholeRunDate_ = false;
  unsigned runMonthDay_ = 0;  // month * 100 + day
  int runYearWhole_ = 0;
};

}  // namespace kestrl::stats

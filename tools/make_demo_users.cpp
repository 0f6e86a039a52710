// Writes a synthetic user file for a demo board or a benchmark: 256-byte
// records with a name, a city, a telephone number and a birth date at
// offset 91 ("mm-dd-yy" and a blank). A few entries are blank or deleted, as
// on a real board. The same seed gives the same file on every machine.
//
//   make_demo_users FILE [RECORDS [SEED]]

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "seeded_random.h"

namespace {

constexpr std::size_t kRecordLength = 256;
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kCityOffset = 25;
constexpr std::size_t kPhoneOffset = 50;
constexpr std::size_t kBirthDateOffset = 91;

constexpr std::array<std::string_view, 24> kFirstNames = {
    "ALICE", "BORIS", "CARLA", "DEREK", "EDITH", "FRANK", "GRETA", "HUGO",
    "IRIS",  "JONAS", "KAREN", "LEON",  "MARTA", "NIELS", "OLGA",  "PAVEL",
    "QUINN", "ROSA",  "STAN",  "TILDA", "ULRIK", "VERA",  "WALT",  "YVONNE"};
constexpr std::array<std::string_view, 16> kLastNames = {
    "ABBOTT", "BRENNER", "CALLOWAY", "DUNMORE", "ELLIS",  "FARROW", "GILMAN", "HOLT",
    "IRWIN",  "JESSOP",  "KEMBLE",   "LARKIN",  "MERCER", "NASH",   "OAKLEY", "PRENTICE"};
constexpr std::array<std::string_view, 8> kCities = {"SPRINGFIELD, IL", "DAYTON, OH", "TACOMA, WA",
                                                     "MACON, GA",       "BANGOR, ME", "FRESNO, CA",
                                                     "ERIE, PA",        "SALINA, KS"};

void put(std::array<char, kRecordLength>& record, std::size_t offset, std::string_view text) {
  std::memcpy(record.data() + offset, text.data(), text.size());
}

std::array<char, kRecordLength> makeRecord(SeededRandom& random) {
  std::array<char, kRecordLength> record;
  record.fill(' ');
  record.back() = '\0';

  const std::uint32_t kind = random.below(100);
  if (kind == 0) {  // a deleted entry: zero bytes throughout
    record.fill('\0');
    return record;
  }
  // Every number is drawn in a statement of its own, in this order: the
  // order of a call's arguments or of an expression's operands is the
  // compiler's to choose, and would give another board on another compiler.
  const std::uint32_t first = random.below(kFirstNames.size());
  const std::uint32_t last = random.below(kLastNames.size());
  const std::uint32_t city = random.below(kCities.size());
  const std::uint32_t exchange = 200 + random.below(800);
  const std::uint32_t line = 200 + random.below(800);
  const std::uint32_t subscriber = random.below(10000);
  put(record, kNameOffset, std::string(kFirstNames[first]) + " " + std::string(kLastNames[last]));
  put(record, kCityOffset, kCities[city]);
  char phone[16];
  std::snprintf(phone, sizeof phone, "%03u-%03u-%04u", exchange, line, subscriber);
  put(record, kPhoneOffset, phone);
  if (kind == 1) return record;  // a user who gave no birth date

  // Birth years from 1950 to 2019, so that every age group has users.
  const unsigned year = 1950 + random.below(70);
  const unsigned month = 1 + random.below(12);
  const unsigned day = 1 + random.below(28);
  char birthDate[10];
  std::snprintf(birthDate, sizeof birthDate, "%02u-%02u-%02u", month, day, year % 100);
  put(record, kBirthDateOffset, birthDate);
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s FILE [RECORDS [SEED]]\n", argv[0]);
    return 2;
  }
  const long records = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 3000;
  const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1993;
  if (records < 0) {
    std::fprintf(stderr, "%s: RECORDS must not be negative\n", argv[0]);
    return 2;
  }

  FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  SeededRandom random(seed);
  std::vector<char> block;
  block.reserve(4096 * kRecordLength);
  for (long r = 0; r < records; ++r) {
    const auto record = makeRecord(random);
    block.insert(block.end(), record.begin(), record.end());
    if (block.size() == block.capacity() || r + 1 == records) {
      if (std::fwrite(block.data(), 1, block.size(), file) != block.size()) {
        std::perror(argv[1]);
        return 1;
      }
      block.clear();
    }
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}

// The least a reader of another board's user base can cost, for the
// benchmark of each kind: the same reads kestrl makes and nothing else.
// A file of fixed records or lines is read from its start in blocks of
// 64 KiB (a whole number of records), and each record's (line's) first byte
// is touched; a database is opened read-only and the one query kestrl runs
// is stepped through, each column's text taken.
//
//   user_base_floor RECORD_LENGTH FILE   (0 for lines)
//   user_base_floor sqlite FILE

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the reads touched, kept so that they are not optimised away.
volatile unsigned long long kept = 0;

int readFile(long recordLength, const char* path) {
  const int file = ::open(path, O_RDONLY);
  if (file < 0) {
    std::perror(path);
    return 1;
  }
  const std::size_t length = recordLength > 0 ? static_cast<std::size_t>(recordLength) : 1;
  std::vector<char> block(65536 / length * length);
  unsigned long long touched = 0;
  for (;;) {
    const ssize_t got = ::read(file, block.data(), block.size());
    if (got < 0) {
      std::perror(path);
      return 1;
    }
    if (got == 0) break;
    if (recordLength > 0) {
      for (std::size_t at = 0; at + length <= static_cast<std::size_t>(got); at += length) {
        touched += static_cast<unsigned char>(block[at]);
      }
    } else {
      const char* end = block.data() + got;
      for (const char* at = block.data();
           (at = static_cast<const char*>(
                std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr;
           ++at) {
        ++touched;
      }
    }
  }
  ::close(file);
  kept = touched;
  return 0;
}

int readDatabase(const char* path) {
  const std::string uri = std::string("file:") + path + "?mode=ro&immutable=1";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
      SQLITE_OK) {
    return 1;
  }
  const char* query =
      "SELECT u.id, u.user_name, b.prop_value, s.prop_value, r.prop_value FROM user u"
      " LEFT JOIN user_property b ON b.user_id = u.id AND b.prop_name = 'birthdate'"
      " LEFT JOIN user_property s ON s.user_id = u.id AND s.prop_name = 'account_status'"
      " LEFT JOIN user_property r ON r.user_id = u.id AND r.prop_name = 'real_name'"
      " ORDER BY u.id";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK) return 1;
  unsigned long long touched = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int i = 0; i < 5; ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      if (text != nullptr) touched += text[0] + static_cast<unsigned>(sqlite3_column_bytes(statement, i));
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  kept = touched;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RECORD_LENGTH|sqlite FILE\n", argv[0]);
    return 2;
  }
  if (std::strcmp(argv[1], "sqlite") == 0) return readDatabase(argv[2]);
  return readFile(std::strtol(argv[1], nullptr, 10), argv[2]);
}

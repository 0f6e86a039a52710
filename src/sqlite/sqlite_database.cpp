/*
 * Runs one query on an SQLite database that a running board may have open, and hands the rows to a
 * sink. readRows walks to the file, looks for a -wal beside it and passes both findings to
 * readOnce, which opens, prepares and steps. SQLite's file access goes through a VFS that turns
 * each open into a read-only one. The -wal can vanish between the look and the read; readOnce
 * reports this apart from the error, and readRows then starts again from the walk, three attempts
 * at most.
 */
#include "sqlite/sqlite_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/linux_errors.h"
#include "linux_board/board_directory.h"
#include "linux_board/trusted_path.h"

namespace kestrl::sqlite {

namespace {

constexpr const char* kVfsName = "kestrl-readonly";

// Every file is opened for reading only and none is created: the WAL of a
// board that has just closed is not made anew beside its database.
int openReadOnly(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  // The default VFS, put there by readOnlyVfs. Its xOpen can fill `file` because the copied VFS
  // keeps the same file object size.
  auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  if (name != nullptr && (flags & SQLITE_OPEN_WAL) != 0) {
    // A link put in the WAL's place is not followed.
    struct stat status {};
    if (::lstat(name, &status) == 0 && S_ISLNK(status.st_mode)) return SQLITE_CANTOPEN;
  }
  // SQLite wants either READONLY or READWRITE, and CREATE goes only with the latter, so these are
  // cleared before READONLY is set. DELETEONCLOSE would remove the file at its close.
  flags &= ~(SQLITE_OPEN_CREATE | SQLITE_OPEN_READWRITE | SQLITE_OPEN_DELETEONCLOSE);
  flags |= SQLITE_OPEN_READONLY;
  return real->xOpen(real, name, file, flags, outFlags);
}

// An error and not SQLITE_OK, so that SQLite is not told a file is gone when it is still there.
int deleteNothing(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }

sqlite3_vfs* readOnlyVfs() {
  // Static because SQLite keeps the pointer it is given at registration: the object must outlive
  // the connections that use it.
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    sqlite3_vfs copy = *real;
    copy.zName = kVfsName;
    copy.pAppData = real;
    copy.pNext = nullptr;
    copy.xOpen = openReadOnly;
    copy.xDelete = deleteNothing;
    return copy;
  }();
  // The 0 leaves the default VFS as it is; only connections that ask for kVfsName get this one.
  // Registration is tried once, and its failure is remembered.
  static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  return registered ? &vfs : nullptr;
}

// A path as the path of a URI: every byte but the plain ones escaped.
std::string uriPath(const std::string& path) {
  std::string escaped;
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char byte : path) {
    // A plain char may be negative, and shifted it would index before the start of kHex.
    const auto c = static_cast<unsigned char>(byte);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '-' || c == '_';
    if (plain) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      // High half first: "?" is 0x3F and becomes "%3F". Unescaped, it would end the path and start
      // the URI's parameters.
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    }
  }
  return escaped;
}

// The kind of failure of an SQLite result code, with SQLite's words for it
// (which it keeps in static storage).
host::HostError failureOf(int code, sqlite3* db) {
  const std::string_view words = sqlite3_errstr(code);
  // The low byte is the primary code. Extended codes carry detail above it: SQLITE_IOERR_READ is
  // 266, and 266 & 0xff is 10, SQLITE_IOERR.
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
    case SQLITE_FORMAT:
      return {host::HostFailure::BadData, words};
    case SQLITE_ERROR:
      return {host::HostFailure::BadData, "not the tables and columns of its kind"};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {host::HostFailure::Busy, words};
    case SQLITE_NOMEM:
      return {host::HostFailure::OutOfMemory, words};
    case SQLITE_IOERR:
      return {host::HostFailure::IoError, words};
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return {host::HostFailure::AccessRefused, words};
    case SQLITE_CANTOPEN:
      // `db` is null when SQLite could not allocate a handle. A system error number tells more
      // than SQLite's code, so it goes first.
      if (db != nullptr && sqlite3_system_errno(db) != 0) {
        return linux::hostErrorFor(sqlite3_system_errno(db));
      }
      return {host::HostFailure::Busy, words};
    default:
      return {host::HostFailure::Other, words};
  }
}

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

bool presentIn(int directory, const std::string& name) {
  struct stat status {};
  // The entry itself is looked at, so even a dangling link counts as present. Any failure of the
  // call reads as absent.
  return ::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The held directory's path, without links: where SQLite finds the database.
std::optional<std::string> pathOf(int directory) {
  std::array<char, 4096> target{};
  const std::string link = "/proc/self/fd/" + std::to_string(directory);
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  // readlink cuts a long path without saying so. A full buffer may hold a cut path and is refused,
  // so 4095 bytes is the longest accepted.
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
  return std::string(target.data(), static_cast<std::size_t>(length));
}

// Longer texts than a board's field are no user base's.
constexpr int kLongestValue = 1 << 20;
// How long SQLite retries a locked database before it gives SQLITE_BUSY.
constexpr int kBusyMilliseconds = 5000;

// Makes one attempt. `walVanished` is only ever set to true here, so the caller must clear it
// first.
host::HostError readOnce(const std::string& file, bool live, std::string_view query,
                         host::RowSink& sink, bool& walVanished) {
  sqlite3_vfs* vfs = readOnlyVfs();
  if (vfs == nullptr) return {host::HostFailure::Other, "the read-only VFS cannot be registered"};
  // With immutable=1 SQLite takes no locks and looks for no WAL, which is right only while nobody
  // writes; hence the choice by `live`.
  const std::string uri =
      "file:" + uriPath(file) + (live ? "?mode=ro&readonly_shm=1" : "?mode=ro&immutable=1");
  sqlite3* opened = nullptr;
  const int openCode =
      sqlite3_open_v2(uri.c_str(), &opened,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, kVfsName);
  // Owned before the code is checked: a failed open usually leaves a handle too, which failureOf
  // reads and which must be closed.
  std::unique_ptr<sqlite3, CloseDatabase> db(opened);
  if (openCode != SQLITE_OK) return failureOf(openCode, db.get());
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyMilliseconds);
  // A value above 1,048,576 bytes ends the read with SQLITE_TOOBIG, which failureOf reports as
  // BadData.
  sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, kLongestValue);
  // The file is the board's user's: nothing in its schema is trusted to run.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

  sqlite3_stmt* prepared = nullptr;
  // The length is passed because a string_view need not end in a null byte. SQLite first reads the
  // schema here, so trouble with the files may show only now, after an open that succeeded.
  const int prepareCode = sqlite3_prepare_v2(db.get(), query.data(), static_cast<int>(query.size()),
                                             &prepared, nullptr);
  // Declared after `db`, so it is finalized before the database is closed.
  std::unique_ptr<sqlite3_stmt, Finalize> statement(prepared);
  if (prepareCode != SQLITE_OK) {
    // A WAL that went between the look and the open (the board closed).
    if ((prepareCode & 0xff) == SQLITE_CANTOPEN) walVanished = true;
    return failureOf(prepareCode, db.get());
  }
  const int columns = sqlite3_column_count(statement.get());
  // One vector serves all rows. Its views point into SQLite's memory and hold only until the next
  // step, so a sink must copy what it keeps.
  std::vector<std::optional<std::string_view>> row(static_cast<std::size_t>(columns));
  for (;;) {
    const int code = sqlite3_step(statement.get());
    if (code == SQLITE_DONE) return {};
    if (code != SQLITE_ROW) {
      if ((code & 0xff) == SQLITE_CANTOPEN) walVanished = true;
      return failureOf(code, db.get());
    }
    for (int i = 0; i < columns; ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), i));
      // An SQL NULL becomes an empty optional, distinct from an empty text.
      if (text == nullptr) {
        row[static_cast<std::size_t>(i)].reset();
        continue;
      }
      // The byte count is asked for after the text, since sqlite3_column_text may convert the
      // value and change its length.
      row[static_cast<std::size_t>(i)] = std::string_view(
          text, static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), i)));
    }
    sink.take(row);
  }
}

}  // namespace

host::HostError SqliteDatabase::readRows(const std::string& path, std::string_view query,
                                         host::RowSink& sink) {
  for (int attempt = 0;; ++attempt) {
    auto place = board_.walk(path);
    if (!place.ok()) return place.error;
    if (!place.value.exists()) return linux::hostErrorFor(ENOENT);
    // Whatever is not a regular file, a FIFO as well as a directory, gets the same error.
    if (!S_ISREG(place.value.status().st_mode)) return linux::hostErrorFor(EISDIR);
    const auto directory = pathOf(place.value.directory());
    if (!directory) return linux::hostErrorFor(ENAMETOOLONG);
    const std::string& name = place.value.name();
    // The root already ends in its slash: "/" and "users" must give "/users", not "//users".
    const std::string file = (*directory == "/" ? "" : *directory) + "/" + name;
    // A running board keeps its -wal (and -shm) beside the database.
    const bool live = presentIn(place.value.directory(), name + "-wal");
    bool walVanished = false;
    const host::HostError failed = readOnce(file, live, query, sink, walVanished);
    // Only a vanished WAL is worth another attempt; the last one, number 2, returns its failure as
    // it is.
    if (!failed.failed() || !walVanished || attempt == 2) return failed;
  }
}

}  // namespace kestrl::sqlite

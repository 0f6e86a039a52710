#pragma once

#include "host/database.h"

namespace kestrl::linux {
class BoardDirectory;
}  // namespace kestrl::linux

namespace kestrl::sqlite {

// The database seam through Debian's libsqlite3, on Linux. The path is
// walked as the file system walks a file to be read (links followed only
// as trustedLink allows); the database is then opened read-only by the
// resolved path, with no symbolic link allowed on it, through a VFS of its
// own that opens every file read-only and creates and deletes none. A
// database with no -wal file is read as it stands (immutable: no -shm is
// made); one with a -wal (its board is running) with the -shm opened
// read-only, so that the rows in the WAL are read as the board wrote them.
// A path in the board's directory is walked from the descriptor that
// `board` holds, as the file system walks it.
class SqliteDatabase final : public host::Database {
 public:
  explicit SqliteDatabase(linux::BoardDirectory& board) : board_(board) {}
  host::HostError readRows(const std::string& path, std::string_view query,
                           host::RowSink& sink) override;

 private:
  linux::BoardDirectory& board_;
};

}  // namespace kestrl::sqlite

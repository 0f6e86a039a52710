#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/host_failure.h"

namespace kestrl::host {

// Takes the rows of a query as Database::readRows hands them over.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // One row: each column's value as text, none for NULL. The texts live
  // until the call returns.
  virtual void take(std::span<const std::optional<std::string_view>> columns) = 0;
};

// A database file read through the host's database library: opened read-only,
// one query run, its rows handed over, closed again. Nothing is written or
// created, neither in the file nor beside it.
class Database {
 public:
  virtual ~Database() = default;
  // Opens the database `path` (absolute) for reading only, runs `query` (one
  // statement) and hands each row to `sink` in the order the query gives
  // them. A symbolic link on the way is followed as openToRead follows it.
  // Each failure is a HostError: the file missing or refused as opening a
  // file to be read is; BadData for a file that is no database of the
  // library's, or is damaged, or lacks the tables and columns the query
  // reads; Busy when the database stays locked. What the sink throws passes
  // through, the database closed.
  virtual HostError readRows(const std::string& path, std::string_view query, RowSink& sink) = 0;
};

}  // namespace kestrl::host

#pragma once

#include <cstdint>
#include <string_view>

namespace kestrl::host {

// Why the host refused or failed a call, in the host's terms but without its
// error codes: the host layer sorts its own codes into these kinds, and the
// file facility's one table turns a kind into an error number.
enum class HostFailure : std::uint8_t {
  None,
  NotFound,          // no such file
  PathNotFound,      // a directory on the way is missing, or is no directory
  Loop,              // too many symbolic links on the way
  AccessRefused,     // the file's or directory's permissions say no
  NotRegularFile,    // a directory where a file was asked for
  ReadOnlyMedium,    // the medium is mounted read-only
  Busy,              // the file is a running program's, or otherwise in use
  WouldBlock,        // another program holds a lock or lease on it
  UnsafeLink,        // a symbolic link that the running user may not follow to write
  UnsafeDirectory,   // a directory on the way that another user than root may change
  TooManyOpenFiles,  // the process's or the system's limit
  MediumFull,        // no room (or no quota) left on the medium
  FileTooLarge,      // the file would grow past the size limit
  IoError,           // the device reported an input/output error
  NoSuchDevice,      // the device or unit does not exist
  NotReady,          // no medium in the drive
  UnknownMedium,     // a medium of a kind the host cannot read
  NameTooLong,       // the host cannot name the path
  InvalidName,       // the host refuses a character or form of the name
  OutOfMemory,       // the host had no memory for the call
  BadData,           // the file's contents are not what the call reads (a damaged database)
  Other,             // anything else
};

// A failed call: its kind, and the host's own words for it ("No such file or
// directory"), kept for diagnostics. The words are in static storage (some
// are made by the host, and kept until the process ends); they may name a
// file or directory, and are shown as any text from outside is.
struct HostError {
  HostFailure failure = HostFailure::None;
  std::string_view text;

  bool failed() const { return failure != HostFailure::None; }
};

// The host's answer to one call: a value, or why there is none.
template <typename T>
struct HostResult {
  T value{};
  HostError error;

  bool ok() const { return !error.failed(); }
};

}  // namespace kestrl::host

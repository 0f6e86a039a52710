#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/host_failure.h"

namespace kestrl::host {

// What a host path names, as far as the file facility needs to know.
enum class PathKind { Missing, Directory, RegularFile, Other };

// What an open handle is.
enum class HandleKind { RegularFile, Pipe, CharacterDevice, Directory, Other };

// A file open to be read, named by the host that opened it with a value of
// its own (a descriptor, a HANDLE) that only that host reads; Handle{} names
// no file. A host's values are never negative.
class Handle {
 public:
  constexpr Handle() = default;
  constexpr explicit Handle(std::intptr_t value) : value_(value) {}
  // The value the host put in.
  constexpr std::intptr_t value() const { return value_; }
  friend constexpr auto operator<=>(const Handle&, const Handle&) = default;

 private:
  std::intptr_t value_ = -1;
};

// How the host spells a path: "/board/users.dat" from the one root "/", or
// "C:\BOARD\USERS.DAT" from a drive's root (C:\ or \\SERVER\SHARE\ or
// \\?\C:\ and the like), with drive letters and device names of its own.
enum class PathStyle { Posix, Windows };

// A file being written anew, as FileSystem::openRewrite hands it back: what
// is written to it becomes the file's contents when it is finished. No call
// throws. Destroyed unfinished, it is abandoned: a new file is dropped and
// the old one stays as it was; a file written in place keeps what the host
// has put in it (a host that holds the bytes until the finish has put
// nothing there).
class Rewrite {
 public:
  virtual ~Rewrite() = default;
  // True when the old file itself is written, whose contents stay until
  // they are cut; false when a new, empty file takes the old one's place
  // only when it is finished.
  virtual bool inPlace() const = 0;
  // Writes the bytes after those written before; gives how many were taken.
  virtual HostResult<std::size_t> write(std::span<const std::byte> bytes) = 0;
  // Cuts the file to length zero; the next bytes go at its start.
  virtual HostError truncate() = 0;
  // Pushes what was written to the medium.
  virtual HostError sync() = 0;
  // Ends the writing, once: the bytes written (pushed to the medium by
  // sync() first) become the file's contents, a new file taking the old
  // one's place. On failure a new file is dropped and the old file is as it
  // was. Nothing is called after it.
  virtual HostError finish() = 0;
};

// A file opened to be added to, as FileSystem::openAppend hands it back. No
// call throws; destroyed, it is closed.
class Appending {
 public:
  virtual ~Appending() = default;
  // Adds the bytes at the file's end, in one write; gives how many were
  // taken.
  virtual HostResult<std::size_t> write(std::span<const std::byte> bytes) = 0;
  // Closes the file, once; nothing is called after it.
  virtual HostError close() = 0;
};

// What tells one file from another: its device and its number there.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Takes the records of a file as FileSystem::readRecords reads them.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Takes the record just read into the buffer, of which the file held
  // `got` bytes; gives false to leave it and have no more read.
  virtual bool take(std::size_t got) = 0;
};

// The host file system. Each call is one host operation, but readRecords:
// one positioned read per record. Paths are absolute host paths. No call
// throws, and each failure is reported as a HostError; only what a
// RecordSink throws passes through readRecords. The handles are those of
// files that are read; a file written anew is a Rewrite of its own.
//
// An operation with a default body is one that a host may leave to it:
// each says which host gives its own (Linux, Windows) and what the others
// get. The test fake leaves all of them; the dry run passes each to the
// host it stands before.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // How this host's paths are spelled. Windows gives its own; Linux leaves
  // it.
  virtual PathStyle pathStyle() const { return PathStyle::Posix; }

  // The drive letters that are drives here: bit 0 for A: to bit 25 for Z:
  // (none where paths have no drive letters). Windows gives its own; Linux
  // leaves it.
  virtual std::uint32_t driveLetters() { return 0; }
  // The process's working directory, absolute, by the name it had when
  // first asked: a path under it names a file of that very directory.
  virtual HostResult<std::string> workingDirectory() = 0;
  // `path` with every symbolic link on the way resolved, where the host can
  // tell (a path it cannot resolve is given back as it is), its short names
  // spelled long where the host has them. Linux and Windows give their own.
  virtual std::string resolvedPath(const std::string& path) { return path; }
  // The identity of the file `path` names (following links), to tell
  // whether two paths name one file; none when it is missing or the host
  // cannot tell. Linux and Windows give their own.
  virtual std::optional<FileIdentity> identityOf(const std::string& path) {
    static_cast<void>(path);
    return std::nullopt;
  }
  // What `path` names (following links). A path that is missing, or whose
  // directory part is no directory, is Missing; any other failure to look is
  // an error.
  virtual HostResult<PathKind> kindOf(const std::string& path) = 0;
  // The names in directory `path`, without "." and "..".
  virtual HostResult<std::vector<std::string>> listDirectory(const std::string& path) = 0;
  // Opens `path` for reading only. A symbolic link on the way that someone
  // the running user does not trust could have planted is UnsafeLink; a
  // device is refused unopened.
  virtual HostResult<Handle> openToRead(const std::string& path) = 0;
  // As openToRead, but a missing file is first made empty (never through a
  // symbolic link), and a pipe is not waited on.
  virtual HostResult<Handle> openOrCreate(const std::string& path) = 0;
  // Opens `path` to be written anew, for writing only. Where the host can,
  // the bytes go to a new file beside it, which replaces the old one whole
  // when the rewrite is finished: until then a reader of `path` finds the
  // old file, and afterwards the new one, never a mix. Where replacing would
  // break what may rely on `path` (a device or pipe, a file with other hard
  // links, a directory the process may not add files to) the old file
  // itself is written, and created when missing. Opening a pipe does not
  // wait for a reader: without one it fails with NoSuchDevice.
  virtual HostResult<std::unique_ptr<Rewrite>> openRewrite(const std::string& path) = 0;
  // Opens `path` to add to its end, for writing only (every write goes to
  // the end, also when another program appends between two), creating it
  // empty when it is missing (never through a symbolic link). Only a file
  // on a disk is opened: a directory, device or pipe is NotRegularFile; a
  // file with other hard links is refused as openRewrite refuses one.
  virtual HostResult<std::unique_ptr<Appending>> openAppend(const std::string& path) = 0;
  // What openOrCreate(path) of a missing `path` and openRewrite(path)
  // would find against them, found without creating, writing or waiting
  // (for a dry run): a link the running user may not follow, a directory or
  // file it may not write, a pipe with no reader. What only writing finds
  // (a full disk) is never found here. Linux gives its own; Windows leaves
  // them (none found), and its dry run meets only what opening to read and
  // looking at the directories meet.
  virtual HostError probeCreate(const std::string& path) {
    static_cast<void>(path);
    return {};
  }
  virtual HostError probeRewrite(const std::string& path) {
    static_cast<void>(path);
    return {};
  }
  // Reads up to buffer.size() bytes at the current position; 0 at the end.
  virtual HostResult<std::size_t> read(Handle handle, std::span<std::byte> buffer) = 0;
  // Reads `count` records of buffer.size() bytes from `firstOffset` on, one
  // positioned read each (leaving the position alone), in order, handing each
  // to `sink` as soon as it is in the buffer (with how many bytes the file
  // held, 0 past its end), until the sink wants no more. Gives how many
  // records the sink took, or the failure of a read, which ends it.
  virtual HostResult<std::int64_t> readRecords(Handle handle, std::span<std::byte> buffer,
                                               std::int64_t firstOffset, std::int64_t count,
                                               RecordSink& sink) = 0;
  // The file's length in bytes; reads no data and leaves the position alone.
  virtual HostResult<std::int64_t> length(Handle handle) = 0;
  // What the handle is open on: a disk file, a pipe, a device …
  virtual HostResult<HandleKind> kindOfHandle(Handle handle) = 0;
  // Closes the handle; the handle is gone whatever the result.
  virtual HostError close(Handle handle) = 0;
};

}  // namespace kestrl::host

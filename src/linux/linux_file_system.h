#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/file_system.h"
#include "linux/replace_whole.h"
#include "linux/trusted_path.h"

namespace kestrl::linux {

class BoardDirectory;

// The host file system through the Linux system calls. A path that lies in
// the working directory (that directory's name, then anything below it) is
// reached from the directory's descriptor that `board` holds, never by its
// name again from the root.
class LinuxFileSystem final : public host::FileSystem {
 public:
  explicit LinuxFileSystem(BoardDirectory& board) : board_(board) {}

  // The working directory's name, taken once (BoardDirectory::path).
  host::HostResult<std::string> workingDirectory() override;
  // The path as walkTrusted comes to it, its links resolved; the path as
  // it is when the walk refuses it or a directory on the way is missing.
  std::string resolvedPath(const std::string& path) override;
  std::optional<host::FileIdentity> identityOf(const std::string& path) override;
  host::HostResult<host::PathKind> kindOf(const std::string& path) override;
  host::HostResult<std::vector<std::string>> listDirectory(const std::string& path) override;
  // Each path is walked by walkTrusted (trusted_path.h): one component at a
  // time from held directories, links followed only as trustedLink allows,
  // and for the superuser only through directories that no one else may
  // change. A file to be read is opened without waiting; a device is
  // refused first. The configuration that `board` holds open is read
  // through its descriptor, not opened again.
  host::HostResult<host::Handle> openToRead(const std::string& path) override;
  host::HostResult<host::Handle> openOrCreate(const std::string& path) override;
  // A new file in the same directory, unnamed (O_TMPFILE) where the file
  // system has them, else named "<NAME>.kestrl-XXXXXX" and removed when the
  // run fails or is ended by a signal; renamed over the old name when
  // finished, with the old file's owner, group, permissions and extended
  // attributes (its access list among them). The old file is written in
  // place where the directory refuses the new file, its name or the rename
  // (EPERM, EACCES, EBUSY, EXDEV, EEXIST, ENAMETOOLONG, EINVAL), where the
  // new file cannot take over what the old one has, for a mount point, for
  // another user's file in a sticky directory, and in an append-only or
  // immutable directory. Written in place, the screen is held until the
  // finish and then written whole at once (see finishReplace); abandoned,
  // the old file stays as it was. Symbolic links are followed as
  // trustedLink allows (else UnsafeLink); a file with other hard links is
  // UnsafeLink for root, and for another user unless it is that user's own.
  host::HostResult<host::Rewrite> openRewrite(const std::string& path) override;
  host::HostError probeCreate(const std::string& path) override;
  host::HostError probeRewrite(const std::string& path) override;
  host::HostError finishRewrite(host::Handle handle) override;
  void abandonRewrite(host::Handle handle) override;
  host::HostResult<std::size_t> read(host::Handle handle, std::span<std::byte> buffer) override;
  // The positioned reads in a loop of its own, without a call per record.
  host::HostResult<std::int64_t> readRecords(host::Handle handle, std::span<std::byte> buffer,
                                             std::int64_t firstOffset, std::int64_t count,
                                             host::RecordSink& sink) override;
  host::HostResult<std::size_t> write(host::Handle handle,
                                      std::span<const std::byte> bytes) override;
  host::HostError truncate(host::Handle handle) override;
  host::HostResult<std::int64_t> length(host::Handle handle) override;
  host::HostResult<host::HandleKind> kindOfHandle(host::Handle handle) override;
  host::HostError sync(host::Handle handle) override;
  host::HostError close(host::Handle handle) override;

 private:
  // Where the *at() calls find `path`: from the working directory's
  // descriptor when it lies there, else as it is.
  struct AtPath {
    int directory;
    std::string name;
  };
  AtPath atPath(const std::string& path);
  // `path` walked by walkTrusted for `purpose`, from the working
  // directory's descriptor when it lies there.
  host::HostResult<TrustedPlace> walk(const std::string& path, WalkFor purpose = WalkFor::Reading);
  // Both opens, one with `create`.
  host::HostResult<host::Handle> openReading(const std::string& path, bool create);
  // The rewrite in place on `handle`, if it is one: its bytes are held
  // until the finish, which writes them whole; abandoned, it writes nothing.
  PendingRewrite* inPlaceRewrite(host::Handle handle);

  BoardDirectory& board_;
  std::map<int, PendingRewrite> rewrites_;  // by descriptor
};

}  // namespace kestrl::linux

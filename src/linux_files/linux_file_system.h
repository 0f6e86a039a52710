#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/file_system.h"
#include "linux_board/trusted_path.h"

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
  // A LinuxRewrite (replace_whole.h).
  host::HostResult<std::unique_ptr<host::Rewrite>> openRewrite(const std::string& path) override;
  // O_APPEND from the held directory, as a missing file to be read is
  // created; /proc and /sys take nothing.
  host::HostResult<std::unique_ptr<host::Appending>> openAppend(const std::string& path) override;
  host::HostError probeCreate(const std::string& path) override;
  host::HostError probeRewrite(const std::string& path) override;
  host::HostResult<std::size_t> read(host::Handle handle, std::span<std::byte> buffer) override;
  // The positioned reads in a loop of its own, without a call per record.
  host::HostResult<std::int64_t> readRecords(host::Handle handle, std::span<std::byte> buffer,
                                             std::int64_t firstOffset, std::int64_t count,
                                             host::RecordSink& sink) override;
  host::HostResult<std::int64_t> length(host::Handle handle) override;
  host::HostResult<host::HandleKind> kindOfHandle(host::Handle handle) override;
  host::HostError close(host::Handle handle) override;

 private:
  // Where the *at() calls find `path`: from the working directory's
  // descriptor when it lies there, else as it is.
  struct AtPath {
    int directory;
    std::string name;
  };
  AtPath atPath(const std::string& path);
  // Both opens, one with `create`.
  host::HostResult<host::Handle> openReading(const std::string& path, bool create);

  BoardDirectory& board_;
};

}  // namespace kestrl::linux

#pragma once

#include <map>
#include <string>

#include "base/file_system.h"

namespace kestrl::host {

// The host file system through the Linux system calls.
class LinuxFileSystem final : public FileSystem {
 public:
  HostResult<std::string> workingDirectory() override;
  HostResult<PathKind> kindOf(const std::string& path) override;
  HostResult<std::vector<std::string>> listDirectory(const std::string& path) override;
  HostResult<Handle> open(const std::string& path, Access access, bool create) override;
  // A new file in the same directory, unnamed (O_TMPFILE) where the file
  // system has them, else named "<NAME>.kestrl-XXXXXX" and removed when the
  // run fails or is ended by a signal; renamed over the old name when
  // finished. Symbolic links are followed only when the running user or
  // root owns them (else UnsafeLink).
  HostResult<Rewrite> openRewrite(const std::string& path) override;
  HostError finishRewrite(Handle handle) override;
  void abandonRewrite(Handle handle) override;
  HostResult<std::size_t> read(Handle handle, std::span<std::byte> buffer) override;
  HostResult<std::size_t> readAt(Handle handle, std::span<std::byte> buffer,
                                 std::int64_t offset) override;
  // The positioned reads in a loop of its own, without a call per record.
  HostResult<std::int64_t> readRecords(Handle handle, std::span<std::byte> buffer,
                                       std::int64_t firstOffset, std::int64_t count,
                                       RecordSink& sink) override;
  HostResult<std::size_t> write(Handle handle, std::span<const std::byte> bytes) override;
  HostError truncate(Handle handle) override;
  HostResult<std::int64_t> length(Handle handle) override;
  HostResult<HandleKind> kindOfHandle(Handle handle) override;
  HostError sync(Handle handle) override;
  HostError close(Handle handle) override;

 private:
  struct PendingRewrite {
    int directory = -1;         // the file's directory, open as a path
    std::string name;           // the file's name in it
    std::string temporaryName;  // the new file's name, once it has one
    bool inPlace = false;
  };
  HostResult<Handle> createReplacement(PendingRewrite& rewrite);

  std::map<Handle, PendingRewrite> rewrites_;
};

}  // namespace kestrl::host

#pragma once

#include <map>
#include <string>

#include "host/file_system.h"

namespace kestrl::linux {

// The host file system through the Linux system calls.
class LinuxFileSystem final : public host::FileSystem {
 public:
  host::HostResult<std::string> workingDirectory() override;
  std::string resolvedPath(const std::string& path) override;
  host::HostResult<host::PathKind> kindOf(const std::string& path) override;
  host::HostResult<std::vector<std::string>> listDirectory(const std::string& path) override;
  host::HostResult<host::Handle> open(const std::string& path, host::Access access,
                                      bool create) override;
  // A new file in the same directory, unnamed (O_TMPFILE) where the file
  // system has them, else named "<NAME>.kestrl-XXXXXX" and removed when the
  // run fails or is ended by a signal; renamed over the old name when
  // finished. Symbolic links are followed only when the running user or
  // root owns them (else UnsafeLink).
  host::HostResult<host::Rewrite> openRewrite(const std::string& path) override;
  host::HostError finishRewrite(host::Handle handle) override;
  void abandonRewrite(host::Handle handle) override;
  host::HostResult<std::size_t> read(host::Handle handle, std::span<std::byte> buffer) override;
  host::HostResult<std::size_t> readAt(host::Handle handle, std::span<std::byte> buffer,
                                       std::int64_t offset) override;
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
  struct PendingRewrite {
    int directory = -1;         // the file's directory, open as a path
    std::string name;           // the file's name in it
    std::string temporaryName;  // the new file's name, once it has one
    bool inPlace = false;
  };
  host::HostResult<host::Handle> createReplacement(PendingRewrite& rewrite);

  std::map<host::Handle, PendingRewrite> rewrites_;
};

}  // namespace kestrl::linux

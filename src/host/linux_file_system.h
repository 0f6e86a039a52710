#pragma once

#include "base/file_system.h"

namespace kestrl::host {

// The host file system through the Linux system calls.
class LinuxFileSystem final : public FileSystem {
 public:
  HostResult<std::string> workingDirectory() override;
  HostResult<PathKind> kindOf(const std::string& path) override;
  HostResult<std::vector<std::string>> listDirectory(const std::string& path) override;
  HostResult<Handle> open(const std::string& path, Access access, bool create) override;
  HostResult<std::size_t> read(Handle handle, std::span<std::byte> buffer) override;
  HostResult<std::size_t> readAt(Handle handle, std::span<std::byte> buffer,
                                 std::int64_t offset) override;
  HostResult<std::size_t> write(Handle handle, std::span<const std::byte> bytes) override;
  HostError truncate(Handle handle) override;
  HostResult<std::int64_t> length(Handle handle) override;
  HostResult<HandleKind> kindOfHandle(Handle handle) override;
  HostError sync(Handle handle) override;
  HostError close(Handle handle) override;
};

}  // namespace kestrl::host

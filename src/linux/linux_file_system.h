#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/file_system.h"

namespace kestrl::linux {

// The host file system through the Linux system calls.
class LinuxFileSystem final : public host::FileSystem {
 public:
  host::HostResult<std::string> workingDirectory() override;
  std::string resolvedPath(const std::string& path) override;
  std::optional<host::FileIdentity> identityOf(const std::string& path) override;
  host::HostResult<host::PathKind> kindOf(const std::string& path) override;
  host::HostResult<std::vector<std::string>> listDirectory(const std::string& path) override;
  // Each path is walked by walkTrusted (trusted_path.h): one component at a
  // time from held directories, links followed only as trustedLink allows.
  // A file to be read is opened without waiting; a device is refused first.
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
  // Both opens, one with `create`.
  host::HostResult<host::Handle> openReading(const std::string& path, bool create);
};

}  // namespace kestrl::linux

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/file_system.h"
#include "windows/windows_api.h"

namespace kestrl::windows {

// The host file system through the Windows API (CreateFileW, ReadFile and
// the like). Files are opened sharing reading, writing and deleting with
// other programs, as files on Linux are.
class WindowsFileSystem final : public host::FileSystem {
 public:
  host::PathStyle pathStyle() const override { return host::PathStyle::Windows; }
  std::uint32_t driveLetters() override { return ::GetLogicalDrives(); }
  // The working directory with its short names (LONGBO~1) spelled long,
  // as resolvedPath() gives a path, so that the two compare.
  host::HostResult<std::string> workingDirectory() override;
  // `path` with each short name on the way spelled long (GetLongPathNameW);
  // as it is where a component is not there.
  std::string resolvedPath(const std::string& path) override;
  // The volume's serial number and the file's index on it
  // (GetFileInformationByHandle), which every name of the file shares: its
  // hard links, its short and long names. None for a missing file, a
  // device, or a file system that gives no index.
  std::optional<host::FileIdentity> identityOf(const std::string& path) override;
  host::HostResult<host::PathKind> kindOf(const std::string& path) override;
  host::HostResult<std::vector<std::string>> listDirectory(const std::string& path) override;
  host::HostResult<host::Handle> openToRead(const std::string& path) override;
  host::HostResult<host::Handle> openOrCreate(const std::string& path) override;
  // A WindowsRewrite (windows_rewrite.h).
  host::HostResult<std::unique_ptr<host::Rewrite>> openRewrite(const std::string& path) override;
  // FILE_APPEND_DATA alone, so that each write goes to the end; a file
  // that another program holds is tried again as a held screen is.
  host::HostResult<std::unique_ptr<host::Appending>> openAppend(const std::string& path) override;
  host::HostResult<std::size_t> read(host::Handle handle, std::span<std::byte> buffer) override;
  host::HostResult<std::int64_t> readRecords(host::Handle handle, std::span<std::byte> buffer,
                                             std::int64_t firstOffset, std::int64_t count,
                                             host::RecordSink& sink) override;
  host::HostResult<std::int64_t> length(host::Handle handle) override;
  host::HostResult<host::HandleKind> kindOfHandle(host::Handle handle) override;
  host::HostError close(host::Handle handle) override;

 private:
  // A HANDLE as the seam carries it, and back.
  static host::Handle adopt(HANDLE handle);
  static HANDLE handleOf(host::Handle handle);
  // Both opens: OPEN_EXISTING or OPEN_ALWAYS.
  host::HostResult<host::Handle> openReading(const std::string& path, DWORD disposition);
};

}  // namespace kestrl::windows

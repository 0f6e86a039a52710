#pragma once

#include <map>
#include <string>

#include "host/file_system.h"
#include "windows/windows_api.h"

namespace kestrl::windows {

// The host file system through the Windows API (CreateFileW, ReadFile,
// WriteFile and the like). Files are opened sharing reading, writing and
// deleting with other programs, as files on Linux are.
class WindowsFileSystem final : public host::FileSystem {
 public:
  // How long a display screen that another program holds (a sharing or lock
  // violation) is tried again before the run ends with its error, and how
  // long it waits between tries.
  static constexpr DWORD kHeldRetryMilliseconds = 2000;
  static constexpr DWORD kHeldRetryPause = 100;

  WindowsFileSystem() = default;
  ~WindowsFileSystem() override;
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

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
  // A new file beside the old one ("~KS" and five hexadecimal digits,
  // ".TMP": a name every file system takes), flushed, then put in the old
  // one's place by ReplaceFileW (which keeps the old file's attributes and
  // security) or, for a new screen, MoveFileExW. A read-only file is
  // refused; a device, or a directory that takes no new files, is written
  // in place.
  host::HostResult<host::Rewrite> openRewrite(const std::string& path) override;
  // FILE_APPEND_DATA alone, so that each write goes to the end; a file
  // that another program holds is tried again as a held screen is.
  host::HostResult<host::Handle> openAppend(const std::string& path) override;
  host::HostError finishRewrite(host::Handle handle) override;
  void abandonRewrite(host::Handle handle) override;
  host::HostResult<std::size_t> read(host::Handle handle, std::span<std::byte> buffer) override;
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
    std::wstring target;     // the display file's path
    std::wstring temporary;  // the new file's path; empty when written in place
    bool replaces = false;   // the target was there when the rewrite began
  };
  // A HANDLE as the seam carries it, and back.
  static host::Handle adopt(HANDLE handle);
  static HANDLE handleOf(host::Handle handle);
  // Both opens: OPEN_EXISTING or OPEN_ALWAYS.
  host::HostResult<host::Handle> openReading(const std::string& path, DWORD disposition);
  host::HostResult<host::Handle> createTemporary(PendingRewrite& rewrite);

  std::map<host::Handle, PendingRewrite> rewrites_;
};

}  // namespace kestrl::windows

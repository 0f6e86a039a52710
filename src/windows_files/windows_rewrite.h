#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "host/file_system.h"
#include "windows/windows_api.h"

namespace kestrl::windows {

// Files are opened sharing reading, writing and deleting with other
// programs, as files on Linux are.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A file written anew on Windows (FileSystem::openRewrite): a new file
// beside the old one ("~KS" and five hexadecimal digits, ".TMP": a name
// every file system takes), flushed, then put in the old one's place by
// ReplaceFileW (which keeps the old file's attributes and security) or, for
// a new screen, MoveFileExW. A read-only file is refused; a device, or a
// directory that takes no new files, is written in place: a device as the
// bytes come, a disk file with the screen held until the finish and then
// written whole at once (writeOver). Abandoned, the new file is deleted.
class WindowsRewrite final : public host::Rewrite {
 public:
  // How long a display screen that another program holds (a sharing or lock
  // violation) is tried again before the run ends with its error, and how
  // long it waits between tries.
  static constexpr DWORD kHeldRetryMilliseconds = 2000;
  static constexpr DWORD kHeldRetryPause = 100;

  static host::HostResult<std::unique_ptr<host::Rewrite>> open(const std::string& path);

  ~WindowsRewrite() override;
  WindowsRewrite(const WindowsRewrite&) = delete;
  WindowsRewrite& operator=(const WindowsRewrite&) = delete;

  bool inPlace() const override { return inPlace_; }
  host::HostResult<std::size_t> write(std::span<const std::byte> bytes) override;
  host::HostError truncate() override;
  host::HostError sync() override;
  host::HostError finish() override;

 private:
  explicit WindowsRewrite(std::wstring target) : target_(std::move(target)) {}
  // Creates the new file beside the target.
  host::HostError createTemporary();
  // Puts the new file, closed, in the target's place.
  host::HostError replaceTarget();

  std::wstring target_;     // the display file's path
  std::wstring temporary_;  // the new file's path; empty when written in place
  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool inPlace_ = false;
  bool replaces_ = false;  // the target was there when the rewrite began
  // In place on a disk file: the screen as it is handed over, written whole
  // at the finish once it was cut or written to.
  bool holds_ = false;
  std::string screen_;
  bool replacing_ = false;
};

// Another program has the file open in a way that keeps this one out: the
// board showing the screen to a caller, a viewer, a virus scanner.
inline bool heldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Calls `attempt` (which gives false and leaves GetLastError set on failure)
// until it succeeds, fails otherwise than by the file being held, or the
// retry time is over.
template <typename Attempt>
bool retryWhileHeld(Attempt attempt, bool accessDeniedIsHeld = false) {
  const ULONGLONG start = ::GetTickCount64();
  for (;;) {
    if (attempt()) return true;
    const DWORD error = ::GetLastError();
    const bool held = heldByAnother(error) || (accessDeniedIsHeld && error == ERROR_ACCESS_DENIED);
    if (!held || ::GetTickCount64() - start >= WindowsRewrite::kHeldRetryMilliseconds) {
      // Refused for as long as it was tried: held, not forbidden.
      if (held && error == ERROR_ACCESS_DENIED) ::SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
    ::Sleep(WindowsRewrite::kHeldRetryPause);
  }
}

// Writes `screen` over the disk file open as `file` (for writing, and for
// reading where it may be read), from its start: the blocks for it reserved
// first (no room ends it with the old file untouched; a file system that
// reserves nothing is written all the same), then written, again for what
// a short write left; when a write fails after part of the screen went out,
// the old bytes it covered (read first) are written back and the old length
// put back before the failure is given. Then the old file's longer tail is
// cut and the file flushed.
host::HostError writeOver(HANDLE file, std::string_view screen);

}  // namespace kestrl::windows

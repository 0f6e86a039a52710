#include "windows_files/windows_rewrite.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "windows/windows_errors.h"
#include "windows/windows_text.h"
#include "windows/windows_undo.h"

namespace kestrl::windows {

namespace {

std::wstring directoryOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

// Five hexadecimal digits that differ from run to run and process to process.
std::wstring temporaryDigits(unsigned attempt) {
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  unsigned long long mixed = static_cast<unsigned long long>(counter.QuadPart) ^
                             (static_cast<unsigned long long>(::GetCurrentProcessId()) << 20) ^
                             (attempt * 0x9E3779B97F4A7C15ull);
  mixed ^= mixed >> 29;
  mixed *= 0xBF58476D1CE4E5B9ull;
  mixed ^= mixed >> 32;
  static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring digits;
  for (int i = 0; i < 5; ++i) digits += kDigits[(mixed >> (4 * i)) & 15];
  return digits;
}

// The empty "rf*.tmp" files in `directory`. Some ReplaceFileW (wine's) first
// makes one with GetTempFileNameW to move the old file to, and leaves it
// when that move fails.
std::vector<std::wstring> replaceLeftovers(const std::wstring& directory) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW((directory + L"\\rf*.tmp").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.nFileSizeLow == 0 && found.nFileSizeHigh == 0 &&
        !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      names.push_back(directory + L"\\" + found.cFileName);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

// ReplaceFileW, but first the old file is opened as the replace must open it
// (to be deleted): one held by a program that does not share that fails here
// with a sharing violation, before the replace has made anything. What a
// failed replace leaves beside the file (see replaceLeftovers) is removed.
bool replaceHeldFile(const wchar_t* target, const wchar_t* temporary) {
  HANDLE probe = ::CreateFileW(target, DELETE, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  } else {
    ::CloseHandle(probe);
  }
  const std::wstring directory = directoryOf(target);
  const std::vector<std::wstring> before = replaceLeftovers(directory);
  if (::ReplaceFileW(target, temporary, nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                     nullptr)) {
    return true;
  }
  const DWORD error = ::GetLastError();
  for (const std::wstring& name : replaceLeftovers(directory)) {
    if (std::find(before.begin(), before.end(), name) == before.end()) ::DeleteFileW(name.c_str());
  }
  ::SetLastError(error);
  return false;
}

// Opens the old file for writing (it is neither cut nor changed), and for
// reading too where it may be read: its bytes are kept while it is written.
HANDLE openOld(const std::wstring& target) {
  HANDLE old = ::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (old != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_ACCESS_DENIED) return old;
  return ::CreateFileW(target.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

// Writes `bytes` at the file's start, writing again for what a short write
// left; gives how many went out, with the failure that stopped it.
std::size_t putAtStart(HANDLE file, std::string_view bytes, host::HostError& failure) {
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    OVERLAPPED position = at(taken);
    DWORD wrote = 0;
    const auto count = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - taken, 1u << 30));
    if (!::WriteFile(file, bytes.data() + taken, count, &wrote, &position)) {
      failure = lastHostError();
      break;
    }
    if (wrote == 0) {
      failure = hostErrorFor(ERROR_DISK_FULL);
      break;
    }
    taken += wrote;
  }
  return taken;
}

// The first `count` bytes of the file; none when they cannot be read whole
// (a file open for writing only).
std::optional<std::string> readHead(HANDLE file, std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t got = 0; got < count;) {
    OVERLAPPED position = at(got);
    DWORD read = 0;
    if (!::ReadFile(file, bytes.data() + got, static_cast<DWORD>(count - got), &read, &position) ||
        read == 0) {
      return std::nullopt;
    }
    got += read;
  }
  return bytes;
}

bool setLength(HANDLE file, std::int64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  return ::SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) != 0;
}

}  // namespace

host::HostError writeOver(HANDLE file, std::string_view screen) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size)) return lastHostError();
  const std::int64_t oldLength = size.QuadPart;
  const auto newLength = static_cast<std::int64_t>(screen.size());
  const std::optional<std::string> old =
      readHead(file, static_cast<std::size_t>(std::min(oldLength, newLength)));
  // The room for a longer screen is taken before a byte is written; Windows
  // gives back what lies past the end when the file is closed.
  if (newLength > oldLength) {
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = newLength;
    if (!::SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return hostErrorFor(error);
    }
  }
  host::HostError failure;
  const std::size_t taken = putAtStart(file, screen, failure);
  if (failure.failed()) {
    if (taken > 0 && old) {
      host::HostError again;
      putAtStart(file, *old, again);
      if (newLength > oldLength) setLength(file, oldLength);
    }
    return failure;
  }
  if (oldLength > newLength && !setLength(file, newLength)) return lastHostError();
  if (!::FlushFileBuffers(file)) return lastHostError();
  return {};
}

host::HostResult<std::unique_ptr<host::Rewrite>> WindowsRewrite::open(const std::string& path) {
  std::unique_ptr<WindowsRewrite> rewrite(new WindowsRewrite(widePath(path)));
  const wchar_t* target = rewrite->target_.c_str();
  auto keep = [&](HANDLE file, bool inPlace) -> host::HostResult<std::unique_ptr<host::Rewrite>> {
    rewrite->file_ = file;
    rewrite->inPlace_ = inPlace;
    rewrite->holds_ = inPlace && ::GetFileType(file) == FILE_TYPE_DISK;
    return {std::move(rewrite), {}};
  };
  const DWORD attributes = ::GetFileAttributesW(target);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return {{}, lastHostError()};
  } else {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      return {{}, {host::HostFailure::NotRegularFile, "The file is a directory."}};
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) return {{}, hostErrorFor(ERROR_ACCESS_DENIED)};
    rewrite->replaces_ = true;
    // Opening the old file for writing (it is neither cut nor changed) asks
    // Windows whether it may be written now; a file that another program
    // holds is tried again for a short while.
    HANDLE old = INVALID_HANDLE_VALUE;
    if (!retryWhileHeld([&] {
          old = ::CreateFileW(target, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
          return old != INVALID_HANDLE_VALUE;
        })) {
      return {{}, lastHostError()};
    }
    // A device or pipe is written in place.
    if (::GetFileType(old) != FILE_TYPE_DISK) return keep(old, true);
    ::CloseHandle(old);
  }
  const host::HostError created = rewrite->createTemporary();
  if (!created.failed()) return keep(rewrite->file_, false);
  // A directory that takes no new files: the old file is written in place.
  if (rewrite->replaces_ && created.failure == host::HostFailure::AccessRefused) {
    HANDLE old = openOld(rewrite->target_);
    if (old == INVALID_HANDLE_VALUE) return {{}, lastHostError()};
    return keep(old, true);
  }
  return {{}, created};
}

host::HostError WindowsRewrite::createTemporary() {
  const std::wstring directory = directoryOf(target_);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = directory + L"\\~KS" + temporaryDigits(attempt) + L".TMP";
    HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      temporary_ = name;
      setTemporaryUndo(name);
      file_ = handle;
      return {};
    }
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return lastHostError();
}

WindowsRewrite::~WindowsRewrite() {
  if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  if (!temporary_.empty()) {
    ::DeleteFileW(temporary_.c_str());
    clearTemporaryUndo();
  }
}

host::HostResult<std::size_t> WindowsRewrite::write(std::span<const std::byte> bytes) {
  if (holds_) {
    screen_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    replacing_ = true;
    return {bytes.size(), {}};
  }
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    DWORD wrote = 0;
    if (!::WriteFile(file_, bytes.data() + taken, static_cast<DWORD>(bytes.size() - taken), &wrote,
                     nullptr)) {
      if (taken == 0) return {0, lastHostError()};
      break;
    }
    if (wrote == 0) break;
    taken += wrote;
  }
  return {taken, {}};
}

host::HostError WindowsRewrite::truncate() {
  if (holds_) {
    screen_.clear();
    replacing_ = true;
    return {};
  }
  if (::GetFileType(file_) != FILE_TYPE_DISK) return {};
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file_, start, nullptr, FILE_BEGIN)) return lastHostError();
  if (!::SetEndOfFile(file_)) return lastHostError();
  return {};
}

host::HostError WindowsRewrite::sync() {
  // A disk file written in place is flushed when it gets its bytes.
  if (holds_ || ::GetFileType(file_) != FILE_TYPE_DISK) return {};
  return ::FlushFileBuffers(file_) ? host::HostError{} : lastHostError();
}

host::HostError WindowsRewrite::finish() {
  const host::HostError written =
      holds_ && replacing_ ? writeOver(file_, screen_) : host::HostError{};
  const host::HostError closed = ::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE))
                                     ? host::HostError{}
                                     : lastHostError();
  if (temporary_.empty()) return written.failed() ? written : closed;
  if (closed.failed()) return closed;
  return replaceTarget();
}

host::HostError WindowsRewrite::replaceTarget() {
  const wchar_t* target = target_.c_str();
  const wchar_t* temporary = temporary_.c_str();
  const DWORD moveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  bool done = false;
  if (replaces_) {
    // The new file takes the old one's attributes and security. Refused
    // access here, where the old file could be opened for writing, is a
    // program holding it.
    done = retryWhileHeld(
        [&] {
          if (replaceHeldFile(target, temporary)) return true;
          const DWORD error = ::GetLastError();
          // The old file gone but the new one still under its temporary
          // name: it is moved into place (or the old one was never there).
          if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_FILE_NOT_FOUND) {
            return ::MoveFileExW(temporary, target, moveFlags) != 0;
          }
          ::SetLastError(error);
          return false;
        },
        true);
  } else {
    done = retryWhileHeld([&] { return ::MoveFileExW(temporary, target, moveFlags) != 0; }, true);
  }
  // Not done: the destructor deletes the new file.
  if (!done) return lastHostError();
  clearTemporaryUndo();
  temporary_.clear();
  return {};
}

}  // namespace kestrl::windows

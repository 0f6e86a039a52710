#include "windows/windows_file_system.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "windows/windows_errors.h"
#include "windows/windows_text.h"
#include "windows/windows_undo.h"

namespace kestrl::windows {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Another program has the file open in a way that keeps this one out: the
// board showing the screen to a caller, a viewer, a virus scanner.
bool heldByAnother(DWORD error) {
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
    if (!held || ::GetTickCount64() - start >= WindowsFileSystem::kHeldRetryMilliseconds) {
      // Refused for as long as it was tried: held, not forbidden.
      if (held && error == ERROR_ACCESS_DENIED) ::SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
    ::Sleep(WindowsFileSystem::kHeldRetryPause);
  }
}

// `path` with its short names spelled long, or nothing when a component
// is not there.
std::optional<std::wstring> longPathOf(const std::wstring& path) {
  const DWORD size = ::GetLongPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring spelled(size, L'\0');
  const DWORD length = ::GetLongPathNameW(path.c_str(), spelled.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  spelled.resize(length);
  return spelled;
}

// The host path of `resolved`, the long form of widePath(`given`): without
// the \\?\ prefix when it was widePath's, not the caller's.
std::string unprefixed(std::string_view given, std::wstring resolved) {
  if (!wideOf(given).starts_with(L"\\\\?\\")) {
    if (resolved.starts_with(L"\\\\?\\UNC\\")) {
      resolved = L"\\\\" + resolved.substr(8);
    } else if (resolved.starts_with(L"\\\\?\\")) {
      resolved = resolved.substr(4);
    }
  }
  return utf8Of(resolved);
}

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

}  // namespace

WindowsFileSystem::~WindowsFileSystem() {
  for (const auto& [id, rewrite] : rewrites_) {
    ::CloseHandle(handleOf(id));
    if (!rewrite.temporary.empty()) ::DeleteFileW(rewrite.temporary.c_str());
  }
}

host::Handle WindowsFileSystem::adopt(HANDLE handle) {
  return host::Handle(reinterpret_cast<std::intptr_t>(handle));
}

HANDLE WindowsFileSystem::handleOf(host::Handle handle) {
  return reinterpret_cast<HANDLE>(handle.value());
}

host::HostResult<std::string> WindowsFileSystem::workingDirectory() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {{}, lastHostError()};
  std::wstring path(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, path.data());
  if (length == 0 || length >= size) return {{}, lastHostError()};
  path.resize(length);
  return {resolvedPath(utf8Of(path)), {}};
}

std::string WindowsFileSystem::resolvedPath(const std::string& path) {
  const auto spelled = longPathOf(widePath(path));
  return spelled ? unprefixed(path, *spelled) : path;
}

std::optional<host::FileIdentity> WindowsFileSystem::identityOf(const std::string& path) {
  const std::wstring wide = widePath(path);
  // A missing file is not opened, nor is a device (a port opened even for
  // nothing may take its line).
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DEVICE)) {
    return std::nullopt;
  }
  // Opened for no access at all, which reads nothing and which no other
  // program's sharing keeps out; a directory opens with backup semantics.
  HANDLE handle = ::CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known =
      ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &information);
  ::CloseHandle(handle);
  // A file system without file indexes (some network shares) gives 0 for
  // every file: no identity, so that two files are never taken for one.
  if (!known || (information.nFileIndexHigh == 0 && information.nFileIndexLow == 0)) {
    return std::nullopt;
  }
  return host::FileIdentity{
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

host::HostResult<host::PathKind> WindowsFileSystem::kindOf(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_DRIVE || error == ERROR_DIRECTORY) {
      return {host::PathKind::Missing, {}};
    }
    return {host::PathKind::Missing, hostErrorFor(error)};
  }
  if (attributes & FILE_ATTRIBUTE_DEVICE) return {host::PathKind::Other, {}};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {host::PathKind::Directory, {}};
  return {host::PathKind::RegularFile, {}};
}

host::HostResult<std::vector<std::string>> WindowsFileSystem::listDirectory(
    const std::string& path) {
  std::wstring pattern = widePath(path);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  std::vector<std::string> names;
  if (search == INVALID_HANDLE_VALUE) {
    // A drive's root has no "." and may hold nothing at all.
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return {std::move(names), {}};
    return {{}, lastHostError()};
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8Of(name));
  } while (::FindNextFileW(search, &found));
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return {{}, hostErrorFor(error)};
  return {std::move(names), {}};
}

host::HostResult<host::Handle> WindowsFileSystem::openToRead(const std::string& path) {
  return openReading(path, OPEN_EXISTING);
}

host::HostResult<host::Handle> WindowsFileSystem::openOrCreate(const std::string& path) {
  return openReading(path, OPEN_ALWAYS);
}

host::HostResult<host::Handle> WindowsFileSystem::openReading(const std::string& path,
                                                              DWORD disposition) {
  const std::wstring wide = widePath(path);
  HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Windows refuses to open a directory as a file with "access denied".
    if (error == ERROR_ACCESS_DENIED) {
      const DWORD attributes = ::GetFileAttributesW(wide.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {{}, {host::HostFailure::NotRegularFile, "The file is a directory."}};
      }
    }
    return {{}, hostErrorFor(error)};
  }
  return {adopt(handle), {}};
}

host::HostResult<host::Rewrite> WindowsFileSystem::openRewrite(const std::string& path) {
  PendingRewrite rewrite;
  rewrite.target = widePath(path);
  const DWORD attributes = ::GetFileAttributesW(rewrite.target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return {{}, lastHostError()};
  } else {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      return {{}, {host::HostFailure::NotRegularFile, "The file is a directory."}};
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) return {{}, hostErrorFor(ERROR_ACCESS_DENIED)};
    rewrite.replaces = true;
    // Opening the old file for writing (it is neither cut nor changed) asks
    // Windows whether it may be written now; a file that another program
    // holds is tried again for a short while.
    HANDLE old = INVALID_HANDLE_VALUE;
    if (!retryWhileHeld([&] {
          old = ::CreateFileW(rewrite.target.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
          return old != INVALID_HANDLE_VALUE;
        })) {
      return {{}, lastHostError()};
    }
    // A device or pipe is written in place.
    if (::GetFileType(old) != FILE_TYPE_DISK) {
      const host::Handle id = adopt(old);
      rewrites_[id] = std::move(rewrite);
      return {{id, true}, {}};
    }
    ::CloseHandle(old);
  }
  const auto created = createTemporary(rewrite);
  if (created.ok()) {
    rewrites_[created.value] = std::move(rewrite);
    return {{created.value, false}, {}};
  }
  // A directory that takes no new files: the old file is written in place.
  if (rewrite.replaces && created.error.failure == host::HostFailure::AccessRefused) {
    HANDLE old = ::CreateFileW(rewrite.target.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old == INVALID_HANDLE_VALUE) return {{}, lastHostError()};
    const host::Handle id = adopt(old);
    rewrites_[id] = std::move(rewrite);
    return {{id, true}, {}};
  }
  return {{}, created.error};
}

host::HostResult<host::Handle> WindowsFileSystem::openAppend(const std::string& path) {
  const std::wstring wide = widePath(path);
  const host::HostError notRegular{host::HostFailure::NotRegularFile, "Not a file on a disk."};
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (!retryWhileHeld([&] {
        handle = ::CreateFileW(wide.c_str(), FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle != INVALID_HANDLE_VALUE;
      })) {
    const DWORD error = ::GetLastError();
    // Windows refuses to open a directory as a file with "access denied".
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return {{}, notRegular};
    }
    return {{}, hostErrorFor(error)};
  }
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return {{}, notRegular};
  }
  return {adopt(handle), {}};
}

host::HostResult<host::Handle> WindowsFileSystem::createTemporary(PendingRewrite& rewrite) {
  const std::wstring directory = directoryOf(rewrite.target);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = directory + L"\\~KS" + temporaryDigits(attempt) + L".TMP";
    HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      rewrite.temporary = name;
      setTemporaryUndo(name);
      return {adopt(handle), {}};
    }
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return {{}, lastHostError()};
}

host::HostError WindowsFileSystem::finishRewrite(host::Handle handle) {
  const auto found = rewrites_.find(handle);
  if (found == rewrites_.end()) return close(handle);
  const PendingRewrite rewrite = std::move(found->second);
  rewrites_.erase(found);
  const host::HostError closed = close(handle);
  if (rewrite.temporary.empty()) return closed;

  auto drop = [&](host::HostError error) {
    ::DeleteFileW(rewrite.temporary.c_str());
    clearTemporaryUndo();
    return error;
  };
  if (closed.failed()) return drop(closed);
  const wchar_t* target = rewrite.target.c_str();
  const wchar_t* temporary = rewrite.temporary.c_str();
  const DWORD moveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  bool done = false;
  if (rewrite.replaces) {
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
  if (!done) return drop(lastHostError());
  clearTemporaryUndo();
  return {};
}

void WindowsFileSystem::abandonRewrite(host::Handle handle) {
  const auto found = rewrites_.find(handle);
  close(handle);
  if (found == rewrites_.end()) return;
  if (!found->second.temporary.empty()) {
    ::DeleteFileW(found->second.temporary.c_str());
    clearTemporaryUndo();
  }
  rewrites_.erase(found);
}

host::HostResult<std::size_t> WindowsFileSystem::read(host::Handle handle,
                                                      std::span<std::byte> buffer) {
  DWORD got = 0;
  if (!::ReadFile(handleOf(handle), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                  nullptr)) {
    // A pipe whose writer has gone is at its end.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return {0, {}};
    return {0, lastHostError()};
  }
  return {got, {}};
}

host::HostResult<std::int64_t> WindowsFileSystem::readRecords(host::Handle handle,
                                                              std::span<std::byte> buffer,
                                                              std::int64_t firstOffset,
                                                              std::int64_t count,
                                                              host::RecordSink& sink) {
  // One positioned ReadFile per record, as on Linux.
  HANDLE file = handleOf(handle);
  const auto length = static_cast<std::uint64_t>(buffer.size());
  auto offset = static_cast<std::uint64_t>(firstOffset);
  std::int64_t taken = 0;
  for (; taken < count; ++taken, offset += length) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, &at)) {
      if (::GetLastError() != ERROR_HANDLE_EOF) return {taken, lastHostError()};
      got = 0;
    }
    if (!sink.take(got)) break;
  }
  return {taken, {}};
}

host::HostResult<std::size_t> WindowsFileSystem::write(host::Handle handle,
                                                       std::span<const std::byte> bytes) {
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    DWORD wrote = 0;
    if (!::WriteFile(handleOf(handle), bytes.data() + taken,
                     static_cast<DWORD>(bytes.size() - taken), &wrote, nullptr)) {
      if (taken == 0) return {0, lastHostError()};
      break;
    }
    if (wrote == 0) break;
    taken += wrote;
  }
  return {taken, {}};
}

host::HostError WindowsFileSystem::truncate(host::Handle handle) {
  HANDLE file = handleOf(handle);
  if (::GetFileType(file) != FILE_TYPE_DISK) return {};
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return lastHostError();
  if (!::SetEndOfFile(file)) return lastHostError();
  return {};
}

host::HostResult<std::int64_t> WindowsFileSystem::length(host::Handle handle) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handleOf(handle), &size)) return {0, lastHostError()};
  return {size.QuadPart, {}};
}

host::HostResult<host::HandleKind> WindowsFileSystem::kindOfHandle(host::Handle handle) {
  HANDLE file = handleOf(handle);
  switch (::GetFileType(file)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION information{};
      if (!::GetFileInformationByHandle(file, &information)) {
        return {host::HandleKind::Other, lastHostError()};
      }
      if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return {host::HandleKind::Directory, {}};
      }
      return {host::HandleKind::RegularFile, {}};
    }
    case FILE_TYPE_PIPE:
      return {host::HandleKind::Pipe, {}};
    case FILE_TYPE_CHAR:
      return {host::HandleKind::CharacterDevice, {}};
    default:
      if (::GetLastError() != NO_ERROR) return {host::HandleKind::Other, lastHostError()};
      return {host::HandleKind::Other, {}};
  }
}

host::HostError WindowsFileSystem::sync(host::Handle handle) {
  HANDLE file = handleOf(handle);
  if (::GetFileType(file) != FILE_TYPE_DISK) return {};
  return ::FlushFileBuffers(file) ? host::HostError{} : lastHostError();
}

host::HostError WindowsFileSystem::close(host::Handle handle) {
  return ::CloseHandle(handleOf(handle)) ? host::HostError{} : lastHostError();
}

}  // namespace kestrl::windows

/*
 * Answers questions about paths, lists directories and reads files through Win32 calls. A path
 * goes through widePath() before Windows sees it, and names come back through utf8Of(). An open
 * file travels as a host::Handle holding the HANDLE's value: the opens make it with adopt(), the
 * reads and queries unpack it with handleOf(), and close() ends it. A failure is returned beside
 * the value as a HostError, so callers look at the error before they use the value.
 */
#include "windows/windows_file_system.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "windows/windows_errors.h"
#include "windows/windows_rewrite.h"
#include "windows/windows_text.h"

namespace kestrl::windows {

host::Handle WindowsFileSystem::adopt(HANDLE handle) {
  return host::Handle(reinterpret_cast<std::intptr_t>(handle));
}

HANDLE WindowsFileSystem::handleOf(host::Handle handle) {
  return reinterpret_cast<HANDLE>(handle.value());
}

host::HostResult<std::string> WindowsFileSystem::workingDirectory() {
  // With no buffer the call gives the size including the closing null; the second call gives the
  // length without it. For C:\BBS that is 7, then 6.
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {{}, lastHostError()};
  std::wstring path(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, path.data());
  // A length of size or more means that the directory became a longer one between the two calls,
  // and the buffer holds no usable path.
  if (length == 0 || length >= size) return {{}, lastHostError()};
  path.resize(length);
  return {utf8Of(path), {}};
}

host::HostResult<host::PathKind> WindowsFileSystem::kindOf(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    // These codes say that nothing is there, which is an answer and not a failure. Other codes,
    // such as access denied, also give Missing but with an error set, so Missing alone does not
    // prove that the path is free.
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
  // Kept before FindClose, which may set an error of its own. The loop ends on a failure as well
  // as on the last name, and only this code tells the two apart.
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  // A listing that broke off midway gives no names at all, so that a partial one is not taken for
  // the whole directory.
  if (error != ERROR_NO_MORE_FILES) return {{}, hostErrorFor(error)};
  return {std::move(names), {}};
}

host::HostResult<host::Handle> WindowsFileSystem::openToRead(const std::string& path) {
  return openReading(path, OPEN_EXISTING);
}

host::HostResult<host::Handle> WindowsFileSystem::openOrCreate(const std::string& path) {
  return openReading(path, OPEN_ALWAYS);
}

// With OPEN_EXISTING a missing file is an error; with OPEN_ALWAYS it is created empty. Either way
// the handle can only read.
host::HostResult<host::Handle> WindowsFileSystem::openReading(const std::string& path,
                                                              DWORD disposition) {
  const std::wstring wide = widePath(path);
  HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Saved first, because the attribute query below can replace the thread's last error.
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

host::HostResult<std::unique_ptr<host::Rewrite>> WindowsFileSystem::openRewrite(
    const std::string& path) {
  return WindowsRewrite::open(path);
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
  // Zero bytes without an error means the end of the file, the same answer as for a pipe whose
  // writer has gone.
  return {got, {}};
}

host::HostResult<std::int64_t> WindowsFileSystem::readRecords(host::Handle handle,
                                                              std::span<std::byte> buffer,
                                                              std::int64_t firstOffset,
                                                              std::int64_t count,
                                                              host::RecordSink& sink) {
  // One positioned ReadFile per record, as on Linux.
  HANDLE file = handleOf(handle);
  // The buffer is exactly one record long and is used again for the next one, so the sink must
  // finish with its bytes inside take(). With 128-byte records from offset 128, the third is read
  // at 384.
  const auto length = static_cast<std::uint64_t>(buffer.size());
  auto offset = static_cast<std::uint64_t>(firstOffset);
  std::int64_t taken = 0;
  for (; taken < count; ++taken, offset += length) {
    OVERLAPPED at{};
    // The 64-bit offset goes to Windows in two halves: 0x100000080 becomes Offset 0x80 and
    // OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, &at)) {
      // A positioned read at or past the end fails with this code. The sink is then told 0 bytes,
      // and it decides whether to go on.
      if (::GetLastError() != ERROR_HANDLE_EOF) return {taken, lastHostError()};
      got = 0;
    }
    // Leaving here skips the loop's ++taken, so the record at which the sink stops is not counted.
    if (!sink.take(got)) break;
  }
  return {taken, {}};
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
      // A directory's handle is of the disk type too, so only the attributes tell it from a file.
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
      // FILE_TYPE_UNKNOWN stands both for a kind Windows cannot name and for a failed call; the
      // last error separates them.
      if (::GetLastError() != NO_ERROR) return {host::HandleKind::Other, lastHostError()};
      return {host::HandleKind::Other, {}};
  }
}

host::HostError WindowsFileSystem::close(host::Handle handle) {
  return ::CloseHandle(handleOf(handle)) ? host::HostError{} : lastHostError();
}

}  // namespace kestrl::windows

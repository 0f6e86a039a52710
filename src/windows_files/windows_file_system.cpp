/*
 * Finds, compares, lists, opens and reads files through Win32 calls, and opens them for rewriting
 * or appending. Files opened to read are plain handles that the caller passes back to read(),
 * readRecords() or length() and ends with close(); an append is instead an object that owns its
 * handle. resolvedPath() spells short names long and workingDirectory() goes through it, so both
 * give paths in one form. Where spelling is not enough, identityOf() names the file itself by its
 * volume and index.
 */
#include "windows_files/windows_file_system.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "windows/windows_errors.h"
#include "windows/windows_text.h"
#include "windows_files/windows_rewrite.h"

namespace kestrl::windows {

namespace {

// A file opened to be added to; closed when destroyed.
class WindowsAppending final : public host::Appending {
 public:
  // Takes over the handle: from here on this object alone closes it.
  explicit WindowsAppending(HANDLE file) : file_(file) {}
  // A failure to close cannot be told from here, so a caller who needs to know calls close()
  // first.
  ~WindowsAppending() override {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  }
  WindowsAppending(const WindowsAppending&) = delete;
  WindowsAppending& operator=(const WindowsAppending&) = delete;

  host::HostResult<std::size_t> write(std::span<const std::byte> bytes) override {
    DWORD taken = 0;
    // Makes one WriteFile call and gives the count it took. There is no position to set, since
    // openAppend() asks for append access alone and Windows then puts each write at the file's
    // end.
    if (!::WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &taken, nullptr)) {
      return {0, lastHostError()};
    }
    return {taken, {}};
  }
  host::HostError close() override {
    // The member is emptied before the result is known, so the destructor does not close the
    // handle a second time, even when this close fails.
    if (!::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE))) return lastHostError();
    return {};
  }

 private:
  HANDLE file_;
};

// `path` with its short names spelled long, or nothing when a component
// is not there.
std::optional<std::wstring> longPathOf(const std::wstring& path) {
  // The first call gives the size with the closing null, the second the length without it: 13,
  // then 12, for C:\longboard. Zero covers every failure, a directory that may not be read as well
  // as a missing component.
  const DWORD size = ::GetLongPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring spelled(size, L'\0');
  const DWORD length = ::GetLongPathNameW(path.c_str(), spelled.data(), size);
  // The path can change between the calls; a result that no longer fits is dropped, as the buffer
  // is then not filled.
  if (length == 0 || length >= size) return std::nullopt;
  spelled.resize(length);
  return spelled;
}

// The host path of `resolved`, the long form of widePath(`given`): without
// the \\?\ prefix when it was widePath's, not the caller's.
std::string unprefixed(std::string_view given, std::wstring resolved) {
  // Tests the path as given, through wideOf() and not widePath(), which may add the very prefix
  // looked for. A caller who wrote the prefix gets it back.
  if (!wideOf(given).starts_with(L"\\\\?\\")) {
    // This longer prefix has to be tried first, because the shorter one matches it too and would
    // leave UNC\server\share. Dropping its 8 characters and adding two backslashes turns
    // \\?\UNC\server\share into \\server\share.
    if (resolved.starts_with(L"\\\\?\\UNC\\")) {
      resolved = L"\\\\" + resolved.substr(8);
    } else if (resolved.starts_with(L"\\\\?\\")) {
      // Drops the 4 characters of the prefix: \\?\C:\board becomes C:\board.
      resolved = resolved.substr(4);
    }
  }
  return utf8Of(resolved);
}

}  // namespace

host::Handle WindowsFileSystem::adopt(HANDLE handle) {
  // The handle's value is carried as an integer of pointer size, so handleOf() gets back exactly
  // the same HANDLE.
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
  // When the long form cannot be had, resolvedPath() gives its argument back, so this step does
  // not fail.
  return {resolvedPath(utf8Of(path)), {}};
}

std::string WindowsFileSystem::resolvedPath(const std::string& path) {
  const auto spelled = longPathOf(widePath(path));
  // The caller's own text is returned when nothing was resolved, not the widened form, so no
  // prefix slips into it.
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
  // Failures are not told apart here: a caller learns only that there is no identity to compare.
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
  // The index is unique only within its volume, hence the serial number beside it. The halves join
  // into 64 bits: high 2 and low 5 give 0x200000005.
  return host::FileIdentity{
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

host::HostResult<host::PathKind> WindowsFileSystem::kindOf(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // The codes below mean that nothing is at the path and give Missing without an error. Any
    // other code gives Missing with one, so the error has to be checked first.
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_DRIVE || error == ERROR_DIRECTORY) {
      return {host::PathKind::Missing, {}};
    }
    return {host::PathKind::Missing, hostErrorFor(error)};
  }
  // The device test comes first, so that whatever carries that attribute is Other, whichever other
  // attributes it has.
  if (attributes & FILE_ATTRIBUTE_DEVICE) return {host::PathKind::Other, {}};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {host::PathKind::Directory, {}};
  return {host::PathKind::RegularFile, {}};
}

host::HostResult<std::vector<std::string>> WindowsFileSystem::listDirectory(
    const std::string& path) {
  // The prefix is decided before the two characters are added. That still fits: a path left
  // without one is under 248 characters, so the pattern stays below MAX_PATH.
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
    // The entries for the directory itself and its parent are left out; files and subdirectories
    // are both given, as bare names without the path.
    if (name != L"." && name != L"..") names.push_back(utf8Of(name));
  } while (::FindNextFileW(search, &found));
  // Read before FindClose can overwrite it. ERROR_NO_MORE_FILES is the normal end; with any other
  // code the names gathered so far are discarded.
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return {{}, hostErrorFor(error)};
  return {std::move(names), {}};
}

host::HostResult<host::Handle> WindowsFileSystem::openToRead(const std::string& path) {
  return openReading(path, OPEN_EXISTING);
}

host::HostResult<host::Handle> WindowsFileSystem::openOrCreate(const std::string& path) {
  // Creates a missing file empty and leaves the contents of one that is there; the handle still
  // gives read access only.
  return openReading(path, OPEN_ALWAYS);
}

host::HostResult<host::Handle> WindowsFileSystem::openReading(const std::string& path,
                                                              DWORD disposition) {
  // Kept in a variable because the path is needed again for the attribute query when the open
  // fails.
  const std::wstring wide = widePath(path);
  HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Windows refuses to open a directory as a file with "access denied".
    if (error == ERROR_ACCESS_DENIED) {
      const DWORD attributes = ::GetFileAttributesW(wide.c_str());
      // Access can also be denied on an ordinary file, so the attributes must confirm a directory;
      // otherwise the first error is reported.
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

host::HostResult<std::unique_ptr<host::Appending>> WindowsFileSystem::openAppend(
    const std::string& path) {
  const std::wstring wide = widePath(path);
  const host::HostError notRegular{host::HostFailure::NotRegularFile, "Not a file on a disk."};
  HANDLE handle = INVALID_HANDLE_VALUE;
  // The lambda is one try and leaves its handle outside for the code below. The error is read only
  // after the retries, so this relies on the last try's code still being in GetLastError().
  if (!retryWhileHeld([&] {
        handle = ::CreateFileW(wide.c_str(), FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle != INVALID_HANDLE_VALUE;
      })) {
    // Taken before the attribute query, whose own failure would replace it.
    const DWORD error = ::GetLastError();
    // Windows refuses to open a directory as a file with "access denied".
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return {{}, notRegular};
    }
    return {{}, hostErrorFor(error)};
  }
  // A device name such as NUL can open without trouble, so the kind is checked on the open handle.
  // No object owns the handle yet, which is why it is closed by hand.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return {{}, notRegular};
  }
  return {std::make_unique<WindowsAppending>(handle), {}};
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
  // A count below the buffer's size is no error, and 0 means that there is nothing more to read.
  return {got, {}};
}

host::HostResult<std::int64_t> WindowsFileSystem::readRecords(host::Handle handle,
                                                              std::span<std::byte> buffer,
                                                              std::int64_t firstOffset,
                                                              std::int64_t count,
                                                              host::RecordSink& sink) {
  // One positioned ReadFile per record, as on Linux.
  HANDLE file = handleOf(handle);
  // One record fills the buffer, and the offset moves on by that length whatever the read gave.
  // Record i, from 0, lies at firstOffset + i * length: with 256-byte records from 0, record 3 is
  // at 768.
  const auto length = static_cast<std::uint64_t>(buffer.size());
  auto offset = static_cast<std::uint64_t>(firstOffset);
  std::int64_t taken = 0;
  for (; taken < count; ++taken, offset += length) {
    OVERLAPPED at{};
    // OVERLAPPED holds the offset as two 32-bit halves, so records beyond 4 GiB are reached:
    // 0x180000000 is split into 0x80000000 and 1.
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, &at)) {
      if (::GetLastError() != ERROR_HANDLE_EOF) return {taken, lastHostError()};
      // Past the end the sink still gets its call, with 0 bytes, and the loop goes on until count
      // is reached or the sink declines.
      got = 0;
    }
    // A declined record is left out of the result, since the break passes over ++taken.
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
      BY_HANDLE_FILE_INFORMATION information{};
      // The type alone cannot tell a directory from a file, as both are on a disk; this call's
      // attributes do.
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
      // The unknown type is also what a failed GetFileType gives, and only a last error other than
      // NO_ERROR marks the failure.
      if (::GetLastError() != NO_ERROR) return {host::HandleKind::Other, lastHostError()};
      return {host::HandleKind::Other, {}};
  }
}

host::HostError WindowsFileSystem::close(host::Handle handle) {
  // The handle must not be used after this, for Windows may give the same value to the next thing
  // opened.
  return ::CloseHandle(handleOf(handle)) ? host::HostError{} : lastHostError();
}

}  // namespace kestrl::windows

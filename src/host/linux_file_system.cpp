/*
 * Carries out file operations as Linux system calls, giving either a value or the error that
 * lastHostError() builds from errno. That error has to be built right after the failing call,
 * since a later one may overwrite errno. open() yields the descriptor that the other handle
 * methods take until close() ends it. read() and write() move the position they share, while
 * readAt() brings its own offset. open(), the reads and write() repeat a call that a signal
 * interrupted.
 */
#include "host/linux_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/linux_errors.h"

namespace kestrl::host {

namespace {

bool isRegular(Handle handle) {
  struct stat status {};
  return ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

HostResult<std::string> LinuxFileSystem::workingDirectory() {
  // Of any length: a directory too deep for the host's calls is refused
  // when a file in it is opened.
  char* path = ::getcwd(nullptr, 0);
  if (path == nullptr) return {{}, lastHostError()};
  std::string owned(path);
  std::free(path);
  return {std::move(owned), {}};
}

HostResult<PathKind> LinuxFileSystem::kindOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    // A dangling link also ends up here, because stat follows links and gives ENOENT for the
    // absent target.
    if (errno == ENOENT || errno == ENOTDIR) return {PathKind::Missing, {}};
    return {PathKind::Missing, lastHostError()};
  }
  return {S_ISDIR(status.st_mode) ? PathKind::Directory : PathKind::Other, {}};
}

HostResult<std::vector<std::string>> LinuxFileSystem::listDirectory(const std::string& path) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return {{}, lastHostError()};
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view name = entry->d_name;
    // The copy is needed: `name` only views the entry, which the next readdir may overwrite.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(directory);
  return {std::move(names), {}};
}

HostResult<Handle> LinuxFileSystem::open(const std::string& path, Access access, bool create) {
  int flags = O_CLOEXEC | O_NOCTTY;
  switch (access) {
    case Access::ReadOnly:
      flags |= O_RDONLY;
      break;
    case Access::WriteOnly:
      flags |= O_WRONLY;
      break;
    case Access::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  if (create) flags |= O_CREAT;
  // A pipe opened for writing would wait for a reader: fail at once instead.
  if (access == Access::WriteOnly) flags |= O_NONBLOCK;
  for (;;) {
    // The mode counts only when O_CREAT makes the file, less the umask's bits: with umask 022 it
    // becomes 0644.
    const int handle = ::open(path.c_str(), flags, 0666);
    if (handle >= 0) {
      // Non-blocking was wanted for the open alone; left on, a write to a full pipe would fail
      // with EAGAIN instead of waiting.
      if (flags & O_NONBLOCK) ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
      return {handle, {}};
    }
    if (errno != EINTR) return {-1, lastHostError()};
  }
}

HostResult<std::size_t> LinuxFileSystem::read(Handle handle, std::span<std::byte> buffer) {
  for (;;) {
    const ssize_t got = ::read(handle, buffer.data(), buffer.size());
    if (got >= 0) return {static_cast<std::size_t>(got), {}};
    if (errno != EINTR) return {0, lastHostError()};
  }
}

HostResult<std::size_t> LinuxFileSystem::readAt(Handle handle, std::span<std::byte> buffer,
                                                std::int64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(handle, buffer.data(), buffer.size(), offset);
    if (got >= 0) return {static_cast<std::size_t>(got), {}};
    if (errno != EINTR) return {0, lastHostError()};
  }
}

HostResult<std::size_t> LinuxFileSystem::write(Handle handle, std::span<const std::byte> bytes) {
  // A disk file takes a block whole or says why not; whatever came before
  // an error counts as taken.
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    const ssize_t wrote = ::write(handle, bytes.data() + taken, bytes.size() - taken);
    if (wrote > 0) {
      taken += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else if (wrote < 0 && taken == 0) {
      return {0, lastHostError()};
    } else {
      break;
    }
  }
  // When 512 of 1024 bytes went through before the medium filled up, this gives 512 and no error,
  // so the caller has to compare the count with what it asked for.
  return {taken, {}};
}

HostError LinuxFileSystem::truncate(Handle handle) {
  // Pipes and devices have no length to cut.
  if (!isRegular(handle)) return {};
  if (::ftruncate(handle, 0) != 0) return lastHostError();
  // ftruncate leaves the position alone; without this seek, a write at old position 512 would put
  // 512 zero bytes before its data.
  if (::lseek(handle, 0, SEEK_SET) < 0) return lastHostError();
  return {};
}

HostResult<std::int64_t> LinuxFileSystem::length(Handle handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return {0, lastHostError()};
  return {static_cast<std::int64_t>(status.st_size), {}};
}

HostResult<HandleKind> LinuxFileSystem::kindOfHandle(Handle handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return {HandleKind::Other, lastHostError()};
  if (S_ISREG(status.st_mode)) return {HandleKind::RegularFile, {}};
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return {HandleKind::Pipe, {}};
  if (S_ISCHR(status.st_mode)) return {HandleKind::CharacterDevice, {}};
  if (S_ISDIR(status.st_mode)) return {HandleKind::Directory, {}};
  return {HandleKind::Other, {}};
}

HostError LinuxFileSystem::sync(Handle handle) {
  // fsync fails with EINVAL on a pipe or socket, so a handle that is no regular file succeeds here
  // without the call.
  if (!isRegular(handle)) return {};
  return ::fsync(handle) == 0 ? HostError{} : lastHostError();
}

HostError LinuxFileSystem::close(Handle handle) {
  // Linux frees the descriptor even when close reports EINTR.
  if (::close(handle) == 0 || errno == EINTR) return {};
  return lastHostError();
}

}  // namespace kestrl::host

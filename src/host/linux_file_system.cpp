#include "host/linux_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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
  if (path == nullptr) return {{}, errno};
  std::string owned(path);
  std::free(path);
  return {std::move(owned), 0};
}

HostResult<PathKind> LinuxFileSystem::kindOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {PathKind::Missing, 0};
    return {PathKind::Missing, errno};
  }
  return {S_ISDIR(status.st_mode) ? PathKind::Directory : PathKind::Other, 0};
}

HostResult<std::vector<std::string>> LinuxFileSystem::listDirectory(const std::string& path) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return {{}, errno};
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(directory);
  return {std::move(names), 0};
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
    const int handle = ::open(path.c_str(), flags, 0666);
    if (handle >= 0) {
      if (flags & O_NONBLOCK) ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
      return {handle, 0};
    }
    if (errno != EINTR) return {-1, errno};
  }
}

HostResult<std::size_t> LinuxFileSystem::read(Handle handle, std::span<std::byte> buffer) {
  for (;;) {
    const ssize_t got = ::read(handle, buffer.data(), buffer.size());
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

HostResult<std::size_t> LinuxFileSystem::readAt(Handle handle, std::span<std::byte> buffer,
                                                std::int64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(handle, buffer.data(), buffer.size(), offset);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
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
      return {0, errno};
    } else {
      break;
    }
  }
  return {taken, 0};
}

int LinuxFileSystem::truncate(Handle handle) {
  // Pipes and devices have no length to cut.
  if (!isRegular(handle)) return 0;
  if (::ftruncate(handle, 0) != 0) return errno;
  if (::lseek(handle, 0, SEEK_SET) < 0) return errno;
  return 0;
}

HostResult<std::int64_t> LinuxFileSystem::length(Handle handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return {0, errno};
  return {static_cast<std::int64_t>(status.st_size), 0};
}

HostResult<HandleKind> LinuxFileSystem::kindOfHandle(Handle handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return {HandleKind::Other, errno};
  if (S_ISREG(status.st_mode)) return {HandleKind::RegularFile, 0};
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return {HandleKind::Pipe, 0};
  if (S_ISCHR(status.st_mode)) return {HandleKind::CharacterDevice, 0};
  if (S_ISDIR(status.st_mode)) return {HandleKind::Directory, 0};
  return {HandleKind::Other, 0};
}

int LinuxFileSystem::sync(Handle handle) {
  if (!isRegular(handle)) return 0;
  return ::fsync(handle) == 0 ? 0 : errno;
}

int LinuxFileSystem::close(Handle handle) {
  // Linux frees the descriptor even when close reports EINTR.
  if (::close(handle) == 0 || errno == EINTR) return 0;
  return errno;
}

}  // namespace kestrl::host

#include "linux/linux_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "linux/linux_errors.h"
#include "linux/linux_signals.h"

namespace kestrl::linux {

// A user file may be longer than 2 GiB, and records are read by position:
// on 32-bit machines the build asks for 64-bit file offsets.
static_assert(sizeof(off_t) == 8, "file offsets of 64 bits (_FILE_OFFSET_BITS=64)");

namespace {

// An open descriptor, closed when it goes out of scope unless released.
class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset(other.release());
    return *this;
  }

  bool isOpen() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }
  // Gives the descriptor up to the caller, who closes it.
  int release() { return std::exchange(descriptor_, -1); }
  // Closes the descriptor held, if any, and holds `descriptor`.
  void reset(int descriptor = -1) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = descriptor;
  }

 private:
  int descriptor_;
};

bool isRegular(host::Handle handle) {
  struct stat status {};
  return ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
}

// A symbolic link further than this many links from the name is a loop.
constexpr int kMostLinks = 40;

std::pair<std::string, std::string> directoryAndName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The file that writing `path` anew replaces: `path`, or the file that the
// symbolic links it names lead to. A link is followed only when the running
// user or root owns it: a board directory that others may write to must not
// let them aim a rewrite by a more privileged user at any file.
host::HostResult<std::string> replacedFile(std::string path) {
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) return {std::move(path), {}};  // to be made
      return {{}, lastHostError()};
    }
    if (!S_ISLNK(status.st_mode)) return {std::move(path), {}};
    if (status.st_uid != ::geteuid() && status.st_uid != 0) {
      return {{}, {host::HostFailure::UnsafeLink, "Symbolic link owned by another user"}};
    }
    std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return {{}, lastHostError()};
    target.resize(static_cast<std::size_t>(length));
    path = target.starts_with('/') ? target : directoryAndName(path).first + "/" + target;
  }
  return {{}, hostErrorFor(ELOOP)};
}

// A name for a temporary beside `name` that a sysop knows for kestrl's.
std::string temporaryNameFor(const std::string& name) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6]{};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    const auto seed = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(std::time(nullptr));
    for (std::size_t i = 0; i < sizeof random; ++i) {
      random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
  }
  std::string temporary = name + ".kestrl-";
  for (unsigned char r : random) temporary += kLetters[r % (sizeof kLetters - 1)];
  return temporary;
}

}  // namespace

host::HostResult<std::string> LinuxFileSystem::workingDirectory() {
  // Of any length: a directory too deep for the host's calls is refused
  // when a file in it is opened.
  char* path = ::getcwd(nullptr, 0);
  if (path == nullptr) return {{}, lastHostError()};
  std::string owned(path);
  std::free(path);
  return {std::move(owned), {}};
}

std::string LinuxFileSystem::resolvedPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string owned(resolved);
  std::free(resolved);
  return owned;
}

host::HostResult<host::PathKind> LinuxFileSystem::kindOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {host::PathKind::Missing, {}};
    return {host::PathKind::Missing, lastHostError()};
  }
  if (S_ISDIR(status.st_mode)) return {host::PathKind::Directory, {}};
  return {S_ISREG(status.st_mode) ? host::PathKind::RegularFile : host::PathKind::Other, {}};
}

host::HostResult<std::vector<std::string>> LinuxFileSystem::listDirectory(const std::string& path) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return {{}, lastHostError()};
  std::vector<std::string> names;
  // readdir tells its end and its failure apart only by errno.
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(directory);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const host::HostError failure = errno != 0 ? lastHostError() : host::HostError{};
  ::closedir(directory);
  if (failure.failed()) return {{}, failure};
  return {std::move(names), {}};
}

host::HostResult<host::Handle> LinuxFileSystem::open(const std::string& path, host::Access access,
                                                     bool create) {
  int flags = O_CLOEXEC | O_NOCTTY;
  switch (access) {
    case host::Access::ReadOnly:
      flags |= O_RDONLY;
      break;
    case host::Access::WriteOnly:
      flags |= O_WRONLY;
      break;
    case host::Access::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  if (create) flags |= O_CREAT;
  for (;;) {
    const int handle = ::open(path.c_str(), flags, 0666);
    if (handle >= 0) return {handle, {}};
    if (errno != EINTR) return {-1, lastHostError()};
  }
}

host::HostResult<host::Rewrite> LinuxFileSystem::openRewrite(const std::string& path) {
  const auto target = replacedFile(path);
  if (!target.ok()) return {{}, target.error};
  const auto [directoryPath, name] = directoryAndName(target.value);
  Descriptor directory(::open(directoryPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!directory.isOpen()) return {{}, lastHostError()};
  PendingRewrite rewrite;
  rewrite.name = name;
  rewrite.directory = directory.get();

  struct stat old {};
  const bool exists = ::fstatat(directory.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return {{}, lastHostError()};
  // Opening the old file for writing (it is neither cut nor changed) asks the
  // host whether it may be written at all: a read-only file, a running
  // program's or one that another program holds is refused as before. A pipe
  // opened for writing would wait for a reader: it fails at once instead.
  Descriptor oldFile;
  if (exists) {
    oldFile.reset(::openat(directory.get(), name.c_str(),
                           O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!oldFile.isOpen()) return {{}, lastHostError()};
    ::fcntl(oldFile.get(), F_SETFL, ::fcntl(oldFile.get(), F_GETFL) & ~O_NONBLOCK);
    if (::fstat(oldFile.get(), &old) != 0) return {{}, lastHostError()};
  }
  // Devices, pipes and files with other names are written in place; so is a
  // file that may be written where its directory may not have files added.
  bool inPlace = exists && (!S_ISREG(old.st_mode) || old.st_nlink > 1);
  Descriptor file;
  if (!inPlace) {
    const auto created = createReplacement(rewrite);
    if (created.ok()) {
      file.reset(created.value);
      if (exists) {
        // The new file keeps the old one's owner, group and permissions,
        // where this process may give them.
        if (::fchown(file.get(), old.st_uid, old.st_gid) != 0) {
          [[maybe_unused]] const int groupOnly =
              ::fchown(file.get(), static_cast<uid_t>(-1), old.st_gid);
        }
        ::fchmod(file.get(), old.st_mode & 07777);
      }
    } else if (exists && created.error.failure == host::HostFailure::AccessRefused) {
      inPlace = true;
    } else {
      return {{}, created.error};
    }
  }
  if (inPlace) file = std::move(oldFile);
  rewrite.inPlace = inPlace;
  const host::Handle handle = file.get();
  rewrites_[handle] = std::move(rewrite);
  directory.release();
  file.release();
  return {{handle, inPlace}, {}};
}

host::HostResult<host::Handle> LinuxFileSystem::createReplacement(PendingRewrite& rewrite) {
  // An unnamed file, given a name only just before it replaces the old one,
  // so that a process killed while writing leaves nothing behind.
  const int unnamed = ::openat(rewrite.directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0) return {unnamed, {}};
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return {-1, lastHostError()};
  // The file system has no unnamed files: a named one, created new.
  for (int attempt = 0; attempt < 100; ++attempt) {
    rewrite.temporaryName = temporaryNameFor(rewrite.name);
    const int named =
        ::openat(rewrite.directory, rewrite.temporaryName.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (named >= 0) {
      setTemporaryUndo(rewrite.directory, rewrite.temporaryName);
      return {named, {}};
    }
    if (errno != EEXIST) break;
  }
  rewrite.temporaryName.clear();
  return {-1, lastHostError()};
}

host::HostError LinuxFileSystem::finishRewrite(host::Handle handle) {
  auto found = rewrites_.find(handle);
  if (found == rewrites_.end()) return close(handle);
  PendingRewrite rewrite = std::move(found->second);
  rewrites_.erase(found);
  const Descriptor directory(rewrite.directory);
  if (rewrite.inPlace) return close(handle);

  // No signal may come between naming the new file and putting it in place.
  HeldSignals held;
  auto drop = [&](host::HostError error) {
    if (!rewrite.temporaryName.empty())
      ::unlinkat(directory.get(), rewrite.temporaryName.c_str(), 0);
    clearTemporaryUndo();
    return error;
  };
  Descriptor file(handle);
  if (rewrite.temporaryName.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    for (int attempt = 0; attempt < 100 && rewrite.temporaryName.empty(); ++attempt) {
      const std::string name = temporaryNameFor(rewrite.name);
      if (::linkat(AT_FDCWD, self.c_str(), directory.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
          (errno == ENOENT &&
           ::linkat(handle, "", directory.get(), name.c_str(), AT_EMPTY_PATH) == 0)) {
        rewrite.temporaryName = name;
      } else if (errno != EEXIST) {
        return lastHostError();
      }
    }
    if (rewrite.temporaryName.empty()) return hostErrorFor(EEXIST);
  }
  if (const host::HostError closed = close(file.release()); closed.failed()) return drop(closed);
  if (::renameat(directory.get(), rewrite.temporaryName.c_str(), directory.get(),
                 rewrite.name.c_str()) != 0) {
    return drop(lastHostError());
  }
  clearTemporaryUndo();

  // The new name reaches the medium too.
  const Descriptor listing(::openat(directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.isOpen()) return {};
  if (::fsync(listing.get()) != 0 && errno != EINVAL) return lastHostError();
  return {};
}

void LinuxFileSystem::abandonRewrite(host::Handle handle) {
  ::close(handle);
  auto found = rewrites_.find(handle);
  if (found == rewrites_.end()) return;
  if (!found->second.temporaryName.empty()) {
    ::unlinkat(found->second.directory, found->second.temporaryName.c_str(), 0);
    clearTemporaryUndo();
  }
  ::close(found->second.directory);
  rewrites_.erase(found);
}

host::HostResult<std::size_t> LinuxFileSystem::read(host::Handle handle,
                                                    std::span<std::byte> buffer) {
  for (;;) {
    const ssize_t got = ::read(handle, buffer.data(), buffer.size());
    if (got >= 0) return {static_cast<std::size_t>(got), {}};
    if (errno != EINTR) return {0, lastHostError()};
  }
}

host::HostResult<std::size_t> LinuxFileSystem::readAt(host::Handle handle,
                                                      std::span<std::byte> buffer,
                                                      std::int64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(handle, buffer.data(), buffer.size(), offset);
    if (got >= 0) return {static_cast<std::size_t>(got), {}};
    if (errno != EINTR) return {0, lastHostError()};
  }
}

host::HostResult<std::int64_t> LinuxFileSystem::readRecords(host::Handle handle,
                                                            std::span<std::byte> buffer,
                                                            std::int64_t firstOffset,
                                                            std::int64_t count,
                                                            host::RecordSink& sink) {
  const auto length = static_cast<off_t>(buffer.size());
  off_t offset = firstOffset;
  std::int64_t taken = 0;
  for (; taken < count; ++taken, offset += length) {
    ssize_t got;
    do {
      got = ::pread(handle, buffer.data(), buffer.size(), offset);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return {taken, lastHostError()};
    if (!sink.take(static_cast<std::size_t>(got))) break;
  }
  return {taken, {}};
}

host::HostResult<std::size_t> LinuxFileSystem::write(host::Handle handle,
                                                     std::span<const std::byte> bytes) {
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
  return {taken, {}};
}

host::HostError LinuxFileSystem::truncate(host::Handle handle) {
  // Pipes and devices have no length to cut.
  if (!isRegular(handle)) return {};
  if (::ftruncate(handle, 0) != 0) return lastHostError();
  if (::lseek(handle, 0, SEEK_SET) < 0) return lastHostError();
  return {};
}

host::HostResult<std::int64_t> LinuxFileSystem::length(host::Handle handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return {0, lastHostError()};
  return {static_cast<std::int64_t>(status.st_size), {}};
}

host::HostResult<host::HandleKind> LinuxFileSystem::kindOfHandle(host::Handle handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return {host::HandleKind::Other, lastHostError()};
  if (S_ISREG(status.st_mode)) return {host::HandleKind::RegularFile, {}};
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return {host::HandleKind::Pipe, {}};
  if (S_ISCHR(status.st_mode)) return {host::HandleKind::CharacterDevice, {}};
  if (S_ISDIR(status.st_mode)) return {host::HandleKind::Directory, {}};
  return {host::HandleKind::Other, {}};
}

host::HostError LinuxFileSystem::sync(host::Handle handle) {
  if (!isRegular(handle)) return {};
  return ::fsync(handle) == 0 ? host::HostError{} : lastHostError();
}

host::HostError LinuxFileSystem::close(host::Handle handle) {
  // Linux frees the descriptor even when close reports EINTR.
  if (::close(handle) == 0 || errno == EINTR) return {};
  return lastHostError();
}

}  // namespace kestrl::linux

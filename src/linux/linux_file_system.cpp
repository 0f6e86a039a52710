#include "linux/linux_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "linux/descriptor.h"
#include "linux/linux_errors.h"
#include "linux/linux_signals.h"

namespace kestrl::linux {

// A user file may be longer than 2 GiB, and records are read by position:
// on 32-bit machines the build asks for 64-bit file offsets.
static_assert(sizeof(off_t) == 8, "file offsets of 64 bits (_FILE_OFFSET_BITS=64)");

namespace {

// A descriptor as the seam carries it, and back.
host::Handle handleOf(int descriptor) { return host::Handle(descriptor); }
int descriptorOf(host::Handle handle) { return static_cast<int>(handle.value()); }

// Whether a file system is the kernel's own: /proc or /sys.
bool isKernel(const struct statfs& medium) {
  return medium.f_type == PROC_SUPER_MAGIC || medium.f_type == SYSFS_MAGIC;
}

bool isRegular(int handle) {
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

// Whether a symbolic link could only have been planted by someone the
// running user trusts: its owner is the running user or root, or the owner
// of a directory that no one else may write to, which holds it.
bool trustedLink(const struct stat& link, const struct stat& directory) {
  const uid_t self = ::geteuid();
  if (link.st_uid == self || link.st_uid == 0) return true;
  return link.st_uid == directory.st_uid && (directory.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// `path` with its symbolic links resolved, each of them, on the way or at
// the end, checked by trustedLink (else UnsafeLink): a board directory that
// others may write to must not let them aim a run by a more privileged user
// at another file. What is missing stays as it is given (to be made).
host::HostResult<std::string> resolvedTrusted(const std::string& path) {
  std::vector<std::string> pending;  // components still to walk, last first
  auto push = [&pending](std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('/', start);
      if (end == std::string_view::npos) end = text.size();
      if (end > start) parts.emplace_back(text.substr(start, end - start));
      start = end + 1;
    }
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
  };
  push(path);
  std::string resolved;
  int links = 0;
  bool missing = false;
  while (!pending.empty()) {
    std::string component = std::move(pending.back());
    pending.pop_back();
    if (component == ".") continue;
    if (component == "..") {
      const std::size_t slash = resolved.rfind('/');
      resolved.erase(slash == std::string::npos ? 0 : slash);
      continue;
    }
    const std::string next = resolved + "/" + component;
    struct stat status {};
    if (missing || ::lstat(next.c_str(), &status) != 0) {
      if (!missing && errno != ENOENT && errno != ENOTDIR) return {{}, lastHostError()};
      missing = true;
      resolved = next;
      continue;
    }
    if (!S_ISLNK(status.st_mode)) {
      resolved = next;
      continue;
    }
    struct stat directory {};
    if (::stat(resolved.empty() ? "/" : resolved.c_str(), &directory) != 0) {
      return {{}, lastHostError()};
    }
    if (!trustedLink(status, directory)) {
      return {{}, {host::HostFailure::UnsafeLink, "Symbolic link owned by another user"}};
    }
    if (++links > kMostLinks) return {{}, hostErrorFor(ELOOP)};
    std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
    if (length < 0) return {{}, lastHostError()};
    target.resize(static_cast<std::size_t>(length));
    if (target.starts_with('/')) resolved.clear();
    push(target);
  }
  return {resolved.empty() ? "/" : resolved, {}};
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

std::optional<host::FileIdentity> LinuxFileSystem::identityOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return host::FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                            static_cast<std::uint64_t>(status.st_ino)};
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

host::HostResult<host::Handle> LinuxFileSystem::openToRead(const std::string& path) {
  return openReading(path, false);
}

host::HostResult<host::Handle> LinuxFileSystem::openOrCreate(const std::string& path) {
  return openReading(path, true);
}

host::HostResult<host::Handle> LinuxFileSystem::openReading(const std::string& path, bool create) {
  const auto resolved = resolvedTrusted(path);
  if (!resolved.ok()) return {{}, resolved.error};
  int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_RDONLY;
  // A device is refused before it is opened for reading (opening some has
  // effects). A file to be read by position (`create`) is opened without
  // waiting, so that a pipe put in its place is found on the open handle
  // rather than waited on; so is anything but a pipe that is there now (a
  // configuration that is a pipe waits for its writer). A missing file is
  // created new, never through a link put in its place.
  struct stat status {};
  if (::stat(resolved.value.c_str(), &status) == 0) {
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISSOCK(status.st_mode)) {
      return {{}, {host::HostFailure::NotRegularFile, "Not a regular file"}};
    }
    if (create || !S_ISFIFO(status.st_mode)) flags |= O_NONBLOCK;
  } else {
    flags |= O_NONBLOCK;
  }
  // A name that is taken between the two opens is opened as it is then,
  // once more; a link put in its place is refused (ELOOP).
  for (int attempts = 0;; ++attempts) {
    int handle = ::open(resolved.value.c_str(), flags);
    if (handle < 0 && errno == ENOENT && create) {
      handle = ::open(resolved.value.c_str(), flags | O_CREAT | O_EXCL, 0666);
      if (handle < 0 && errno == EEXIST && attempts < 2) continue;
    }
    if (handle >= 0) {
      if ((flags & O_NONBLOCK) != 0) {
        ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
      }
      return {handleOf(handle), {}};
    }
    if (errno == ELOOP) return {{}, {host::HostFailure::UnsafeLink, "Symbolic link put in place"}};
    if (errno != EINTR) return {{}, lastHostError()};
  }
}

host::HostResult<host::Rewrite> LinuxFileSystem::openRewrite(const std::string& path) {
  const auto target = resolvedTrusted(path);
  if (!target.ok()) return {{}, target.error};
  const auto [directoryPath, name] = directoryAndName(target.value);
  Descriptor directory(::open(directoryPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!directory.isOpen()) return {{}, lastHostError()};
  // The kernel's own files take no screen (some of them act on what is
  // written: /proc/sysrq-trigger), whoever runs it.
  if (struct statfs medium{}; ::fstatfs(directory.get(), &medium) == 0 && isKernel(medium)) {
    return {{}, hostErrorFor(EACCES)};
  }
  PendingRewrite rewrite;
  rewrite.name = name;
  rewrite.directory = directory.get();
  // The file to be written, and the directory with it, are kept until the
  // rewrite is finished or abandoned.
  auto keep = [&](Descriptor& file, bool inPlace) -> host::HostResult<host::Rewrite> {
    rewrite.inPlace = inPlace;
    const int handle = file.release();
    rewrites_[handle] = std::move(rewrite);
    directory.release();
    return {{handleOf(handle), inPlace}, {}};
  };

  struct stat old {};
  const bool exists = ::fstatat(rewrite.directory, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return {{}, lastHostError()};
  rewrite.existed = exists;
  if (exists) {
    // Opening the old file for writing (it is neither cut nor changed) asks
    // the host whether it may be written at all: a read-only file, a running
    // program's or one that another program holds is refused as before.
    const auto opened = openOld(rewrite, old);
    if (!opened.ok()) return {{}, opened.error};
    Descriptor oldFile(opened.value);
    // A file with other names is written in place, but only the running
    // user's own: another's may be a link to any file.
    if (S_ISREG(old.st_mode) && old.st_nlink > 1 && old.st_uid != ::geteuid()) {
      return {{}, {host::HostFailure::UnsafeLink, "File with several links owned by another user"}};
    }
    // Devices, pipes and files with other names are written in place.
    if (!S_ISREG(old.st_mode) || old.st_nlink > 1 ||
        mustWriteInPlace(rewrite.directory, name, old)) {
      return keep(oldFile, true);
    }
    // What the new file takes over is read while the old one is open; then
    // it is closed, so that the run needs few descriptors at once.
    rewrite.oldDevice = old.st_dev;
    rewrite.oldInode = old.st_ino;
    const auto attributes = readAttributes(oldFile.get());
    // Attributes that cannot be read cannot be taken over either.
    if (!attributes.ok()) return keep(oldFile, true);
    oldFile.reset();
    rewrite.attributes = attributes.value;
  }
  int refusal = 0;
  auto created = createReplacement(rewrite, exists ? 0600 : 0666, refusal);
  if (created.ok() && exists && !takeOver(created.value, old, rewrite.attributes)) {
    // The new file could not be given the old one's owner, group,
    // permissions or access lists: it would change who may read the screen.
    dropReplacement(rewrite, created.value);
    created = {-1, hostErrorFor(EPERM)};
    refusal = EPERM;
  }
  if (created.ok()) {
    Descriptor file(created.value);
    return keep(file, false);
  }
  if (!refusesReplace(refusal)) return {{}, created.error};
  // The directory refuses the new file: the file itself is written, as
  // before the screen was replaced whole.
  const auto opened = exists ? openOld(rewrite, old) : createInPlace(rewrite);
  if (!opened.ok()) return {{}, opened.error};
  Descriptor file(opened.value);
  return keep(file, true);
}

namespace {

bool onKernelFileSystem(const std::string& path, long& type) {
  struct statfs medium {};
  if (::statfs(path.c_str(), &medium) != 0 || !isKernel(medium)) return false;
  type = static_cast<long>(medium.f_type);
  return true;
}

// What creating a file in `directory` would meet: /proc creates nothing
// (ENOENT), /sys lets no one (EACCES); elsewhere the directory's
// permissions.
host::HostError probeNewFileIn(const std::string& directory) {
  if (long type = 0; onKernelFileSystem(directory, type)) {
    return hostErrorFor(type == PROC_SUPER_MAGIC ? ENOENT : EACCES);
  }
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return lastHostError();
  }
  return {};
}

}  // namespace

host::HostError LinuxFileSystem::probeCreate(const std::string& path) {
  const auto resolved = resolvedTrusted(path);
  if (!resolved.ok()) return resolved.error;
  return probeNewFileIn(directoryAndName(resolved.value).first);
}

host::HostError LinuxFileSystem::probeRewrite(const std::string& path) {
  const auto resolved = resolvedTrusted(path);
  if (!resolved.ok()) return resolved.error;
  // As openRewrite refuses them.
  if (long type = 0; onKernelFileSystem(directoryAndName(resolved.value).first, type)) {
    return hostErrorFor(EACCES);
  }
  struct stat status {};
  if (::lstat(resolved.value.c_str(), &status) != 0) {
    if (errno != ENOENT) return lastHostError();
    // A new file in place, or a new one beside it: the directory must take it.
    return probeNewFileIn(directoryAndName(resolved.value).first);
  }
  if (S_ISREG(status.st_mode) && status.st_nlink > 1 && status.st_uid != ::geteuid()) {
    return {host::HostFailure::UnsafeLink, "File with several links owned by another user"};
  }
  // A pipe with no reader is found by opening it without waiting: that
  // creates and writes nothing. Devices are not opened (that has effects).
  if (S_ISFIFO(status.st_mode)) {
    const int handle =
        ::open(resolved.value.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) return lastHostError();
    ::close(handle);
    return {};
  }
  if (S_ISREG(status.st_mode) &&
      ::faccessat(AT_FDCWD, resolved.value.c_str(), W_OK, AT_EACCESS) != 0) {
    return lastHostError();
  }
  // The permissions let root write an append-only file; opening it to
  // write it anew does not.
  struct statx attributes {};
  if (S_ISREG(status.st_mode) &&
      ::statx(AT_FDCWD, resolved.value.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS,
              &attributes) == 0 &&
      (attributes.stx_attributes & attributes.stx_attributes_mask &
       (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0) {
    return hostErrorFor(EPERM);
  }
  return {};
}

host::HostError LinuxFileSystem::finishRewrite(host::Handle rewriteHandle) {
  const int handle = descriptorOf(rewriteHandle);
  auto found = rewrites_.find(handle);
  if (found == rewrites_.end()) return close(rewriteHandle);
  PendingRewrite rewrite = std::move(found->second);
  rewrites_.erase(found);
  return finishReplace(rewrite, handle);
}

PendingRewrite* LinuxFileSystem::inPlaceRewrite(host::Handle handle) {
  if (rewrites_.empty()) return nullptr;
  const auto found = rewrites_.find(descriptorOf(handle));
  return found != rewrites_.end() && found->second.inPlace ? &found->second : nullptr;
}

void LinuxFileSystem::abandonRewrite(host::Handle rewriteHandle) {
  const int handle = descriptorOf(rewriteHandle);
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

host::HostResult<std::size_t> LinuxFileSystem::read(host::Handle file,
                                                    std::span<std::byte> buffer) {
  const int handle = descriptorOf(file);
  for (;;) {
    const ssize_t got = ::read(handle, buffer.data(), buffer.size());
    if (got >= 0) return {static_cast<std::size_t>(got), {}};
    if (errno != EINTR) return {0, lastHostError()};
  }
}

host::HostResult<std::int64_t> LinuxFileSystem::readRecords(host::Handle file,
                                                            std::span<std::byte> buffer,
                                                            std::int64_t firstOffset,
                                                            std::int64_t count,
                                                            host::RecordSink& sink) {
  const int handle = descriptorOf(file);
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

host::HostResult<std::size_t> LinuxFileSystem::write(host::Handle file,
                                                     std::span<const std::byte> bytes) {
  if (PendingRewrite* rewrite = inPlaceRewrite(file)) {
    rewrite->screen.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    rewrite->replacing = true;
    return {bytes.size(), {}};
  }
  const int handle = descriptorOf(file);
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

host::HostError LinuxFileSystem::truncate(host::Handle file) {
  if (PendingRewrite* rewrite = inPlaceRewrite(file)) {
    rewrite->screen.clear();
    rewrite->replacing = true;
    return {};
  }
  const int handle = descriptorOf(file);
  // Pipes and devices have no length to cut.
  if (!isRegular(handle)) return {};
  if (::ftruncate(handle, 0) != 0) return lastHostError();
  if (::lseek(handle, 0, SEEK_SET) < 0) return lastHostError();
  return {};
}

host::HostResult<std::int64_t> LinuxFileSystem::length(host::Handle file) {
  const int handle = descriptorOf(file);
  struct stat status {};
  if (::fstat(handle, &status) != 0) return {0, lastHostError()};
  return {static_cast<std::int64_t>(status.st_size), {}};
}

host::HostResult<host::HandleKind> LinuxFileSystem::kindOfHandle(host::Handle file) {
  const int handle = descriptorOf(file);
  struct stat status {};
  if (::fstat(handle, &status) != 0) return {host::HandleKind::Other, lastHostError()};
  if (S_ISREG(status.st_mode)) return {host::HandleKind::RegularFile, {}};
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return {host::HandleKind::Pipe, {}};
  if (S_ISCHR(status.st_mode)) return {host::HandleKind::CharacterDevice, {}};
  if (S_ISDIR(status.st_mode)) return {host::HandleKind::Directory, {}};
  return {host::HandleKind::Other, {}};
}

host::HostError LinuxFileSystem::sync(host::Handle file) {
  // A file written in place is pushed to the medium when it gets its bytes.
  if (inPlaceRewrite(file) != nullptr) return {};
  const int handle = descriptorOf(file);
  if (!isRegular(handle)) return {};
  return ::fsync(handle) == 0 ? host::HostError{} : lastHostError();
}

host::HostError LinuxFileSystem::close(host::Handle file) {
  const int handle = descriptorOf(file);
  // Linux frees the descriptor even when close reports EINTR.
  if (::close(handle) == 0 || errno == EINTR) return {};
  return lastHostError();
}

}  // namespace kestrl::linux

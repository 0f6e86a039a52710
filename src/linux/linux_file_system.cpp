#include "linux/linux_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "linux/board_directory.h"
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

// The kind of kernel file system that the held `directory` is on, if any.
bool onKernelFileSystem(int directory, long& type) {
  struct statfs medium {};
  if (::fstatfs(directory, &medium) != 0 || !isKernel(medium)) return false;
  type = static_cast<long>(medium.f_type);
  return true;
}

// Whether the held `directory` is on a medium mounted read-only (a
// sandbox's read-only view of it too): the kernel refuses a new file there
// (EROFS) before it looks at the directory's permissions.
bool onReadOnlyMedium(int directory) {
  struct statvfs medium {};
  return ::fstatvfs(directory, &medium) == 0 && (medium.f_flag & ST_RDONLY) != 0;
}

// What creating a file in the held `directory` would meet: /proc creates
// nothing (ENOENT), /sys lets no one (EACCES), whether or not it is
// mounted read-only; a read-only medium, then the directory's permissions.
host::HostError probeNewFileIn(int directory) {
  if (long type = 0; onKernelFileSystem(directory, type)) {
    return hostErrorFor(type == PROC_SUPER_MAGIC ? ENOENT : EACCES);
  }
  if (onReadOnlyMedium(directory)) return hostErrorFor(EROFS);
  if (::faccessat(directory, ".", W_OK | X_OK, AT_EACCESS) != 0) return lastHostError();
  return {};
}

bool isRegular(int handle) {
  struct stat status {};
  return ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
}

// A file with other hard links may be any file of the same file system
// that the one who made the link could not write: it is written in place
// only by a user other than root, and only when it is that user's own.
host::HostError refusedHardLink(const struct stat& file) {
  if (!S_ISREG(file.st_mode) || file.st_nlink <= 1) return {};
  if (::geteuid() == 0) return {host::HostFailure::UnsafeLink, "File with several links"};
  if (file.st_uid != ::geteuid()) {
    return {host::HostFailure::UnsafeLink, "File with several links owned by another user"};
  }
  return {};
}

}  // namespace

LinuxFileSystem::AtPath LinuxFileSystem::atPath(const std::string& path) {
  if (const auto below = board_.below(path)) {
    return {board_.descriptor(), below->empty() ? std::string(".") : std::string(*below)};
  }
  return {AT_FDCWD, path};
}

host::HostResult<TrustedPlace> LinuxFileSystem::walk(const std::string& path, WalkFor purpose) {
  if (const auto below = board_.below(path)) {
    return walkTrusted(board_.descriptor(), board_.path().value, *below, purpose);
  }
  return walkTrusted(path, purpose);
}

host::HostResult<std::string> LinuxFileSystem::workingDirectory() { return board_.path(); }

std::string LinuxFileSystem::resolvedPath(const std::string& path) {
  const auto place = walk(path);
  return place.ok() ? place.value.path() : path;
}

std::optional<host::FileIdentity> LinuxFileSystem::identityOf(const std::string& path) {
  const AtPath at = atPath(path);
  struct stat status {};
  if (::fstatat(at.directory, at.name.c_str(), &status, 0) != 0) return std::nullopt;
  return host::FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                            static_cast<std::uint64_t>(status.st_ino)};
}

host::HostResult<host::PathKind> LinuxFileSystem::kindOf(const std::string& path) {
  const AtPath at = atPath(path);
  struct stat status {};
  if (::fstatat(at.directory, at.name.c_str(), &status, 0) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {host::PathKind::Missing, {}};
    return {host::PathKind::Missing, lastHostError()};
  }
  if (S_ISDIR(status.st_mode)) return {host::PathKind::Directory, {}};
  return {S_ISREG(status.st_mode) ? host::PathKind::RegularFile : host::PathKind::Other, {}};
}

host::HostResult<std::vector<std::string>> LinuxFileSystem::listDirectory(const std::string& path) {
  const AtPath at = atPath(path);
  const int opened = ::openat(at.directory, at.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return {{}, lastHostError()};
  DIR* directory = ::fdopendir(opened);
  if (directory == nullptr) {
    const host::HostError failure = lastHostError();
    ::close(opened);
    return {{}, failure};
  }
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
  // Nothing is waited on: a file to be read that is a pipe is found on the
  // open descriptor (what is read, whatever the name holds since), as a
  // device is refused before it is opened (opening some has effects). A
  // missing file is created new, never through a link put in its place; a
  // name taken between the two opens is walked once more.
  if (const auto below = board_.below(path); below && !create) {
    if (const int held = board_.takeConfiguration(*below); held >= 0) return {handleOf(held), {}};
  }
  const int flags = O_RDONLY | O_NONBLOCK;
  for (int attempts = 0;; ++attempts) {
    const auto place = walk(path);
    if (!place.ok()) return {{}, place.error};
    const struct stat& seen = place.value.status();
    if (place.value.exists() &&
        (S_ISCHR(seen.st_mode) || S_ISBLK(seen.st_mode) || S_ISSOCK(seen.st_mode))) {
      return {{}, {host::HostFailure::NotRegularFile, "Not a regular file"}};
    }
    auto opened = openTrusted(place.value, flags);
    if (!opened.ok() && opened.error.failure == host::HostFailure::NotFound && create) {
      // Nothing is created in /proc or /sys, read-only or not: the
      // refusal the check foresees.
      if (long type = 0; onKernelFileSystem(place.value.directory(), type)) {
        return {{}, probeNewFileIn(place.value.directory())};
      }
      opened = openTrusted(place.value, flags | O_CREAT | O_EXCL, 0666);
      if (!opened.ok() && errno == EEXIST && attempts < 2) continue;
    }
    if (!opened.ok()) return {{}, opened.error};
    ::fcntl(opened.value, F_SETFL, ::fcntl(opened.value, F_GETFL) & ~O_NONBLOCK);
    return {handleOf(opened.value), {}};
  }
}

host::HostResult<host::Rewrite> LinuxFileSystem::openRewrite(const std::string& path) {
  // The file's directory is reached by descriptors and held from here on:
  // every later call is made from it.
  auto place = walk(path, WalkFor::Writing);
  if (!place.ok()) return {{}, place.error};
  const std::string name = place.value.name();
  PendingRewrite rewrite;
  rewrite.name = name;
  rewrite.ownsDirectory = place.value.ownsDirectory();
  rewrite.directory = place.value.releaseDirectory();
  // Closed here when the rewrite is not kept, if it is the walk's own.
  Descriptor directory(rewrite.ownsDirectory ? rewrite.directory : -1);
  // The kernel's own files take no screen (some of them act on what is
  // written: /proc/sysrq-trigger), whoever runs it.
  if (struct statfs medium{}; ::fstatfs(rewrite.directory, &medium) == 0 && isKernel(medium)) {
    return {{}, hostErrorFor(EACCES)};
  }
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
    if (const host::HostError refused = refusedHardLink(old); refused.failed()) {
      return {{}, refused};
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

host::HostError LinuxFileSystem::probeCreate(const std::string& path) {
  const auto place = walk(path);
  if (!place.ok()) return place.error;
  return probeNewFileIn(place.value.directory());
}

host::HostError LinuxFileSystem::probeRewrite(const std::string& path) {
  const auto place = walk(path, WalkFor::Writing);
  if (!place.ok()) return place.error;
  const TrustedPlace& found = place.value;
  // As openRewrite refuses them.
  if (long type = 0; onKernelFileSystem(found.directory(), type)) return hostErrorFor(EACCES);
  // A new file in place, or a new one beside it: the directory must take it.
  if (!found.exists()) return probeNewFileIn(found.directory());
  const struct stat& status = found.status();
  if (const host::HostError refused = refusedHardLink(status); refused.failed()) return refused;
  // A pipe with no reader is found by opening it without waiting: that
  // creates and writes nothing. Devices are not opened (that has effects).
  if (S_ISFIFO(status.st_mode)) {
    const auto opened = openTrusted(found, O_WRONLY | O_NONBLOCK);
    if (!opened.ok()) return opened.error;
    ::close(opened.value);
    return {};
  }
  if (S_ISREG(status.st_mode) &&
      ::faccessat(found.directory(), found.name().c_str(), W_OK, AT_EACCESS) != 0) {
    return lastHostError();
  }
  // The permissions let root write an append-only file; opening it to
  // write it anew does not.
  struct statx attributes {};
  if (S_ISREG(status.st_mode) &&
      ::statx(found.directory(), found.name().c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS,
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
  if (found->second.ownsDirectory) ::close(found->second.directory);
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

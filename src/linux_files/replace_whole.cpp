#include "linux_files/replace_whole.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <span>
#include <string_view>

#include "linux/descriptor.h"
#include "linux/linux_errors.h"
#include "linux/linux_signals.h"
#include "linux_board/trusted_path.h"
#include "linux_files/in_place_write.h"

namespace kestrl::linux {

namespace {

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

// A temporary left by a run killed at the wrong moment is this old before
// the next run removes it.
constexpr std::time_t kStaleSeconds = 300;

bool isTemporaryName(std::string_view entry, std::string_view prefix) {
  if (entry.size() != prefix.size() + 6 || !entry.starts_with(prefix)) return false;
  for (char c : entry.substr(prefix.size())) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

host::HostError closeReporting(int handle) {
  // Linux frees the descriptor even when close reports EINTR.
  if (::close(handle) == 0 || errno == EINTR) return {};
  return lastHostError();
}

// Whether two lists hold the same attributes with the same values, in
// whatever order the file system lists them.
bool sameAttributes(Attributes one, Attributes other) {
  std::sort(one.begin(), one.end());
  std::sort(other.begin(), other.end());
  return one == other;
}

bool isKernel(const struct statfs& medium) {
  return medium.f_type == PROC_SUPER_MAGIC || medium.f_type == SYSFS_MAGIC;
}

// Whether the held `directory` is on a medium mounted read-only (a
// sandbox's read-only view of it too): the kernel refuses a new file there
// (EROFS) before it looks at the directory's permissions.
bool onReadOnlyMedium(int directory) {
  struct statvfs medium {};
  return ::fstatvfs(directory, &medium) == 0 && (medium.f_flag & ST_RDONLY) != 0;
}

// Whether the host's refusal `code` of a new file's name, of linking it or
// of the rename over the old one is one that writing in place gets round.
bool refusesReplace(int code) {
  switch (code) {
    case EPERM:
    case EACCES:
    case EBUSY:
    case EXDEV:
    case EEXIST:
    case ENAMETOOLONG:
    case EINVAL:
    case EMLINK:
      return true;
    default:
      return false;
  }
}

// Whether the old file must be written in place though it could be
// replaced: a mount point, another user's file in a sticky directory, a
// directory that takes no names away.
// A mount point is a file handed into a container.
bool mustWriteInPlace(int directory, const std::string& name, const struct stat& old) {
  struct stat place {};
  if (::fstat(directory, &place) != 0) return true;
  if ((place.st_mode & S_ISVTX) != 0 && old.st_uid != ::geteuid()) return true;
  if (place.st_dev != old.st_dev) return true;
  struct statx file {};
  if (::statx(directory, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &file) == 0 &&
      (file.stx_attributes & file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return true;
  }
  struct statx self {};
  if (::statx(directory, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &self) == 0 &&
      (self.stx_attributes & self.stx_attributes_mask &
       (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0) {
    return true;
  }
  return false;
}

// The extended attributes of the file, its access list among them, but the
// security labels; none where the file system has none.
host::HostResult<Attributes> readAttributes(int handle) {
  // The security labels are the system's own to give.
  Attributes attributes;
  ssize_t size = ::flistxattr(handle, nullptr, 0);
  if (size < 0) {
    if (errno == ENOTSUP) return {{}, {}};
    return {{}, lastHostError()};
  }
  if (size == 0) return {{}, {}};
  std::string names(static_cast<std::size_t>(size), '\0');
  size = ::flistxattr(handle, names.data(), names.size());
  if (size < 0) return {{}, lastHostError()};
  names.resize(static_cast<std::size_t>(size));
  for (std::size_t at = 0; at < names.size();) {
    const std::string attribute = names.c_str() + at;
    at += attribute.size() + 1;
    if (attribute.empty() || attribute.starts_with("security.")) continue;
    const ssize_t length = ::fgetxattr(handle, attribute.c_str(), nullptr, 0);
    if (length < 0) return {{}, lastHostError()};
    std::string value(static_cast<std::size_t>(length), '\0');
    const ssize_t got = ::fgetxattr(handle, attribute.c_str(), value.data(), value.size());
    if (got < 0) return {{}, lastHostError()};
    value.resize(static_cast<std::size_t>(got));
    attributes.emplace_back(attribute, std::move(value));
  }
  return {std::move(attributes), {}};
}

// Gives the new file the old one's owner, group, permissions and
// `attributes`; false when it does not end with all of them.
bool takeOver(int handle, const struct stat& old, const Attributes& attributes) {
  // The owner and group first (a change of owner clears the set-ID bits),
  // then what the new file got that the old one has not (an access list
  // inherited from the directory's default one), then the permissions, then
  // the old one's attributes, its access list among them, which sets the
  // group's bits to its mask as the old file has them. Then all is compared:
  // a new file that differs would let other users read it, or lock out
  // those allowed.
  struct stat made {};
  if (::fstat(handle, &made) != 0) return false;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(handle, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  const auto inherited = readAttributes(handle);
  if (!inherited.ok()) return false;
  for (const auto& inheritedOne : inherited.value) {
    const std::string& attribute = inheritedOne.first;
    const bool kept = std::any_of(attributes.begin(), attributes.end(),
                                  [&](const auto& given) { return given.first == attribute; });
    if (!kept && ::fremovexattr(handle, attribute.c_str()) != 0) return false;
  }
  if (::fstat(handle, &made) != 0) return false;
  if ((made.st_mode & 07777) != (old.st_mode & 07777) &&
      ::fchmod(handle, old.st_mode & 07777) != 0) {
    return false;
  }
  for (const auto& [attribute, value] : attributes) {
    if (::fsetxattr(handle, attribute.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  const auto now = readAttributes(handle);
  if (!now.ok() || !sameAttributes(now.value, attributes)) return false;
  if (::fstat(handle, &made) != 0) return false;
  return made.st_uid == old.st_uid && made.st_gid == old.st_gid &&
         (made.st_mode & 07777) == (old.st_mode & 07777);
}

}  // namespace

host::HostError refusedHardLink(const struct stat& file) {
  if (!S_ISREG(file.st_mode) || file.st_nlink <= 1) return {};
  if (::geteuid() == 0) return {host::HostFailure::UnsafeLink, "File with several links"};
  if (file.st_uid != ::geteuid()) {
    return {host::HostFailure::UnsafeLink, "File with several links owned by another user"};
  }
  return {};
}

bool onKernelFileSystem(int directory, long& type) {
  struct statfs medium {};
  if (::fstatfs(directory, &medium) != 0 || !isKernel(medium)) return false;
  type = static_cast<long>(medium.f_type);
  return true;
}

host::HostError probeNewFileIn(int directory) {
  if (long type = 0; onKernelFileSystem(directory, type)) {
    return hostErrorFor(type == PROC_SUPER_MAGIC ? ENOENT : EACCES);
  }
  if (onReadOnlyMedium(directory)) return hostErrorFor(EROFS);
  if (::faccessat(directory, ".", W_OK | X_OK, AT_EACCESS) != 0) return lastHostError();
  return {};
}

host::HostResult<std::unique_ptr<host::Rewrite>> LinuxRewrite::open(TrustedPlace place) {
  std::unique_ptr<LinuxRewrite> rewrite(new LinuxRewrite(std::move(place)));
  const int directory = rewrite->place_.directory();
  // The kernel's own files take no screen (some of them act on what is
  // written: /proc/sysrq-trigger), whoever runs it.
  if (long type = 0; onKernelFileSystem(directory, type)) return {{}, hostErrorFor(EACCES)};
  // The file to be written, and the directory with it, are kept until the
  // rewrite is finished or abandoned.
  auto keep = [&](int file, bool inPlace) -> host::HostResult<std::unique_ptr<host::Rewrite>> {
    rewrite->file_.reset(file);
    rewrite->inPlace_ = inPlace;
    return {std::move(rewrite), {}};
  };

  struct stat old {};
  const bool exists =
      ::fstatat(directory, rewrite->place_.name().c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return {{}, lastHostError()};
  rewrite->existed_ = exists;
  if (exists) {
    // Opening the old file for writing (it is neither cut nor changed) asks
    // the host whether it may be written at all: a read-only file, a running
    // program's or one that another program holds is refused as before.
    const auto opened = rewrite->openOld(old);
    if (!opened.ok()) return {{}, opened.error};
    Descriptor oldFile(opened.value);
    // A file with other names is written in place, but only the running
    // user's own: another's may be a link to any file.
    if (const host::HostError refused = refusedHardLink(old); refused.failed()) {
      return {{}, refused};
    }
    // Devices, pipes and files with other names are written in place.
    if (!S_ISREG(old.st_mode) || old.st_nlink > 1 ||
        mustWriteInPlace(directory, rewrite->place_.name(), old)) {
      return keep(oldFile.release(), true);
    }
    // What the new file takes over is read while the old one is open; then
    // it is closed, so that the run needs few descriptors at once.
    rewrite->oldDevice_ = old.st_dev;
    rewrite->oldInode_ = old.st_ino;
    auto attributes = readAttributes(oldFile.get());
    // Attributes that cannot be read cannot be taken over either.
    if (!attributes.ok()) return keep(oldFile.release(), true);
    oldFile.reset();
    rewrite->attributes_ = std::move(attributes.value);
  }
  int refusal = 0;
  auto created = rewrite->createReplacement(exists ? 0600 : 0666, refusal);
  if (created.ok() && exists && !takeOver(created.value, old, rewrite->attributes_)) {
    // The new file could not be given the old one's owner, group,
    // permissions or access lists: it would change who may read the screen.
    rewrite->dropReplacement(created.value);
    created = {-1, hostErrorFor(EPERM)};
    refusal = EPERM;
  }
  if (created.ok()) return keep(created.value, false);
  if (!refusesReplace(refusal)) return {{}, created.error};
  // The directory refuses the new file: the file itself is written, as
  // before the screen was replaced whole.
  const auto opened = exists ? rewrite->openOld(old) : rewrite->createInPlace();
  if (!opened.ok()) return {{}, opened.error};
  return keep(opened.value, true);
}

host::HostError LinuxRewrite::probe(const TrustedPlace& found) {
  // As open() refuses them.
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

LinuxRewrite::~LinuxRewrite() {
  file_.reset();
  if (!temporaryName_.empty()) {
    ::unlinkat(place_.directory(), temporaryName_.c_str(), 0);
    clearTemporaryUndo();
  }
}

host::HostResult<std::size_t> LinuxRewrite::write(std::span<const std::byte> bytes) {
  if (inPlace_) {
    screen_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    replacing_ = true;
    return {bytes.size(), {}};
  }
  // A disk file takes a block whole or says why not; whatever came before
  // an error counts as taken.
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    const ssize_t wrote = ::write(file_.get(), bytes.data() + taken, bytes.size() - taken);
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

host::HostError LinuxRewrite::truncate() {
  if (inPlace_) {
    screen_.clear();
    replacing_ = true;
    return {};
  }
  if (::ftruncate(file_.get(), 0) != 0) return lastHostError();
  if (::lseek(file_.get(), 0, SEEK_SET) < 0) return lastHostError();
  return {};
}

host::HostError LinuxRewrite::sync() {
  if (inPlace_) return {};
  return ::fsync(file_.get()) == 0 ? host::HostError{} : lastHostError();
}

host::HostResult<int> LinuxRewrite::openOld(struct stat& old) const {
  // A pipe opened for writing would wait for a reader: it fails at once
  // instead.
  Descriptor handle(::openat(place_.directory(), place_.name().c_str(),
                             O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!handle.isOpen()) return {-1, lastHostError()};
  ::fcntl(handle.get(), F_SETFL, ::fcntl(handle.get(), F_GETFL) & ~O_NONBLOCK);
  if (::fstat(handle.get(), &old) != 0) return {-1, lastHostError()};
  return {handle.release(), {}};
}

host::HostResult<int> LinuxRewrite::createInPlace() const {
  const int handle =
      ::openat(place_.directory(), place_.name().c_str(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (handle < 0) return {-1, lastHostError()};
  return {handle, {}};
}

host::HostResult<int> LinuxRewrite::createReplacement(mode_t mode, int& refusal) {
  // An unnamed file, given a name only just before it replaces the old one,
  // so that a process killed while writing leaves nothing behind. It is open
  // for reading too: where its name is refused at the end, its bytes are
  // read back and written in place.
  const int directory = place_.directory();
  const int unnamed = ::openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (unnamed >= 0) return {unnamed, {}};
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    refusal = errno;
    return {-1, lastHostError()};
  }
  // The file system has no unnamed files: a named one, created new.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryName_ = temporaryNameFor(place_.name());
    // A signal between the file's creation and its undo would leave it.
    const HeldSignals held;
    const int named = ::openat(directory, temporaryName_.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (named >= 0) {
      setTemporaryUndo(directory, temporaryName_);
      return {named, {}};
    }
    if (errno != EEXIST) break;
  }
  // Also where every name was taken: a file system that shortens names
  // finds the screen's own under each.
  refusal = errno;
  temporaryName_.clear();
  return {-1, lastHostError()};
}

void LinuxRewrite::dropReplacement(int handle) {
  if (handle >= 0) ::close(handle);
  if (!temporaryName_.empty()) {
    ::unlinkat(place_.directory(), temporaryName_.c_str(), 0);
    clearTemporaryUndo();
    temporaryName_.clear();
  }
}

host::HostError LinuxRewrite::syncDirectory() const {
  // The new name reaches the medium too. On the way, what a run killed
  // between naming its new file and renaming it left is removed: this
  // user's "<NAME>.kestrl-XXXXXX" files older than a few minutes.
  const int directory = ::openat(place_.directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return {};
  DIR* listing = ::fdopendir(directory);
  if (listing == nullptr) {
    ::close(directory);
    return {};
  }
  const std::string prefix = place_.name() + ".kestrl-";
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(listing)) {
    if (!isTemporaryName(entry->d_name, prefix)) continue;
    struct stat status {};
    if (::fstatat(directory, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        now - status.st_mtime > kStaleSeconds) {
      ::unlinkat(directory, entry->d_name, 0);
    }
  }
  host::HostError synced;
  if (::fsync(directory) != 0 && errno != EINVAL) synced = lastHostError();
  ::closedir(listing);
  return synced;
}

host::HostError LinuxRewrite::putOver(int handle, std::string_view screen) {
  Descriptor file(handle);
  // The old bytes that the screen covers are read through a descriptor of
  // their own (the old file is open for writing only), from the same file.
  Descriptor reader;
  struct stat written {};
  if (::fstat(file.get(), &written) == 0 && S_ISREG(written.st_mode)) {
    reader.reset(::openat(place_.directory(), place_.name().c_str(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat read {};
    if (reader.isOpen() && (::fstat(reader.get(), &read) != 0 || read.st_dev != written.st_dev ||
                            read.st_ino != written.st_ino)) {
      reader.reset();
    }
  }
  const host::HostError failure = writeOver(file.get(), screen, reader.get());
  reader.reset();
  const host::HostError closed = closeReporting(file.release());
  if (failure.failed()) return failure;
  if (closed.failed()) return closed;
  return syncDirectory();
}

host::HostError LinuxRewrite::writeInPlace(int built) {
  // The bytes already built are read back whole and the new file dropped
  // before the old file is opened: no more descriptors open at once.
  std::string bytes;
  char block[4096];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(built, block, sizeof block, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const host::HostError error = lastHostError();
      dropReplacement(built);
      return error;
    }
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
    offset += got;
  }
  dropReplacement(built);

  struct stat old {};
  const auto opened = existed_ ? openOld(old) : createInPlace();
  if (!opened.ok()) return opened.error;
  Descriptor file(opened.value);
  // The old file must still be the one that was there when writing began.
  if (existed_ && (old.st_dev != oldDevice_ || old.st_ino != oldInode_)) {
    return hostErrorFor(EBUSY);
  }
  return putOver(file.release(), bytes);
}

host::HostError LinuxRewrite::finish() {
  const int handle = file_.release();
  if (inPlace_) {
    if (!replacing_) {
      const host::HostError closed = closeReporting(handle);
      if (closed.failed()) return closed;
      return syncDirectory();
    }
    return putOver(handle, screen_);
  }
  return renameOverOld(handle);
}

host::HostError LinuxRewrite::renameOverOld(int handle) {
  // No signal may come between naming the new file and putting it in place.
  HeldSignals held;
  if (temporaryName_.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    for (int attempt = 0; attempt < 100 && temporaryName_.empty(); ++attempt) {
      const std::string name = temporaryNameFor(place_.name());
      if (::linkat(AT_FDCWD, self.c_str(), place_.directory(), name.c_str(), AT_SYMLINK_FOLLOW) ==
              0 ||
          (errno == ENOENT &&
           ::linkat(handle, "", place_.directory(), name.c_str(), AT_EMPTY_PATH) == 0)) {
        temporaryName_ = name;
      } else if (errno != EEXIST) {
        if (refusesReplace(errno)) return writeInPlace(handle);
        const host::HostError error = lastHostError();
        ::close(handle);
        return error;
      }
    }
    if (temporaryName_.empty()) return writeInPlace(handle);
    setTemporaryUndo(place_.directory(), temporaryName_);
  }
  // Closed before it takes the old name: a failure that closing reports
  // (a network file system's) leaves the old screen.
  if (const host::HostError closed = closeReporting(handle); closed.failed()) {
    dropReplacement(-1);
    return closed;
  }
  if (::renameat(place_.directory(), temporaryName_.c_str(), place_.directory(),
                 place_.name().c_str()) != 0) {
    const int code = errno;
    const host::HostError error = lastHostError();
    // The rename is refused: the new file's bytes go into the old one.
    const int again = refusesReplace(code) ? ::openat(place_.directory(), temporaryName_.c_str(),
                                                      O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC)
                                           : -1;
    if (again >= 0) return writeInPlace(again);
    dropReplacement(-1);
    return error;
  }
  clearTemporaryUndo();
  temporaryName_.clear();
  return syncDirectory();
}

}  // namespace kestrl::linux

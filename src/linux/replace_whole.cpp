#include "linux/replace_whole.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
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

// Writes the whole screen over the old file with one write at its start,
// cuts the old one's longer tail, and pushes it to the medium, with the
// catchable signals held: a kill leaves the old screen, the new one, or (only
// between the write and the cut) the new one and the old one's tail; never
// less. A pipe or device takes the bytes as they come, signals let
// through. The first failure ends it: nothing more is written.
host::HostError putWhole(int handle, std::string_view bytes) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return lastHostError();
  const bool regular = S_ISREG(status.st_mode);
  // A pipe's reader may keep it waiting: a signal may end the run there.
  std::optional<HeldSignals> held;
  if (regular) held.emplace();
  for (std::size_t taken = 0; taken < bytes.size();) {
    const ssize_t wrote = regular ? ::pwrite(handle, bytes.data() + taken, bytes.size() - taken,
                                             static_cast<off_t>(taken))
                                  : ::write(handle, bytes.data() + taken, bytes.size() - taken);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return lastHostError();
    // A medium that takes part of the screen says why at the next write.
    if (wrote == 0) return hostErrorFor(ENOSPC);
    taken += static_cast<std::size_t>(wrote);
  }
  if (!regular) return {};
  if (status.st_size > static_cast<off_t>(bytes.size()) &&
      ::ftruncate(handle, static_cast<off_t>(bytes.size())) != 0) {
    return lastHostError();
  }
  if (::fsync(handle) != 0) return lastHostError();
  return {};
}

host::HostError syncDirectory(const PendingRewrite& rewrite) {
  // The new name reaches the medium too. On the way, what a run killed
  // between naming its new file and renaming it left is removed: this
  // user's "<NAME>.kestrl-XXXXXX" files older than a few minutes.
  const int directory = ::openat(rewrite.directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return {};
  DIR* listing = ::fdopendir(directory);
  if (listing == nullptr) {
    ::close(directory);
    return {};
  }
  const std::string prefix = rewrite.name + ".kestrl-";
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

host::HostError writeInPlace(PendingRewrite& rewrite, int built) {
  // The bytes already built are read back whole and the new file dropped
  // before the old file is opened: no more descriptors open at once.
  std::string bytes;
  char block[4096];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(built, block, sizeof block, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const host::HostError error = lastHostError();
      dropReplacement(rewrite, built);
      return error;
    }
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
    offset += got;
  }
  dropReplacement(rewrite, built);

  struct stat old {};
  const auto opened = rewrite.existed ? openOld(rewrite, old) : createInPlace(rewrite);
  if (!opened.ok()) return opened.error;
  Descriptor file(opened.value);
  // The old file must still be the one that was there when writing began.
  if (rewrite.existed && (old.st_dev != rewrite.oldDevice || old.st_ino != rewrite.oldInode)) {
    return hostErrorFor(EBUSY);
  }
  const host::HostError failure = putWhole(file.get(), bytes);
  const host::HostError closed = closeReporting(file.release());
  if (failure.failed()) return failure;
  if (closed.failed()) return closed;
  return syncDirectory(rewrite);
}

}  // namespace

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

host::HostResult<int> openOld(const PendingRewrite& rewrite, struct stat& old) {
  // A pipe opened for writing would wait for a reader: it fails at once
  // instead.
  Descriptor handle(::openat(rewrite.directory, rewrite.name.c_str(),
                             O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!handle.isOpen()) return {-1, lastHostError()};
  ::fcntl(handle.get(), F_SETFL, ::fcntl(handle.get(), F_GETFL) & ~O_NONBLOCK);
  if (::fstat(handle.get(), &old) != 0) return {-1, lastHostError()};
  return {handle.release(), {}};
}

host::HostResult<int> createInPlace(const PendingRewrite& rewrite) {
  const int handle =
      ::openat(rewrite.directory, rewrite.name.c_str(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (handle < 0) return {-1, lastHostError()};
  return {handle, {}};
}

host::HostResult<int> createReplacement(PendingRewrite& rewrite, mode_t mode, int& refusal) {
  // An unnamed file, given a name only just before it replaces the old one,
  // so that a process killed while writing leaves nothing behind. It is open
  // for reading too: where its name is refused at the end, its bytes are
  // read back and written in place.
  const int unnamed = ::openat(rewrite.directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (unnamed >= 0) return {unnamed, {}};
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    refusal = errno;
    return {-1, lastHostError()};
  }
  // The file system has no unnamed files: a named one, created new.
  for (int attempt = 0; attempt < 100; ++attempt) {
    rewrite.temporaryName = temporaryNameFor(rewrite.name);
    // A signal between the file's creation and its undo would leave it.
    const HeldSignals held;
    const int named = ::openat(rewrite.directory, rewrite.temporaryName.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (named >= 0) {
      setTemporaryUndo(rewrite.directory, rewrite.temporaryName);
      return {named, {}};
    }
    if (errno != EEXIST) break;
  }
  // Also where every name was taken: a file system that shortens names
  // finds the screen's own under each.
  refusal = errno;
  rewrite.temporaryName.clear();
  return {-1, lastHostError()};
}

void dropReplacement(PendingRewrite& rewrite, int handle) {
  if (handle >= 0) ::close(handle);
  if (!rewrite.temporaryName.empty()) {
    ::unlinkat(rewrite.directory, rewrite.temporaryName.c_str(), 0);
    clearTemporaryUndo();
    rewrite.temporaryName.clear();
  }
}

host::HostResult<Attributes> readAttributes(int handle) {
  // The security labels are the system's own to give.
  Attributes attributes;
  ssize_t size = ::flistxattr(handle, nullptr, 0);
  if (size < 0) {
    if (errno == ENOTSUP) return {{}, {}};
    return {{}, lastHostError()};
  }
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
  for (const auto& [attribute, value] : inherited.value) {
    // (A structured binding is named in the lambda through a reference of
    // its own: clang before 16 does not capture one.)
    const std::string& name = attribute;
    const bool kept = std::any_of(attributes.begin(), attributes.end(),
                                  [&](const auto& given) { return given.first == name; });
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

host::HostError finishReplace(PendingRewrite& rewrite, int handle) {
  const Descriptor directory(rewrite.directory);
  if (rewrite.inPlace) {
    const host::HostError failure =
        rewrite.replacing ? putWhole(handle, rewrite.screen) : host::HostError{};
    const host::HostError closed = closeReporting(handle);
    if (failure.failed()) return failure;
    if (closed.failed()) return closed;
    return syncDirectory(rewrite);
  }

  // No signal may come between naming the new file and putting it in place.
  HeldSignals held;
  if (rewrite.temporaryName.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    for (int attempt = 0; attempt < 100 && rewrite.temporaryName.empty(); ++attempt) {
      const std::string name = temporaryNameFor(rewrite.name);
      if (::linkat(AT_FDCWD, self.c_str(), rewrite.directory, name.c_str(), AT_SYMLINK_FOLLOW) ==
              0 ||
          (errno == ENOENT &&
           ::linkat(handle, "", rewrite.directory, name.c_str(), AT_EMPTY_PATH) == 0)) {
        rewrite.temporaryName = name;
      } else if (errno != EEXIST) {
        if (refusesReplace(errno)) return writeInPlace(rewrite, handle);
        const host::HostError error = lastHostError();
        ::close(handle);
        return error;
      }
    }
    if (rewrite.temporaryName.empty()) return writeInPlace(rewrite, handle);
    setTemporaryUndo(rewrite.directory, rewrite.temporaryName);
  }
  // Closed before it takes the old name: a failure that closing reports
  // (a network file system's) leaves the old screen.
  if (const host::HostError closed = closeReporting(handle); closed.failed()) {
    dropReplacement(rewrite, -1);
    return closed;
  }
  if (::renameat(rewrite.directory, rewrite.temporaryName.c_str(), rewrite.directory,
                 rewrite.name.c_str()) != 0) {
    const int code = errno;
    const host::HostError error = lastHostError();
    // The rename is refused: the new file's bytes go into the old one.
    const int again = refusesReplace(code)
                          ? ::openat(rewrite.directory, rewrite.temporaryName.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC)
                          : -1;
    if (again >= 0) return writeInPlace(rewrite, again);
    dropReplacement(rewrite, -1);
    return error;
  }
  clearTemporaryUndo();
  return syncDirectory(rewrite);
}

}  // namespace kestrl::linux

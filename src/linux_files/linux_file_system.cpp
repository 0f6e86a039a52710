#include "linux_files/linux_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "linux/descriptor.h"
#include "linux/linux_errors.h"
#include "linux_board/board_directory.h"
#include "linux_board/trusted_path.h"
#include "linux_files/replace_whole.h"

namespace kestrl::linux {

// A user file may be longer than 2 GiB, and records are read by position:
// on 32-bit machines the build asks for 64-bit file offsets.
static_assert(sizeof(off_t) == 8, "file offsets of 64 bits (_FILE_OFFSET_BITS=64)");

namespace {

// A descriptor as the seam carries it, and back.
host::Handle handleOf(int descriptor) { return host::Handle(descriptor); }

// A file opened to be added to; closed when destroyed.
class LinuxAppending final : public host::Appending {
 public:
  explicit LinuxAppending(Descriptor file) : file_(std::move(file)) {}
  host::HostResult<std::size_t> write(std::span<const std::byte> bytes) override {
    for (;;) {
      const ssize_t taken = ::write(file_.get(), bytes.data(), bytes.size());
      if (taken >= 0) return {static_cast<std::size_t>(taken), {}};
      if (errno != EINTR) return {0, lastHostError()};
    }
  }
  host::HostError close() override {
    if (::close(file_.release()) != 0) return lastHostError();
    return {};
  }

 private:
  Descriptor file_;
};
int descriptorOf(host::Handle handle) { return static_cast<int>(handle.value()); }

}  // namespace

LinuxFileSystem::AtPath LinuxFileSystem::atPath(const std::string& path) {
  if (const auto below = board_.below(path)) {
    return {board_.descriptor(), below->empty() ? std::string(".") : std::string(*below)};
  }
  return {AT_FDCWD, path};
}

host::HostResult<std::string> LinuxFileSystem::workingDirectory() { return board_.path(); }

std::string LinuxFileSystem::resolvedPath(const std::string& path) {
  const auto place = board_.walk(path);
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
  return namesIn(at.directory, at.name.c_str());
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
    const auto place = board_.walk(path);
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

host::HostResult<std::unique_ptr<host::Rewrite>> LinuxFileSystem::openRewrite(
    const std::string& path) {
  // The file's directory is reached by descriptors and held from here on:
  // every later call is made from it.
  auto place = board_.walk(path, WalkFor::Writing);
  if (!place.ok()) return {{}, place.error};
  return LinuxRewrite::open(std::move(place.value));
}

host::HostResult<std::unique_ptr<host::Appending>> LinuxFileSystem::openAppend(
    const std::string& path) {
  const host::HostError notRegular{host::HostFailure::NotRegularFile, "Not a regular file"};
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK;
  for (int attempts = 0;; ++attempts) {
    const auto place = board_.walk(path);
    if (!place.ok()) return {{}, place.error};
    const bool exists = place.value.exists();
    if (long type = 0; onKernelFileSystem(place.value.directory(), type)) {
      return {{}, exists ? hostErrorFor(EACCES) : probeNewFileIn(place.value.directory())};
    }
    // Nothing but a file is opened: opening a device may have effects, and
    // a pipe would wait for a reader.
    if (exists && !S_ISREG(place.value.status().st_mode)) return {{}, notRegular};
    const auto opened = exists ? openTrusted(place.value, flags)
                               : openTrusted(place.value, flags | O_CREAT | O_EXCL, 0666);
    // The name taken or gone between the walk and the open: walked again.
    if (!opened.ok() && attempts < 2 && (errno == EEXIST || (exists && errno == ENOENT))) continue;
    if (!opened.ok()) return {{}, opened.error};
    Descriptor file(opened.value);
    // What was opened is what is written to, whatever the name holds since.
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return {{}, lastHostError()};
    if (!S_ISREG(status.st_mode)) return {{}, notRegular};
    if (const host::HostError refused = refusedHardLink(status); refused.failed()) {
      return {{}, refused};
    }
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return {std::make_unique<LinuxAppending>(std::move(file)), {}};
  }
}

host::HostError LinuxFileSystem::probeCreate(const std::string& path) {
  const auto place = board_.walk(path);
  if (!place.ok()) return place.error;
  return probeNewFileIn(place.value.directory());
}

host::HostError LinuxFileSystem::probeRewrite(const std::string& path) {
  const auto place = board_.walk(path, WalkFor::Writing);
  if (!place.ok()) return place.error;
  return LinuxRewrite::probe(place.value);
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

host::HostError LinuxFileSystem::close(host::Handle file) {
  const int handle = descriptorOf(file);
  // Linux frees the descriptor even when close reports EINTR.
  if (::close(handle) == 0 || errno == EINTR) return {};
  return lastHostError();
}

}  // namespace kestrl::linux

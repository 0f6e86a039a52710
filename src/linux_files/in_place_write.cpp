#include "linux_files/in_place_write.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "linux/linux_errors.h"
#include "linux/linux_signals.h"

namespace kestrl::linux {

namespace {

// How much of some bytes went out, and why no more did.
struct Put {
  std::size_t count = 0;
  host::HostError error;
};

// Writes `bytes` at the file's start, writing again for what a short write
// left, until all are in or a write fails.
Put putAtStart(int handle, std::string_view bytes) {
  Put put;
  while (put.count < bytes.size()) {
    const ssize_t wrote = ::pwrite(handle, bytes.data() + put.count, bytes.size() - put.count,
                                   static_cast<off_t>(put.count));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) {
      put.error = lastHostError();
      break;
    }
    // A medium that takes nothing more says why at the next write.
    if (wrote == 0) {
      put.error = hostErrorFor(ENOSPC);
      break;
    }
    put.count += static_cast<std::size_t>(wrote);
  }
  return put;
}

// The first `count` bytes of the file open as `reader`; none when they
// cannot be read whole.
std::optional<std::string> readHead(int reader, std::size_t count) {
  if (count == 0) return std::string();
  if (reader < 0) return std::nullopt;
  std::string bytes(count, '\0');
  for (std::size_t got = 0; got < count;) {
    const ssize_t read = ::pread(reader, bytes.data() + got, count - got, static_cast<off_t>(got));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return std::nullopt;
    got += static_cast<std::size_t>(read);
  }
  return bytes;
}

// Whether a file of `length` bytes is larger than the process may write.
bool pastSizeLimit(off_t length) {
  struct rlimit limit {};
  return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
         static_cast<rlim_t>(length) > limit.rlim_cur;
}

// Reserves the blocks of the first `length` bytes, past the file's end
// without changing its length. Only a refusal that writing would meet too
// is a failure: a file system that cannot reserve is written all the same.
host::HostError reserve(int handle, off_t length) {
  if (length == 0) return {};
  int reserved;
  do {
    reserved = ::fallocate(handle, FALLOC_FL_KEEP_SIZE, 0, length);
  } while (reserved != 0 && errno == EINTR);
  if (reserved != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
    return lastHostError();
  }
  return {};
}

// A pipe's reader may keep it waiting: a signal may end the run there.
host::HostError putAsTheyCome(int handle, std::string_view bytes) {
  for (std::size_t taken = 0; taken < bytes.size();) {
    const ssize_t wrote = ::write(handle, bytes.data() + taken, bytes.size() - taken);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return lastHostError();
    if (wrote == 0) return hostErrorFor(ENOSPC);
    taken += static_cast<std::size_t>(wrote);
  }
  return {};
}

}  // namespace

host::HostError writeOver(int handle, std::string_view screen, int reader) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return lastHostError();
  if (!S_ISREG(status.st_mode)) return putAsTheyCome(handle, screen);

  const HeldSignals held;
  const off_t oldLength = status.st_size;
  const auto newLength = static_cast<off_t>(screen.size());
  if (pastSizeLimit(newLength)) return hostErrorFor(EFBIG);
  const std::optional<std::string> old =
      readHead(reader, static_cast<std::size_t>(std::min(oldLength, newLength)));
  // What was reserved past the old end is given back when the screen does
  // not go in: cutting at the old length frees it, and puts that length
  // back. Nothing more is done where that fails.
  auto giveBack = [&] { return newLength <= oldLength || ::ftruncate(handle, oldLength) == 0; };
  if (const host::HostError refused = reserve(handle, newLength); refused.failed()) {
    giveBack();
    return refused;
  }
  const Put put = putAtStart(handle, screen);
  if (put.error.failed()) {
    // Nothing of the screen went out, or part of it did and the old bytes
    // under it go back, as far as the medium takes them now.
    if (put.count == 0 || old) {
      if (put.count > 0) putAtStart(handle, *old);
      giveBack();
    }
    return put.error;
  }
  if (oldLength > newLength && ::ftruncate(handle, newLength) != 0) return lastHostError();
  if (::fsync(handle) != 0) return lastHostError();
  return {};
}

}  // namespace kestrl::linux

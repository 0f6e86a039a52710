/*
 * Walks a path one component at a time through open directory descriptors, so that each symbolic
 * link on the way is judged before it is followed. The walk ends in a place: the open directory
 * that holds the last component, that component's name, and its status if it exists. Opening then
 * starts from that held directory, not from the path's text, so renaming or swapping a directory
 * higher up after the walk cannot lead the open elsewhere.
 */
#include "linux/trusted_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "linux/descriptor.h"
#include "linux/linux_errors.h"

namespace kestrl::linux {

namespace {

// A symbolic link further than this many links from the name is a loop.
constexpr int kMostLinks = 40;

// Pushes the components of `text` onto `pending`, the first on top.
void pushComponents(std::vector<std::string>& pending, std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Reversed, because the walk takes from the back: with "c" pending, "x//y" leaves c, y, x, so x
  // comes next and c last. Empty parts are dropped.
  pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

}  // namespace

TrustedPlace::~TrustedPlace() {
  if (directory_ >= 0) ::close(directory_);
}

// The source is left with -1, so that only one of the two closes the descriptor.
TrustedPlace::TrustedPlace(TrustedPlace&& other) noexcept
    : directory_(std::exchange(other.directory_, -1)),
      name_(std::move(other.name_)),
      exists_(other.exists_),
      status_(other.status_) {}

TrustedPlace& TrustedPlace::operator=(TrustedPlace&& other) noexcept {
  if (this != &other) {
    if (directory_ >= 0) ::close(directory_);
    directory_ = std::exchange(other.directory_, -1);
    name_ = std::move(other.name_);
    exists_ = other.exists_;
    status_ = other.status_;
  }
  return *this;
}

// The caller must close the descriptor from here on; the destructor then finds -1.
int TrustedPlace::releaseDirectory() { return std::exchange(directory_, -1); }

// Root follows only root's links. Another user also follows their own, and those of the
// directory's owner where nobody else may write: user 1000 follows 1001's link in 1001's directory
// of mode 0755, but not in one of 0775.
bool trustedLink(const struct stat& link, const struct stat& directory) {
  const uid_t self = ::geteuid();
  if (self == 0) return link.st_uid == 0;
  if (link.st_uid == self || link.st_uid == 0) return true;
  return link.st_uid == directory.st_uid && (directory.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

host::HostResult<TrustedPlace> walkTrusted(const std::string& path) {
  std::vector<std::string> pending;  // components still to walk, the next on top
  pushComponents(pending, path);
  Descriptor current(::open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (current.get() < 0) return {{}, lastHostError()};
  auto failed = [](host::HostError error) -> host::HostResult<TrustedPlace> { return {{}, error}; };
  auto placeOf = [&current](std::string name, bool exists,
                            const struct stat& status) -> host::HostResult<TrustedPlace> {
    return {TrustedPlace(current.release(), std::move(name), exists, status), {}};
  };
  int links = 0;
  while (!pending.empty()) {
    std::string component = std::move(pending.back());
    pending.pop_back();
    const bool last = pending.empty();
    // ".." is opened from the directory really reached, so after a link it means the parent of the
    // link's target.
    if (component == "." || component == "..") {
      if (component == "..") {
        current.reset(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (current.get() < 0) return failed(lastHostError());
      }
      if (!last) continue;
      struct stat status {};
      if (::fstat(current.get(), &status) != 0) return failed(lastHostError());
      return placeOf(".", true, status);
    }
    Descriptor next(::openat(current.get(), component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
      // A missing last component is a result, not a failure: the caller may create it there.
      if (last && errno == ENOENT) return placeOf(std::move(component), false, {});
      return failed(lastHostError());
    }
    struct stat status {};
    if (::fstat(next.get(), &status) != 0) return failed(lastHostError());
    if (S_ISLNK(status.st_mode)) {
      struct stat directory {};
      if (::fstat(current.get(), &directory) != 0) return failed(lastHostError());
      if (!trustedLink(status, directory)) {
        return failed({host::HostFailure::UnsafeLink, "Symbolic link owned by another user"});
      }
      // Counted over the whole walk: the 40th link is still followed, the 41st fails.
      if (++links > kMostLinks) return failed(hostErrorFor(ELOOP));
      std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
      // The empty name reads the very link whose owner was checked, even if its name has since
      // been given to another.
      const ssize_t length = ::readlinkat(next.get(), "", target.data(), target.size());
      if (length < 0) return failed(lastHostError());
      target.resize(static_cast<std::size_t>(length));
      // A link with nothing in it names no file.
      if (target.empty()) return failed(hostErrorFor(ENOENT));
      if (target.starts_with('/')) {
        current.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (current.get() < 0) return failed(lastHostError());
      }
      // A relative target goes on from the link's own directory, since `current` has not moved.
      pushComponents(pending, target);
      continue;
    }
    if (last) return placeOf(std::move(component), true, status);
    if (!S_ISDIR(status.st_mode)) return failed(hostErrorFor(ENOTDIR));
    current.reset(next.release());
  }
  // The path names the root or the working directory itself.
  struct stat status {};
  if (::fstat(current.get(), &status) != 0) return failed(lastHostError());
  return placeOf(".", true, status);
}

host::HostResult<int> openTrusted(const TrustedPlace& place, int flags, mode_t mode) {
  for (;;) {
    const int handle = ::openat(place.directory(), place.name().c_str(),
                                flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (handle >= 0) return {handle, {}};
    if (errno == EINTR) continue;
    // With O_NOFOLLOW, ELOOP means the name has become a link since the walk.
    if (errno == ELOOP) return {-1, {host::HostFailure::UnsafeLink, "Symbolic link put in place"}};
    return {-1, lastHostError()};
  }
}

}  // namespace kestrl::linux

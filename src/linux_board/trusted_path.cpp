#include "linux_board/trusted_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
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
  pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

// The name of the directory `name` in the directory named `walked`, and
// of the one above it.
void descend(std::string& walked, std::string_view name) {
  if (!walked.ends_with('/')) walked += '/';
  walked += name;
}
void ascend(std::string& walked) {
  if (walked == "/") return;
  const std::size_t slash = walked.rfind('/');
  if (slash == std::string::npos || std::string_view(walked).substr(slash + 1) == "..") {
    walked += "/..";
  } else {
    walked.erase(slash == 0 ? 1 : slash);
  }
}

// The refusal of a directory that another user may change, in words that
// name it. A HostError's words are never freed: each is kept for the rest
// of the process (a run refuses few).
host::HostError unsafeDirectory(const std::string& name) {
  static std::deque<std::string> kept;
  const std::string words = "Directory that another user may change: " + name;
  auto found = std::find(kept.begin(), kept.end(), words);
  if (found == kept.end()) found = kept.insert(kept.end(), words);
  return {host::HostFailure::UnsafeDirectory, *found};
}

}  // namespace

TrustedPlace::~TrustedPlace() {
  if (ownsDirectory_ && directory_ >= 0) ::close(directory_);
}

TrustedPlace::TrustedPlace(TrustedPlace&& other) noexcept
    : directory_(std::exchange(other.directory_, -1)),
      ownsDirectory_(other.ownsDirectory_),
      name_(std::move(other.name_)),
      exists_(other.exists_),
      status_(other.status_),
      path_(std::move(other.path_)) {}

TrustedPlace& TrustedPlace::operator=(TrustedPlace&& other) noexcept {
  if (this != &other) {
    if (ownsDirectory_ && directory_ >= 0) ::close(directory_);
    directory_ = std::exchange(other.directory_, -1);
    ownsDirectory_ = other.ownsDirectory_;
    name_ = std::move(other.name_);
    exists_ = other.exists_;
    status_ = other.status_;
    path_ = std::move(other.path_);
  }
  return *this;
}

int TrustedPlace::releaseDirectory() { return std::exchange(directory_, -1); }

bool trustedLink(const struct stat& link, const struct stat& directory) {
  const uid_t self = ::geteuid();
  if (self == 0) return link.st_uid == 0;
  if (link.st_uid == self || link.st_uid == 0) return true;
  return link.st_uid == directory.st_uid && (directory.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool rootMayPass(const struct stat& directory, const struct stat* entry, bool anyOwner) {
  if (directory.st_uid != 0) return false;
  if ((directory.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  return (directory.st_mode & S_ISVTX) != 0 && (entry == nullptr || anyOwner || entry->st_uid == 0);
}

host::HostResult<TrustedPlace> walkTrusted(const std::string& path, WalkFor purpose) {
  const bool absolute = path.starts_with('/');
  Descriptor start(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!start.isOpen()) return {{}, lastHostError()};
  auto place = walkTrusted(start.get(), absolute ? "/" : ".", path, purpose);
  // A place in the directory the walk started from owns it from here on.
  if (place.ok() && !place.value.ownsDirectory()) {
    place.value = TrustedPlace(start.release(), true, place.value.name(), place.value.exists(),
                               place.value.status(), place.value.path());
  }
  return place;
}

host::HostResult<TrustedPlace> walkTrusted(int start, std::string_view startName,
                                           std::string_view path, WalkFor purpose) {
  std::vector<std::string> pending;  // components still to walk, the next on top
  pushComponents(pending, path);
  const bool absolute = path.starts_with('/');
  // The directory the walk is in: the start, held by the caller, until the
  // walk leaves it for one it opened itself.
  Descriptor current(absolute ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1);
  if (absolute && !current.isOpen()) return {{}, lastHostError()};
  auto held = [&] { return current.isOpen() ? current.get() : start; };
  // The name of the directory held, as the walk came to it, for the words
  // of a refusal.
  std::string walked(absolute ? std::string_view("/") : startName);
  auto failed = [](host::HostError error) -> host::HostResult<TrustedPlace> { return {{}, error}; };
  auto placeOf = [&](std::string name, bool exists,
                     const struct stat& status) -> host::HostResult<TrustedPlace> {
    std::string named = walked;
    if (name != ".") descend(named, name);
    const bool owned = current.isOpen();
    const int directory = owned ? current.release() : start;
    return {TrustedPlace(directory, owned, std::move(name), exists, status, std::move(named)), {}};
  };
  // The superuser goes only through directories that no one else may change.
  const bool asRoot = ::geteuid() == 0;
  struct stat directory {};
  bool directoryKnown = false;
  auto moveTo = [&](int next) {
    current.reset(next);
    directoryKnown = false;
  };
  auto mayPass = [&](const struct stat* entry, bool last) {
    if (!asRoot) return true;
    if (!directoryKnown && ::fstat(held(), &directory) != 0) return false;
    directoryKnown = true;
    return rootMayPass(directory, entry, last && purpose == WalkFor::Writing);
  };
  int links = 0;
  while (!pending.empty()) {
    std::string component = std::move(pending.back());
    pending.pop_back();
    const bool last = pending.empty();
    if (component == "." || component == "..") {
      if (component == "..") {
        moveTo(::openat(held(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!current.isOpen()) return failed(lastHostError());
        ascend(walked);
      }
      if (!last) continue;
      struct stat status {};
      if (::fstat(held(), &status) != 0) return failed(lastHostError());
      return placeOf(".", true, status);
    }
    Descriptor next(::openat(held(), component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
      if (last && errno == ENOENT) {
        if (!mayPass(nullptr, true)) return failed(unsafeDirectory(walked));
        return placeOf(std::move(component), false, {});
      }
      return failed(lastHostError());
    }
    struct stat status {};
    if (::fstat(next.get(), &status) != 0) return failed(lastHostError());
    if (S_ISLNK(status.st_mode)) {
      struct stat holder {};
      if (::fstat(held(), &holder) != 0) return failed(lastHostError());
      if (!trustedLink(status, holder)) {
        return failed({host::HostFailure::UnsafeLink, "Symbolic link owned by another user"});
      }
    }
    if (!mayPass(&status, last)) return failed(unsafeDirectory(walked));
    if (S_ISLNK(status.st_mode)) {
      if (++links > kMostLinks) return failed(hostErrorFor(ELOOP));
      std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
      const ssize_t length = ::readlinkat(next.get(), "", target.data(), target.size());
      if (length < 0) return failed(lastHostError());
      target.resize(static_cast<std::size_t>(length));
      // A link with nothing in it names no file.
      if (target.empty()) return failed(hostErrorFor(ENOENT));
      if (target.starts_with('/')) {
        moveTo(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!current.isOpen()) return failed(lastHostError());
        walked.assign(1, '/');
      }
      pushComponents(pending, target);
      continue;
    }
    if (last) return placeOf(std::move(component), true, status);
    if (!S_ISDIR(status.st_mode)) return failed(hostErrorFor(ENOTDIR));
    moveTo(next.release());
    descend(walked, component);
  }
  // The path names the root or the working directory itself.
  struct stat status {};
  if (::fstat(held(), &status) != 0) return failed(lastHostError());
  return placeOf(".", true, status);
}

host::HostResult<int> openTrusted(const TrustedPlace& place, int flags, mode_t mode) {
  for (;;) {
    const int handle = ::openat(place.directory(), place.name().c_str(),
                                flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (handle >= 0) return {handle, {}};
    if (errno == EINTR) continue;
    if (errno == ELOOP) return {-1, {host::HostFailure::UnsafeLink, "Symbolic link put in place"}};
    return {-1, lastHostError()};
  }
}

host::HostResult<std::vector<std::string>> namesIn(int directory, const char* name) {
  const int opened = ::openat(directory, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return {{}, lastHostError()};
  DIR* listing = ::fdopendir(opened);
  if (listing == nullptr) {
    const host::HostError failure = lastHostError();
    ::close(opened);
    return {{}, failure};
  }
  std::vector<std::string> names;
  // readdir tells its end and its failure apart only by errno.
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    const std::string_view entryName = entry->d_name;
    if (entryName != "." && entryName != "..") names.emplace_back(entryName);
  }
  const host::HostError failure = errno != 0 ? lastHostError() : host::HostError{};
  ::closedir(listing);
  if (failure.failed()) return {{}, failure};
  return {std::move(names), {}};
}

}  // namespace kestrl::linux

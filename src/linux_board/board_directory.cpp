#include "linux_board/board_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "host/name_lookup.h"
#include "linux/linux_errors.h"

namespace kestrl::linux {

namespace {

constexpr std::string_view kConfigurationName = "KESTRL.CFG";

// The configuration's name in `directory` as every lookup of the run finds
// it: the exact name when it is there (a link to nothing too), else the
// other spelling; empty when there is none.
std::string configurationNameIn(int directory) {
  struct stat status {};
  if (::fstatat(directory, kConfigurationName.data(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return std::string(kConfigurationName);
  }
  // A directory that cannot be listed holds no other spelling.
  const std::vector<std::string> names = namesIn(directory).value;
  const auto other = host::otherSpellingOf(kConfigurationName, names);
  return other ? names[*other] : std::string();
}

host::HostResult<std::string> workingDirectoryName() {
  // Of any length: a directory too deep for the host's calls is refused
  // when a file in it is opened.
  char* path = ::getcwd(nullptr, 0);
  if (path == nullptr) return {{}, lastHostError()};
  std::string owned(path);
  std::free(path);
  return {std::move(owned), {}};
}

}  // namespace

BoardDirectory::BoardDirectory() : directory_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

const host::HostResult<std::string>& BoardDirectory::path() {
  if (!path_) path_ = workingDirectoryName();
  return *path_;
}

bool BoardDirectory::status(struct stat& status) const {
  // "." is the working directory itself, whatever its name.
  if (!directory_.isOpen()) return ::stat(".", &status) == 0;
  return ::fstat(directory_.get(), &status) == 0;
}

std::optional<std::string_view> BoardDirectory::below(std::string_view path) {
  if (!directory_.isOpen()) return std::nullopt;
  const host::HostResult<std::string>& name = this->path();
  if (!name.ok() || !path.starts_with(name.value)) return std::nullopt;
  std::string_view rest = path.substr(name.value.size());
  if (rest.empty()) return rest;
  // "/" holds every path; "/board" does not hold "/board2".
  if (!name.value.ends_with('/')) {
    if (rest.front() != '/') return std::nullopt;
    rest.remove_prefix(1);
  }
  return rest;
}

void BoardDirectory::findConfiguration() {
  if (sought_) return;
  sought_ = true;
  const int directory = directory_.isOpen() ? directory_.get() : AT_FDCWD;
  configurationName_ = configurationNameIn(directory);
  if (configurationName_.empty()) return;
  const char* name = configurationName_.c_str();
  if (::fstatat(directory, name, &configurationStatus_, AT_SYMLINK_NOFOLLOW) != 0) {
    configurationName_.clear();
    return;
  }
  configurationFound_ = true;
  // Opened to be read only when it is a file or a pipe: opening a device
  // may have effects, and a link is followed only by the walk that judges
  // it. A pipe is not waited on.
  if (S_ISREG(configurationStatus_.st_mode) || S_ISFIFO(configurationStatus_.st_mode)) {
    configuration_.reset(
        ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    readable_ = configuration_.isOpen() && ::fstat(configuration_.get(), &opened) == 0 &&
                (S_ISREG(opened.st_mode) || S_ISFIFO(opened.st_mode));
  }
  if (!readable_) {
    configuration_.reset(::openat(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  }
  // Where no descriptor is left, the status found by name stands for it;
  // the run then fails opening the configuration.
  if (configuration_.isOpen()) ::fstat(configuration_.get(), &configurationStatus_);
}

const std::string& BoardDirectory::configurationName() {
  findConfiguration();
  return configurationName_;
}

bool BoardDirectory::configurationStatus(struct stat& status) {
  findConfiguration();
  if (!configurationFound_) return false;
  status = configurationStatus_;
  return true;
}

int BoardDirectory::takeConfiguration(std::string_view name) {
  findConfiguration();
  if (!readable_ || name != configurationName_) return -1;
  readable_ = false;
  configurationFound_ = false;
  const int taken = configuration_.release();
  // Read as any file: waiting where it must (a pipe).
  ::fcntl(taken, F_SETFL, ::fcntl(taken, F_GETFL) & ~O_NONBLOCK);
  return taken;
}

void BoardDirectory::releaseConfiguration() {
  findConfiguration();
  configuration_.reset();
  readable_ = false;
  configurationFound_ = false;
}

host::HostResult<TrustedPlace> BoardDirectory::walk(const std::string& path, WalkFor purpose) {
  if (const auto under = below(path)) {
    return walkTrusted(descriptor(), this->path().value, *under, purpose);
  }
  return walkTrusted(path, purpose);
}

}  // namespace kestrl::linux

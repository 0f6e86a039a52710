#include "linux/linux_identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kestrl::linux {

namespace {

constexpr std::string_view kConfigurationName = "KESTRL.CFG";

const host::HostError kNotTakenOn = {host::HostFailure::AccessRefused,
                                     "The board's owner could not be taken on"};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The configuration in `directory` as a run finds it (its exact
// name, else one that differs only in case), not followed: a link's owner
// is the one who made it.
bool configurationStatus(int directory, struct stat& status) {
  if (::fstatat(directory, kConfigurationName.data(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return true;
  }
  const int listed = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return false;
  DIR* listing = ::fdopendir(listed);
  if (listing == nullptr) {
    ::close(listed);
    return false;
  }
  bool found = false;
  while (const dirent* entry = ::readdir(listing)) {
    if (sameIgnoringCase(entry->d_name, kConfigurationName) &&
        ::fstatat(directory, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      found = true;
      break;
    }
  }
  ::closedir(listing);
  return found;
}

std::string workingDirectoryName() {
  char* path = ::getcwd(nullptr, 0);
  if (path == nullptr) return ".";
  std::string owned(path);
  std::free(path);
  return owned;
}

// The account of `uid`: its name, group and supplementary groups; none when
// it has no entry.
struct Account {
  bool found = false;
  std::string name;
  gid_t group = 0;
  std::vector<gid_t> groups;
};

Account accountOf(uid_t uid) {
  Account account;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) == ERANGE &&
         buffer.size() < (1U << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (result == nullptr) return account;
  account.found = true;
  account.name = entry.pw_name;
  account.group = entry.pw_gid;
  int count = 32;
  account.groups.resize(static_cast<std::size_t>(count));
  while (::getgrouplist(entry.pw_name, entry.pw_gid, account.groups.data(), &count) < 0) {
    if (count <= static_cast<int>(account.groups.size())) count *= 2;
    account.groups.resize(static_cast<std::size_t>(count));
  }
  account.groups.resize(static_cast<std::size_t>(count));
  return account;
}

}  // namespace

host::HostResult<host::RunsAs> LinuxIdentity::takeOnBoardOwner() {
  if (::geteuid() != 0) return {{}, {}};
  // Looked at without a descriptor: where none is left, the run fails
  // opening its configuration as before.
  struct stat board {};
  struct stat configuration {};
  if (::stat(".", &board) != 0) return {{}, kNotTakenOn};
  const bool configured = board.st_uid == 0 && configurationStatus(AT_FDCWD, configuration);

  host::RunsAs runsAs;
  uid_t owner = board.st_uid;
  gid_t ownersGroup = board.st_gid;
  runsAs.ownerOf = workingDirectoryName();
  if (owner == 0) {
    if (!configured || configuration.st_uid == 0) return {{}, {}};
    owner = configuration.st_uid;
    ownersGroup = configuration.st_gid;
    runsAs.ownerOf += runsAs.ownerOf.ends_with('/') ? "" : "/";
    runsAs.ownerOf += kConfigurationName;
  }

  const Account account = accountOf(owner);
  const gid_t group = account.found ? account.group : ownersGroup;
  const std::vector<gid_t> groups = account.found ? account.groups : std::vector<gid_t>{group};
  runsAs.user = account.found ? account.name : std::to_string(owner);
  // Groups first, while the process may still set them; each call checked,
  // and the user's own last: after it there is no way back.
  if (::setgroups(groups.size(), groups.data()) != 0) return {{}, kNotTakenOn};
  if (::setresgid(group, group, group) != 0) return {{}, kNotTakenOn};
  if (::setresuid(owner, owner, owner) != 0) return {{}, kNotTakenOn};
  uid_t real = 0, effective = 0, saved = 0;
  gid_t realGroup = 0, effectiveGroup = 0, savedGroup = 0;
  if (::getresuid(&real, &effective, &saved) != 0 || real != owner || effective != owner ||
      saved != owner || ::getresgid(&realGroup, &effectiveGroup, &savedGroup) != 0 ||
      realGroup != group || effectiveGroup != group || savedGroup != group) {
    return {{}, kNotTakenOn};
  }
  if (::setuid(0) == 0) return {{}, kNotTakenOn};
  return {std::move(runsAs), {}};
}

}  // namespace kestrl::linux

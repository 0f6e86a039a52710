#include "linux_board/linux_identity.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "linux/descriptor.h"
#include "linux_board/account_files.h"
#include "linux_board/board_directory.h"

namespace kestrl::linux {

namespace {

const host::HostError kNotTakenOn = {host::HostFailure::AccessRefused,
                                     "The board's owner could not be taken on"};

// The system's account file at `path` when it is root's alone: a regular
// file owned by root that neither its group nor others may write, of at most
// 16 MiB. None otherwise: an account another user could have written is no
// account.
std::optional<std::string> systemAccountFile(const char* path) {
  constexpr off_t kLargest = off_t{16} << 20;
  const int opened = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (opened < 0) return std::nullopt;
  const Descriptor file(opened);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != 0 ||
      (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 || status.st_size > kLargest) {
    return std::nullopt;
  }
  std::string text;
  char chunk[65536];
  while (true) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    // It may grow while read: what passes the bound is no account file.
    if (static_cast<off_t>(text.size()) + got > kLargest) return std::nullopt;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

// The account of `uid` from /etc/passwd and /etc/group, read here rather
// than through the C library's lookups: in a static binary those load the
// host's name service modules and a second C library, which need not match
// the one linked in.
std::optional<Account> accountOf(uid_t uid) {
  const std::optional<std::string> users = systemAccountFile("/etc/passwd");
  const std::optional<std::string> groups = systemAccountFile("/etc/group");
  if (!users || !groups) return std::nullopt;
  const long most = ::sysconf(_SC_NGROUPS_MAX);
  return accountIn(*users, *groups, uid, most > 0 ? static_cast<std::size_t>(most) : 1);
}

}  // namespace

host::HostResult<host::RunsAs> LinuxIdentity::takeOnBoardOwner() {
  if (::geteuid() != 0) return {{}, {}};
  struct stat board {};
  struct stat configuration {};
  if (!board_.status(board)) return {{}, kNotTakenOn};
  const bool configured = board.st_uid == 0 && board_.configurationStatus(configuration);

  host::RunsAs runsAs;
  uid_t owner = board.st_uid;
  gid_t ownersGroup = board.st_gid;
  runsAs.ownerOf = board_.path().ok() ? board_.path().value : std::string(".");
  if (owner == 0) {
    if (!configured || configuration.st_uid == 0) return {{}, {}};
    owner = configuration.st_uid;
    ownersGroup = configuration.st_gid;
    runsAs.ownerOf += runsAs.ownerOf.ends_with('/') ? "" : "/";
    runsAs.ownerOf += board_.configurationName();
  }
  // Opened with the superuser's rights, it may be a file the owner could
  // not read (a hard link made where links are not protected).
  board_.releaseConfiguration();

  const std::optional<Account> account = accountOf(owner);
  const gid_t group = account ? account->group : ownersGroup;
  const std::vector<gid_t> groups = account ? account->groups : std::vector<gid_t>{group};
  runsAs.user = account ? account->name : std::to_string(owner);
  if (account) runsAs.home = account->home;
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

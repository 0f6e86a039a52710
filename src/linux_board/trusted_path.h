#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_failure.h"

namespace kestrl::linux {

// The last name of a path, in its directory, which is held open: reached
// one component at a time from held directory descriptors, so that a
// directory swapped on the way after it was looked at changes nothing.
// Owns the directory's descriptor, unless it is the one the walk started
// from, which its holder keeps.
class TrustedPlace {
 public:
  TrustedPlace() = default;
  TrustedPlace(int directory, bool ownsDirectory, std::string name, bool exists,
               const struct stat& status, std::string path)
      : directory_(directory),
        ownsDirectory_(ownsDirectory),
        name_(std::move(name)),
        exists_(exists),
        status_(status),
        path_(std::move(path)) {}
  ~TrustedPlace();
  TrustedPlace(TrustedPlace&& other) noexcept;
  TrustedPlace& operator=(TrustedPlace&& other) noexcept;
  TrustedPlace(const TrustedPlace&) = delete;
  TrustedPlace& operator=(const TrustedPlace&) = delete;

  // The directory, open as a path (O_PATH), still held.
  int directory() const { return directory_; }
  // Whether the place owns it (else the walk's start is the directory).
  bool ownsDirectory() const { return ownsDirectory_; }
  // Gives the directory's descriptor up to the caller, who closes it when
  // the place owned it.
  int releaseDirectory();
  // The name in it: never a symbolic link when it was looked at; "." when
  // the path names a directory.
  const std::string& name() const { return name_; }
  // Whether the name was there, and what it was then (not followed).
  bool exists() const { return exists_; }
  const struct stat& status() const { return status_; }
  // The path as the walk came to it: every link on the way resolved, "."
  // and ".." gone (from the name of the directory it started in).
  const std::string& path() const { return path_; }

 private:
  int directory_ = -1;
  bool ownsDirectory_ = true;
  std::string name_;
  bool exists_ = false;
  struct stat status_ {};
  std::string path_;
};

// Whether the running user may follow a symbolic link `link` found in
// `directory`: the superuser only its own links; another user its own,
// the superuser's and those of the owner of a directory that no one else
// may write to, which holds them.
bool trustedLink(const struct stat& link, const struct stat& directory);

// What a walk is for: reading a file (or creating it new), or writing one
// anew, which a run as root may do to another user's file in a sticky
// directory (opened without following a link and only in place).
enum class WalkFor { Reading, Writing };

// Whether a run as the superuser may go from `directory` to its entry
// `entry` (none: a last name not there yet, which the run would make): the
// directory is root's and no one else may write to it, or it is root's and
// sticky (no one else may rename what is root's in it) and the entry is
// root's, or is the last name of a walk for writing (`anyOwner`). Another
// user could otherwise rename the entry, or what a directory holds,
// between any two calls of the run.
bool rootMayPass(const struct stat& directory, const struct stat* entry, bool anyOwner);

// Walks `path` (absolute, or from the working directory) one component at
// a time: each is opened from the directory held before it (O_PATH,
// O_NOFOLLOW) and looked at on its descriptor; a symbolic link, on the way
// or at the end, is read on its descriptor and followed only when
// trustedLink says so (else UnsafeLink), at most 40 of them (else Loop).
// For the superuser every directory looked in must be one that rootMayPass
// allows (else UnsafeDirectory, whose words name it). A missing last name
// is given as missing; a missing directory on the way, or one that is no
// directory, is the host's failure.
host::HostResult<TrustedPlace> walkTrusted(const std::string& path,
                                           WalkFor purpose = WalkFor::Reading);
// The same from the held directory `start` (which the caller keeps, and
// which a place in it holds without owning), named `startName` in what the
// refusal of a directory says: a relative `path` is walked from it, an
// absolute one from the root.
host::HostResult<TrustedPlace> walkTrusted(int start, std::string_view startName,
                                           std::string_view path,
                                           WalkFor purpose = WalkFor::Reading);

// The names in the directory `name` (a relative path from the held
// `directory`, "." for itself), without "." and "..", or the host's failure
// to open or read it.
host::HostResult<std::vector<std::string>> namesIn(int directory, const char* name = ".");

// Opens the place's name from its held directory with `flags` (and
// O_NOFOLLOW, O_NOCTTY, O_CLOEXEC): a symbolic link put there since the
// walk is UnsafeLink. Gives the descriptor.
host::HostResult<int> openTrusted(const TrustedPlace& place, int flags, mode_t mode = 0);

}  // namespace kestrl::linux

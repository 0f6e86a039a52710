#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>

#include "host/host_failure.h"

namespace kestrl::linux {

// The last name of a path, in its directory, which is held open: reached
// one component at a time from held directory descriptors, so that a
// directory swapped on the way after it was looked at changes nothing.
// Owns the directory's descriptor.
class TrustedPlace {
 public:
  TrustedPlace() = default;
  TrustedPlace(int directory, std::string name, bool exists, const struct stat& status)
      : directory_(directory), name_(std::move(name)), exists_(exists), status_(status) {}
  ~TrustedPlace();
  TrustedPlace(TrustedPlace&& other) noexcept;
  TrustedPlace& operator=(TrustedPlace&& other) noexcept;
  TrustedPlace(const TrustedPlace&) = delete;
  TrustedPlace& operator=(const TrustedPlace&) = delete;

  // The directory, open as a path (O_PATH), still held.
  int directory() const { return directory_; }
  // Gives the directory's descriptor up to the caller, who closes it.
  int releaseDirectory();
  // The name in it: never a symbolic link when it was looked at; "." when
  // the path names a directory.
  const std::string& name() const { return name_; }
  // Whether the name was there, and what it was then (not followed).
  bool exists() const { return exists_; }
  const struct stat& status() const { return status_; }

 private:
  int directory_ = -1;
  std::string name_;
  bool exists_ = false;
  struct stat status_ {};
};

// Whether the running user may follow a symbolic link `link` found in
// `directory`: the superuser only its own links; another user its own,
// the superuser's and those of the owner of a directory that no one else
// may write to, which holds them.
bool trustedLink(const struct stat& link, const struct stat& directory);

// Walks `path` (absolute, or from the working directory) one component at
// a time: each is opened from the directory held before it (O_PATH,
// O_NOFOLLOW) and looked at on its descriptor; a symbolic link, on the way
// or at the end, is read on its descriptor and followed only when
// trustedLink says so (else UnsafeLink), at most 40 of them (else Loop).
// A missing last name is given as missing; a missing directory on the
// way, or one that is no directory, is the host's failure.
host::HostResult<TrustedPlace> walkTrusted(const std::string& path);

// Opens the place's name from its held directory with `flags` (and
// O_NOFOLLOW, O_NOCTTY, O_CLOEXEC): a symbolic link put there since the
// walk is UnsafeLink. Gives the descriptor.
host::HostResult<int> openTrusted(const TrustedPlace& place, int flags, mode_t mode = 0);

}  // namespace kestrl::linux

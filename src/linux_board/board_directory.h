#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/host_failure.h"
#include "linux/descriptor.h"
#include "linux_board/trusted_path.h"

namespace kestrl::linux {

// The working directory, opened once before anything else and held for the
// whole run, and the configuration found in it. Whom a run as root goes as
// is decided on these descriptors, and the run reads through them: another
// user who renames the directory, or one above it, changes nothing that the
// run reaches. The directory's name is taken once, to be shown and to tell
// which absolute paths lie in it; it is never walked. The name and the
// configuration are looked for when first asked for (what only prints
// looks at nothing of the board).
class BoardDirectory {
 public:
  // Opens "." (O_PATH). Fails nothing: without a descriptor left, what the
  // run looks at is looked at by name in the working directory.
  BoardDirectory();

  // The directory's descriptor, or -1 when "." could not be opened.
  int descriptor() const { return directory_.get(); }
  // The directory's name as the host gave it when first asked, or the
  // host's failure (a removed directory has none).
  const host::HostResult<std::string>& path();
  // The directory as it is now (fstat); false when it cannot be looked at.
  bool status(struct stat& status) const;
  // The part of the absolute `path` below the directory's name ("" for the
  // directory itself), when `path` lies in it and the directory is held;
  // none otherwise.
  std::optional<std::string_view> below(std::string_view path);
  // `path` walked by walkTrusted for `purpose`: from the directory's
  // descriptor when it lies there (below), else from the root or the
  // working directory as it is.
  host::HostResult<TrustedPlace> walk(const std::string& path, WalkFor purpose = WalkFor::Reading);

  // The configuration's name in the directory: KESTRL.CFG, else the other
  // spelling that every lookup of the run takes (host::otherSpellingOf);
  // empty when there is none.
  const std::string& configurationName();
  // The configuration as found (a link itself, not followed); false when
  // there is none or it was let go.
  bool configurationStatus(struct stat& status);
  // The configuration's descriptor, opened to be read when it was first
  // looked for (a regular file or a pipe, O_NOFOLLOW, O_NONBLOCK; nothing
  // read), given over to a run that opens the name `name` of the directory
  // to read it: the run reads the file it decided on. -1 when `name` is not
  // the configuration's, or it is no file or pipe (a link, a device: the run
  // opens those by name, as any file), or was given over or let go already.
  int takeConfiguration(std::string_view name);
  // Lets the configuration go: a run that took on another user opens it
  // again with that user's rights, not through a descriptor that the
  // superuser opened.
  void releaseConfiguration();

 private:
  void findConfiguration();

  Descriptor directory_;
  std::optional<host::HostResult<std::string>> path_;
  bool sought_ = false;  // the configuration was looked for
  std::string configurationName_;
  struct stat configurationStatus_ {};
  bool configurationFound_ = false;  // and not let go
  Descriptor configuration_;
  bool readable_ = false;  // open to be read, not only held as found
};

}  // namespace kestrl::linux

#pragma once

#include <sys/stat.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/file_system.h"
#include "linux/descriptor.h"
#include "linux_board/trusted_path.h"

namespace kestrl::linux {

// Extended attributes by name, with their values.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// A file written anew on Linux (FileSystem::openRewrite): a new file in the
// same directory, unnamed (O_TMPFILE) where the file system has them, else
// named "<NAME>.kestrl-XXXXXX" and removed when the run fails or is ended
// by a signal; renamed over the old name when finished, with the old file's
// owner, group, permissions and extended attributes (its access list among
// them). The old file is written in place where the directory refuses the
// new file, its name or the rename (EPERM, EACCES, EBUSY, EXDEV, EEXIST,
// ENAMETOOLONG, EINVAL), where the new file cannot take over what the old
// one has, for a mount point, for another user's file in a sticky directory,
// and in an append-only or immutable directory. Written in place, the screen
// is held until the finish and then written whole at once (writeOver, in
// in_place_write.h); abandoned, the old file stays as it was.
//
// It holds the file's directory (reached by descriptors and held from the
// opening on: every later call is made from it), the names, the old file's
// identity and attributes, and the held screen.
class LinuxRewrite final : public host::Rewrite {
 public:
  // Symbolic links are followed as trustedLink allows (else UnsafeLink); a
  // file with other hard links is UnsafeLink for root, and for another user
  // unless it is that user's own; the kernel's own files (/proc, /sys) are
  // refused (EACCES).
  // `place` is the file's, walked for writing (walkTrusted).
  static host::HostResult<std::unique_ptr<host::Rewrite>> open(TrustedPlace place);
  // What open(place) would meet, found without creating or writing
  // anything (FileSystem::probeRewrite).
  static host::HostError probe(const TrustedPlace& place);

  // Abandons what is not finished: closes the file and drops a new one.
  ~LinuxRewrite() override;
  LinuxRewrite(const LinuxRewrite&) = delete;
  LinuxRewrite& operator=(const LinuxRewrite&) = delete;

  bool inPlace() const override { return inPlace_; }
  // A new file takes the bytes as they come, going on after short writes;
  // whatever came before an error counts as taken. Written in place, the
  // bytes are held.
  host::HostResult<std::size_t> write(std::span<const std::byte> bytes) override;
  host::HostError truncate() override;
  // A file written in place is pushed to the medium when it gets its bytes.
  host::HostError sync() override;
  // The new file, whose bytes were pushed to the medium, takes the old
  // one's name (where that is refused, its bytes go into the old file in
  // place); a file written in place gets the whole screen at once, once it
  // was cut or written to (else it stays as it is). Then the directory is
  // pushed to the medium. The file and the directory are closed whatever
  // the result.
  host::HostError finish() override;

 private:
  explicit LinuxRewrite(TrustedPlace place) : place_(std::move(place)) {}

  // Opens the old file for writing, neither cutting nor changing it (a pipe
  // without a reader fails at once), and gives its status in `old`.
  host::HostResult<int> openOld(struct stat& old) const;
  // Creates the missing file to be written in place, never through a link.
  host::HostResult<int> createInPlace() const;
  // A new file in the directory with `mode`: unnamed where the file system
  // has such files, else named beside the old one and removed should a
  // signal end the run. On failure, `refusal` holds the host's code.
  host::HostResult<int> createReplacement(mode_t mode, int& refusal);
  // Closes the new file (when `handle` is one) and removes its name, if any.
  void dropReplacement(int handle);
  // The bytes of the new file `built`, written into the old one in place
  // (the directory refused the new file's name or the rename).
  host::HostError writeInPlace(int built);
  // The rest of finish() for the new file open as `handle`: named, closed,
  // renamed over the old name.
  host::HostError renameOverOld(int handle);
  // Writes the held or built screen over the old file open as `handle`,
  // and closes it (writeOver, with the old file read from the directory).
  host::HostError putOver(int handle, std::string_view screen);
  // Pushes the directory to the medium, removing what killed runs left.
  host::HostError syncDirectory() const;

  // The file's directory, open as a path (owned, or the working directory
  // the host holds), and its name there.
  TrustedPlace place_;
  std::string temporaryName_;  // the new file's name, once it has one
  Descriptor file_;            // the file written: the new one, or the old
  bool inPlace_ = false;
  bool existed_ = false;  // there was an old file, which is this one:
  dev_t oldDevice_ = 0;
  ino_t oldInode_ = 0;
  Attributes attributes_;  // the old file's, which the new one takes over
  // In place: the screen as it is handed over, written whole at the finish
  // once it was cut or written to (else the old file stays as it is).
  std::string screen_;
  bool replacing_ = false;
};

// The rules that the plain calls share with the rewrite.
// Whether the held `directory` is on a file system of the kernel's own
// (/proc, /sys), and which (its f_type in `type`).
bool onKernelFileSystem(int directory, long& type);
// What creating a file in the held `directory` would meet: /proc creates
// nothing (ENOENT), /sys lets no one (EACCES), whether or not it is mounted
// read-only; a read-only medium, then the directory's permissions.
host::HostError probeNewFileIn(int directory);
// A file with other hard links may be any file of the same file system that
// the one who made the link could not write: written to only by a user
// other than root, and only when it is that user's own (else UnsafeLink).
host::HostError refusedHardLink(const struct stat& file);

}  // namespace kestrl::linux

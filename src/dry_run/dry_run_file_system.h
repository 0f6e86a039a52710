#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_system.h"

namespace kestrl::dry_run {

// The host's file system for a run that writes and creates nothing (the
// check): every look-up and read goes to the host, and is the run's own; a
// file the run would create is an empty file that only this object knows; a
// file the run would write anew is kept in memory. What the run read and
// would have written is kept for the check to look at.
class DryRunFileSystem final : public host::FileSystem {
 public:
  explicit DryRunFileSystem(host::FileSystem& host) : host_(host) {}

  // The lines of what the run read from a file (KESTRL.CFG) as the line
  // reader takes them: CR LF or a lone CR ends a line, an LF alone does not,
  // byte 26 ends the data. Tallied as the bytes go by, so that a file of
  // any size takes no more memory.
  struct LineTally {
    int count = 0;           // lines, the last one counted even unended
    bool lineFeeds = false;  // an LF was read
    bool carriageReturns = false;
    bool lineFeedsAlone() const { return lineFeeds && !carriageReturns; }

    void take(std::string_view bytes);
    bool ended = false;    // byte 26 was met
    bool open = false;     // a line has begun and not ended
    bool afterCr = false;  // the last byte was a CR
  };
  LineTally linesRead(const std::string& path) const;
  // The host path of a file the run would have created empty, if any.
  const std::optional<std::string>& wouldCreate() const { return wouldCreate_; }
  // The bytes that the run would have put in place of the first file
  // written anew (the display file).
  const std::optional<std::string>& written() const { return written_; }

  host::PathStyle pathStyle() const override { return host_.pathStyle(); }
  std::uint32_t driveLetters() override { return host_.driveLetters(); }
  host::HostResult<std::string> workingDirectory() override { return host_.workingDirectory(); }
  std::string resolvedPath(const std::string& path) override { return host_.resolvedPath(path); }
  std::optional<host::FileIdentity> identityOf(const std::string& path) override {
    return host_.identityOf(path);
  }
  host::HostResult<host::PathKind> kindOf(const std::string& path) override {
    return host_.kindOf(path);
  }
  host::HostResult<std::vector<std::string>> listDirectory(const std::string& path) override {
    return host_.listDirectory(path);
  }
  host::HostResult<host::Handle> openToRead(const std::string& path) override;
  // A missing file to be created is made up empty.
  host::HostResult<host::Handle> openOrCreate(const std::string& path) override;
  host::HostResult<std::size_t> read(host::Handle handle, std::span<std::byte> buffer) override;
  host::HostResult<std::int64_t> readRecords(host::Handle handle, std::span<std::byte> buffer,
                                             std::int64_t firstOffset, std::int64_t count,
                                             host::RecordSink& sink) override;
  // A file written anew in memory, where its directory is there (else the
  // failure the host would give: not found, no directory, a directory).
  host::HostResult<std::unique_ptr<host::Rewrite>> openRewrite(const std::string& path) override;
  // The check adds to no file: refused, as nothing of a dry run asks.
  host::HostResult<std::unique_ptr<host::Appending>> openAppend(const std::string&) override {
    return {nullptr, {host::HostFailure::AccessRefused, "A dry run writes nothing"}};
  }
  host::HostResult<std::int64_t> length(host::Handle handle) override;
  host::HostResult<host::HandleKind> kindOfHandle(host::Handle handle) override;
  host::HostError close(host::Handle handle) override;

 private:
  // Handles of files that only this object knows are negative, below
  // Handle{}: a host's own are never negative.
  static constexpr std::intptr_t kMadeUp = -2;
  static bool madeUp(host::Handle handle) { return handle.value() <= kMadeUp; }
  host::Handle makeUp() { return host::Handle(nextMadeUp_--); }

  host::FileSystem& host_;
  std::map<host::Handle, std::string> paths_;  // the host's handles
  std::map<std::string, LineTally> read_;      // by path
  std::optional<std::string> wouldCreate_;
  std::optional<std::string> written_;
  std::intptr_t nextMadeUp_ = kMadeUp;
};

}  // namespace kestrl::dry_run

/*
 * Stands between a run and the host: what read() gets is passed on and tallied by path, while
 * creating or rewriting a file is acted out in memory. Opening ties a host handle to its path,
 * which read() needs to find the right tally. A file that would be created gets a negative handle
 * instead, and the methods that take a handle test for that first, so the host never sees one.
 */
#include "dry_run/dry_run_file_system.h"

#include <memory>
#include <span>
#include <utility>

#include "names/path_rules.h"

namespace kestrl::dry_run {

namespace {

using host::HostFailure;

// The host's words for what the dry run finds in its place.
constexpr host::HostError kNotFound{host::HostFailure::NotFound, "No such file or directory"};
constexpr host::HostError kNotDirectory{host::HostFailure::PathNotFound, "Not a directory"};
constexpr host::HostError kIsDirectory{host::HostFailure::NotRegularFile, "Is a directory"};

// A file written anew in memory; finished, the first one's bytes are kept
// in `written` (the display file; the forms after it keep nothing).
class DryRunRewrite final : public host::Rewrite {
 public:
  // Keeps a reference to the file system's written_, so it must not outlive the DryRunFileSystem
  // that made it.
  explicit DryRunRewrite(std::optional<std::string>& written) : written_(written) {}
  bool inPlace() const override { return false; }
  host::HostResult<std::size_t> write(std::span<const std::byte> bytes) override {
    bytes_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {bytes.size(), {}};
  }
  host::HostError truncate() override {
    bytes_.clear();
    return {};
  }
  host::HostError sync() override { return {}; }
  host::HostError finish() override {
    // The first to finish is kept, not the first opened; one dropped unfinished leaves nothing.
    if (!written_) written_ = std::move(bytes_);
    return {};
  }

 private:
  std::optional<std::string>& written_;
  std::string bytes_;
};

}  // namespace

// The state lasts between calls, so a CR ending one piece and an LF starting the next still end
// one line. For "a", CR, LF, "b" the count is 1 at the CR, the LF is skipped, and "b" stays open
// for linesRead to count as the second.
void DryRunFileSystem::LineTally::take(std::string_view bytes) {
  for (char byte : bytes) {
    if (ended) return;
    if (byte == '\x1a') {
      // open stays as it was, so a line cut short by this byte is still counted.
      ended = true;
    } else if (byte == '\r') {
      ++count;
      open = false;
      afterCr = true;
      carriageReturns = true;
    } else {
      if (byte == '\n') lineFeeds = true;
      // The LF of a CR LF belongs to the line the CR ended.
      if (!(byte == '\n' && afterCr)) open = true;
      afterCr = false;
    }
  }
}

DryRunFileSystem::LineTally DryRunFileSystem::linesRead(const std::string& path) const {
  const auto found = read_.find(path);
  LineTally tally = found == read_.end() ? LineTally{} : found->second;
  // Added to a copy, so asking again gives the same count.
  if (tally.open) ++tally.count;
  return tally;
}

host::HostResult<host::Handle> DryRunFileSystem::openToRead(const std::string& path) {
  auto opened = host_.openToRead(path);
  if (opened.ok()) paths_[opened.value] = path;
  return opened;
}

host::HostResult<host::Handle> DryRunFileSystem::openOrCreate(const std::string& path) {
  auto opened = openToRead(path);
  if (opened.ok() || opened.error.failure != host::HostFailure::NotFound) return opened;
  // Created empty where the directory is there to hold it.
  const auto parent = host_.kindOf(names::parentPath(path, host_.pathStyle()));
  if (!parent.ok()) return {{}, parent.error};
  if (parent.value != host::PathKind::Directory) return {{}, kNotFound};
  if (const host::HostError refused = host_.probeCreate(path); refused.failed()) {
    return {{}, refused};
  }
  wouldCreate_ = path;
  // This handle gets no entry in paths_. The first made up is -2, the next -3.
  return {makeUp(), {}};
}

host::HostResult<std::size_t> DryRunFileSystem::read(host::Handle handle,
                                                     std::span<std::byte> buffer) {
  if (madeUp(handle)) return {0, {}};
  auto got = host_.read(handle, buffer);
  if (got.ok()) {
    // Only the first got.value bytes come from this read, so the rest of the buffer is left out.
    read_[paths_[handle]].take({reinterpret_cast<const char*>(buffer.data()), got.value});
  }
  return got;
}

host::HostResult<std::int64_t> DryRunFileSystem::readRecords(host::Handle handle,
                                                             std::span<std::byte> buffer,
                                                             std::int64_t firstOffset,
                                                             std::int64_t count,
                                                             host::RecordSink& sink) {
  if (madeUp(handle)) return {0, {}};
  // Records read this way are not tallied, so linesRead does not count them.
  return host_.readRecords(handle, buffer, firstOffset, count, sink);
}

host::HostResult<std::unique_ptr<host::Rewrite>> DryRunFileSystem::openRewrite(
    const std::string& path) {
  const auto parent = host_.kindOf(names::parentPath(path, host_.pathStyle()));
  if (!parent.ok()) return {{}, parent.error};
  if (parent.value == host::PathKind::Missing) return {{}, kNotFound};
  if (parent.value != host::PathKind::Directory) return {{}, kNotDirectory};
  const auto kind = host_.kindOf(path);
  if (!kind.ok()) return {{}, kind.error};
  // A missing file is no failure here: it goes on to the probe, to be written new.
  if (kind.value == host::PathKind::Directory) return {{}, kIsDirectory};
  if (const host::HostError refused = host_.probeRewrite(path); refused.failed()) {
    return {{}, refused};
  }
  return {std::make_unique<DryRunRewrite>(written_), {}};
}

host::HostResult<std::int64_t> DryRunFileSystem::length(host::Handle handle) {
  if (madeUp(handle)) return {0, {}};
  return host_.length(handle);
}

host::HostResult<host::HandleKind> DryRunFileSystem::kindOfHandle(host::Handle handle) {
  if (madeUp(handle)) return {host::HandleKind::RegularFile, {}};
  return host_.kindOfHandle(handle);
}

host::HostError DryRunFileSystem::close(host::Handle handle) {
  if (madeUp(handle)) return {};
  // Forgotten before the host closes it, as a host may give the same value to a later file. The
  // tally in read_ stays for linesRead.
  paths_.erase(handle);
  return host_.close(handle);
}

}  // namespace kestrl::dry_run

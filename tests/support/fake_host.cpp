/*
 * Keeps files and directories in maps keyed by full path and answers the host's file system calls
 * from them, so tests touch no disk. Calls that do I/O pass through plannedFailure, which logs
 * them and decides whether they fail; look-ups such as kindOf bypass it. Reading goes through
 * handles kept in a table, while writing goes through FakeRewrite and FakeAppending objects that
 * reach back into the same maps, log and plans. Those objects hold a reference to the file system,
 * so it must outlive them.
 */
#include "support/fake_host.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "files/host_path.h"
#include "names/path_rules.h"

namespace kestrl::testing {

namespace {

host::HostError failed(host::HostFailure failure) { return {failure, fakeFailureText(failure)}; }

}  // namespace

std::string_view fakeFailureText(host::HostFailure failure) {
  // In the order of HostFailure: the words a Linux host gives for each kind.
  static constexpr std::string_view kTexts[] = {
      "",
      "No such file or directory",
      "Not a directory",
      "Too many levels of symbolic links",
      "Permission denied",
      "Is a directory",
      "Read-only file system",
      "Text file busy",
      "Resource temporarily unavailable",
      "Symbolic link owned by another user",
      "Directory that another user may change: /BOARD",
      "Too many open files",
      "No space left on device",
      "File too large",
      "Input/output error",
      "No such device or address",
      "No medium found",
      "Wrong medium type",
      "File name too long",
      "The filename, directory name, or volume label syntax is incorrect.",
      "Cannot allocate memory",
      "database disk image is malformed",
      "Invalid argument",
  };
  // Checks the count only: 23 texts require Other to be 22. A new kind in the middle needs its
  // text at the same place, or later kinds get the wrong words.
  static_assert(std::size(kTexts) == static_cast<std::size_t>(host::HostFailure::Other) + 1);
  return kTexts[static_cast<std::size_t>(failure)];
}

FakeFileSystem::FakeFileSystem(std::string workingDirectory)
    : workingDirectory_(std::move(workingDirectory)) {
  // Only the presence of a key counts in directories_; the stored bool is not consulted.
  directories_["/"] = true;
  std::string path;
  // Registers each ancestor as well: "/A/B" adds "/A" at i = 2 and "/A/B" at i = 4. Starting at 1
  // skips the leading slash, which would give an empty name.
  for (std::size_t i = 1; i <= workingDirectory_.size(); ++i) {
    if (i == workingDirectory_.size() || workingDirectory_[i] == '/') {
      directories_[workingDirectory_.substr(0, i)] = true;
    }
  }
}

// Parents are not added, and the opening calls check only the direct parent.
void FakeFileSystem::addDirectory(const std::string& path) { directories_[path] = true; }

void FakeFileSystem::addFile(const std::string& path, std::string bytes) {
  files_[path] = std::move(bytes);
}

// Knows files only; a directory gives false.
bool FakeFileSystem::exists(const std::string& path) const { return files_.count(path) != 0; }

// The reference is to the stored bytes, so later writes to the file show through it.
const std::string& FakeFileSystem::contents(const std::string& path) const {
  const auto found = files_.find(path);
  if (found == files_.end()) throw std::out_of_range("no fake file " + path);
  return found->second;
}

void FakeFileSystem::writeInPlace(const std::string& path) { inPlace_[path] = true; }

void FakeFileSystem::refuseOpening(const std::string& path, Opening opening,
                                   host::HostFailure failure) {
  // A refusal stays for the life of the fake, unlike a plan that is used up. openOrCreate opens as
  // Opening::Read, so it shares refusals with openToRead.
  refusals_[{path, opening}] = failure;
}

void FakeFileSystem::failNext(Op op, host::HostFailure failure, bool persistent) {
  // The index of -1 is a filler; a plan with an op is matched by op alone.
  plans_.push_back(Plan{op, -1, failure, persistent});
}

void FakeFileSystem::failCall(int index, host::HostFailure failure, bool persistent) {
  plans_.push_back(Plan{std::nullopt, index, failure, persistent});
}

// Holds for one write, by whichever stream writes next; a second request before then replaces the
// first.
void FakeFileSystem::shortWriteNext(std::size_t bytes) { shortWrite_ = bytes; }

int FakeFileSystem::callsOf(Op op) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [op](const Call& call) { return call.op == op; }));
}

// Logs the call, then returns the failure of the first plan that matches, or no error. Failing
// calls are logged too, so they count in callsOf and in the numbering failCall uses.
host::HostError FakeFileSystem::plannedFailure(Op op, const std::string& path, std::size_t size,
                                               std::int64_t offset) {
  // Taken before the call is logged, so the first call has index 0.
  const int index = static_cast<int>(calls_.size());
  calls_.push_back(Call{op, path, size, offset});
  for (auto plan = plans_.begin(); plan != plans_.end(); ++plan) {
    // A persistent plan for index 5 matches calls 5, 6 and so on; a single one matches call 5
    // only.
    const bool matches =
        plan->op ? *plan->op == op
                 : (plan->persistent ? index >= plan->callIndex : index == plan->callIndex);
    if (!matches) continue;
    // Copied out because erasing the plan invalidates the iterator. Returning at once means one
    // call uses up at most one plan.
    const host::HostFailure failure = plan->failure;
    if (!plan->persistent) plans_.erase(plan);
    return failed(failure);
  }
  return {};
}

host::HostResult<std::string> FakeFileSystem::workingDirectory() {
  if (workingDirectoryLost_ != host::HostFailure::None) {
    return {{}, {workingDirectoryLost_, fakeFailureText(workingDirectoryLost_)}};
  }
  return {workingDirectory_, {}};
}

void FakeFileSystem::listInOrder(const std::string& directory, std::vector<std::string> names) {
  listingOrder_[directory] = std::move(names);
}

// Not logged, so it neither shifts call numbers nor meets planned failures. A path under /dev/
// still has to be added as a file before it is Other.
host::HostResult<host::PathKind> FakeFileSystem::kindOf(const std::string& path) {
  if (directories_.count(path)) return {host::PathKind::Directory, {}};
  if (files_.count(path)) {
    return {path.rfind("/dev/", 0) == 0 ? host::PathKind::Other : host::PathKind::RegularFile, {}};
  }
  return {host::PathKind::Missing, {}};
}

host::HostResult<std::vector<std::string>> FakeFileSystem::listDirectory(const std::string& path) {
  if (!directories_.count(path)) return {{}, failed(host::HostFailure::NotFound)};
  std::vector<std::string> names;
  // The root already ends in a slash; adding another would match nothing.
  const std::string prefix = path == "/" ? "/" : path + "/";
  auto collect = [&](const std::string& candidate) {
    // Keeps direct children only: listing /BOARD takes "A" from "/BOARD/A" but drops "/BOARD/A/B".
    // The size test keeps the root from listing itself.
    if (candidate.size() > prefix.size() && candidate.compare(0, prefix.size(), prefix) == 0 &&
        candidate.find('/', prefix.size()) == std::string::npos) {
      names.push_back(candidate.substr(prefix.size()));
    }
  };
  for (const auto& [file, bytes] : files_) collect(file);
  for (const auto& [directory, present] : directories_) collect(directory);
  if (const auto order = listingOrder_.find(path); order != listingOrder_.end()) {
    const std::vector<std::string>& first = order->second;
    // A name that is not in the order ranks as first.size(), after all that are. With the order B,
    // A, the names A, B, C rank 1, 0, 2 and come out as B, A, C.
    auto rank = [&](const std::string& name) {
      return std::find(first.begin(), first.end(), name) - first.begin();
    };
    // Must be stable, so that unranked names, which tie, keep the order they were collected in.
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  }
  return {names, {}};
}

host::Handle FakeFileSystem::newHandle(OpenFile file) {
  // Values are not reused, so a closed handle stays unknown and fileOf throws for it.
  const std::intptr_t value = nextHandle_++;
  handles_[value] = std::move(file);
  return host::Handle(value);
}

host::HostResult<host::Handle> FakeFileSystem::openToRead(const std::string& path) {
  return open(path, Opening::Read, false);
}

host::HostResult<host::Handle> FakeFileSystem::openOrCreate(const std::string& path) {
  return open(path, Opening::Read, true);
}

// Order matters: the call is logged and meets its plan first, then a standing refusal, then the
// state of the maps. A missing file is created only once all of these have passed.
host::HostError FakeFileSystem::refusalOfOpening(const std::string& path, Opening opening,
                                                 bool create) {
  if (const auto error = plannedFailure(Op::Open, path); error.failed()) return error;
  if (const auto refusal = refusals_.find({path, opening}); refusal != refusals_.end()) {
    return failed(refusal->second);
  }
  if (directories_.count(path)) {
    // A directory may be opened for reading; it is the later read that fails.
    if (opening != Opening::Read) return failed(host::HostFailure::NotRegularFile);
  } else if (!files_.count(path)) {
    const std::string parent = names::parentPath(path, pathStyle());
    // With a file /BOARD/X, opening /BOARD/X/Y gives PathNotFound; with no /BOARD/X at all it
    // gives NotFound, even when creating.
    if (files_.count(parent)) return failed(host::HostFailure::PathNotFound);
    if (!create || !directories_.count(parent)) return failed(host::HostFailure::NotFound);
    files_[path] = "";
  }
  return {};
}

host::HostResult<host::Handle> FakeFileSystem::open(const std::string& path, Opening opening,
                                                    bool create) {
  if (const auto error = refusalOfOpening(path, opening, create); error.failed()) {
    return {{}, error};
  }
  return {newHandle(OpenFile{path, opening, 0}), {}};
}

// A file written anew: in place, the fake's file itself, written as the
// bytes come; else a new file that takes the old one's place at the finish.
class FakeRewrite final : public host::Rewrite {
 public:
  FakeRewrite(FakeFileSystem& fs, std::string path, bool inPlace)
      : fs_(fs), path_(std::move(path)) {
    // Whether replacement_ holds a value is what tells the two modes apart from here on.
    if (!inPlace) replacement_.emplace();
    ++fs_.openRewrites_;
  }
  // Abandoning drops the replacement and leaves the old file as it was; written in place, the
  // bytes already written stay. The Close is logged and can use up a plan, but its error is lost.
  ~FakeRewrite() override {
    if (finished_) return;
    --fs_.openRewrites_;
    fs_.plannedFailure(Op::Close, path_);
  }
  FakeRewrite(const FakeRewrite&) = delete;
  FakeRewrite& operator=(const FakeRewrite&) = delete;

  bool inPlace() const override { return !replacement_; }
  host::HostResult<std::size_t> write(std::span<const std::byte> bytes) override {
    // A planned failure returns before the short write is looked at, so that stays pending for the
    // next write.
    if (const auto error = fs_.plannedFailure(Op::Write, path_, bytes.size()); error.failed()) {
      return {0, error};
    }
    std::size_t count = bytes.size();
    if (fs_.shortWrite_) {
      count = std::min(count, *fs_.shortWrite_);
      fs_.shortWrite_.reset();
    }
    std::string& contents = this->contents();
    // Only grows the file. Writing "xy" in place over "ABCDEF" without truncate leaves "xyCDEF".
    if (contents.size() < position_ + count) contents.resize(position_ + count);
    std::memcpy(contents.data() + position_, bytes.data(), count);
    position_ += count;
    return {count, {}};
  }
  host::HostError truncate() override {
    if (const auto error = fs_.plannedFailure(Op::Truncate, path_); error.failed()) return error;
    contents().clear();
    // Without this the next write would start at the old position and fill the gap with zero
    // bytes.
    position_ = 0;
    return {};
  }
  host::HostError sync() override { return fs_.plannedFailure(Op::Sync, path_); }
  host::HostError finish() override {
    // Set before anything can fail, so the destructor does not lower the count again or log a
    // Close after a failed finish.
    finished_ = true;
    --fs_.openRewrites_;
    if (!replacement_) return fs_.plannedFailure(Op::Close, path_);
    // On failure the old file keeps its contents, since the replacement has not been moved in yet.
    if (const auto error = fs_.plannedFailure(Op::Finish, path_); error.failed()) return error;
    fs_.files_[path_] = std::move(*replacement_);
    return {};
  }

 private:
  // In place, the file is looked up on each use; openRewrite has made sure that it exists.
  std::string& contents() { return replacement_ ? *replacement_ : fs_.files_.at(path_); }

  FakeFileSystem& fs_;
  std::string path_;
  std::optional<std::string> replacement_;  // a new file's bytes so far
  std::size_t position_ = 0;
  bool finished_ = false;
};

// A file opened to be added to: each write goes to its end.
class FakeAppending final : public host::Appending {
 public:
  FakeAppending(FakeFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {
    ++fs_.openRewrites_;
  }
  // Closes a stream its user left open, so the count and the log stay right; an error from this
  // close is lost.
  ~FakeAppending() override {
    if (!closed_) close();
  }
  FakeAppending(const FakeAppending&) = delete;
  FakeAppending& operator=(const FakeAppending&) = delete;

  host::HostResult<std::size_t> write(std::span<const std::byte> bytes) override {
    if (const auto error = fs_.plannedFailure(Op::Write, path_, bytes.size()); error.failed()) {
      return {0, error};
    }
    std::size_t count = bytes.size();
    if (fs_.shortWrite_) {
      count = std::min(count, *fs_.shortWrite_);
      fs_.shortWrite_.reset();
    }
    // Appends at the end as it is now, so bytes added by others since the opening are kept.
    fs_.files_.at(path_).append(reinterpret_cast<const char*>(bytes.data()), count);
    return {count, {}};
  }
  host::HostError close() override {
    // Marked closed even if the call then fails. Call close at most once, as each call lowers the
    // count of open files.
    closed_ = true;
    --fs_.openRewrites_;
    return fs_.plannedFailure(Op::Close, path_);
  }

 private:
  FakeFileSystem& fs_;
  std::string path_;
  bool closed_ = false;
};

host::HostResult<std::unique_ptr<host::Rewrite>> FakeFileSystem::openRewrite(
    const std::string& path) {
  const bool inPlace = inPlace_.count(path) != 0 || path.rfind("/dev/", 0) == 0;
  // In place, a missing file is created at opening and existing bytes stay until truncate or a
  // write changes them. Otherwise the checks below create nothing, and the file first appears at a
  // successful finish.
  if (inPlace) {
    if (const auto error = refusalOfOpening(path, Opening::Rewrite, true); error.failed()) {
      return {{}, error};
    }
    return {std::make_unique<FakeRewrite>(*this, path, true), {}};
  }
  if (const auto error = plannedFailure(Op::Open, path); error.failed()) return {{}, error};
  if (const auto refusal = refusals_.find({path, Opening::Rewrite}); refusal != refusals_.end()) {
    return {{}, failed(refusal->second)};
  }
  if (directories_.count(path)) return {{}, failed(host::HostFailure::NotRegularFile)};
  const std::string parent = names::parentPath(path, pathStyle());
  if (files_.count(parent)) return {{}, failed(host::HostFailure::PathNotFound)};
  if (!directories_.count(parent)) return {{}, failed(host::HostFailure::NotFound)};
  return {std::make_unique<FakeRewrite>(*this, path, false), {}};
}

host::HostResult<std::unique_ptr<host::Appending>> FakeFileSystem::openAppend(
    const std::string& path) {
  if (const auto error = plannedFailure(Op::Open, path); error.failed()) return {{}, error};
  if (const auto refusal = refusals_.find({path, Opening::Append}); refusal != refusals_.end()) {
    return {{}, failed(refusal->second)};
  }
  if (directories_.count(path)) return {{}, failed(host::HostFailure::NotRegularFile)};
  if (!files_.count(path)) {
    const std::string parent = names::parentPath(path, pathStyle());
    if (files_.count(parent)) return {{}, failed(host::HostFailure::PathNotFound)};
    if (!directories_.count(parent)) return {{}, failed(host::HostFailure::NotFound)};
    // Created at opening, so an empty file remains even if nothing is ever written.
    files_[path] = "";
  }
  return {std::make_unique<FakeAppending>(*this, path), {}};
}

host::HostResult<std::size_t> FakeFileSystem::read(host::Handle handle,
                                                   std::span<std::byte> buffer) {
  OpenFile& file = fileOf(handle);
  if (const auto error = plannedFailure(Op::Read, file.path, buffer.size()); error.failed()) {
    return {0, error};
  }
  if (directories_.count(file.path)) return {0, failed(host::HostFailure::NotRegularFile)};
  const std::string& bytes = files_.at(file.path);
  // With 10 bytes, position 8 and a buffer of 4, this gives 2; at the end it gives 0, which is
  // success. The inner min keeps the unsigned subtraction from wrapping.
  const std::size_t count =
      std::min(buffer.size(), bytes.size() - std::min(bytes.size(), file.position));
  std::memcpy(buffer.data(), bytes.data() + file.position, count);
  file.position += count;
  return {count, {}};
}

// Reads records as long as the buffer at computed offsets, without using or moving the handle's
// position. The result counts the records the sink accepted, also when an error ends the loop.
host::HostResult<std::int64_t> FakeFileSystem::readRecords(host::Handle handle,
                                                           std::span<std::byte> buffer,
                                                           std::int64_t firstOffset,
                                                           std::int64_t count,
                                                           host::RecordSink& sink) {
  const OpenFile& file = fileOf(handle);
  const auto length = static_cast<std::int64_t>(buffer.size());
  std::int64_t taken = 0;
  for (; taken < count; ++taken) {
    // From offset 100 with a buffer of 50, the records lie at 100, 150 and 200.
    const std::int64_t offset = firstOffset + taken * length;
    if (const auto error = plannedFailure(Op::ReadRecord, file.path, buffer.size(), offset);
        error.failed()) {
      return {taken, error};
    }
    // The file as it is now, for a sink that changes it.
    const std::string& bytes = files_.at(file.path);
    // Past the end this gives a record of 0 bytes, which still goes to the sink; a short record
    // does not end the loop.
    const auto from = std::min(bytes.size(), static_cast<std::size_t>(offset));
    const std::size_t got = std::min(buffer.size(), bytes.size() - from);
    std::memcpy(buffer.data(), bytes.data() + from, got);
    // Leaves before taken is raised, so the record the sink turned down is not counted.
    if (!sink.take(got)) break;
  }
  return {taken, {}};
}

host::HostResult<std::int64_t> FakeFileSystem::length(host::Handle handle) {
  OpenFile& file = fileOf(handle);
  if (const auto error = plannedFailure(Op::Length, file.path); error.failed()) return {0, error};
  return {static_cast<std::int64_t>(files_.at(file.path).size()), {}};
}

host::HostResult<host::HandleKind> FakeFileSystem::kindOfHandle(host::Handle handle) {
  const std::string& path = fileOf(handle).path;
  if (directories_.count(path)) return {host::HandleKind::Directory, {}};
  return {path.rfind("/dev/", 0) == 0 ? host::HandleKind::CharacterDevice
                                      : host::HandleKind::RegularFile,
          {}};
}

host::HostError FakeFileSystem::close(host::Handle handle) {
  // A copy, because erasing the handle destroys the entry that holds the path.
  const std::string path = fileOf(handle).path;
  // Released before the planned failure is asked for, so a failed close still leaves the handle
  // closed.
  handles_.erase(handle.value());
  return plannedFailure(Op::Close, path);
}

}  // namespace kestrl::testing

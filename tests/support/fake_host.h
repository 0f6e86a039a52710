#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/clock.h"
#include "host/environment.h"
#include "host/file_system.h"
#include "host/identity.h"
#include "host/terminal.h"

namespace kestrl::testing {

// The file system calls a test can watch and make fail.
// Opening a file to be written anew is an Open; the calls of its Rewrite are
// its Write, Truncate and Sync; finishing it is a Finish (a Close when it is
// written in place), and abandoning it a Close. Each record that
// readRecords reads is a ReadRecord.
enum class Op { Open, Read, ReadRecord, Write, Truncate, Length, Sync, Finish, Close };

// The ways the fake opens a file: to be read (openToRead, openOrCreate), to
// be written anew (openRewrite) or added to (openAppend).
enum class Opening { Read, Rewrite, Append };

using host::HostFailure;

// The words the fake host gives with a failure of that kind.
std::string_view fakeFailureText(host::HostFailure failure);

// An in-memory file system. Every call is logged; a failure can be planned
// for the next call of a kind, or for the N-th I/O call of the run, once or
// from then on.
class FakeFileSystem : public host::FileSystem {
  friend class FakeRewrite;
  friend class FakeAppending;

 public:
  explicit FakeFileSystem(std::string workingDirectory = "/BOARD");

  void addDirectory(const std::string& path);
  void addFile(const std::string& path, std::string bytes);
  bool exists(const std::string& path) const;
  // Makes listDirectory give the names of `directory` in this order (as a
  // host lists them, unsorted); names not in it come after them.
  void listInOrder(const std::string& directory, std::vector<std::string> names);
  const std::string& contents(const std::string& path) const;
  // Makes a file opened to be written anew at `path` be written in place, as
  // the host does for devices (every path under /dev/ is written in place).
  void writeInPlace(const std::string& path);
  // Makes opening `path` that way fail.
  void refuseOpening(const std::string& path, Opening opening, host::HostFailure failure);

  // Makes every question for the working directory fail (it was removed).
  void loseWorkingDirectory(host::HostFailure failure) { workingDirectoryLost_ = failure; }
  // Fails the next call of `op` (or every one, when `persistent`).
  void failNext(Op op, host::HostFailure failure, bool persistent = false);
  // Fails I/O call number `index` (counted from 0 over all calls but the
  // look-ups), once or from then on.
  void failCall(int index, host::HostFailure failure, bool persistent = false);
  // A write that takes only `bytes` bytes and reports success.
  void shortWriteNext(std::size_t bytes);

  struct Call {
    Op op;
    std::string path;
    std::size_t size = 0;
    std::int64_t offset = 0;
  };
  const std::vector<Call>& calls() const { return calls_; }
  int callsOf(Op op) const;
  // The files open to be read, and those open to be written anew.
  int openHandles() const { return static_cast<int>(handles_.size()) + openRewrites_; }

  host::HostResult<std::string> workingDirectory() override;
  host::HostResult<host::PathKind> kindOf(const std::string& path) override;
  host::HostResult<std::vector<std::string>> listDirectory(const std::string& path) override;
  host::HostResult<host::Handle> openToRead(const std::string& path) override;
  host::HostResult<host::Handle> openOrCreate(const std::string& path) override;
  host::HostResult<std::unique_ptr<host::Rewrite>> openRewrite(const std::string& path) override;
  host::HostResult<std::unique_ptr<host::Appending>> openAppend(const std::string& path) override;
  host::HostResult<std::size_t> read(host::Handle handle, std::span<std::byte> buffer) override;
  host::HostResult<std::int64_t> readRecords(host::Handle handle, std::span<std::byte> buffer,
                                             std::int64_t firstOffset, std::int64_t count,
                                             host::RecordSink& sink) override;
  host::HostResult<std::int64_t> length(host::Handle handle) override;
  host::HostResult<host::HandleKind> kindOfHandle(host::Handle handle) override;
  host::HostError close(host::Handle handle) override;

 private:
  struct OpenFile {
    std::string path;
    Opening opening;
    std::size_t position = 0;
  };
  struct Plan {
    std::optional<Op> op;
    int callIndex = -1;
    host::HostFailure failure = host::HostFailure::None;
    bool persistent = false;
  };

  host::HostResult<host::Handle> open(const std::string& path, Opening opening, bool create);
  // What opening `path` that way meets; a missing file is made when `create`.
  host::HostError refusalOfOpening(const std::string& path, Opening opening, bool create);
  host::Handle newHandle(OpenFile file);
  OpenFile& fileOf(host::Handle handle) { return handles_.at(handle.value()); }
  host::HostError plannedFailure(Op op, const std::string& path, std::size_t size = 0,
                                 std::int64_t offset = 0);

  std::string workingDirectory_;
  host::HostFailure workingDirectoryLost_ = host::HostFailure::None;
  std::map<std::string, std::string> files_;
  std::map<std::string, bool> directories_;
  std::map<std::string, std::vector<std::string>> listingOrder_;
  std::map<std::pair<std::string, Opening>, host::HostFailure> refusals_;
  std::map<std::string, bool> inPlace_;
  std::map<std::intptr_t, OpenFile> handles_;
  int openRewrites_ = 0;
  std::intptr_t nextHandle_ = 3;
  std::vector<Plan> plans_;
  std::optional<std::size_t> shortWrite_;
  std::vector<Call> calls_;
};

// A clock that reads a fixed date, at a fixed time of day.
class FakeClock final : public host::Clock {
 public:
  explicit FakeClock(host::CivilDate date = {1993, 8, 20}) : date_(date) {}
  host::CivilDate today() override { return date_; }
  host::LocalTime now() override { return {date_, hour_, minute_, second_}; }
  host::CivilDate date_;
  int hour_ = 4;
  int minute_ = 30;
  int second_ = 0;
};

// A terminal that keeps what is written to it.
class FakeTerminal final : public host::Terminal {
 public:
  bool stdinTerminal = false;
  bool stdoutTerminal = false;
  bool utf8 = true;
  std::string out;
  std::string error;
  std::string controllingTerminal;
  bool ownConsole = false;
  int keyWaits = 0;
  int runsBegun = 0;
  int runsEnded = 0;
  // The terminal names that show no colours here.
  std::vector<std::string> colourless{"vt100"};

  bool stdinIsTerminal() override { return stdinTerminal; }
  bool termShowsColours(std::string_view term) override {
    return std::find(colourless.begin(), colourless.end(), term) == colourless.end();
  }
  bool stdoutIsTerminal() override { return stdoutTerminal; }
  bool speaksUtf8() override { return utf8; }
  void writeOut(std::string_view bytes) override { out += bytes; }
  void writeError(std::string_view bytes) override { error += bytes; }
  void writeControllingTerminal(std::string_view bytes) override { controllingTerminal += bytes; }
  void beginRun(std::string_view) override { ++runsBegun; }
  void endRun() override { ++runsEnded; }
  bool consoleOfItsOwn() override { return ownConsole; }
  // A key wait: the sizes of `resizesAtKeyWait` are taken one by one, each
  // told to `onResize` as the host tells a resize while it waits.
  void waitForKey(const std::function<void()>& onResize) override {
    ++keyWaits;
    for (const host::TerminalSize size : resizesAtKeyWait) {
      resize(size);
      onResize();
    }
  }
  host::TerminalSize size() override { return windowSize; }
  bool resized() override {
    ++resizeAsks;
    if (onAsk) onAsk();
    return std::exchange(resizePending, false);
  }
  // The window takes `size`; resized() tells it once, as the host tells it.
  void resize(host::TerminalSize size) {
    windowSize = size;
    resizePending = true;
  }

  host::TerminalSize windowSize;
  bool resizePending = false;
  std::vector<host::TerminalSize> resizesAtKeyWait;
  int resizeAsks = 0;
  std::function<void()> onAsk;  // called as resized() is asked, first
};

// An environment of the variables a test sets; TERM is xterm to begin with.
class FakeEnvironment final : public host::Environment {
 public:
  std::map<std::string, std::string, std::less<>> variables{{"TERM", "xterm"}};
  std::optional<std::string> variable(std::string_view name) override {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  }
};

// An identity that takes on `runsAs` (or fails with `failure`), and notes
// how many file system calls `fs` had seen when it was asked.
class FakeIdentity final : public host::Identity {
 public:
  explicit FakeIdentity(const FakeFileSystem& fs) : fs_(fs) {}
  host::RunsAs runsAs;
  host::HostError failure;
  int asked = 0;
  std::size_t callsBefore = 0;
  host::HostResult<host::RunsAs> takeOnBoardOwner() override {
    ++asked;
    callsBefore = fs_.calls().size();
    if (failure.failed()) return {{}, failure};
    return {runsAs, {}};
  }

 private:
  const FakeFileSystem& fs_;
};

}  // namespace kestrl::testing

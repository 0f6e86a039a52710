// Every I/O call of a whole run made to fail in turn, with every kind of host
// failure that can arise at that call, once or from then on: the run must
// end with the right report and status, run no file operation afterwards but
// the closing ones, and leave its inputs as they were. A display file that
// is replaced holds its old bytes or the whole new screen; one written in
// place its old bytes or exactly the bytes handed over.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run/program_run.h"
#include "support/fake_host.h"

namespace kestrl::run {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;
using testing::FakeTerminal;
using testing::Op;
using F = host::HostFailure;

const std::string kConfig = "one\r\ntwo\r\n\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n";
const std::string kOldDisplay(2000, 'o');

std::string users() {
  std::string bytes;
  for (const char* date : {"03-15-61 ", "         ", "12-24-26 "}) {
    std::string record(256, 'u');
    record.replace(91, 9, date);
    bytes += record;
  }
  return bytes;
}

struct Board {
  FakeFileSystem fs{"/BOARD"};
  FakeTerminal terminal;
  FakeClock clock{{2026, 12, 23}};
  testing::FakeEnvironment environment;
  int status = -1;

  explicit Board(bool inPlace) {
    fs.addFile("/BOARD/KESTRL.CFG", kConfig);
    fs.addFile("/BOARD/USERS.DAT", users());
    fs.addFile("/BOARD/AGES.BBS", kOldDisplay);
    if (inPlace) fs.writeInPlace("/BOARD/AGES.BBS");
  }
  void run() {
    steps::Host host{fs, clock, terminal, environment};
    status = runProgram(host);
  }
};

// The kinds of host failure that can arise at each kind of call.
std::vector<F> conditionsFor(Op op) {
  switch (op) {
    case Op::Open:
      return {F::NotFound,         F::PathNotFound, F::AccessRefused,
              F::ReadOnlyMedium,   F::Busy,         F::WouldBlock,
              F::TooManyOpenFiles, F::MediumFull,   F::IoError,
              F::NoSuchDevice,     F::NotReady,     F::UnknownMedium,
              F::NotRegularFile,   F::NameTooLong,  F::Loop,
              F::OutOfMemory,      F::Other};
    case Op::Read:
    case Op::ReadRecord:
    case Op::Length:
      return {F::IoError,       F::WouldBlock,   F::NotRegularFile, F::NotReady,
              F::UnknownMedium, F::NoSuchDevice, F::OutOfMemory,    F::Other};
    case Op::Write:
      return {F::MediumFull,     F::FileTooLarge, F::IoError,      F::WouldBlock,
              F::ReadOnlyMedium, F::NotReady,     F::NoSuchDevice, F::Other};
    case Op::Truncate:
    case Op::Sync:
    case Op::Finish:
    case Op::Close:
      return {F::IoError, F::ReadOnlyMedium, F::MediumFull, F::Other};
  }
  return {};
}

// What the run must end with, where the condition alone decides it.
std::optional<int> expectedFor(const FakeFileSystem::Call& call, F failure) {
  const Op op = call.op;
  const bool writing = op == Op::Write || op == Op::Truncate || op == Op::Sync ||
                       op == Op::Finish || (op == Op::Close && call.path == "/BOARD/AGES.BBS");
  if (failure == F::IoError) return op == Op::Open || !writing ? 57 : 25;
  if (failure == F::NotReady) return 71;
  if (failure == F::UnknownMedium) return 72;
  if (failure == F::NoSuchDevice) return 68;
  if (failure == F::ReadOnlyMedium || failure == F::Busy || failure == F::WouldBlock) return 70;
  if (op == Op::Write && (failure == F::MediumFull || failure == F::FileTooLarge)) return 61;
  return std::nullopt;
}

bool isClosingCall(const FakeFileSystem::Call& call) {
  if (call.op == Op::Close) return true;
  return call.path == "/BOARD/AGES.BBS" &&
         (call.op == Op::Write || call.op == Op::Truncate || call.op == Op::Sync);
}

void sweep(bool inPlace) {
  Board clean(inPlace);
  clean.run();
  ASSERT_EQ(clean.status, 0);
  const auto calls = clean.fs.calls();
  const std::string display = clean.fs.contents("/BOARD/AGES.BBS");
  ASSERT_GT(calls.size(), 10u);

  int runs = 0;
  for (std::size_t index = 0; index < calls.size(); ++index) {
    const Op op = calls[index].op;
    for (F failure : conditionsFor(op)) {
      for (bool persistent : {false, true}) {
        ++runs;
        Board board(inPlace);
        board.fs.failCall(static_cast<int>(index), failure, persistent);
        board.run();
        const std::string where = std::string(inPlace ? "in place: " : "replaced: ") + "call " +
                                  std::to_string(index) + " (" + calls[index].path +
                                  ") failing with " +
                                  std::string(testing::fakeFailureText(failure)) +
                                  (persistent ? " from then on" : " once");

        // A failing close after everything was written still fails the run.
        ASSERT_NE(board.status, 0) << where;
        if (const auto expected = expectedFor(calls[index], failure)) {
          EXPECT_EQ(board.status, *expected) << where;
        }
        const std::size_t report = board.terminal.out.find(" in module KESTRL   at address 1F3A:");
        ASSERT_NE(report, std::string::npos) << where;
        EXPECT_EQ(board.fs.openHandles(), 0) << where;
        EXPECT_EQ(board.terminal.runsEnded, 1) << where;

        // A user file that seems missing is opened once more, to create it.
        const bool retried =
            op == Op::Open && calls[index].path == "/BOARD/USERS.DAT" && failure == F::NotFound;
        const auto& after = board.fs.calls();
        for (std::size_t later = index + (retried ? 2 : 1); later < after.size(); ++later) {
          EXPECT_TRUE(isClosingCall(after[later]))
              << where << ": call " << later << " on " << after[later].path << " ran after it";
        }

        EXPECT_EQ(board.fs.contents("/BOARD/KESTRL.CFG"), kConfig) << where;
        EXPECT_EQ(board.fs.contents("/BOARD/USERS.DAT"), users()) << where;

        // The display file: replaced, its old bytes unless the new screen was
        // finished; written in place, its old bytes until it was cut, else
        // the bytes that reached it, in order.
        bool cut = false;
        bool finished = false;
        std::size_t taken = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
          if (after[i].path != "/BOARD/AGES.BBS") continue;
          const bool failed = i == index || (persistent && i > index);
          if (failed) continue;
          if (after[i].op == Op::Truncate) cut = true;
          if (after[i].op == Op::Write) taken += after[i].size;
          if (after[i].op == Op::Finish) finished = true;
        }
        std::string expected = kOldDisplay;
        if (inPlace && cut) expected = display.substr(0, taken);
        if (!inPlace && finished) expected = display;
        EXPECT_EQ(board.fs.contents("/BOARD/AGES.BBS"), expected) << where;
      }
    }
  }
  EXPECT_GT(runs, 200);
}

TEST(FaultSweep, EveryCallFailingEndsTheRunCleanly) { sweep(false); }

TEST(FaultSweep, EveryCallFailingEndsTheRunCleanlyWithTheDisplayWrittenInPlace) { sweep(true); }

}  // namespace
}  // namespace kestrl::run

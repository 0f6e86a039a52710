/*
 * Checks how a FileFacility turns opens, reads, writes and closes by file number into calls on the
 * host, using a FakeFileSystem that holds the files in memory, records the calls and fails on
 * request. A test prepares host files, works through the facility, then compares three things: the
 * result or error number, the bytes the host ends up with, and the list of host calls. The fixture
 * supplies one host, facility and text pool. Tests that need the facility destroyed, a drive map
 * or a fresh call list build their own. Faults are armed after the open, so that they strike the
 * step under test.
 */
#include "files/file_facility.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "support/board_fixture.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::files {
namespace {

using testing::failureOf;
using testing::FakeFileSystem;
using testing::Op;
using F = host::HostFailure;

// Holds the two helpers that the tests share. Both work on file number 1, so a file has to be
// closed before the next open in the same test.
class FileFacilityTest : public testing::BoardTest {
 protected:
  // The record length matters to FileMode::Records, where the tests pass 256. The line modes leave
  // it at 0.
  void open(const std::string& name, FileMode mode, std::int16_t recordLength = 0) {
    files.open(text::Text(name), 1, mode, recordLength);
  }

  // Every line until the end of the data, and the error that ends it.
  std::vector<std::string> readAll(const std::string& bytes) {
    fs.addFile("/BOARD/LINES.TXT", bytes);
    open("LINES.TXT", FileMode::ReadLines);
    std::vector<std::string> lines;
    // The loop has no other way out than the error. A RunError with the wrong number fails the
    // expectation but still breaks, so a wrong result cannot make the loop run forever.
    for (;;) {
      try {
        lines.emplace_back(files.readLine(1).bytes());
      } catch (const RunError& error) {
        EXPECT_EQ(error.number(), ErrorNumber::InputPastEndOfFile);
        break;
      }
    }
    // Running into the end of the data leaves the file open. Without this close, file number 1
    // would still be taken when the next case opens it.
    files.close(1);
    return lines;
  }
};

using Lines = std::vector<std::string>;

TEST_F(FileFacilityTest, ReadsLinesByTheLineEndRules) {
  // The rules, as the cases show them: a CR ends a line and takes one LF right after it; an LF
  // elsewhere is data, and so is a CR that follows such an LF; 0x1A ends the data; zero bytes are
  // dropped. For "a\n\r\rb\r" the LF is kept, the first CR is kept with it, and the second CR ends
  // the line, giving "a\n\r" and "b". The case with zero bytes gives its length of 10, since a
  // plain literal would stop at the first zero.
  const std::vector<std::pair<std::string, Lines>> cases = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\ntwo\n", {"one\ntwo\n"}},
      {"\r\n\r\n", {"", ""}},
      {"", {}},
      {"\x1A"
       "one\r\n",
       {}},
      {"one\x1Atwo\r\nthree\r\n", {"one"}},
      {std::string("o\0n\0e\r\n\0\r\n", 10), {"one", ""}},
      {"a\n\rb\r", {"a\n\rb"}},  // a CR after a kept LF belongs to the line
      {"a\n\r\rb\r", {"a\n\r", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\nb\r", {"a", "\nb"}},
      {" lead and trail  \r\n", {" lead and trail  "}},
      {"\x80\xFF\xB3\r\n", {"\x80\xFF\xB3"}},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(readAll(bytes), expected) << '"' << bytes << '"';
  }
}

// The text is 302 + 1002 + 1 = 1305 bytes, which the host gives as 512, 512 and 281. The 1000-byte
// line spans all three blocks and must still come back as one.
TEST_F(FileFacilityTest, ReadsLongLinesWholeInBlocksOf512) {
  const std::string line300(300, 'x');
  const std::string line1000(1000, 'y');
  EXPECT_EQ(readAll(line300 + "\r\n" + line1000 + "\r\nz"), (Lines{line300, line1000, "z"}));
  // 1305 bytes: three reads of data and one that meets the end.
  EXPECT_EQ(fs.callsOf(Op::Read), 4);
  // The size checked is the one asked for, not the one received: the read that gets 281 bytes and
  // the one that gets none also ask for 512.
  for (const auto& call : fs.calls()) {
    if (call.op == Op::Read) {
      EXPECT_EQ(call.size, 512u);
    }
  }
}

// The 511 letters and the CR fill the first block exactly, so the LF is the first byte of the
// second. If the reader forgot across the blocks that a CR came last, the next line would be
// "\nb".
TEST_F(FileFacilityTest, ALineEndingAtTheBlockEdgeStillTakesItsLineFeed) {
  const std::string first(511, 'a');
  EXPECT_EQ(readAll(first + "\r\nb\r\n"), (Lines{first, "b"}));
}

TEST_F(FileFacilityTest, AfterTheEndEveryReadFails) {
  fs.addFile("/BOARD/X", "a");
  open("X", FileMode::ReadLines);
  EXPECT_EQ(files.readLine(1).bytes(), "a");
  EXPECT_EQ(failureOf([&] { files.readLine(1); }), ErrorNumber::InputPastEndOfFile);
  EXPECT_EQ(failureOf([&] { files.readLine(1); }), ErrorNumber::InputPastEndOfFile);
  // One read gives the "a" and one meets the end. The total stays at 2 after two failing calls, so
  // the end is remembered and the host is not asked again.
  EXPECT_EQ(fs.callsOf(Op::Read), 2);
}

TEST_F(FileFacilityTest, ALineLongerThanATextIsError5) {
  fs.addFile("/BOARD/X", std::string(32767, 'a') + "\r\n" + std::string(32768, 'b'));
  open("X", FileMode::ReadLines);
  EXPECT_EQ(files.readLine(1).length(), 32767);
}

TEST_F(FileFacilityTest, WritesANewFileInBlocksOf512ThatReplacesTheOldOneAtClose) {
  fs.addFile("/BOARD/OUT.BBS", std::string(2000, 'o'));
  open("OUT.BBS", FileMode::WriteLines);
  // Nothing is handed over until 512 bytes wait and one more comes.
  files.writeText(1, std::string(510, 'a'), true);
  // 510 bytes and the line end make exactly 512. A full block still waits; it goes out when the
  // next byte needs room.
  EXPECT_EQ(fs.callsOf(Op::Write), 0);
  files.writeText(1, text::Text("b"), false);
  EXPECT_EQ(fs.callsOf(Op::Write), 1);
  // The 512 bytes went to a new file that does not have the name yet, so a reader of OUT.BBS still
  // sees the old screen.
  EXPECT_EQ(fs.contents("/BOARD/OUT.BBS"), std::string(2000, 'o'));
  files.writeText(1, "", true);
  files.close(1);
  EXPECT_EQ(fs.contents("/BOARD/OUT.BBS"), std::string(510, 'a') + "\r\nb\r\n");
  EXPECT_EQ(fs.callsOf(Op::Truncate), 0);
  // The second write is the 3 bytes "b\r\n" left over at the close. Finish then puts the new file
  // in the old one's place, which is why no Truncate is needed.
  EXPECT_EQ(fs.callsOf(Op::Write), 2);
  EXPECT_EQ(fs.callsOf(Op::Finish), 1);
  EXPECT_EQ(fs.openHandles(), 0);
}

TEST_F(FileFacilityTest, AFileWrittenInPlaceIsCutAtTheFirstHandOver) {
  fs.addFile("/BOARD/OUT.BBS", std::string(2000, 'o'));
  fs.writeInPlace("/BOARD/OUT.BBS");
  open("OUT.BBS", FileMode::WriteLines);
  files.writeText(1, std::string(510, 'a'), true);
  // Opening and filling the block leave the old bytes alone. The cut waits until there is
  // something to hand over.
  EXPECT_EQ(fs.contents("/BOARD/OUT.BBS").size(), 2000u);
  EXPECT_EQ(fs.callsOf(Op::Write), 0);
  files.writeText(1, text::Text("b"), false);
  // The cut has to come before the write. Without it, 2000 - 512 = 1488 old bytes would still
  // follow the new block.
  EXPECT_EQ(fs.contents("/BOARD/OUT.BBS"), std::string(510, 'a') + "\r\n");
  files.writeText(1, "", true);
  files.close(1);
  EXPECT_EQ(fs.contents("/BOARD/OUT.BBS"), std::string(510, 'a') + "\r\nb\r\n");
  EXPECT_EQ(fs.callsOf(Op::Truncate), 1);
  EXPECT_EQ(fs.callsOf(Op::Write), 2);
  EXPECT_EQ(fs.openHandles(), 0);
}

// The rewrite the host hands back gets its calls in order, each full block
// as one write, and is ended once: finished after sync() at close, or
// abandoned (a Close) at the first failure, with nothing called after it.
TEST_F(FileFacilityTest, ARewriteGetsItsCallsInOrderAndIsEndedOnce) {
  struct Case {
    std::string name;
    bool inPlace;
    std::optional<Op> failing;
    std::vector<Op> calls;  // on the screen, after its Open
    bool newScreen;         // else the old one
  };
  using O = Op;
  // The calls tell how a rewrite ended. Finish is itself the end, even when it fails, so no Close
  // follows it. A rewrite that fails earlier, or one made in place, ends with Close. A failed cut
  // leaves the old screen, because no byte was touched yet.
  const std::vector<Case> cases = {
      {"replaced", false, std::nullopt, {O::Write, O::Write, O::Sync, O::Finish}, true},
      {"in place", true, std::nullopt, {O::Truncate, O::Write, O::Write, O::Sync, O::Close}, true},
      {"a write fails", false, O::Write, {O::Write, O::Close}, false},
      {"the sync fails", false, O::Sync, {O::Write, O::Write, O::Sync, O::Close}, false},
      {"the finish fails", false, O::Finish, {O::Write, O::Write, O::Sync, O::Finish}, false},
      {"the cut fails", true, O::Truncate, {O::Truncate, O::Close}, false},
  };
  // 598 bytes and the line end are 600: a block of 512 handed over during writeText, and 88 bytes
  // left for close.
  const std::string screen = std::string(598, 's') + "\r\n";
  for (const Case& c : cases) {
    FakeFileSystem board("/BOARD");
    board.addFile("/BOARD/OUT.BBS", "old screen");
    if (c.inPlace) board.writeInPlace("/BOARD/OUT.BBS");
    {
      // The facility lives in a block of its own so that its destructor has run before the calls
      // are compared. A second Close or Finish from there, or from closeAllAfterFailure, would
      // show up in the list.
      FileFacility facility(board);
      facility.open(text::Text("OUT.BBS"), 1, FileMode::WriteLines);
      // A failing cut or write surfaces in writeText, so close is not reached; a failing sync or
      // finish surfaces in close. Both must give the same error number.
      if (c.failing) board.failNext(*c.failing, F::IoError);
      const auto failure = failureOf([&] {
        facility.writeText(1, std::string_view(screen).substr(0, 598), true);
        facility.close(1);
      });
      EXPECT_EQ(failure, c.failing ? std::optional(ErrorNumber::DeviceFault) : std::nullopt)
          << c.name;
      // As at the end of a failed run.
      facility.closeAllAfterFailure();
      EXPECT_FALSE(facility.isOpen()) << c.name;
      EXPECT_EQ(board.openHandles(), 0) << c.name;
    }
    std::vector<Op> calls;
    std::vector<std::size_t> sizes;
    for (const auto& call : board.calls()) {
      if (call.op == Op::Open) continue;
      calls.push_back(call.op);
      if (call.op == Op::Write) sizes.push_back(call.size);
    }
    EXPECT_EQ(calls, c.calls) << c.name;
    // The full block, then the rest at the close.
    const std::vector<std::size_t> blocks = {512, 88};
    // Compares as many blocks as were written: none when the cut fails, the 512 alone when the
    // first write fails, otherwise 512 and 88.
    EXPECT_EQ(sizes, std::vector(blocks.begin(),
                                 blocks.begin() + static_cast<std::ptrdiff_t>(sizes.size())))
        << c.name;
    EXPECT_EQ(board.contents("/BOARD/OUT.BBS"), c.newScreen ? screen : "old screen") << c.name;
  }
}

// A facility that ends with a file being written abandons it: the old file
// stays, nothing is left open.
TEST_F(FileFacilityTest, AFacilityGoneWithAFileBeingWrittenAbandonsIt) {
  FakeFileSystem board("/BOARD");
  board.addFile("/BOARD/OUT.BBS", "old screen");
  {
    FileFacility facility(board);
    facility.open(text::Text("OUT.BBS"), 1, FileMode::WriteLines);
    // With the line end this is 602 bytes, more than one block, so the host already holds 512
    // bytes of the new file when the facility goes.
    facility.writeText(1, std::string(600, 'n'), true);
    EXPECT_EQ(board.openHandles(), 1);
  }
  EXPECT_EQ(board.openHandles(), 0);
  // The last call must be Close, which drops the new file. A Finish here would replace the old
  // screen with half of a new one.
  EXPECT_EQ(board.calls().back().op, Op::Close);
  EXPECT_EQ(board.contents("/BOARD/OUT.BBS"), "old screen");
}

TEST_F(FileFacilityTest, AFailedRunDropsTheNewFileAndKeepsTheOld) {
  fs.addFile("/BOARD/OUT.BBS", "old screen");
  open("OUT.BBS", FileMode::WriteLines);
  files.writeText(1, std::string(600, 'n'), true);
  files.closeAllAfterFailure();
  EXPECT_EQ(fs.contents("/BOARD/OUT.BBS"), "old screen");
  EXPECT_FALSE(files.isOpen());
  EXPECT_EQ(fs.openHandles(), 0);
  // Written in place, it keeps what the host took; the bytes still waiting
  // are not handed over.
  fs.writeInPlace("/BOARD/OUT.BBS");
  open("OUT.BBS", FileMode::WriteLines);
  files.writeText(1, std::string(600, 'n'), true);
  files.closeAllAfterFailure();
  // Of the 602 bytes, 512 had reached the host and 90 were waiting. Handing those over after a
  // failure could fail again, so they are dropped.
  EXPECT_EQ(fs.contents("/BOARD/OUT.BBS"), std::string(512, 'n'));
  EXPECT_EQ(fs.openHandles(), 0);
}

// Opening for writing is a promise to replace the contents even if no text follows. The old bytes
// last until the close, which then leaves an empty file without a single Write.
TEST_F(FileFacilityTest, AFileNothingWasWrittenToIsEmptyAfterClose) {
  fs.addFile("/BOARD/OUT.BBS", "old contents");
  open("out.bbs", FileMode::WriteLines);
  EXPECT_EQ(fs.contents("/BOARD/OUT.BBS"), "old contents");
  files.close(1);
  EXPECT_EQ(fs.contents("/BOARD/OUT.BBS"), "");
  EXPECT_EQ(fs.callsOf(Op::Write), 0);
}

// Writing gives no byte a meaning, unlike reading, where 0x1A ends the data and zeros vanish. The
// 258 bytes fit in one block, so they reach the host at closeAll.
TEST_F(FileFacilityTest, WritesEveryByteUnchanged) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  open("OUT.BBS", FileMode::WriteLines);
  files.writeText(1, all, true);
  files.closeAll();
  EXPECT_EQ(fs.contents("/BOARD/OUT.BBS"), all + "\r\n");
  EXPECT_FALSE(files.isOpen());
}

TEST_F(FileFacilityTest, RecordsAreReadOneHostReadEachAndPaddedWithZeros) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>('A' + i % 26);
  fs.addFile("/BOARD/USERS.DAT", bytes);
  open("USERS.DAT", FileMode::Records, 256);
  EXPECT_EQ(files.fileLength(1), 1000);
  std::array<std::byte, 256> record{};
  std::vector<std::string> visited;
  auto keep = [&](std::span<const std::byte> read) {
    visited.emplace_back(reinterpret_cast<const char*>(read.data()), read.size());
  };
  // Records count from 1 and both bounds are included. Record 4 starts at 3 * 256 = 768, where 232
  // of the 1000 bytes remain; the other 24 bytes of the buffer are filled with zeros. The result
  // is the number of records visited.
  EXPECT_EQ(files.forEachRecord(1, 4, 4, record, keep), 1);
  ASSERT_EQ(visited.size(), 1u);
  EXPECT_EQ(visited[0].substr(0, 232), std::string_view(bytes).substr(768));
  EXPECT_EQ(visited[0].substr(232), std::string(24, '\0'));
  // A record wholly past the end is none, and ends the reading.
  EXPECT_EQ(files.forEachRecord(1, 9, 10, record, keep), 0);
  EXPECT_EQ(visited.size(), 1u);
  // One read for record 4 and one for record 9. Record 9 would start at 2048, past the end, so
  // record 10 is not tried.
  EXPECT_EQ(fs.callsOf(Op::ReadRecord), 2);
  EXPECT_EQ(fs.calls().back().offset, 8 * 256);
  EXPECT_EQ(fs.callsOf(Op::Read), 0);
  files.close(1);
}

// Records mode makes the missing file, where ReadLines reports FileNotFound for one.
TEST_F(FileFacilityTest, AMissingRecordFileIsCreatedEmpty) {
  open("USERS.DAT", FileMode::Records, 256);
  EXPECT_EQ(files.fileLength(1), 0);
  files.close(1);
  EXPECT_EQ(fs.contents("/BOARD/USERS.DAT"), "");
}

TEST_F(FileFacilityTest, ARecordFileIsOpenedForReadingOnly) {
  fs.addFile("/BOARD/USERS.DAT", std::string(256, 'u'));
  // Refusing the rewrite shows that the open does not ask for write access. The count of one Open
  // below rules out a first try that was refused and then repeated for reading.
  fs.refuseOpening("/BOARD/USERS.DAT", testing::Opening::Rewrite, F::AccessRefused);
  open("USERS.DAT", FileMode::Records, 256);
  EXPECT_EQ(fs.callsOf(Op::Open), 1);
  std::array<std::byte, 256> record{};
  EXPECT_EQ(files.forEachRecord(1, 1, 1, record, [](std::span<const std::byte>) {}), 1);
  EXPECT_EQ(record[0], std::byte{'u'});
  files.close(1);

  fs.refuseOpening("/BOARD/USERS.DAT", testing::Opening::Read, F::AccessRefused);
  EXPECT_EQ(failureOf([&] { open("USERS.DAT", FileMode::Records, 256); }),
            ErrorNumber::PathFileAccessError);
  EXPECT_FALSE(files.isOpen());
}

TEST_F(FileFacilityTest, NamesMeetHostFilesRegardlessOfCase) {
  fs.addDirectory("/data");
  fs.addDirectory("/data/Main");
  fs.addFile("/data/Main/users.dat", std::string(256, 'x'));
  fs.addFile("/data/Main/Users.Dat", std::string(512, 'y'));  // first in byte order
  open("C:\\DATA\\MAIN\\USERS.DAT", FileMode::Records, 256);
  // The lengths tell the two files apart: 512 is Users.Dat, 256 would be users.dat. "U" (0x55)
  // sorts before "u" (0x75).
  EXPECT_EQ(files.fileLength(1), 512);
  files.close(1);
  // Each component found so, with the name up to it as the board gives it.
  const auto shown = [&] {
    std::vector<std::string> found;
    for (const CaseFound& each : files.lastName().foundByCase) {
      found.push_back(each.dosName + " " + each.hostPath);
    }
    return found;
  };
  // The DOS names are shown in upper case and grow by one component at a time. The list belongs to
  // the last name alone and starts anew with each open.
  EXPECT_EQ(shown(), (std::vector<std::string>{"C:\\DATA /data", "C:\\DATA\\MAIN /data/Main",
                                               "C:\\DATA\\MAIN\\USERS.DAT /data/Main/Users.Dat"}));
  // An exact match wins.
  fs.addFile("/data/Main/USERS.DAT", "");
  open("/data/main/users.dat", FileMode::Records, 256);
  // The exact spelling is the upper-case one, not the one typed: users.dat with its 256 bytes is
  // there as asked for, yet the empty USERS.DAT is opened.
  EXPECT_EQ(files.fileLength(1), 0);
  files.close(1);
  // A new file takes the upper-case spelling, and is no name found.
  open("c:\\data\\main\\ages.bbs", FileMode::WriteLines);
  files.close(1);
  EXPECT_TRUE(fs.exists("/data/Main/AGES.BBS"));
  EXPECT_EQ(shown(), (std::vector<std::string>{"C:\\DATA /data", "C:\\DATA\\MAIN /data/Main"}));
}

// On a drive that stands for a host directory, the DOS emulator's short
// names are found by the host's listing order, after the exact and the
// case-blind spellings; elsewhere they are names like any other.
TEST_F(FileFacilityTest, ShortNamesMeetLongHostNamesOnASetDrive) {
  for (const std::string directory : {"/dos", "/dos/c", "/dos/c/LongBoardZeta",
                                      "/dos/c/LongBoardMid", "/dos/c/Longbo~3", "/dos/c/ab"}) {
    fs.addDirectory(directory);
  }
  fs.addFile("/dos/c/LongBoardMid/users.dat", std::string(256, 'x'));
  fs.addFile("/dos/c/LongBoardZeta/A Long Screen.bbs", "");
  // Byte order would put LongBoardMid first. Listing LongBoardZeta before it makes Zeta ~1 and Mid
  // ~2, so the test can tell listing order from sorted order.
  fs.listInOrder("/dos/c", {"LongBoardZeta", "LongBoardMid", "Longbo~3"});
  DriveMap drives;
  drives.roots['C' - 'A'] = "/dos/c";
  FileFacility onDrive(fs, drives);
  struct Case {
    std::string name;
    std::string hostPath;
    std::vector<std::string> found;  // short name = host name
  };
  // A short name is the first six letters without spaces, then the number: "A Long Screen.bbs"
  // gives ALONGS~1.BBS. A name met just by ignoring case, such as users.dat or Longbo~3, is not
  // reported as a short name. LONGBO~4 matches nothing, so a file of that very name is made.
  const std::vector<Case> cases = {
      {"C:\\LONGBO~2\\USERS.DAT", "/dos/c/LongBoardMid/users.dat", {"LONGBO~2=LongBoardMid"}},
      {"c:\\longbo~1\\alongs~1.bbs",
       "/dos/c/LongBoardZeta/A Long Screen.bbs",
       {"LONGBO~1=LongBoardZeta", "ALONGS~1.BBS=A Long Screen.bbs"}},
      {"C:\\LONGBO~3\\X", "/dos/c/Longbo~3/X", {}},
      {"C:\\LONGBO~4", "/dos/c/LONGBO~4", {}},
  };
  for (const Case& c : cases) {
    onDrive.open(text::Text(c.name), 1, FileMode::WriteLines);
    onDrive.close(1);
    EXPECT_EQ(onDrive.lastName().hostPath, c.hostPath) << c.name;
    std::vector<std::string> found;
    for (const names::ShortNameFound& each : onDrive.lastShortNames()) {
      found.push_back(each.shortName + "=" + each.hostName);
    }
    EXPECT_EQ(found, c.found) << c.name;
  }
  // C: unset is the host's root, which stands for no emulator's directory.
  fs.addDirectory("/LongBoardName");
  // This facility has no root set for C:. If short names worked here, LONGBO~1 would meet the
  // directory LongBoardName instead of making a new file.
  open("C:\\LONGBO~1", FileMode::WriteLines);
  files.close(1);
  EXPECT_EQ(files.lastName().hostPath, "/LONGBO~1");
}

TEST_F(FileFacilityTest, MissingFilesAndDirectories) {
  EXPECT_EQ(failureOf([&] { open("KESTRL.CFG", FileMode::ReadLines); }), ErrorNumber::FileNotFound);
  for (FileMode mode : {FileMode::ReadLines, FileMode::WriteLines, FileMode::Records}) {
    EXPECT_EQ(failureOf([&] { open("C:\\NOWHERE\\X.DAT", mode, 256); }), ErrorNumber::PathNotFound);
  }
  fs.addFile("/BOARD/PLAIN", "");
  // PLAIN exists but is a file, so it cannot serve as a directory and the path counts as not
  // found.
  EXPECT_EQ(failureOf([&] { open("PLAIN\\X", FileMode::WriteLines); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(fs.openHandles(), 0);
  // A failed open must give back the block it took, or repeated failures would use up the memory
  // for texts.
  EXPECT_EQ(pool.used(), 0u);
}

TEST_F(FileFacilityTest, AShortWriteIsDiskFullAndClosesTheFileAtOnce) {
  // A new file is dropped and the old one stays; written in place, the file
  // keeps what the medium took.
  for (const bool inPlace : {false, true}) {
    FakeFileSystem board("/BOARD");
    board.addFile("/BOARD/OUT.BBS", "old");
    if (inPlace) board.writeInPlace("/BOARD/OUT.BBS");
    FileFacility facility(board);
    facility.open(text::Text("OUT.BBS"), 1, FileMode::WriteLines);
    board.shortWriteNext(100);
    // 600 bytes overflow the block, so the host is called inside writeText and the error comes
    // from there, not from a later close.
    EXPECT_EQ(failureOf([&] { facility.writeText(1, std::string(600, 'a'), false); }),
              ErrorNumber::DiskFull);
    EXPECT_FALSE(facility.isOpen());
    EXPECT_EQ(board.openHandles(), 0);
    EXPECT_EQ(board.contents("/BOARD/OUT.BBS"), inPlace ? std::string(100, 'a') : "old");
    facility.closeAllAfterFailure();
    // The host took 100 of 512 bytes. A short count is taken as a full disk: the rest is not tried
    // again, neither at once nor by closeAllAfterFailure.
    EXPECT_EQ(board.callsOf(Op::Write), 1);
  }
}

TEST_F(FileFacilityTest, AppendingAddsTheBytesInOneWriteAndFailsAsWritingDoes) {
  files.appendToHostFile("/BOARD/K.LOG", "first\n");
  fs.addFile("/BOARD/OLD.LOG", "old\n");
  files.appendToHostFile("/BOARD/OLD.LOG", "second\n");
  EXPECT_EQ(fs.contents("/BOARD/K.LOG"), "first\n");
  EXPECT_EQ(fs.contents("/BOARD/OLD.LOG"), "old\nsecond\n");
  EXPECT_EQ(fs.callsOf(Op::Write), 2);
  EXPECT_EQ(files.lastName().hostPath, "/BOARD/OLD.LOG");

  fs.shortWriteNext(2);
  EXPECT_EQ(failureOf([&] { files.appendToHostFile("/BOARD/OLD.LOG", "third\n"); }),
            ErrorNumber::DiskFull);
  fs.failNext(Op::Write, F::IoError);
  EXPECT_EQ(failureOf([&] { files.appendToHostFile("/BOARD/OLD.LOG", "x\n"); }),
            ErrorNumber::DeviceFault);
  fs.failNext(Op::Close, F::IoError);
  EXPECT_EQ(failureOf([&] { files.appendToHostFile("/BOARD/OLD.LOG", "y\n"); }),
            ErrorNumber::DeviceFault);
  EXPECT_EQ(failureOf([&] { files.appendToHostFile("/NODIR/K.LOG", "z\n"); }),
            ErrorNumber::PathNotFound);
  fs.addDirectory("/BOARD/LOGS");
  EXPECT_EQ(failureOf([&] { files.appendToHostFile("/BOARD/LOGS", "z\n"); }),
            ErrorNumber::PathFileAccessError);
  // The failures leave their traces: "th" from the write cut to 2 bytes, nothing from the failed
  // write of "x\n", and "y\n" in full, because there the write succeeded and just the close
  // failed.
  EXPECT_EQ(fs.contents("/BOARD/OLD.LOG"), "old\nsecond\nthy\n");
  EXPECT_EQ(fs.openHandles(), 0);
  EXPECT_FALSE(files.isOpen());
}

TEST_F(FileFacilityTest, AWriteErrorAtCloseIsReportedAndTheFileClosed) {
  fs.addFile("/BOARD/OUT.BBS", "old");
  open("OUT.BBS", FileMode::WriteLines);
  files.writeText(1, "abc", true);
  fs.failNext(Op::Sync, F::IoError);
  EXPECT_EQ(failureOf([&] { files.close(1); }), ErrorNumber::DeviceFault);
  EXPECT_FALSE(files.isOpen());
  EXPECT_EQ(fs.openHandles(), 0);
  fs.failNext(Op::Finish, F::IoError);
  // Opening number 1 again works because the failed close released it. Nothing is written this
  // time, so the error comes from Finish alone, and the old contents survive both failures.
  open("OUT.BBS", FileMode::WriteLines);
  EXPECT_EQ(failureOf([&] { files.close(1); }), ErrorNumber::DeviceFault);
  EXPECT_EQ(fs.contents("/BOARD/OUT.BBS"), "old");
}

TEST_F(FileFacilityTest, TheBlockTakesRoomInTheMemoryForTexts) {
  const text::Text filler1(std::string(30000, 'f'));  // 30002 bytes
  const text::Text filler2(std::string(29820, 'f'));  // 29822 bytes
  const text::Text name("USERS.DAT");                 // 12: 542 are left, too few for a block
  const std::size_t before = pool.used();
  // Calls the facility directly, since the helper would make another text for the name and change
  // the 542 bytes counted above. Room for the block is taken before the host is asked, so a
  // failure for lack of memory opens nothing.
  EXPECT_EQ(failureOf([&] { files.open(name, 1, FileMode::Records, 256); }),
            ErrorNumber::OutOfMemory);
  EXPECT_EQ(pool.used(), before);
  EXPECT_EQ(fs.callsOf(Op::Open), 0);
}

}  // namespace
}  // namespace kestrl::files

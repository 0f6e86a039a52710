/*
 * Checks which run error a program sees for each kind of host failure, depending on what the file
 * facility was doing at the time. A table pairs a failure and a moment with the expected error.
 * For each row errorAt sets up a fake file system, brings a FileFacility to that moment, arms one
 * failure and returns the number of the error thrown. Since every row starts from fresh objects, a
 * failure left armed or a file left open cannot reach the next row.
 */
#include "files/host_errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/file_facility.h"
#include "support/fake_host.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::files {
namespace {

using testing::FakeFileSystem;
using testing::Op;
using F = host::HostFailure;
using E = ErrorNumber;

// Where in a file's life the host fails.
enum class Moment {
  OpenReadLines,
  OpenWriteLines,
  OpenRecords,
  ReadLine,
  ReadRecord,
  Length,
  HandOver,
  Cut,
  CloseWritten,
  CloseRead
};

// The failure alone does not settle the error, so a row needs the moment too.
struct Row {
  F failure;
  Moment moment;
  E expected;
};

// Drives the facility through the fake host up to `moment`, with the host
// failing there, and gives the error the run ends with.
std::optional<E> errorAt(F hostError, Moment moment) {
  // Locals are destroyed in reverse order, so the facility goes first, while the file system, the
  // scope and the pool still exist. Keep the pool at the top.
  text::TextPool pool;
  text::ScopedTextPool scope(pool);
  FakeFileSystem fs("/BOARD");
  // AGES.BBS is deliberately not added: the moments that write lines open a name that does not
  // exist yet.
  fs.addFile("/BOARD/KESTRL.CFG", "line\r\n");
  // Two records of 256 bytes, so reading record 1 has data behind it and can fail only through the
  // armed failure.
  fs.addFile("/BOARD/USERS.DAT", std::string(512, 'u'));
  FileFacility files(fs);
  // Has the same 256 bytes as the record length given when USERS.DAT is opened.
  std::array<std::byte, 256> record{};
  try {
    switch (moment) {
      case Moment::OpenReadLines:
        // For the opening moments the failure is armed before the call.
        fs.failNext(Op::Open, hostError);
        files.open(text::Text("KESTRL.CFG"), 1, FileMode::ReadLines);
        break;
      case Moment::OpenWriteLines:
        fs.failNext(Op::Open, hostError);
        files.open(text::Text("AGES.BBS"), 1, FileMode::WriteLines);
        break;
      case Moment::OpenRecords:
        fs.failNext(Op::Open, hostError, true);
        files.open(text::Text("USERS.DAT"), 1, FileMode::Records, 256);
        break;
      case Moment::ReadLine:
        files.open(text::Text("KESTRL.CFG"), 1, FileMode::ReadLines);
        // From here on the file is opened first and the failure armed afterwards, so the opening
        // succeeds and the error can only come from the operation under test.
        fs.failNext(Op::Read, hostError);
        files.readLine(1);
        break;
      case Moment::ReadRecord:
        files.open(text::Text("USERS.DAT"), 1, FileMode::Records, 256);
        fs.failNext(Op::ReadRecord, hostError);
        // The callback is empty because the read fails before there is a record worth looking at.
        files.forEachRecord(1, 1, 1, record, [](std::span<const std::byte>) {});
        break;
      case Moment::Length:
        files.open(text::Text("USERS.DAT"), 1, FileMode::Records, 256);
        fs.failNext(Op::Length, hostError);
        files.fileLength(1);
        break;
      case Moment::HandOver:
        files.open(text::Text("AGES.BBS"), 1, FileMode::WriteLines);
        fs.failNext(Op::Write, hostError);
        // The error has to come out of this call, as nothing closes the file afterwards inside the
        // try block. The text must therefore be long enough for the facility to pass it on to the
        // host now.
        files.writeText(1, std::string(513, 'x'), true);
        break;
      case Moment::Cut:
        fs.writeInPlace("/BOARD/AGES.BBS");  // only a file written in place is cut
        files.open(text::Text("AGES.BBS"), 1, FileMode::WriteLines);
        // Armed for the truncation, which happens while the file is being closed.
        fs.failNext(Op::Truncate, hostError);
        files.close(1);
        break;
      case Moment::CloseWritten:
        files.open(text::Text("AGES.BBS"), 1, FileMode::WriteLines);
        // Closing a written file ends in the host's Finish operation, while a file that was only
        // read ends in Close. Arming the wrong one would leave the failure unused and give no
        // error.
        fs.failNext(Op::Finish, hostError);
        files.close(1);
        break;
      case Moment::CloseRead:
        files.open(text::Text("KESTRL.CFG"), 1, FileMode::ReadLines);
        fs.failNext(Op::Close, hostError);
        files.close(1);
        break;
    }
  } catch (const RunError& error) {
    // After an error the fake host must have exactly as many open handles as the facility admits
    // to: one if the file still counts as open, none otherwise. A handle lost on an error path
    // shows up here.
    EXPECT_EQ(fs.openHandles(), files.isOpen() ? 1 : 0);
    return error.number();
  }
  // Reached when the failure was not turned into an error. No row expects that, so it fails the
  // comparison.
  return std::nullopt;
}

TEST(HostErrors, EachConditionOfTheFailureTableEndsWithItsError) {
  // NotFound means a missing file when reading lines, but a missing directory in the modes that
  // can make the file. MediumFull is TooManyFiles while opening and DiskFull once data is handed
  // over. IoError is DeviceIoError on the reading side and DeviceFault when writing, cutting or
  // closing a written file. TooManyOpenFiles gives a different error in each of the three modes.
  const std::vector<Row> rows = {
      // missing file or directory
      {F::NotFound, Moment::OpenReadLines, E::FileNotFound},
      {F::NotFound, Moment::OpenWriteLines, E::PathNotFound},
      {F::NotFound, Moment::OpenRecords, E::PathNotFound},
      {F::PathNotFound, Moment::OpenReadLines, E::PathNotFound},
      {F::PathNotFound, Moment::OpenWriteLines, E::PathNotFound},
      {F::Loop, Moment::OpenReadLines, E::PathNotFound},
      // access refused
      {F::AccessRefused, Moment::OpenReadLines, E::PathFileAccessError},
      {F::AccessRefused, Moment::OpenWriteLines, E::PathFileAccessError},
      {F::AccessRefused, Moment::OpenRecords, E::PathFileAccessError},
      {F::NotRegularFile, Moment::OpenWriteLines, E::PathFileAccessError},
      {F::NotRegularFile, Moment::ReadLine, E::PathFileAccessError},
      // write-protected, or held by another program
      {F::ReadOnlyMedium, Moment::OpenWriteLines, E::PermissionDenied},
      {F::ReadOnlyMedium, Moment::OpenRecords, E::PermissionDenied},
      {F::Busy, Moment::OpenWriteLines, E::PermissionDenied},
      {F::WouldBlock, Moment::OpenReadLines, E::PermissionDenied},
      {F::WouldBlock, Moment::ReadRecord, E::PermissionDenied},
      // too many files, no room for an entry
      {F::TooManyOpenFiles, Moment::OpenWriteLines, E::TooManyFiles},
      {F::TooManyOpenFiles, Moment::OpenReadLines, E::FileNotFound},
      {F::TooManyOpenFiles, Moment::OpenRecords, E::PathFileAccessError},
      {F::MediumFull, Moment::OpenWriteLines, E::TooManyFiles},
      {F::MediumFull, Moment::OpenRecords, E::TooManyFiles},
      // the medium full while writing
      {F::MediumFull, Moment::HandOver, E::DiskFull},
      {F::FileTooLarge, Moment::HandOver, E::DiskFull},
      // devices
      {F::IoError, Moment::OpenReadLines, E::DeviceIoError},
      {F::IoError, Moment::ReadLine, E::DeviceIoError},
      {F::IoError, Moment::ReadRecord, E::DeviceIoError},
      {F::IoError, Moment::Length, E::DeviceIoError},
      {F::IoError, Moment::HandOver, E::DeviceFault},
      {F::IoError, Moment::Cut, E::DeviceFault},
      {F::IoError, Moment::CloseWritten, E::DeviceFault},
      {F::IoError, Moment::CloseRead, E::DeviceIoError},
      {F::NoSuchDevice, Moment::OpenWriteLines, E::DeviceUnavailable},
      {F::NoSuchDevice, Moment::OpenReadLines, E::DeviceUnavailable},
      {F::NotReady, Moment::OpenReadLines, E::DiskNotReady},
      {F::NotReady, Moment::HandOver, E::DiskNotReady},
      {F::UnknownMedium, Moment::OpenRecords, E::DiskMediaError},
      // the host's name limit, memory
      {F::NameTooLong, Moment::OpenWriteLines, E::BadFileName},
      {F::InvalidName, Moment::OpenReadLines, E::BadFileName},
      {F::InvalidName, Moment::OpenWriteLines, E::BadFileName},
      {F::OutOfMemory, Moment::OpenReadLines, E::OutOfMemory},
      // a reason not named elsewhere
      {F::Other, Moment::OpenReadLines, E::FileNotFound},
      {F::Other, Moment::OpenWriteLines, E::TooManyFiles},
      {F::Other, Moment::OpenRecords, E::PathFileAccessError},
      {F::Other, Moment::ReadRecord, E::PathFileAccessError},
      {F::Other, Moment::HandOver, E::PathFileAccessError},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(errorAt(row.failure, row.moment), row.expected)
        << testing::fakeFailureText(row.failure) << " at moment " << static_cast<int>(row.moment);
  }
}

}  // namespace
}  // namespace kestrl::files

/*
 * Checks which ErrorNumber a failure of the host turns into, and that the answer depends on the
 * operation as well as on the errno value. A table pairs an errno value and a Moment with the
 * expected error; errorAt sets up a fake file system with a FileFacility on top, arms one failure
 * and returns the number of the RunError thrown. The failure has to be armed just before the call
 * under test, after the steps that must succeed. A last test checks isAccessRefusal directly.
 */
#include "text/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/fake_host.h"
#include "text/file_facility.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl {
namespace {

using testing::FakeFileSystem;
using testing::Op;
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

struct Row {
  int hostError;
  Moment moment;
  E expected;
};

// Drives the facility through the fake host up to `moment`, with the host
// failing there, and gives the error the run ends with.
std::optional<E> errorAt(int hostError, Moment moment) {
  // Text is built without naming a pool, so the scope must be in place before the first Text below
  // and outlive the last; locals are destroyed in reverse order, which ensures it.
  TextPool pool;
  ScopedTextPool scope(pool);
  FakeFileSystem fs("/BOARD");
  fs.addFile("/BOARD/KESTRL.CFG", "line\r\n");
  // 512 bytes make two whole records of 256, so reading record 1 fails through the armed error and
  // not for want of data.
  fs.addFile("/BOARD/USERS.DAT", std::string(512, 'u'));
  FileFacility files(fs);
  std::array<std::byte, 256> record{};
  try {
    switch (moment) {
      case Moment::OpenReadLines:
        fs.failNext(Op::Open, hostError);
        files.open(Text("KESTRL.CFG"), 1, FileMode::ReadLines);
        break;
      case Moment::OpenWriteLines:
        fs.failNext(Op::Open, hostError);
        files.open(Text("AGES.BBS"), 1, FileMode::WriteLines);
        break;
      case Moment::OpenRecords:
        fs.failNext(Op::Open, hostError, true);
        files.open(Text("USERS.DAT"), 1, FileMode::Records, 256);
        break;
      case Moment::ReadLine:
        // The open must succeed before the read is made to fail; the three openings above arm the
        // failure first instead.
        files.open(Text("KESTRL.CFG"), 1, FileMode::ReadLines);
        fs.failNext(Op::Read, hostError);
        files.readLine(1);
        break;
      case Moment::ReadRecord:
        files.open(Text("USERS.DAT"), 1, FileMode::Records, 256);
        fs.failNext(Op::ReadAt, hostError);
        files.readRecord(1, 1, record);
        break;
      case Moment::Length:
        files.open(Text("USERS.DAT"), 1, FileMode::Records, 256);
        fs.failNext(Op::Length, hostError);
        files.fileLength(1);
        break;
      case Moment::HandOver:
        files.open(Text("AGES.BBS"), 1, FileMode::WriteLines);
        fs.failNext(Op::Write, hostError);
        files.writeText(1, std::string(513, 'x'), true);
        break;
      case Moment::Cut:
        files.open(Text("AGES.BBS"), 1, FileMode::WriteLines);
        fs.failNext(Op::Truncate, hostError);
        files.close(1);
        break;
      case Moment::CloseWritten:
        files.open(Text("AGES.BBS"), 1, FileMode::WriteLines);
        fs.failNext(Op::Close, hostError);
        files.close(1);
        break;
      case Moment::CloseRead:
        files.open(Text("KESTRL.CFG"), 1, FileMode::ReadLines);
        fs.failNext(Op::Close, hostError);
        files.close(1);
        break;
    }
  } catch (const RunError& error) {
    // At most one file is opened in a run, so the host must hold one handle if the facility still
    // counts it as open and none otherwise. A failed open that left its handle behind would show
    // here.
    EXPECT_EQ(fs.openHandles(), files.isOpen() ? 1 : 0);
    return error.number();
  }
  // No error was thrown; an empty optional equals no ErrorNumber, so a row that ends here fails
  // its comparison.
  return std::nullopt;
}

// The same errno appears in several rows with different results: EMFILE is TooManyFiles when
// opening to write lines, FileNotFound when opening to read them and PathFileAccessError for
// records. EIO gives DeviceFault where data is written, cut or closed after writing, and
// DeviceIoError on the reading side.
TEST(HostErrors, EachConditionOfTheFailureTableEndsWithItsError) {
  const std::vector<Row> rows = {
      // missing file or directory
      {ENOENT, Moment::OpenReadLines, E::FileNotFound},
      {ENOENT, Moment::OpenWriteLines, E::PathNotFound},
      {ENOENT, Moment::OpenRecords, E::PathNotFound},
      {ENOTDIR, Moment::OpenReadLines, E::PathNotFound},
      {ENOTDIR, Moment::OpenWriteLines, E::PathNotFound},
      {ELOOP, Moment::OpenReadLines, E::PathNotFound},
      // access refused
      {EACCES, Moment::OpenReadLines, E::PathFileAccessError},
      {EPERM, Moment::OpenWriteLines, E::PathFileAccessError},
      {EACCES, Moment::OpenRecords, E::PathFileAccessError},
      {EISDIR, Moment::OpenWriteLines, E::PathFileAccessError},
      {EISDIR, Moment::ReadLine, E::PathFileAccessError},
      // write-protected, or held by another program
      {EROFS, Moment::OpenWriteLines, E::PermissionDenied},
      {EROFS, Moment::OpenRecords, E::PermissionDenied},
      {ETXTBSY, Moment::OpenWriteLines, E::PermissionDenied},
      {EAGAIN, Moment::OpenReadLines, E::PermissionDenied},
      {EAGAIN, Moment::ReadRecord, E::PermissionDenied},
      // too many files, no room for an entry
      {EMFILE, Moment::OpenWriteLines, E::TooManyFiles},
      {ENFILE, Moment::OpenWriteLines, E::TooManyFiles},
      {EMFILE, Moment::OpenReadLines, E::FileNotFound},
      {EMFILE, Moment::OpenRecords, E::PathFileAccessError},
      {ENOSPC, Moment::OpenWriteLines, E::TooManyFiles},
      {EDQUOT, Moment::OpenRecords, E::TooManyFiles},
      // the medium full while writing
      {ENOSPC, Moment::HandOver, E::DiskFull},
      {EDQUOT, Moment::HandOver, E::DiskFull},
      {EFBIG, Moment::HandOver, E::DiskFull},
      // devices
      {EIO, Moment::OpenReadLines, E::DeviceIoError},
      {EIO, Moment::ReadLine, E::DeviceIoError},
      {EIO, Moment::ReadRecord, E::DeviceIoError},
      {EIO, Moment::Length, E::DeviceIoError},
      {EIO, Moment::HandOver, E::DeviceFault},
      {EIO, Moment::Cut, E::DeviceFault},
      {EIO, Moment::CloseWritten, E::DeviceFault},
      {EIO, Moment::CloseRead, E::DeviceIoError},
      {ENXIO, Moment::OpenWriteLines, E::DeviceUnavailable},
      {ENODEV, Moment::OpenReadLines, E::DeviceUnavailable},
      {ENOMEDIUM, Moment::OpenReadLines, E::DiskNotReady},
      {ENOMEDIUM, Moment::HandOver, E::DiskNotReady},
      {EMEDIUMTYPE, Moment::OpenRecords, E::DiskMediaError},
      // the host's name limit, memory
      {ENAMETOOLONG, Moment::OpenWriteLines, E::BadFileName},
      {ENOMEM, Moment::OpenReadLines, E::OutOfMemory},
      // a reason not named elsewhere
      {EINVAL, Moment::OpenReadLines, E::FileNotFound},
      {EINVAL, Moment::OpenWriteLines, E::TooManyFiles},
      {EINVAL, Moment::OpenRecords, E::PathFileAccessError},
      {ESPIPE, Moment::ReadRecord, E::PathFileAccessError},
      {EBADF, Moment::HandOver, E::PathFileAccessError},
  };
  for (const Row& row : rows) {
    // The moment is printed as its position in Moment counted from 0, so 6 means HandOver; moving
    // an enumerator changes these messages.
    EXPECT_EQ(errorAt(row.hostError, row.moment), row.expected)
        << std::strerror(row.hostError) << " at moment " << static_cast<int>(row.moment);
  }
}

// EROFS counts as a refusal and ETXTBSY does not, although both end as PermissionDenied in the
// table above, so the answer cannot be derived from the ErrorNumber.
TEST(HostErrors, RecordFilesFallBackOnlyOnRefusals) {
  for (int error : {EACCES, EPERM, EROFS}) EXPECT_TRUE(isAccessRefusal(error));
  for (int error : {ENOENT, ETXTBSY, EIO, EMFILE}) EXPECT_FALSE(isAccessRefusal(error));
}

}  // namespace
}  // namespace kestrl

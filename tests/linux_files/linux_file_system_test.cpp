/*
 * Runs the Linux host file system against a real directory tree, partly by calling it directly and
 * partly through files::FileFacility, which opens, reads and writes by number on top of it. Each
 * test gets a fresh scratch tree as working directory, and the board directory is held from there
 * before the host is built on it. Contents are planted and checked with plain streams, so what the
 * host did is judged from outside it. Two ways of rewriting run through the tests: a new file that
 * replaces the old at the end, and a write into the existing file. Several cases split on whether
 * the run is root's.
 */
#include "linux_files/linux_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "files/file_facility.h"
#include "linux_board/board_directory.h"
#include "linux_files/in_place_write.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::linux {
namespace {

namespace fs = std::filesystem;

// A temporary directory tree that is the working directory while it lives.
struct ScratchDirectory {
  fs::path root;
  // Initialised before the constructor body runs, so it still sees the directory the process came
  // from and not the scratch tree.
  fs::path previous = fs::current_path();

  ScratchDirectory() {
    char pattern[] = "/tmp/kXXXXXX";  // short enough for a given 8.3 name
    root = ::mkdtemp(pattern);
    fs::current_path(root);
  }
  // The working directory is put back before the tree goes; otherwise the process would be left
  // standing in a removed directory.
  ~ScratchDirectory() {
    fs::current_path(previous);
    fs::remove_all(root);
  }
};

// The host in the scratch directory, which it holds as a run holds its own.
class LinuxFileSystemTest : public ::testing::Test {
 protected:
  // The member order matters: the scratch tree must be the working directory before the board is
  // constructed, the pool must exist before its scope, and the board before the host that refers
  // to it. Destruction runs the other way, so the tree is removed last.
  ScratchDirectory scratch;
  const fs::path root = scratch.root;
  text::TextPool pool;
  text::ScopedTextPool scope{pool};
  BoardDirectory board;
  linux::LinuxFileSystem host{board};
  // Makes missing parent directories and cuts an existing file. The stream is a temporary, so the
  // bytes are flushed and the file closed when the statement ends.
  void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A file that can't be opened reads as an empty string, so an expected non-empty content also
  // proves that the file is there.
  std::string read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
};

TEST_F(LinuxFileSystemTest, NamesMatchHostFilesRegardlessOfCase) {
  write(root / "Board" / "main" / "users.dat", std::string(512, 'u'));
  write(root / "kestrl.cfg", "a\r\n");
  files::FileFacility files(host);
  files.open(text::Text("KESTRL.CFG"), 1, files::FileMode::ReadLines);
  EXPECT_EQ(files.readLine(1).bytes(), "a");
  files.close(1);
  files.open(text::Text("board\\MAIN\\Users.Dat"), 1, files::FileMode::Records, 256);
  // The length is in bytes, not in records: 512, though the file was opened with a record size of
  // 256.
  EXPECT_EQ(files.fileLength(1), 512);
  files.close(1);
  const std::string absolute = "C:" + (root / "BOARD" / "MAIN" / "AGES.BBS").string();
  files.open(text::Text(absolute), 1, files::FileMode::WriteLines);
  files.writeText(1, "x", true);
  files.close(1);
  // The file must land in the existing Board/main. Had the host created a separate BOARD/MAIN,
  // this read would find nothing and return an empty string.
  EXPECT_EQ(read(root / "Board" / "main" / "AGES.BBS"), "x\r\n");
}

// A path under the working directory's name is reached from the directory
// held, whatever is put at that name since: swapping the board for another
// directory changes nothing of what the run reads or writes.
TEST_F(LinuxFileSystemTest, PathsInTheWorkingDirectoryAreReachedFromItsDescriptor) {
  write(root / "KESTRL.CFG", "held\r\n");
  write(root / "sub" / "USERS.DAT", std::string(256, 'u'));
  // Checked before the rename, because the absolute paths below are built from this name and must
  // go on leading to the held directory.
  ASSERT_EQ(host.workingDirectory().value, root.string());
  const fs::path moved = root.string() + ".moved";
  fs::rename(root, moved);
  write(root / "KESTRL.CFG", "planted\r\n");
  // The planted file has a different length, 512 against 256, so the length read below tells which
  // of the two trees was reached.
  write(root / "sub" / "USERS.DAT", std::string(512, 'p'));

  files::FileFacility files(host);
  files.open(text::Text("KESTRL.CFG"), 1, files::FileMode::ReadLines);
  EXPECT_EQ(files.readLine(1).bytes(), "held");
  files.close(1);
  // The reported path keeps the name the board was held under, although the file now lies under
  // the moved one.
  EXPECT_EQ(files.lastName().hostPath, (root / "KESTRL.CFG").string());
  files.open(text::Text("SUB\\USERS.DAT"), 1, files::FileMode::Records, 256);
  EXPECT_EQ(files.fileLength(1), 256);
  files.close(1);
  files.open(text::Text("C:" + (root / "SUB" / "AGES.BBS").string()), 1,
             files::FileMode::WriteLines);
  files.writeText(1, "new", true);
  files.close(1);
  EXPECT_EQ(read(moved / "sub" / "AGES.BBS"), "new\r\n");
  EXPECT_FALSE(fs::exists(root / "sub" / "AGES.BBS"));

  // Directory order is unspecified, hence the sort. AGES.BBS was written only into the moved tree,
  // so its presence shows that the held directory was listed.
  auto listed = host.listDirectory((root / "sub").string()).value;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"AGES.BBS", "USERS.DAT"}));
  struct stat users {};
  ASSERT_EQ(::stat((moved / "sub" / "USERS.DAT").c_str(), &users), 0);
  // Both USERS.DAT files exist at the same time on one file system, so their inode numbers differ
  // and the match is conclusive.
  EXPECT_EQ(host.identityOf((root / "sub" / "USERS.DAT").string())->number, users.st_ino);
  EXPECT_EQ(host.kindOf((root / "sub" / "AGES.BBS").string()).value, host::PathKind::RegularFile);
  EXPECT_EQ(host.resolvedPath((root / "sub" / ".." / "KESTRL.CFG").string()),
            (root / "KESTRL.CFG").string());
  // The moved tree lies beside the scratch root, not in it, so the fixture's destructor removes
  // only the planted one.
  fs::remove_all(moved);
}

TEST_F(LinuxFileSystemTest, ANewFileReplacesTheOldWholeWhenFinished) {
  write(root / "AGES.BBS", std::string(3000, 'o'));
  fs::permissions(root / "AGES.BBS",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  files::FileFacility files(host);
  files.open(text::Text("AGES.BBS"), 1, files::FileMode::WriteLines);
  files.writeText(1, std::string(600, 'n'), true);  // one block handed over
  // Read through the name while the rewrite is still open: until close, readers get the 3000 old
  // bytes and no part of the new ones.
  EXPECT_EQ(read(root / "AGES.BBS"), std::string(3000, 'o'));
  files.close(1);
  EXPECT_EQ(read(root / "AGES.BBS"), std::string(600, 'n') + "\r\n");
  EXPECT_EQ(fs::status(root / "AGES.BBS").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A single entry means that no working file is left beside the finished one.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST_F(LinuxFileSystemTest, AnAbandonedNewFileLeavesTheOldAndNothingBeside) {
  write(root / "AGES.BBS", "old");
  auto rewrite = host.openRewrite((root / "AGES.BBS").string());
  ASSERT_TRUE(rewrite.ok());
  EXPECT_FALSE(rewrite.value->inPlace());
  const std::string bytes = "new";
  EXPECT_EQ(rewrite.value->write(std::as_bytes(std::span(bytes))).value, 3u);
  // Destroying the rewrite without calling finish is what abandons it; the three bytes already
  // accepted must not reach the name.
  rewrite.value.reset();
  EXPECT_EQ(read(root / "AGES.BBS"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

// Root writes no file with other names (it may be a link to any file of
// another user's); another user writes its own in place.
TEST_F(LinuxFileSystemTest, DevicesAndFilesWithOtherNamesAreWrittenInPlace) {
  write(root / "AGES.BBS", "old");
  // With two names on one inode, putting a new file at AGES.BBS would leave OTHER.BBS on the old
  // content and part the two.
  fs::create_hard_link(root / "AGES.BBS", root / "OTHER.BBS");
  const bool asRoot = ::geteuid() == 0;
  std::vector<std::string> paths = {"/dev/null"};
  if (!asRoot) paths.push_back((root / "AGES.BBS").string());
  for (const std::string& path : paths) {
    const auto rewrite = host.openRewrite(path);
    ASSERT_TRUE(rewrite.ok()) << path;
    EXPECT_TRUE(rewrite.value->inPlace()) << path;
    EXPECT_FALSE(rewrite.value->finish().failed()) << path;
  }
  if (asRoot) {
    const std::string path = (root / "AGES.BBS").string();
    EXPECT_EQ(host.openRewrite(path).error.failure, host::HostFailure::UnsafeLink);
    // The probe must give the same refusal as the open, so a caller can learn of it without
    // starting a rewrite.
    EXPECT_EQ(host.probeRewrite(path).failure, host::HostFailure::UnsafeLink);
  }
  EXPECT_EQ(read(root / "OTHER.BBS"), "old");  // nothing was cut or written
}

TEST_F(LinuxFileSystemTest, AFileWrittenInPlaceGetsTheWholeScreenOnlyWhenItIsFinished) {
  // A second name makes it be written in place; for root, which writes no
  // file with other names, being another user's in a sticky directory.
  struct Case {
    std::string old;
    std::string screen;
    bool finished;
    std::string expected;
  };
  // The first case shrinks the file from 2000 to 1300 bytes, so the old tail must go; the second
  // grows it from 3; the third is abandoned and must keep all 2000.
  const std::vector<Case> cases = {
      {std::string(2000, 'o'), std::string(1300, 'n'), true, std::string(1300, 'n')},
      {"old", std::string(1300, 'n'), true, std::string(1300, 'n')},
      {std::string(2000, 'o'), std::string(1300, 'n'), false, std::string(2000, 'o')},
  };
  for (const Case& c : cases) {
    write(root / "AGES.BBS", c.old);
    if (::geteuid() == 0) {
      // Mode 01777: the walk lets root write another user's file in a sticky directory, as the
      // last name of the path.
      fs::permissions(root, fs::perms::all | fs::perms::sticky_bit);
      ASSERT_EQ(::chown((root / "AGES.BBS").c_str(), 4242, 4242), 0);
    } else {
      fs::create_hard_link(root / "AGES.BBS", root / "SECOND.BBS");
    }
    struct stat before {};
    ASSERT_EQ(::stat((root / "AGES.BBS").c_str(), &before), 0);
    {
      files::FileFacility files(host);
      files.open(text::Text("AGES.BBS"), 1, files::FileMode::WriteLines);
      files.writeText(1, c.screen, false);
      // Blocks were handed over; the old screen is still there whole.
      EXPECT_EQ(read(root / "AGES.BBS"), c.old);
      if (c.finished) {
        files.close(1);
      } else {
        files.closeAllAfterFailure();
      }
    }
    // The file itself got it: its other name, or the same inode.
    const fs::path seen = ::geteuid() == 0 ? root / "AGES.BBS" : root / "SECOND.BBS";
    EXPECT_EQ(read(seen), c.expected) << c.old.size() << " " << c.finished;
    struct stat after {};
    ASSERT_EQ(::stat((root / "AGES.BBS").c_str(), &after), 0);
    // An unchanged inode shows that the file was written into and not replaced by a new one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    // The next round could not create the link again while this name exists. For root there is no
    // such file, and remove then just returns false.
    fs::remove(root / "SECOND.BBS");
  }
}

// The screen goes over the old file whole, its longer tail cut, whether the
// old bytes could be read or not; a screen longer than the process may
// write is refused before a byte of it is written.
TEST_F(LinuxFileSystemTest, AScreenWrittenOverTheOldFileIsWholeOrNotWrittenAtAll) {
  const std::string screen(1300, 'n');
  for (const std::string& old : {std::string(3000, 'o'), std::string("old"), std::string()}) {
    for (const bool readable : {true, false}) {
      write(root / "AGES.BBS", old);
      // Opened without O_TRUNC, so writeOver meets the old bytes and has to cut the tail itself:
      // 1700 bytes when 3000 are overwritten by 1300.
      const int file = ::open((root / "AGES.BBS").c_str(), O_WRONLY | O_CLOEXEC);
      // A reader of -1 stands for old bytes that can't be read back.
      const int reader = readable ? ::open((root / "AGES.BBS").c_str(), O_RDONLY | O_CLOEXEC) : -1;
      ASSERT_GE(file, 0);
      EXPECT_FALSE(writeOver(file, screen, reader).failed()) << old.size() << readable;
      ::close(file);
      if (reader >= 0) ::close(reader);
      EXPECT_EQ(read(root / "AGES.BBS"), screen) << old.size() << readable;
    }
  }

  write(root / "AGES.BBS", "old screen");
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  // Only the soft limit is lowered, to 1024 bytes against a screen of 1300, so it can be raised
  // again without privileges.
  small.rlim_cur = 1024;
  // Writing past the limit raises SIGXFSZ, which ends the process by default; ignored, it leaves
  // the write to fail with an error.
  const auto disposition = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int file = ::open((root / "AGES.BBS").c_str(), O_WRONLY | O_CLOEXEC);
  const int reader = ::open((root / "AGES.BBS").c_str(), O_RDONLY | O_CLOEXEC);
  const host::HostError refused = writeOver(file, screen, reader);
  ::close(file);
  ::close(reader);
  // Limit and signal are restored before the expectations, since they hold for the whole process
  // and would affect later tests too.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  std::signal(SIGXFSZ, disposition);
  EXPECT_EQ(refused.failure, host::HostFailure::FileTooLarge);
  EXPECT_EQ(read(root / "AGES.BBS"), "old screen");
}

TEST_F(LinuxFileSystemTest, ALinkOfTheRunningUserIsFollowedAndStays) {
  write(root / "screens" / "AGES.BBS", "old");
  fs::create_symlink("screens/AGES.BBS", root / "AGES.BBS");
  files::FileFacility files(host);
  files.open(text::Text("AGES.BBS"), 1, files::FileMode::WriteLines);
  files.writeText(1, "new", true);
  files.close(1);
  // Replacing at the link's own name would have turned it into a regular file; the new content has
  // to go to the target instead.
  EXPECT_TRUE(fs::is_symlink(root / "AGES.BBS"));
  EXPECT_EQ(read(root / "screens" / "AGES.BBS"), "new\r\n");
}

TEST_F(LinuxFileSystemTest, ReportsTheKindOfEachFailureWithTheHostsWords) {
  using F = host::HostFailure;
  const auto none = host.openToRead((root / "none").string()).error;
  EXPECT_EQ(none.failure, F::NotFound);
  EXPECT_EQ(none.text, "No such file or directory");
  // The parent directory x is missing, and openOrCreate creates the file only, not the directories
  // leading to it.
  EXPECT_EQ(host.openOrCreate((root / "x" / "y").string()).error.failure, F::NotFound);
  EXPECT_EQ(host.openRewrite(root.string()).error.failure, F::NotRegularFile);
  EXPECT_EQ(host.openToRead("/dev/null").error.failure, F::NotRegularFile);
  EXPECT_EQ(host.kindOf(root.string()).value, host::PathKind::Directory);
  // For kindOf a missing path is an answer, not an error. The same path given to openToRead above
  // fails with NotFound.
  EXPECT_EQ(host.kindOf((root / "none").string()).value, host::PathKind::Missing);
  const auto opened = host.openRewrite("/dev/null");
  ASSERT_TRUE(opened.ok());
  host::Rewrite& device = *opened.value;
  EXPECT_TRUE(device.inPlace());
  EXPECT_FALSE(device.truncate().failed());  // nothing to cut on a device
  const std::string bytes = "gone";
  EXPECT_EQ(device.write(std::as_bytes(std::span(bytes))).value, 4u);
  // The device must pass through the same steps as a file, although fsync itself refuses /dev/null
  // with EINVAL.
  EXPECT_FALSE(device.sync().failed());
  EXPECT_FALSE(device.finish().failed());
}

}  // namespace
}  // namespace kestrl::linux

#include "linux_board/board_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "linux_board/linux_identity.h"

namespace kestrl::linux {
namespace {

namespace fs = std::filesystem;

// A scratch directory that is the working directory while it lives, with
// a board directory in it to be held.
class BoardDirectoryTest : public ::testing::Test {
 protected:
  fs::path root;
  fs::path previous = fs::current_path();

  void SetUp() override {
    char pattern[] = "/tmp/kbdXXXXXX";
    root = ::mkdtemp(pattern);
    fs::create_directory(root / "board");
    fs::current_path(root / "board");
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(root);
  }
  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // What the descriptor reads, to its end; closes it.
  static std::string readAll(int descriptor) {
    std::string bytes;
    char chunk[256];
    ssize_t got;
    while ((got = ::read(descriptor, chunk, sizeof chunk)) > 0) {
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return bytes;
  }
};

// Every lookup of the run takes the exact name, else the first other
// spelling in byte order, whatever order the directory lists them in.
TEST_F(BoardDirectoryTest, TakesTheSpellingEveryLookupTakes) {
  struct Case {
    std::vector<std::string> names;  // made in this order
    std::string taken;
  };
  const Case cases[] = {
      {{"kestrl.cfg", "KESTRL.CFG", "KESTRL.Cfg"}, "KESTRL.CFG"},
      {{"kestrl.cfg", "KESTRL.Cfg"}, "KESTRL.Cfg"},
      {{"KeStRl.CfG", "kestrl.cfg", "KESTRL.CFg", "kestrl.cfG"}, "KESTRL.CFg"},
      {{"kestrl.cfg"}, "kestrl.cfg"},
      {{"KESTRL.CF", "KESTRL.CFG.OLD"}, ""},
  };
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(root / "board")) fs::remove(entry.path());
    for (const std::string& name : c.names) write(root / "board" / name, name);
    BoardDirectory board;
    EXPECT_EQ(board.configurationName(), c.taken) << c.names.front();
    if (c.taken.empty()) continue;
    const int taken = board.takeConfiguration(c.taken);
    ASSERT_GE(taken, 0) << c.taken;
    EXPECT_EQ(readAll(taken), c.taken);
    // Given over once: the next open is by name, as any file's.
    EXPECT_EQ(board.takeConfiguration(c.taken), -1);
  }
}

// The configuration read is the file that was looked at, whatever has been
// put at its name since; the directory's name and status are the held
// directory's, whatever is at its name.
TEST_F(BoardDirectoryTest, HoldsWhatItLookedAtAgainstRenames) {
  write(root / "board" / "KESTRL.CFG", "held");
  BoardDirectory board;
  struct stat looked {};
  ASSERT_TRUE(board.configurationStatus(looked));
  EXPECT_EQ(board.path().value, (root / "board").string());
  fs::rename(root / "board", root / "moved");
  fs::create_directory(root / "board");
  write(root / "board" / "KESTRL.CFG", "planted");
  fs::rename(root / "moved" / "KESTRL.CFG", root / "moved" / "OLD.CFG");
  write(root / "moved" / "KESTRL.CFG", "replaced");

  struct stat moved {};
  ASSERT_EQ(::stat((root / "moved").c_str(), &moved), 0);
  struct stat directory {};
  ASSERT_TRUE(board.status(directory));
  EXPECT_EQ(directory.st_ino, moved.st_ino);
  EXPECT_EQ(board.path().value, (root / "board").string());  // the name taken first
  EXPECT_EQ(board.below((root / "board" / "USERS.DAT").string()), "USERS.DAT");
  EXPECT_EQ(readAll(board.takeConfiguration("KESTRL.CFG")), "held");
}

TEST_F(BoardDirectoryTest, TellsThePathsThatLieInTheDirectory) {
  BoardDirectory board;
  const std::string name = (root / "board").string();
  EXPECT_EQ(board.below(name), "");
  EXPECT_EQ(board.below(name + "/SUB/AGES.BBS"), "SUB/AGES.BBS");
  EXPECT_EQ(board.below(name + "2/AGES.BBS"), std::nullopt);
  EXPECT_EQ(board.below(root.string()), std::nullopt);
  EXPECT_EQ(board.below("/etc/passwd"), std::nullopt);
}

// A link, a pipe, a directory: none is read before it is opened as the run
// opens it; only a pipe is given over (opened without waiting for a
// writer), a link's status is its own.
TEST_F(BoardDirectoryTest, OpensOnlyFilesAndPipesAndWaitsForNone) {
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
    bool givenOver;
    mode_t kind;
  };
  const Case cases[] = {
      {"link", [](const fs::path& at) { fs::create_symlink("/etc/passwd", at); }, false, S_IFLNK},
      {"pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, true, S_IFIFO},
      {"directory", [](const fs::path& at) { fs::create_directory(at); }, false, S_IFDIR},
  };
  for (const Case& c : cases) {
    fs::remove_all(root / "board" / "KESTRL.CFG");
    c.make(root / "board" / "KESTRL.CFG");
    BoardDirectory board;
    struct stat status {};
    ASSERT_TRUE(board.configurationStatus(status)) << c.what;
    EXPECT_EQ(status.st_mode & S_IFMT, c.kind) << c.what;
    const int taken = board.takeConfiguration("KESTRL.CFG");
    EXPECT_EQ(taken >= 0, c.givenOver) << c.what;
    if (taken >= 0) ::close(taken);
  }
}

TEST_F(BoardDirectoryTest, ARemovedDirectoryHasNoNameAndNoConfiguration) {
  fs::current_path(root);
  fs::create_directory(root / "gone");
  fs::current_path(root / "gone");
  fs::remove(root / "gone");
  BoardDirectory board;
  EXPECT_EQ(board.path().error.failure, host::HostFailure::NotFound);
  EXPECT_EQ(board.configurationName(), "");
  struct stat status {};
  EXPECT_TRUE(board.status(status));
  EXPECT_EQ(status.st_nlink, 0u);
}

// As root: a board whose configuration is root's stays root and reads the
// configuration it looked at; one whose configuration is another user's
// takes on that user and lets the descriptor the superuser opened go, to
// open it again with the user's rights. Each decision is made in a child,
// which it changes for good.
TEST_F(BoardDirectoryTest, ATakenOnOwnerDoesNotReadWhatRootOpened) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root (to give files to another user)";
  constexpr uid_t kNobody = 65534;
  struct Case {
    uid_t owner;     // of the configuration
    bool givenOver;  // the configuration held is still given over
  };
  const Case cases[] = {{0, true}, {kNobody, false}};
  for (const Case& c : cases) {
    write(root / "board" / "KESTRL.CFG", "configuration");
    ASSERT_EQ(::chown((root / "board" / "KESTRL.CFG").c_str(), c.owner, c.owner), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      BoardDirectory board;
      LinuxIdentity identity(board);
      const auto taken = identity.takeOnBoardOwner();
      if (!taken.ok()) ::_exit(10);
      if (::geteuid() != c.owner || taken.value.switched() != (c.owner != 0)) ::_exit(11);
      if ((board.takeConfiguration("KESTRL.CFG") >= 0) != c.givenOver) ::_exit(12);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << c.owner;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.owner;
  }
}

}  // namespace
}  // namespace kestrl::linux

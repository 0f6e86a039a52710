#include "linux_board/trusted_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kestrl::linux {
namespace {

namespace fs = std::filesystem;
using F = host::HostFailure;

// A scratch tree: a/b/FILE, links to it in several forms, a loop, a link to
// nothing, a file on the way.
class TrustedPathTest : public ::testing::Test {
 protected:
  fs::path root;

  void SetUp() override {
    char pattern[] = "/tmp/ktpXXXXXX";
    root = ::mkdtemp(pattern);
    fs::create_directories(root / "a" / "b");
    std::ofstream(root / "a" / "b" / "FILE") << "x";
    fs::create_symlink("b/FILE", root / "a" / "relative");
    fs::create_symlink(root / "a" / "b", root / "absolute");
    fs::create_symlink("loop", root / "loop");
    fs::create_symlink("nothing", root / "dangling");
  }
  void TearDown() override { fs::remove_all(root); }

  // The inode the place names, or 0 when it is missing.
  static ino_t inodeOf(const TrustedPlace& place) {
    struct stat status {};
    if (::fstatat(place.directory(), place.name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return 0;
    }
    return status.st_ino;
  }
};

TEST_F(TrustedPathTest, WalksEachFormOfPathToTheNameInItsHeldDirectory) {
  struct stat target {};
  ASSERT_EQ(::stat((root / "a" / "b" / "FILE").c_str(), &target), 0);
  const ino_t file = target.st_ino;
  struct Case {
    std::string path;  // under the scratch tree
    std::string name;  // the last name found
    bool exists;
  };
  const Case cases[] = {
      {"/a/b/FILE", "FILE", true},
      {"/a/./b//FILE", "FILE", true},
      {"/a/b/../b/FILE", "FILE", true},
      {"/a/relative", "FILE", true},
      {"/absolute/FILE", "FILE", true},
      {"/absolute/../b/FILE", "FILE", true},
      {"/a/b/NEW", "NEW", false},
      {"/dangling", "nothing", false},
      {"/a/b", "b", true},
      {"/a/b/.", ".", true},
  };
  for (const Case& c : cases) {
    const auto place = walkTrusted(root.string() + c.path);
    ASSERT_TRUE(place.ok()) << c.path << ": " << place.error.text;
    EXPECT_EQ(place.value.name(), c.name) << c.path;
    EXPECT_EQ(place.value.exists(), c.exists) << c.path;
    if (c.name == "FILE") {
      EXPECT_EQ(inodeOf(place.value), file) << c.path;
    }
    if (c.exists) {
      EXPECT_FALSE(S_ISLNK(place.value.status().st_mode)) << c.path;
    }
  }
}

TEST_F(TrustedPathTest, RefusesWhatNoWalkCanReach) {
  struct Case {
    std::string path;
    F failure;
  };
  const Case cases[] = {
      {"/missing/FILE", F::NotFound},
      {"/a/b/FILE/more", F::PathNotFound},
      {"/loop", F::Loop},
      {"/loop/FILE", F::Loop},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(walkTrusted(root.string() + c.path).error.failure, c.failure) << c.path;
  }
}

// A link of another user is followed by no root run, wherever it is on the
// way; the link rule for other users is the one trustedLink gives.
TEST_F(TrustedPathTest, RootFollowsOnlyItsOwnLinks) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root (to give a link to another user)";
  constexpr uid_t kNobody = 65534;
  for (const char* link : {"/a/relative", "/absolute"}) {
    ASSERT_EQ(::lchown((root.string() + link).c_str(), kNobody, kNobody), 0);
  }
  for (const char* path : {"/a/relative", "/absolute/FILE"}) {
    EXPECT_EQ(walkTrusted(root.string() + path).error.failure, F::UnsafeLink) << path;
  }
  EXPECT_TRUE(walkTrusted(root.string() + "/a/b/FILE").ok());
}

// A root run goes only through directories that no one else may change:
// each refusal names the directory. In a sticky directory the entry must be
// root's, but for the last name of a walk for writing.
TEST_F(TrustedPathTest, RootPassesOnlyThroughDirectoriesNoOneElseMayChange) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root (to give a directory to another user)";
  constexpr uid_t kNobody = 65534;
  const fs::path a = root / "a";
  const fs::path b = a / "b";
  struct Case {
    const char* what;
    void (*set)(const fs::path& a, const fs::path& b);
    std::string path;  // under the scratch tree
    WalkFor purpose;
    std::string refused;  // the directory named, under the scratch tree; empty: it goes
  };
  const Case cases[] = {
      {"plain", [](const fs::path&, const fs::path&) {}, "/a/b/FILE", WalkFor::Reading, ""},
      {"another's directory",
       [](const fs::path& dir, const fs::path&) { ASSERT_EQ(::chown(dir.c_str(), kNobody, 0), 0); },
       "/a/b/FILE", WalkFor::Reading, "/a"},
      {"group-writable",
       [](const fs::path& dir, const fs::path&) { fs::permissions(dir, fs::perms(0775)); },
       "/a/b/FILE", WalkFor::Reading, "/a"},
      {"the file's own directory world-writable",
       [](const fs::path&, const fs::path& dir) { fs::permissions(dir, fs::perms(0777)); },
       "/a/b/FILE", WalkFor::Writing, "/a/b"},
      {"a new name in it",
       [](const fs::path&, const fs::path& dir) { fs::permissions(dir, fs::perms(0777)); },
       "/a/b/NEW", WalkFor::Writing, "/a/b"},
      {"sticky, root's entry",
       [](const fs::path& dir, const fs::path&) { fs::permissions(dir, fs::perms(01777)); },
       "/a/b/FILE", WalkFor::Reading, ""},
      {"sticky, another's entry",
       [](const fs::path& dir, const fs::path& entry) {
         fs::permissions(dir, fs::perms(01777));
         ASSERT_EQ(::chown(entry.c_str(), kNobody, 0), 0);
       },
       "/a/b/FILE", WalkFor::Reading, "/a"},
      {"sticky, another's file read",
       [](const fs::path&, const fs::path& dir) {
         fs::permissions(dir, fs::perms(01777));
         ASSERT_EQ(::chown((dir / "FILE").c_str(), kNobody, 0), 0);
       },
       "/a/b/FILE", WalkFor::Reading, "/a/b"},
      {"sticky, another's file written",
       [](const fs::path&, const fs::path& dir) {
         fs::permissions(dir, fs::perms(01777));
         ASSERT_EQ(::chown((dir / "FILE").c_str(), kNobody, 0), 0);
       },
       "/a/b/FILE", WalkFor::Writing, ""},
      {"sticky, a new name",
       [](const fs::path&, const fs::path& dir) { fs::permissions(dir, fs::perms(01777)); },
       "/a/b/NEW", WalkFor::Reading, ""},
      {"through a root link to another's directory",
       [](const fs::path&, const fs::path& dir) { ASSERT_EQ(::chown(dir.c_str(), kNobody, 0), 0); },
       "/absolute/FILE", WalkFor::Reading, "/a/b"},
  };
  for (const Case& c : cases) {
    c.set(a, b);
    const auto place = walkTrusted(root.string() + c.path, c.purpose);
    if (c.refused.empty()) {
      EXPECT_TRUE(place.ok()) << c.what << ": " << place.error.text;
    } else {
      EXPECT_EQ(place.error.failure, F::UnsafeDirectory) << c.what;
      EXPECT_EQ(place.error.text,
                "Directory that another user may change: " + root.string() + c.refused)
          << c.what;
    }
    fs::permissions(a, fs::perms(0755));
    fs::permissions(b, fs::perms(0755));
    ASSERT_EQ(::chown(a.c_str(), 0, 0), 0);
    ASSERT_EQ(::chown(b.c_str(), 0, 0), 0);
    ASSERT_EQ(::chown((b / "FILE").c_str(), 0, 0), 0);
  }
}

// From a held directory: its name starts what a refusal says, and a place
// in it holds it without owning it.
TEST_F(TrustedPathTest, AWalkFromAHeldDirectoryLeavesItToItsHolder) {
  const int held = ::open((root / "a").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  {
    const auto here = walkTrusted(held, "/named/a", "relative");
    ASSERT_TRUE(here.ok()) << here.error.text;
    EXPECT_EQ(here.value.path(), "/named/a/b/FILE");
    EXPECT_TRUE(here.value.ownsDirectory());  // the link went into b
    const auto back = walkTrusted(held, "/named/a", "b/../NEW");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value.path(), "/named/a/NEW");
    const auto file = walkTrusted(held, "/named/a", "NEW");
    ASSERT_TRUE(file.ok());
    EXPECT_FALSE(file.value.exists());
    EXPECT_EQ(file.value.path(), "/named/a/NEW");
    EXPECT_FALSE(file.value.ownsDirectory());
    EXPECT_EQ(file.value.directory(), held);
  }
  struct stat status {};
  EXPECT_EQ(::fstat(held, &status), 0);  // still open
  ::close(held);
}

TEST(RootMayPassTest, SaysWhichDirectoriesARootRunGoesThrough) {
  struct Case {
    uid_t owner;
    mode_t mode;
    bool entryRoots;  // the entry is root's
    bool anyOwner;    // the last name of a walk for writing
    bool passes;
  };
  const Case cases[] = {
      {0, 0755, true, false, true},     {0, 0755, false, false, true},
      {0, 0775, true, false, false},    {0, 0757, true, false, false},
      {1000, 0755, true, false, false}, {1000, 01777, true, false, false},
      {0, 01777, true, false, true},    {0, 01777, false, false, false},
      {0, 01777, false, true, true},    {0, 0777, true, true, false},
      {0, 01770, false, false, false},
  };
  for (const Case& c : cases) {
    struct stat directory {};
    directory.st_uid = c.owner;
    directory.st_mode = S_IFDIR | c.mode;
    struct stat entry {};
    entry.st_uid = c.entryRoots ? 0 : 1000;
    EXPECT_EQ(rootMayPass(directory, &entry, c.anyOwner), c.passes)
        << c.owner << " " << std::oct << c.mode << " " << c.entryRoots << c.anyOwner;
  }
  struct stat sticky {};
  sticky.st_mode = S_IFDIR | 01777;
  EXPECT_TRUE(rootMayPass(sticky, nullptr, false));  // a name not there yet
}

TEST(TrustedLinkTest, SaysWhoseLinksTheRunningUserFollows) {
  const uid_t self = ::geteuid();
  struct stat link {};
  struct stat directory {};
  link.st_uid = 0;
  EXPECT_TRUE(trustedLink(link, directory));
  link.st_uid = 4242;
  directory.st_uid = 4242;
  directory.st_mode = S_IFDIR | 0755;
  // The owner of a directory no one else may write to: trusted, but not by root.
  EXPECT_EQ(trustedLink(link, directory), self != 0);
  directory.st_mode = S_IFDIR | 0777;
  EXPECT_EQ(trustedLink(link, directory), self == 4242);
}

TEST_F(TrustedPathTest, ALinkPutInPlaceAfterTheWalkIsNotOpened) {
  const auto place = walkTrusted(root.string() + "/a/b/FILE");
  ASSERT_TRUE(place.ok());
  fs::remove(root / "a" / "b" / "FILE");
  fs::create_symlink("/etc/passwd", root / "a" / "b" / "FILE");
  EXPECT_EQ(openTrusted(place.value, O_RDONLY).error.failure, F::UnsafeLink);
}

// The directory held, not its name, is where the file is opened: the
// directory renamed and another put in its place changes nothing.
TEST_F(TrustedPathTest, TheHeldDirectoryIsUsedNotItsName) {
  const auto place = walkTrusted(root.string() + "/a/b/FILE");
  ASSERT_TRUE(place.ok());
  fs::rename(root / "a" / "b", root / "a" / "moved");
  fs::create_directories(root / "a" / "b");
  std::ofstream(root / "a" / "b" / "FILE") << "other";
  const auto opened = openTrusted(place.value, O_RDONLY);
  ASSERT_TRUE(opened.ok());
  char byte = 0;
  EXPECT_EQ(::read(opened.value, &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  ::close(opened.value);
}

}  // namespace
}  // namespace kestrl::linux

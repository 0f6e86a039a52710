#include "linux/trusted_path.h"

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

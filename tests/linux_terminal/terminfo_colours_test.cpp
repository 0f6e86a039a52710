/*
 * Checks how max_colors is read from compiled terminfo entries, where those entries are looked
 * for, and what a terminal's name then says about colours. The entries are built as bytes in
 * memory, so no case rests on the terminfo database of the machine. One test hands the bytes
 * straight to the parser, another compares only lists of directories, and the last writes entries
 * into a temporary tree and searches that. Throughout, 0 means a readable entry without colours,
 * while an empty optional means that no entry could be read.
 */
#include "linux_terminal/terminfo_colours.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrl::linux {
namespace {

namespace fs = std::filesystem;

// Appends the lowest byte first. The cast to an unsigned type makes the shifts well defined for
// the negative markers: -1 in two bytes gives FF FF, and 256 gives 00 01.
std::string little(long value, int width) {
  std::string bytes;
  for (int i = 0; i < width; ++i) {
    bytes += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
  }
  return bytes;
}

// A compiled entry made here: the header, `names` and its zero byte,
// `booleans` booleans, the padding to an even byte, and `numbers` in the
// width of the format (2 bytes legacy, 4 extended).
std::string entry(bool extended, const std::vector<long>& numbers,
                  const std::string& names = "kestrl-test|a terminal made for a test",
                  int booleans = 2) {
  const int width = extended ? 4 : 2;
  // Six two-byte fields make a header of 12 bytes in both formats: the magic number, the size of
  // the names with their zero byte, the counts of booleans and numbers, then no string offsets and
  // an empty string table. Only the numbers after it change their width.
  std::string bytes = little(extended ? 01036 : 0432, 2) +
                      little(static_cast<long>(names.size()) + 1, 2) + little(booleans, 2) +
                      little(static_cast<long>(numbers.size()), 2) + little(0, 2) + little(0, 2);
  bytes += names + '\0' + std::string(static_cast<std::size_t>(booleans), '\1');
  // The header is even, so the names and booleans decide the padding. "vt" takes 3 bytes with its
  // zero and two booleans make 5, so one byte is added; "vt1" makes 6 and needs none.
  if (bytes.size() % 2 != 0) bytes += '\0';
  for (const long number : numbers) bytes += little(number, width);
  return bytes;
}

// Thirteen numbers before max_colors, all absent.
std::vector<long> withColours(long colours) {
  std::vector<long> numbers(13, -1);
  numbers.push_back(colours);
  numbers.push_back(64);  // max_pairs
  return numbers;
}

// A number that is absent, cancelled or beyond the count in the header gives 0; damaged or foreign
// bytes give no value. With the default names the numbers start at byte 54 and max_colors, at
// index 13, takes bytes 80 and 81, so dropping the last 3 of 84 bytes cuts it in half.
TEST(TerminfoColours, ReadsMaxColoursInBothNumberFormats) {
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<long> colours;
  };
  const std::string legacy8 = entry(false, withColours(8));
  const std::vector<Case> cases = {
      {"legacy, 8", legacy8, 8},
      {"legacy, 256", entry(false, withColours(256)), 256},
      {"extended, 16777216", entry(true, withColours(16777216)), 16777216},
      {"extended, 8", entry(true, withColours(8)), 8},
      {"odd names and booleans padded", entry(false, withColours(8), "vt", 2), 8},
      {"even names and booleans", entry(false, withColours(8), "vt1", 2), 8},
      {"absent", entry(false, withColours(-1)), 0},
      {"cancelled", entry(false, withColours(-2)), 0},
      {"extended, absent", entry(true, withColours(-1)), 0},
      {"fewer numbers than max_colors", entry(false, {80, 8, 24}), 0},
      {"no numbers", entry(false, {}), 0},
      {"cut in max_colors", legacy8.substr(0, legacy8.size() - 3), std::nullopt},
      {"cut in the numbers before it", entry(false, {80, 8, 24}).substr(0, 50), std::nullopt},
      {"only a header", legacy8.substr(0, 12), std::nullopt},
      {"shorter than a header", legacy8.substr(0, 11), std::nullopt},
      {"empty", "", std::nullopt},
      {"another magic", "\x1F\x01" + legacy8.substr(2), std::nullopt},
      {"a source text", "vt100|dec vt100,\n\tcols#80, colors#8,\n", std::nullopt},
      {"a negative count", legacy8.substr(0, 6) + "\xFF\xFF" + legacy8.substr(8), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(maxColoursOf(c.bytes), c.colours) << c.name;
}

TEST(TerminfoColours, TheDirectoriesInTheirOrder) {
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  auto then = [&](std::vector<std::string> first) {
    first.insert(first.end(), system.begin(), system.end());
    return first;
  };
  EXPECT_EQ(terminfoDirectories(nullptr, nullptr, nullptr), system);
  EXPECT_EQ(terminfoDirectories("", "", ""), system);
  EXPECT_EQ(terminfoDirectories("/ti", "/home/sysop", nullptr),
            then({"/ti", "/home/sysop/.terminfo"}));
  EXPECT_EQ(terminfoDirectories(nullptr, nullptr, "/a:/b"), then({"/a", "/b"}));
  // An empty element in the list stands for the system directories at that very place. They are
  // still appended at the end, so they appear twice.
  EXPECT_EQ(
      terminfoDirectories(nullptr, "/h", "/a::/b"),
      then({"/h/.terminfo", "/a", "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/b"}));
}

class TerminfoFiles : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so this must be a writable array.
    char pattern[] = "/tmp/kXXXXXX";
    root = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root); }
  void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

TEST_F(TerminfoFiles, TheFirstEntryFoundIsTheTerminals) {
  const std::string a = (root / "a").string(), b = (root / "b").string();
  write(root / "a/k/kestrl-mono", entry(false, {80, 8, 24}));
  write(root / "b/k/kestrl-mono", entry(false, withColours(8)));
  // A directory may also be named by the first letter's code in hex: 6b is "k".
  write(root / "b/6b/kestrl-hex", entry(true, withColours(256)));
  write(root / "b/k/kestrl-wide", entry(true, withColours(16777216)));
  write(root / "a/k/kestrl-broken", "not an entry");
  write(root / "b/k/kestrl-broken", entry(false, withColours(8)));
  write(root / "b/k/kestrl-big", entry(false, withColours(8)) + std::string(40000, '\0'));
  fs::create_directories(root / "a/k/kestrl-dir");
  write(root / "b/k/kestrl-dir", entry(false, withColours(8)));
  fs::create_directories(root / "a/k");
  // Opening a pipe for reading waits for a writer, and none comes, so a search that opened it
  // would hang here.
  ASSERT_EQ(::mkfifo((root / "a/k/kestrl-pipe").c_str(), 0600), 0);
  write(root / "b/k/kestrl-pipe", entry(false, withColours(16)));
  write(root / "b/v/vt100", entry(false, withColours(8)));
  write(root / "b/x/xterm", entry(false, withColours(8)));
  // A readable entry outside both directories. Joined to a's path under its first letter,
  // "../secret" would lead to it, so the missing value expected below shows that such a name is
  // refused.
  write(root / "secret", entry(false, withColours(8)));

  const std::vector<std::string> both = {a, b};
  struct Case {
    std::string term;
    std::optional<long> colours;
    bool shows;
  };
  const std::vector<Case> cases = {
      {"kestrl-mono", 0, false},  // a's, though b has one with colours
      {"kestrl-hex", 256, true},
      {"kestrl-wide", 16777216, true},
      {"kestrl-broken", std::nullopt, true},  // a's cannot be read: as before
      {"kestrl-big", std::nullopt, true},     // too large for an entry
      {"kestrl-dir", 8, true},                // a directory is no entry
      {"kestrl-pipe", 16, true},              // nor a pipe, which is not opened
      {"kestrl-none", std::nullopt, true},
      {"vt100", 8, true},              // its entry says so
      {"vt220", std::nullopt, false},  // no entry, and one of the colourless
      {"../secret", std::nullopt, true},
      {"k/../../secret", std::nullopt, true},
      {".", std::nullopt, true},
      {"", std::nullopt, true},
  };
  // The two answers are checked together because a missing value does not settle the second:
  // kestrl-none shows colours and vt220 does not, though neither has an entry.
  for (const Case& c : cases) {
    EXPECT_EQ(terminalColours(c.term, both), c.colours) << c.term;
    EXPECT_EQ(showsColours(c.term, both), c.shows) << c.term;
  }
  EXPECT_EQ(terminalColours("kestrl-mono", {b, a}), 8);
  EXPECT_EQ(terminalColours("kestrl-mono", {(root / "nowhere").string(), b}), 8);
}

}  // namespace
}  // namespace kestrl::linux

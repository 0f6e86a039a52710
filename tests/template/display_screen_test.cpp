/*
 * Renders the age screen through writeDisplayScreen and compares the bytes left in /BOARD/AGES.BBS
 * with golden files or with strings built in the test. write() is the common path: it turns plain
 * strings into Text values, writes the screen from the fixture's counts and gives back the error
 * number, or nullopt when no RunError came. GoogleTest builds a new fixture object for each test,
 * so counts starts at zero and a test that needs users calls fill() first.
 */
#include "template/display_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "base/run_error.h"
#include "files/file_facility.h"
#include "support/board_fixture.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::templates {
namespace {

std::string golden(const std::string& name) {
  // Binary mode keeps the CR LF pairs as stored. A missing file is reported by name and read as
  // empty, so the caller's comparison still runs.
  std::ifstream file(std::string(KESTRL_GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string bytesFrom(int first, int last) {
  std::string bytes;
  // The counter is an int because a one-byte counter could never pass 255, and the loop for last =
  // 255 would not end.
  for (int b = first; b <= last; ++b) bytes += static_cast<char>(b);
  return bytes;
}

class DisplayScreenTest : public testing::BoardTest {
 protected:
  // Counts `users` users in each bucket, with ages from the run's year 93.
  std::array<float, kAgeGroupRows> counts{};

  void fill(const std::array<int, kAgeGroupRows>& users) {
    for (std::size_t k = 0; k < users.size(); ++k) counts[k] = static_cast<float>(users[k]);
  }

  std::optional<ErrorNumber> write(const std::string& heading, const std::string& footer,
                                   const std::string& title, const std::string& base = "AGES",
                                   int hideBelow = 0) {
    // Built outside the try, so a RunError raised here fails the test instead of passing for the
    // writer's result.
    const text::Text screenBase = text::Text(base).keep();
    const text::Text headingText = text::Text(heading).keep();
    const text::Text footerText = text::Text(footer).keep();
    const text::Text titleText = text::Text(title).keep();
    try {
      writeDisplayScreen(
          files,
          {{screenBase, headingText, footerText, titleText}, counts, hideBelow, "08-20-1993"});
    } catch (const RunError& error) {
      // A throw can leave the screen file open, so it is closed before the test reads it.
      files.closeAll();
      return error.number();
    }
    return std::nullopt;
  }
};

TEST_F(DisplayScreenTest, AllCountsZero) {
  EXPECT_EQ(write("Kestrel Board", "Updated nightly", "Age of our callers"), std::nullopt);
  EXPECT_EQ(fs.contents("/BOARD/AGES.BBS"), golden("zeros.BBS"));
}

TEST_F(DisplayScreenTest, CountCellsRightAlignedAndLongCountsWrittenWhole) {
  // A cell has four columns after its leading blank: 9999 just fills it, while 10000 and 54321 are
  // one digit too wide and must not be cut.
  fill({9, 10, 999, 1000, 9999, 10000, 0, 1, 12, 123, 54321, 7});
  EXPECT_EQ(write("Kestrel Board", "Updated nightly", "Age of our callers"), std::nullopt);
  EXPECT_EQ(fs.contents("/BOARD/AGES.BBS"), golden("counts.BBS"));
}

TEST_F(DisplayScreenTest, HiddenCountsReadLessThanTheThreshold) {
  fill({0, 1, 4, 5, 300, 99, 100, 0, 0, 0, 0, 0});
  EXPECT_EQ(write("H", "F", "T", "AGES", 100), std::nullopt);
  const std::string screen = fs.contents("/BOARD/AGES.BBS");
  // With a threshold of 100, 0 stays 0, 1 to 99 become <100 and 100 itself is shown. The blanks
  // that right-align a value stand before its @X05: three for 0, one for 300, none for <100.
  const std::vector<std::string> cells = {
      "   @X05 0 ", "@X05 <100 ", "@X05 <100 ", "@X05 <100 ",
      " @X05 300 ", "@X05 <100 ", " @X05 100 ",
  };
  std::size_t at = 0;
  for (const std::string& cell : cells) {
    at = screen.find("@X09\xB3" + cell + "@X09\xB3\r\n", at);
    EXPECT_NE(at, std::string::npos) << cell;
  }
  EXPECT_EQ(write("H", "F", "T", "AGES", 5), std::nullopt);
  EXPECT_NE(fs.contents("/BOARD/AGES.BBS").find("\xB3  @X05 <5 @X09\xB3\r\n"), std::string::npos);
  // The bytes for the other forms are those of the file.
  const text::Text base = text::Text("AGES").keep();
  const text::Text h = text::Text("H").keep();
  const text::Text f = text::Text("F").keep();
  const text::Text t = text::Text("T").keep();
  EXPECT_EQ(displayScreenBytes({{base, h, f, t}, counts, 5, "08-20-1993"}),
            fs.contents("/BOARD/AGES.BBS"));
}

TEST_F(DisplayScreenTest, EmptyHeadingFooterAndTitle) {
  EXPECT_EQ(write("", "", ""), std::nullopt);
  EXPECT_EQ(fs.contents("/BOARD/AGES.BBS"), golden("empty.BBS"));
}

TEST_F(DisplayScreenTest, TitlesAreCentredOnTheBox) {
  // Line 2 of the screen for each length of title. The other lines are
  // those of title21.BBS, the whole screen for a title of 21.
  const std::string pattern = "The quick brown fox jumps over the lazy dog, ";
  const std::string text = pattern + pattern + pattern;
  // The blanks are 36 less half the length, a half going to the even number: 1 gives 35.5, so 36;
  // 3 gives 34.5, so 34; 5 gives 33.5, so 34 again. From 71 on no blank is left and the title is
  // written whole.
  const struct {
    int length;
    std::string line2;
  } cases[] = {
      {1, std::string(36, ' ') + "T"},
      {3, std::string(34, ' ') + "The"},
      {5, std::string(34, ' ') + "The q"},
      {21, std::string(26, ' ') + "The quick brown fox j"},
      {23, std::string(24, ' ') + "The quick brown fox jum"},
      {71, "The quick brown fox jumps over the lazy dog, The quick brown fox jumps "},
      {73, "The quick brown fox jumps over the lazy dog, The quick brown fox jumps ov"},
      {74, "The quick brown fox jumps over the lazy dog, The quick brown fox jumps ove"},
      {80, "The quick brown fox jumps over the lazy dog, The quick brown fox jumps over the "},
  };
  const std::string whole = golden("title21.BBS");
  const std::size_t line2 = whole.find("\r\n") + 2;
  const std::size_t line3 = whole.find("\r\n", line2) + 2;
  for (const auto& c : cases) {
    EXPECT_EQ(write("H", "F", text.substr(0, static_cast<std::size_t>(c.length))), std::nullopt);
    EXPECT_EQ(fs.contents("/BOARD/AGES.BBS"),
              whole.substr(0, line2) + c.line2 + "\r\n" + whole.substr(line3))
        << "title of " << c.length;
  }
}

TEST_F(DisplayScreenTest, HighBytesPassUnchanged) {
  EXPECT_EQ(write(bytesFrom(128, 191), bytesFrom(128, 255), bytesFrom(192, 255)), std::nullopt);
  EXPECT_EQ(fs.contents("/BOARD/AGES.BBS"), golden("high_bytes.BBS"));
}

TEST_F(DisplayScreenTest, ALongerOldFileHoldsOnlyTheNewBytes) {
  fs.addFile("/BOARD/AGES.BBS", std::string(5000, 'o'));
  // The lower-case name has to reach the same AGES.BBS, whose old bytes would otherwise trail the
  // new screen.
  EXPECT_EQ(write("Kestrel Board", "Updated nightly", "Age of our callers", "ages"), std::nullopt);
  EXPECT_EQ(fs.contents("/BOARD/AGES.BBS"), golden("zeros.BBS"));
}

TEST_F(DisplayScreenTest, BadNamesAndMissingDirectories) {
  EXPECT_EQ(write("H", "F", "T", "AGESTATS1"), ErrorNumber::BadFileName);
  EXPECT_EQ(write("H", "F", "T", ""), ErrorNumber::BadFileName);
  EXPECT_EQ(write("H", "F", "T", "C:\\NOWHERE\\AGES"), ErrorNumber::PathNotFound);
  // Three writes but one open: a bad name is refused before the file system is asked, a missing
  // directory only when the file is opened.
  EXPECT_EQ(fs.callsOf(testing::Op::Open), 1);
}

TEST_F(DisplayScreenTest, AHeadingTooLongToJoinLeavesTheLinesBefore) {
  fs.addFile("/BOARD/AGES.BBS", "old");
  EXPECT_EQ(write(std::string(32764, 'h'), "F", "T"), ErrorNumber::IllegalFunctionCall);
  // The file was already emptied when the join failed, so the old text is gone, and no line came
  // before the heading to be kept.
  EXPECT_EQ(fs.contents("/BOARD/AGES.BBS"), "");
}

}  // namespace
}  // namespace kestrl::templates

#include "ansi/ansi_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/sauce_record.h"
#include "screen/screen_reader.h"

namespace kestrl::ansi {
namespace {

using namespace std::string_literals;
using screen::Row;
using screen::screenRows;

std::string le16(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

TEST(SauceRecord, EveryFieldInItsPlace) {
  const std::string record = sauceRecord({"Our callers by age", "20261223", 0x01020304, 17, true});
  const std::string expected = "SAUCE00"s + "Our callers by age                 " +
                               std::string(20, ' ') + std::string(20, ' ') + "20261223" +
                               "\x04\x03\x02\x01"s + "\x01\x01"s + le16(80) + le16(17) + le16(0) +
                               le16(0) + "\x00"s + "\x03"s + "IBM VGA" + std::string(15, '\0');
  EXPECT_EQ(record, expected);
  EXPECT_EQ(record.size(), 128u);
  // A long title is cut; no bright background: only the font's flag.
  const std::string other = sauceRecord({std::string(40, 't'), "19930820", 5, 3, false});
  EXPECT_EQ(other.substr(7, 35), std::string(35, 't'));
  EXPECT_EQ(other[105], '\x02');
}

TEST(AnsiForm, ColourChangesAsFullSgrsRowsInCrLfTheRecordAtTheEnd) {
  // Light grey on black needs no code after the reset; a trailing blank on
  // black is left out, one on blue is not; a full row needs no line end.
  const std::vector<Row> rows =
      screenRows("ab  \r\n@X1E y @X0Fz\r\n@XC0!\r\n@X07" + std::string(80, '=') + "\r\n");
  const std::string body = "\x1b[0m"s + "ab\r\n" + "\x1b[0;1;33;44m y \x1b[0;1;37;40mz\r\n" +
                           "\x1b[0;5;30;41m!\r\n" + "\x1b[0;37;40m" + std::string(80, '=') +
                           "\r\n" + "\x1b[0m";
  const std::string expected =
      body + "\x1a" +
      sauceRecord({"T", "20261223", static_cast<std::uint32_t>(body.size()), 5, true});
  EXPECT_EQ(ansiForm(rows, "@X0FT", "20261223"), expected);
}

TEST(SauceRecord, ATemplatesRecordKeptWithItsSizeAndFontAnew) {
  const std::string record = sauceRecord({"Art", "19940101", 1, 25, false});
  const std::string sauce = "\x1a"s + "COMNT" + std::string(64, 'c') + record;
  const std::string updated = updatedSauce(sauce, 0x0A0B0C0D, "IBM VGA 850");
  EXPECT_EQ(updated.substr(0, 70), sauce.substr(0, 70));
  EXPECT_EQ(updated.substr(70 + 90, 4), "\x0D\x0C\x0B\x0A"s);
  EXPECT_EQ(updated.substr(70 + 106), "IBM VGA 850" + std::string(11, '\0'));
  EXPECT_EQ(updated.substr(70, 90), record.substr(0, 90));
  // Without a font, the template's stays.
  EXPECT_EQ(updatedSauce(sauce, 1, ""), sauce);
  EXPECT_EQ(updatedSauce("\x1a", 5, "IBM VGA 850"), "\x1a");
}

}  // namespace
}  // namespace kestrl::ansi

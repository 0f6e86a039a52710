/*
 * Checks the forms in which the age screen is given out besides the display file: ANSI with its
 * SAUCE record, plain ASCII, an HTML page and a JSON summary. For the first three, screenRows
 * turns text with @X colour codes into rows of cells, and the form's function turns those rows
 * into bytes. The JSON summary takes the counts alone and needs no rows. Most expected results are
 * spelt out here byte by byte, while one whole HTML page is compared with a stored file.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "screen/ansi_form.h"
#include "screen/ascii_form.h"
#include "screen/html_form.h"
#include "screen/json_summary.h"
#include "screen/sauce_record.h"
#include "screen/screen_reader.h"
#include "screen/text_screen.h"

namespace kestrl::screen {
namespace {

using namespace std::string_literals;

// Read in binary so that line ends are compared as stored on every platform. A missing file fails
// here by name and then gives an empty string, so the comparison in the caller fails too.
std::string golden(const std::string& name) {
  std::ifstream file(std::string(KESTRL_GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Low byte first: 17 gives 11 00 in hex, and 300 would give 2C 01.
std::string le16(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

TEST(SauceRecord, EveryFieldInItsPlace) {
  // The size 0x01020304 has four different bytes, so a wrong byte order would show: it must come
  // out as 04 03 02 01.
  const std::string record = sauceRecord({"Our callers by age", "20261223", 0x01020304, 17, true});
  // The title is padded with blanks to 35 characters, the font name with zeros to 22. The s suffix
  // is needed for the pieces with a zero byte, which a plain literal would end at.
  const std::string expected = "SAUCE00"s + "Our callers by age                 " +
                               std::string(20, ' ') + std::string(20, ' ') + "20261223" +
                               "\x04\x03\x02\x01"s + "\x01\x01"s + le16(80) + le16(17) + le16(0) +
                               le16(0) + "\x00"s + "\x03"s + "IBM VGA" + std::string(15, '\0');
  EXPECT_EQ(record, expected);
  EXPECT_EQ(record.size(), 128u);
  // A long title is cut; no bright background: only the font's flag.
  const std::string other = sauceRecord({std::string(40, 't'), "19930820", 5, 3, false});
  // The title starts at offset 7, right after SAUCE00, and is cut at 35 of its 40 characters so
  // that the later fields keep their places.
  EXPECT_EQ(other.substr(7, 35), std::string(35, 't'));
  // Offset 105 is the flags byte: 7 + 35 + 20 + 20 + 8 + 4 + 2 + 8 + 1. It was 3 with a bright
  // background and is 2 without.
  EXPECT_EQ(other[105], '\x02');
}

TEST(AnsiForm, ColourChangesAsFullSgrsRowsInCrLfTheRecordAtTheEnd) {
  // Light grey on black needs no code after the reset; a trailing blank on
  // black is left out, one on blue is not; a full row needs no line end.
  const std::vector<Row> rows =
      screenRows("ab  \r\n@X1E y @X0Fz\r\n@XC0!\r\n@X07" + std::string(80, '=') + "\r\n");
  // In @X1E, 1 is the blue background (44) and E is 8 + 6, bold (1) with 33. In @XC0 the
  // background C is 8 + 4: its high bit becomes 5 and the rest 41. The CR LF after the 80 signs
  // belongs to the empty fifth row.
  const std::string body = "\x1b[0m"s + "ab\r\n" + "\x1b[0;1;33;44m y \x1b[0;1;37;40mz\r\n" +
                           "\x1b[0;5;30;41m!\r\n" + "\x1b[0;37;40m" + std::string(80, '=') +
                           "\r\n" + "\x1b[0m";
  // The size in the record is that of the body alone, without the 1A byte that ends it. The title
  // loses its colour code: @X0FT becomes T.
  const std::string expected =
      body + "\x1a" +
      sauceRecord({"T", "20261223", static_cast<std::uint32_t>(body.size()), 5, true});
  EXPECT_EQ(ansiForm(rows, "@X0FT", "20261223"), expected);
}

TEST(AsciiForm, EveryByteBelow128TheBoxInPlusMinusAndBar) {
  // An int counter is used because an unsigned char could never reach 256 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    const char c = nearestAscii(static_cast<unsigned char>(byte));
    EXPECT_TRUE(c >= 32 && c < 127) << byte;
  }
  // Corners, crossings and tees of the PC character set all become +, the single horizontal line
  // -, the double one =, and both vertical lines a bar.
  const std::string box = "\xDA\xC4\xC2\xBF\xB3\xC0\xC1\xD9\xC3\xB4\xC5\xCD\xBA";
  std::string drawn;
  for (char c : box) drawn += nearestAscii(static_cast<unsigned char>(c));
  EXPECT_EQ(drawn, "+-++|++++++=|");
  std::string letters;
  // Accented letters lose their accent, the block and the triangle get a lookalike, and the
  // smiling face, which has none, becomes a question mark.
  for (char c : std::string("\x82\x8E\xA4\x01\xFE\x1E")) {
    letters += nearestAscii(static_cast<unsigned char>(c));
  }
  EXPECT_EQ(letters, "eAn?#^");
  // Trailing blanks go even on blue, unlike in the ANSI form, since plain text cannot show a
  // colour. The leading blank and the empty row stay.
  EXPECT_EQ(asciiForm(screenRows("@X1E \xDA\xC4\xBF  \r\n\r\nx\r\n")), " +-+\r\n\r\nx\r\n");
}

TEST(HtmlForm, ColourRunsAsSpansTextsEscapedNothingOutside) {
  const std::array<float, 12> counts{};
  const std::string page = htmlForm(screenRows("@X0F<b>&@X1E\"'\xB3\r\n\r\n"),
                                    "@X0FOur <callers> & \xE9", "2026-12-23", counts, 0);
  // The title loses its colour code, has its markup characters escaped and is turned from the PC
  // character set into UTF-8: byte E9 becomes the Greek theta.
  EXPECT_NE(page.find("<title>Our &lt;callers&gt; &amp; \u0398</title>"), std::string::npos);
  EXPECT_NE(page.find("<caption>Our &lt;callers&gt; &amp; \u0398</caption>"), std::string::npos);
  // A black background is the page's own; the art is hidden from screen
  // readers, which read the table.
  EXPECT_NE(page.find("<pre aria-hidden=\"true\"><span class=\"f15\">&lt;b&gt;&amp;</span>"
                      "<span class=\"f14 b1\">&quot;&#39;\u2502</span>\n\n</pre>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(".f9{color:#5555ff}.b9{display:inline-block;background:#5555ff}"),
            std::string::npos);
  // No rule for a black background may exist, since the spans on black carry only their f class.
  EXPECT_EQ(page.find(".b0"), std::string::npos);
  EXPECT_NE(page.find("<time datetime=\"2026-12-23\">2026-12-23</time>"), std::string::npos);
  EXPECT_TRUE(
      page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
                       "<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
                       "content=\"width=device-width, initial-scale=1\">\n"));
  EXPECT_TRUE(page.ends_with("</html>\n"));
  // The page has to stand alone: none of these ways to load or link to something else may appear
  // in it.
  for (const char* outside : {"<script", "<link", "src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
}

TEST(HtmlForm, TheWholePageWithItsTableOfTheGroups) {
  // With the threshold 5, the counts 1 and 4 are to be hidden while 0, 5 and 300 are shown.
  const std::array<float, 12> counts = {0, 1, 4, 5, 0, 0, 0, 0, 0, 0, 0, 300};
  const std::string page =
      htmlForm(screenRows("@X0FOur @X0Dcallers@X07 by age\r\n@X1E \xDA\xC4\xBF @XC0!\r\n"),
               "@X0FOur @X0Dcallers@X07 by age", "2026-12-23", counts, 5);
  // Any change in the page's bytes fails here, so the stored file has to change together with
  // htmlForm.
  EXPECT_EQ(page, golden("page.HTML"));
}

TEST(JsonSummary, KeysInOrderHiddenCountsNull) {
  // The counts add up to 310, which is the 313 records less the 3 left out. Below 5, the 1 and the
  // 4 become null, and 0 stays 0.
  const std::array<float, 12> counts = {0, 1, 4, 5, 0, 0, 0, 0, 0, 0, 0, 300};
  const std::string expected = R"({
  "program": "kestrl",
  "version": "1.0",
  "date": "2026-12-23",
  "records": 313,
  "leftOut": 3,
  "unreadableBirthDates": 2,
  "hideBelow": 5,
  "groups": [
    {"label": "9 and under", "lower": null, "upper": 9, "count": 0},
    {"label": "10 - 14", "lower": 10, "upper": 14, "count": null},
    {"label": "15 - 19", "lower": 15, "upper": 19, "count": null},
    {"label": "20 - 24", "lower": 20, "upper": 24, "count": 5},
    {"label": "25 - 29", "lower": 25, "upper": 29, "count": 0},
    {"label": "30 - 34", "lower": 30, "upper": 34, "count": 0},
    {"label": "35 - 39", "lower": 35, "upper": 39, "count": 0},
    {"label": "40 - 44", "lower": 40, "upper": 44, "count": 0},
    {"label": "45 - 49", "lower": 45, "upper": 49, "count": 0},
    {"label": "50 - 54", "lower": 50, "upper": 54, "count": 0},
    {"label": "55 - 59", "lower": 55, "upper": 59, "count": 0},
    {"label": "60 and over", "lower": 60, "upper": null, "count": 300}
  ]
}
)";
  // An empty user base kind leaves out both userBase and deleted, not just the first.
  EXPECT_EQ(jsonSummary({"kestrl", "1.0", "2026-12-23", 313, 3, 2, 5, {}, 0}, counts), expected);
  // Another board's user base: its kind and deleted users after the
  // unreadable dates, the rest as it was.
  std::string withBase = expected;
  // Replacing zero characters inserts the two lines just before hideBelow and leaves the rest of
  // the expected text alone.
  withBase.replace(withBase.find("  \"hideBelow\""), 0,
                   "  \"userBase\": \"mystic\",\n  \"deleted\": 21,\n");
  EXPECT_EQ(jsonSummary({"kestrl", "1.0", "2026-12-23", 313, 3, 2, 5, "mystic", 21}, counts),
            withBase);
  // A threshold of 0 means no hiding: hideBelow itself becomes null and the count 1 is shown.
  const std::string shown =
      jsonSummary({"kestrl", "1.0", "2026-12-23", 310, 0, 2, 0, {}, 0}, counts);
  EXPECT_NE(shown.find("\"hideBelow\": null,"), std::string::npos);
  EXPECT_NE(shown.find("\"10 - 14\", \"lower\": 10, \"upper\": 14, \"count\": 1}"),
            std::string::npos);
}

}  // namespace
}  // namespace kestrl::screen

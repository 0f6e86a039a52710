/*
 * Parses short templates with readTemplate and checks how the lines split into pieces of art and
 * fields. It also checks what is set aside: colour codes that go with a field, unknown codes with
 * their line number, and a trailing SAUCE record. ArtKind decides whether escape sequences can
 * count as colours. fieldsOf() flattens the parsed lines into one string, so a test can compare
 * names, widths and alignments at once.
 */
#include "template/template_art.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrl::templates {
namespace {

using namespace std::string_literals;

// The fields of a template's lines, in order, as "name/group/width/align".
std::string fieldsOf(const TemplateArt& art) {
  std::string out;
  for (const ArtLine& line : art.lines) {
    for (const Piece& piece : line.pieces) {
      // Art is skipped, so a line without fields comes out as just "| ".
      if (!piece.field) continue;
      const Field& f = *piece.field;
      out += codeText(f.name, f.group) + "/" + std::to_string(f.width) + "/" +
             (f.align == Align::Left    ? "L"
              : f.align == Align::Right ? "R"
                                        : "C");
      if (!f.coloursBefore.empty()) out += "[" + f.coloursBefore + "]";
      out += " ";
    }
    out += "| ";
  }
  return out;
}

TEST(TemplateArt, CodesTheirWidthsAndAlignment) {
  // A field is as wide as its code is written, braces included: {title:C   } is 5 + 2 + 3 + 2 =
  // 12.
  const TemplateArt art = readTemplate(
      "{heading}{title:C   }\r\n"
      "\xB3{label12}\xB3{#1 }{#12}{bar3:R      }{total}{date:r}{records:L  }\r\n"
      "{leftout}{unreadable}{hidden}{footer:c}",
      ArtKind::Bbs);
  EXPECT_EQ(fieldsOf(art),
            "heading/9/L title/12/C | label12/9/L #1/5/R #12/5/R bar3/14/R total/7/R date/8/R "
            "records/13/L | leftout/9/R unreadable/12/R hidden/8/R footer/10/C | ");
  ASSERT_EQ(art.lines.size(), 3u);
  EXPECT_EQ(art.lines[0].ending, "\r\n");
  EXPECT_EQ(art.lines[2].ending, "");  // no final line end
  EXPECT_EQ(art.lines[0].lastGroup, -1);
  // The highest group on the line, from 0: the last code with a group is bar3, but #12 gives 11.
  EXPECT_EQ(art.lines[1].lastGroup, 11);
  EXPECT_TRUE(art.unknown.empty());
  EXPECT_EQ(art.sauce, "");
}

TEST(TemplateArt, WhatIsNoCodeIsArtAndUnknownCodesAreNoted) {
  const TemplateArt art = readTemplate(
      "{} { } {#} {#13} {#01} {label0} {bar} {Heading} {title:X} {heading:} {total  x}\n"
      "{ heading} {#1\n",
      ArtKind::Bbs);
  EXPECT_EQ(fieldsOf(art), "| | ");
  std::string unknown;
  for (const UnknownCode& code : art.unknown)
    unknown += std::to_string(code.line) + code.written + " ";
  EXPECT_EQ(unknown, "1{#} 1{#13} 1{#01} 1{label0} 1{bar} 1{Heading} 1{title:X} ");
  EXPECT_EQ(art.lines[0].pieces.front().art,
            "{} { } {#} {#13} {#01} {label0} {bar} {Heading} {title:X} {heading:} {total  x}");
  EXPECT_EQ(art.lines[0].ending, "\n");
}

TEST(TemplateArt, ColourCodesRightBeforeACodeGoWithItsValue) {
  // The blank after @X01 keeps it in the art, and @X0 lacks its second digit, so neither goes with
  // the field after it.
  const TemplateArt bbs = readTemplate("\xB3@X05{#1 }@X01 @X02{#2 }@X0{#3 }", ArtKind::Bbs);
  EXPECT_EQ(fieldsOf(bbs), "#1/5/R[@X05] #2/5/R[@X02] #3/5/R | ");
  EXPECT_EQ(bbs.lines[0].pieces[0].art, "\xB3");
  EXPECT_EQ(bbs.lines[0].pieces[1].art, "@X01 ");
  const TemplateArt ans =
      readTemplate("\x1b[1;33m\x1b[44m{#1 }\x1b[5C{#2 }\x1b[{#3 }", ArtKind::Ans);
  // A cursor move is no colour; an escape cut short takes the brace.
  EXPECT_EQ(fieldsOf(ans), "#1/5/R[\x1b[1;33m\x1b[44m] #2/5/R | ");
  // In a display screen, an escape is only bytes.
  EXPECT_EQ(fieldsOf(readTemplate("\x1b[{#3 }", ArtKind::Bbs)), "#3/5/R | ");
}

TEST(TemplateArt, TheSauceRecordIsNoArt) {
  std::string record = "SAUCE00" + std::string(35, ' ');
  record.replace(7, 7, "{title}");  // a code in the record is left alone
  record.resize(128, '\0');
  record[104] = 1;  // one comment line
  // A SAUCE comment block is a 5-byte tag and 64 bytes a line, so 69 here; with the 0x1A and the
  // 128-byte record, 198 bytes must be kept out of the art.
  const std::string comment = "COMNT" + std::string(64, 'c');
  const TemplateArt art =
      readTemplate("\x1b[0m{heading}\r\n" + "\x1a"s + comment + record, ArtKind::Ans);
  EXPECT_EQ(art.sauce, "\x1a"s + comment + record);
  EXPECT_EQ(fieldsOf(art), "heading/9/L[\x1b[0m] | ");
  // Without "SAUCE00" where the record would be, all is art.
  const TemplateArt plain = readTemplate(std::string(200, 'x') + "{title}", ArtKind::Ans);
  EXPECT_EQ(plain.sauce, "");
  EXPECT_EQ(fieldsOf(plain), "title/7/L | ");
}

}  // namespace
}  // namespace kestrl::templates

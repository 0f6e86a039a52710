/*
 * Checks the path from the bytes of a labels file to the labels shown for age groups. Reading
 * turns the bytes into words that remember their line, or into a mistake that names one. Making
 * the labels then joins these words with the groups' edges and a code page, and can fail as well,
 * for a character that the page lacks. In both steps an empty mistake means success, so the tests
 * check it before they use the result.
 */
#include "labels/labels_file.h"

#include <gtest/gtest.h>

#include <string>

#include "codepages/code_pages.h"
#include "labels/group_labels.h"

namespace kestrl::labels {
namespace {

TEST(LabelsFile, NamesCommentsBlanksAndLineEnds) {
  // The input mixes what the reader must accept: a byte order mark, CRLF and LF line ends, blanks
  // around names and texts, and a last line without an end.
  const LabelsFile file = readLabelsFile(
      "\xEF\xBB\xBF# Deutsch\r\n"
      "\r\n"
      "under = {high} und j\xC3\xBCnger\r\n"
      "over={low} und \xC3\xA4lter\n"
      "  between={low} bis {high}  \n"
      "group3=Teenager\n"
      "group12=\n"
      "ages=Alter\n"
      "language=de");
  ASSERT_EQ(file.mistake, "");
  const Words& words = file.words;
  EXPECT_EQ(words.text(Word::Under).text, "{high} und j\xC3\xBCnger");
  // Comments and empty lines count, so a later message points at the line an editor shows.
  EXPECT_EQ(words.text(Word::Under).line, 3);
  EXPECT_EQ(words.text(Word::Over).text, "{low} und \xC3\xA4lter");
  // The screen's between is the file's between when it gives none of its own.
  EXPECT_EQ(words.text(Word::ScreenBetween).text, "{low} bis {high}");
  EXPECT_EQ(words.text(Word::Users).text, "Users");
  EXPECT_EQ(words.text(Word::Users).line, 0);
  // Groups are numbered from 1 in the file and from 0 here, so group3 is entry 2.
  ASSERT_TRUE(words.groups[2]);
  EXPECT_EQ(words.groups[2]->text, "Teenager");
  EXPECT_FALSE(words.groups[11]);  // empty: made from the edges
}

TEST(LabelsFile, EachMistakeNamesItsLine) {
  // Messages are compared whole, so new wording needs a change here too. Group numbers run from 1
  // to 12, which is why 0 and 13 are refused. The byte in the UTF-8 message is counted within the
  // text: after "caf" the bad byte is the fourth. A name given twice is a mistake; the later line
  // does not win.
  const struct {
    std::string bytes;
    std::string mistake;
  } cases[] = {
      {"under={high} and under\nunder={high} or less\n",
       "line 2: under is given twice (first on line 1)"},
      {"colour=red\n", "line 1: 'colour' is no name of a label (" + labelNames() + ")"},
      {"group13=old\n", "line 1: 'group13' is no name of a label (" + labelNames() + ")"},
      {"group0=young\n", "line 1: 'group0' is no name of a label (" + labelNames() + ")"},
      {"just words\n", "line 1: no NAME=TEXT"},
      {"\n\ngroup1=caf\xE9\n", "line 3: the text is not UTF-8 (byte 4 of it)"},
      {"group1=a\x1b[1mb\n", "line 1: the text holds a control character"},
      {"group2=me@home\n", "line 1: a label cannot hold '@', with which boards begin their codes"},
      {"over={low}|up\n", "line 1: a label cannot hold '|', with which boards begin their codes"},
      {"under=younger\n", "line 1: under needs {high}, the group's oldest age"},
      {"between={low} to {hihg}\n",
       "line 1: between takes {low} and {high} in braces, nothing else"},
      {"over={high} and over\n", "line 1: over takes {low} in braces, nothing else"},
      {"language=de DE\n", "line 1: the language is a tag such as de or pt-BR"},
  };
  for (const auto& c : cases) EXPECT_EQ(readLabelsFile(c.bytes).mistake, c.mistake) << c.bytes;
  // On the web page alone "@" and "|" are only characters.
  EXPECT_EQ(readLabelsFile("users=Users | @\n").mistake, "");
}

TEST(GroupLabels, MadeFromTheEdgesOrGivenInEveryForm) {
  const stats::AgeGroups standard;
  const Labels english = englishLabels(standard);
  ASSERT_EQ(english.groups.size(), 12u);
  // The oldest age of a group is one below the next edge, so a first edge of 10 gives "9 and
  // under".
  EXPECT_EQ(english.groups[0].text, "9 and under");
  EXPECT_EQ(english.groups[1].text, "10 - 14");
  EXPECT_EQ(english.groups[1].screen, "10   -   14");
  EXPECT_EQ(english.groups[11].screen, "60 and over");
  EXPECT_EQ(english.language, "en");
  EXPECT_EQ(english.countedOn, "Counted on");

  // Three edges make four groups: up to 17, 18 to 39, 40 to 64, and 65 or more. The file's group2
  // replaces what would be made from 18 and 39, and the third group falls back to the default
  // between.
  const stats::AgeGroups four = *stats::AgeGroups::fromEdges(std::vector<int>{18, 40, 65});
  const LabelsFile file = readLabelsFile(
      "under={high} und j\xC3\xBCnger\nover={low} und \xC3\xA4lter\ngroup2=Erwachsene\n");
  const MadeLabels made = makeLabels(file.words, four, codepages::codePage437(), false);
  ASSERT_EQ(made.mistake, "");
  ASSERT_EQ(made.labels.groups.size(), 4u);
  EXPECT_EQ(made.labels.groups[0].text, "17 und j\xC3\xBCnger");
  // The text stays UTF-8 for the web page, while the screen form holds code page 437 bytes, where
  // 0x81 is the u with two dots.
  EXPECT_EQ(made.labels.groups[0].screen, "17 und j\x81nger");
  EXPECT_EQ(made.labels.groups[1].screen, "Erwachsene");
  EXPECT_EQ(made.labels.groups[2].text, "40 - 64");
  EXPECT_EQ(made.labels.groups[2].screen, "40   -   64");
  EXPECT_EQ(made.labels.groups[3].screen, "65 und \x84lter");

  // An edge at 0 leaves no ages below it, so there is one group and no "under" label.
  const stats::AgeGroups one = *stats::AgeGroups::fromEdges(std::vector<int>{0});
  EXPECT_EQ(englishLabels(one).groups.at(0).text, "0 and over");
}

TEST(GroupLabels, ACharacterThePageCannotHoldIsRefusedWithItsLine) {
  const LabelsFile file = readLabelsFile("# Polski\nunder={high} i m\xC5\x82odsi\n");
  ASSERT_EQ(file.mistake, "");
  const stats::AgeGroups groups;
  const MadeLabels refused = makeLabels(file.words, groups, codepages::codePage437(), false);
  EXPECT_EQ(refused.mistake,
            "line 2: '\xC5\x82' is not in code page 437 (code page 852 holds it; --transliterate "
            "writes 'l')");
  EXPECT_EQ(makeLabels(file.words, groups, *codepages::codePageNumbered(852), false).mistake, "");
  // The last argument allows a near ASCII letter in place of one the page lacks. The result is
  // marked, so a caller can tell that the text was changed. The Greek letter below has no near one
  // and is refused even so.
  const MadeLabels near = makeLabels(file.words, groups, codepages::codePage437(), true);
  EXPECT_EQ(near.mistake, "");
  EXPECT_EQ(near.labels.groups[0].screen, "9 i mlodsi");
  EXPECT_TRUE(near.labels.transliterated);
  const LabelsFile greek = readLabelsFile("group1=\xCE\xBB\n");
  EXPECT_EQ(
      makeLabels(greek.words, groups, codepages::codePage437(), true).mistake,
      "line 1: '\xCE\xBB' is not in code page 437 (code page 737 holds it; no ASCII letter is "
      "near it)");
}

}  // namespace
}  // namespace kestrl::labels

/*
 * Fills small templates with known values through filled(), which parses the art and hands the
 * result to fillArt, and compares the output byte for byte. someValues() gives a full set of
 * values that a test changes where it needs to. The optional notes list collects what became of a
 * value, such as being written past its field or set apart with a blank. barBytes is also tested
 * on its own, for the rounding of bars.
 */
#include "template/template_fill.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/board_codes.h"

namespace kestrl::templates {
namespace {

using namespace std::string_literals;

TemplateValues someValues() {
  TemplateValues values;
  values.heading = "Kestrel Nest";
  values.footer = "Counted nightly";
  values.title = "Our callers";
  values.date = "12-23-2026";
  for (std::size_t k = 0; k < 12; ++k) {
    values.labels[k] = "group " + std::to_string(k + 1);
    // Counts carry a leading blank, which takes a column of the field. The sums agree: 10 to 120
    // make 780, and 780 + 2 + 18 + 0 is the 800 records.
    values.counts[k] = " " + std::to_string(10 * (k + 1));
    values.shares[k] = static_cast<double>(k + 1) / 12;
  }
  values.total = " 780";
  values.records = " 800";
  values.leftOut = " 2";
  values.unreadable = " 18";
  values.hidden = " 0";
  return values;
}

std::string filled(std::string_view art, const TemplateValues& values,
                   std::vector<FillNote>* notes = nullptr, ArtKind kind = ArtKind::Bbs) {
  return fillArt(readTemplate(art, kind), values, notes);
}

TEST(TemplateFill, ValuesAlignedInTheirFields) {
  const TemplateValues values = someValues();
  // A field's width is the length of its code, so {#1 } is 5 wide and " 10" gets two more blanks
  // in front.
  const struct {
    std::string art;
    std::string bytes;
  } cases[] = {
      {"[{#1 }]", "[   10]"},
      {"[{#1:L}]", "[ 10   ]"},
      {"[{#1:C  }]", "[   10   ]"},  // room 5: 2 before, the odd blank after
      {"[{label3  }]", "[group 3   ]"},
      {"[{label3:R  }]", "[     group 3]"},
      {"[{label3:C   }]", "[   group 3   ]"},
      {"{heading}\r\n", "Kestrel Nest\r\n"},  // longer than its field at the end of its line
      {"[{title:C                        }]", "[           Our callers           ]"},
      {"{title:C          }", "    Our callers"},  // no blanks after at the line's end
      {"{date}|{total}|{records}|{leftout}|{unreadable}|{hidden}",
       "12-23-2026|    780|      800|        2|          18|       0"},
  };
  for (const auto& c : cases) EXPECT_EQ(filled(c.art, values), c.bytes) << c.art;
}

TEST(TemplateFill, CentredValuesPutTheOddBlankWhereTheTitleAlwaysHadIt) {
  // The default's title: 72 columns, 36 - L/2 blanks, a half to the even.
  TemplateValues values = someValues();
  // The braces and title:C take 9 columns, so 63 blanks make 72. For length 3 the room is 69 and
  // half of it 34.5, which goes to 34; for length 1 the half is 35.5, which goes to 36.
  const std::string art = "{title:C" + std::string(63, ' ') + "}";
  for (const auto& [length, before] : std::vector<std::pair<int, int>>{
           {1, 36}, {3, 34}, {5, 34}, {21, 26}, {23, 24}, {72, 0}, {73, 0}}) {
    const std::string title(static_cast<std::size_t>(length), 't');
    values.title = title;
    EXPECT_EQ(filled(art, values), std::string(static_cast<std::size_t>(before), ' ') + title)
        << length;
  }
}

TEST(TemplateFill, BlanksGoBeforeTheColourCodesOfTheValue) {
  TemplateValues values = someValues();
  values.counts[0] = " 12";
  // Two blanks fill the field of 5, and they go ahead of @X05 so that they keep the colour of the
  // art before it.
  EXPECT_EQ(filled("@X09\xB3@X05{#1 } @X09\xB3", values), "@X09\xB3  @X05 12 @X09\xB3");
  values.counts[0] = " 54321";  // too long: written whole, the row pushed out
  std::vector<FillNote> notes;
  EXPECT_EQ(filled("@X09\xB3@X05{#1 } @X09\xB3", values, &notes), "@X09\xB3@X05 54321 @X09\xB3");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, FillNote::Kind::TooLong);
  EXPECT_EQ(notes[0].written, "{#1 }");
  EXPECT_EQ(notes[0].width, 5);
  EXPECT_EQ(filled("\x1b[0;35m{#1 }|", values, nullptr, ArtKind::Ans), "\x1b[0;35m 54321|");
}

TEST(TemplateFill, LinesOfGroupsPastTheRunsAreLeftOut) {
  TemplateValues values = someValues();
  // A line is left out whole if its highest group is past the run's, so {total} goes with {#12}.
  values.groups = 2;
  EXPECT_EQ(
      filled("top\r\n{label1}{#1}\r\n{label2}{#2}\r\n{label3}{#3}\r\n{#12} {total}\r\nend\r\n",
             values),
      "top\r\ngroup 1   10\r\ngroup 2   20\r\nend\r\n");
}

TEST(TemplateFill, BarsInQuartersOfACellHiddenOnesBlank) {
  // A bar is counted in quarters of a cell: 0.5 of 4 cells is 8 quarters, so two full blocks. A
  // rest of one quarter is drawn as \xB0, a rest of three as \xB2.
  EXPECT_EQ(barBytes(1, 4, Align::Left), "\xDB\xDB\xDB\xDB");
  EXPECT_EQ(barBytes(0.5, 4, Align::Left), "\xDB\xDB");
  EXPECT_EQ(barBytes(0.3, 4, Align::Left), "\xDB\xB0");   // 4.8 quarters: 5
  EXPECT_EQ(barBytes(0.3, 4, Align::Right), "\xB0\xDB");  // grows from the right
  EXPECT_EQ(barBytes(0.001, 4, Align::Left), "\xB0");     // above 0 shows
  EXPECT_EQ(barBytes(0.1875, 4, Align::Left), "\xB2");    // 3 quarters
  EXPECT_EQ(barBytes(0, 4, Align::Left), "");
  EXPECT_EQ(barBytes(2, 3, Align::Left), "\xDB\xDB\xDB");  // never past its field
  TemplateValues values = someValues();
  values.shares[0] = 1;
  values.shares[1] = std::nullopt;  // hidden
  values.shares[2] = 0.25;
  EXPECT_EQ(filled("[{bar1  }][{bar2  }][{bar3:R}]", values),
            "[\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB][        ][      \xDB\xDB]");
}

TEST(TemplateFill, NoValueComesOutAsABoardCodeOrAnEscape) {
  TemplateValues values = someValues();
  // The first two labels would complete a code begun by the art: |12 is a pipe colour and @X0F a
  // board colour, so a blank has to come between. The third holds codes of its own, and its @, |,
  // escape and control bytes turn into question marks.
  values.labels[0] = "12 and under";
  values.labels[1] = "F0abcdef";
  values.labels[2] = "a@X1Eb|12\x1b[1m\x01";
  values.date = "12-23-2026";
  std::vector<FillNote> notes;
  const std::string bytes = filled(
      "|{label1     }|\r\n@X0{label2}\r\n{label3}\r\n|{date}@X\r\n@{label2}@", values, &notes);
  EXPECT_EQ(bytes,
            "| 12 and under|\r\n@X0 F0abcdef\r\na?X1Eb?12?[1m?\r\n| 12-23-2026@X\r\n@ F0abcdef@");
  for (const screen::FoundCode& code : screen::boardCodesIn(bytes)) {
    ADD_FAILURE() << "a board code came out: " << code.text;
  }
  int setApart = 0;
  for (const FillNote& note : notes) setApart += note.kind == FillNote::Kind::SetApart;
  // label1, the date and both uses of label2 each follow art that could join with them; label3
  // needs no blank, as its code bytes were replaced.
  EXPECT_EQ(setApart, 4);
  // The sysop's own texts keep their codes, as the default screen always did.
  values.heading = "@X1EKestrel";
  EXPECT_EQ(filled("@X0F{heading}", values), "@X0F@X1EKestrel");
}

TEST(TemplateFill, TheSaucePartIsKeptAsItWas) {
  std::string record = "SAUCE00{title}";
  record.resize(128, ' ');
  EXPECT_EQ(filled("{title}\r\n\x1a"s + record, someValues(), nullptr, ArtKind::Ans),
            "Our callers\r\n\x1a"s + record);
}

}  // namespace
}  // namespace kestrl::templates

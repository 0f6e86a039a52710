/*
 * Writes texts into the model of a screen of 80 columns and 25 rows and reads the cells and the
 * cursor back. Rows and columns count from 1. Text lives in rows 1 to 24, which scroll, while row
 * 25 stays out of it. Column 81 is a valid cursor position: the row is full, and the move to the
 * next one waits until more is written or the line is ended.
 */
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrl::console {
namespace {

std::string rowText(const ScreenModel& model, int row) {
  std::string text;
  for (int column = 1; column <= ScreenModel::kColumns; ++column) {
    text += static_cast<char>(model.cell(row, column).byte);
  }
  // For a row of blanks the search gives npos, and npos + 1 is 0, so the result is empty. Blanks
  // at the end of a row cannot be seen through this helper; a NUL byte can.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct Cursor {
  int row;
  int column;
  bool operator==(const Cursor&) const = default;
};

Cursor cursorOf(const ScreenModel& model) { return {model.cursorRow(), model.cursorColumn()}; }

TEST(ScreenModel, ClearBlanksEveryRowInTheCurrentColours) {
  ScreenModel model;
  model.writeText("x");
  model.setColours(14, 1);
  model.clear();
  EXPECT_EQ(cursorOf(model), (Cursor{1, 1}));
  for (int row : {1, 24, 25}) {
    // The clear takes the colours set just before it, and row 25 is cleared too.
    EXPECT_EQ(model.cell(row, 80), (screen::Cell{' ', 14, 1}));
    EXPECT_EQ(rowText(model, row), "");
  }
}

TEST(ScreenModel, ColoursApplyToWhatIsWrittenAfter) {
  ScreenModel model;
  model.writeText("a");
  model.setColours(10, 0);
  model.writeText("b");
  // A cell keeps the colours it was written in; 7 on 0 are those of a new model.
  EXPECT_EQ(model.cell(1, 1), (screen::Cell{'a', 7, 0}));
  EXPECT_EQ(model.cell(1, 2), (screen::Cell{'b', 10, 0}));
}

TEST(ScreenModel, ATextThatDoesNotFitStartsOnAFreshRow) {
  ScreenModel model;
  model.writeText(std::string(25, 'c'));
  model.writeText(std::string(55, 'n'));  // fits exactly: 80 - 26 + 1
  EXPECT_EQ(cursorOf(model), (Cursor{1, 81}));
  model.endLine();
  EXPECT_EQ(cursorOf(model), (Cursor{2, 1}));  // no empty row

  model.writeText(std::string(25, 'c'));
  // From column 26 only 55 columns are left, so 56 bytes go to row 3 and row 2 keeps its 25.
  model.writeText(std::string(56, 'n'));
  EXPECT_EQ(rowText(model, 2), std::string(25, 'c'));
  EXPECT_EQ(rowText(model, 3), std::string(56, 'n'));
  EXPECT_EQ(cursorOf(model), (Cursor{3, 57}));
  model.writeText("");
  EXPECT_EQ(cursorOf(model), (Cursor{3, 57}));
}

TEST(ScreenModel, LongTextsWrapAtColumn80) {
  ScreenModel model;
  // A text longer than a row starts where it is when the cursor is in column 1: 80, 80 and 10
  // bytes.
  model.writeText(std::string(170, 'w'));
  EXPECT_EQ(rowText(model, 1), std::string(80, 'w'));
  EXPECT_EQ(rowText(model, 2), std::string(80, 'w'));
  EXPECT_EQ(rowText(model, 3), std::string(10, 'w'));
  EXPECT_EQ(cursorOf(model), (Cursor{3, 11}));
}

TEST(ScreenModel, EndingTheLineOnRow24ScrollsTheTextArea) {
  ScreenModel model;
  for (int row = 1; row <= 24; ++row) {
    model.writeText("row" + std::to_string(row));
    // Row 24 is left unended, so that the one line end below does the scrolling.
    if (row < 24) model.endLine();
  }
  model.setColours(15, 0);
  model.endLine();
  EXPECT_EQ(rowText(model, 1), "row2");
  EXPECT_EQ(rowText(model, 23), "row24");
  EXPECT_EQ(rowText(model, 24), "");
  // The row that scrolls in is blank in the current colours, not in those of the rows above.
  EXPECT_EQ(model.cell(24, 1), (screen::Cell{' ', 15, 0}));
  EXPECT_EQ(rowText(model, 25), "");
  EXPECT_EQ(cursorOf(model), (Cursor{24, 1}));
  // Wrapping past column 80 of row 24 scrolls as well.
  model.writeText(std::string(81, 'z'));
  EXPECT_EQ(rowText(model, 23), std::string(80, 'z'));
  EXPECT_EQ(rowText(model, 24), "z");
}

TEST(ScreenModel, ControlBytesActOnTheCursor) {
  struct Case {
    std::string text;
    Cursor cursor;
    std::string row1;
  };
  // Tabs lead to columns 9 and 17, so from column 8 a tab moves by one. 0B goes home and keeps the
  // text, while 0C clears as well. 1C, 1D, 1E and 1F move right, left, up and down without
  // erasing, and at the top left corner 1D and 1E do nothing. The other control bytes in the last
  // case are stored like letters; its length is given because of the NUL.
  const std::vector<Case> cases = {
      {"ab\x07"
       "c",
       {1, 4},
       "abc"},
      {"\tx", {1, 10}, "        x"},
      {"1234567\tx", {1, 10}, "1234567 x"},
      {"12345678\tx", {1, 18}, "12345678        x"},
      {"123456789\tx", {1, 18}, "123456789       x"},
      {"ab\ncd", {2, 3}, "ab"},
      {"ab\rcd", {2, 3}, "ab"},
      {"ab\x0B"
       "c",
       {1, 2},
       "cb"},
      {"ab\x0C"
       "c",
       {1, 2},
       "c"},
      {"ab\x1C"
       "c",
       {1, 5},
       "ab c"},
      {"ab\x1D"
       "c",
       {1, 3},
       "ac"},
      {"ab\x1E"
       "c",
       {1, 4},
       "abc"},
      {"ab\x1F"
       "c",
       {2, 4},
       "ab"},
      {"\x1D", {1, 1}, ""},
      {std::string("a\0\x01\x1B\x7F", 5), {1, 6}, std::string("a\0\x01\x1B\x7F", 5)},
  };
  for (const Case& c : cases) {
    ScreenModel model;
    model.writeText(c.text);
    EXPECT_EQ(cursorOf(model), c.cursor) << c.text;
    EXPECT_EQ(rowText(model, 1), c.row1) << c.text;
  }
}

TEST(ScreenModel, CursorMovesStayInTheTextArea) {
  ScreenModel model;
  for (int i = 0; i < 30; ++i) model.writeText("\x1F");
  EXPECT_EQ(cursorOf(model), (Cursor{24, 1}));
  model.writeText("\x1D");
  // Left from column 1 goes to column 80 of the row above, and right from there comes back.
  EXPECT_EQ(cursorOf(model), (Cursor{23, 80}));
  model.writeText("\x1C");
  model.writeText("\x1C");
  EXPECT_EQ(cursorOf(model), (Cursor{24, 2}));
  model.writeText("\x1D");
  model.writeText(std::string(79, ' '));
  model.writeText("\x1C");
  // In the last cell of the text area a move to the right stays put and does not scroll.
  EXPECT_EQ(cursorOf(model), (Cursor{24, 80}));
  EXPECT_EQ(rowText(model, 1), "");
}

}  // namespace
}  // namespace kestrl::console

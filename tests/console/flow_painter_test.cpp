/*
 * Checks the painter for terminals smaller than the model. It writes what the model gained since
 * the last paint as a stream of rows, and starts again from a cleared screen when the cursor has
 * gone back up, as a stream cannot. Most tests go through one helper that paints after each step
 * on a terminal of 40 columns, half the model's 80, so that long rows wrap.
 */
#include "console/flow_painter.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace kestrl::console {
namespace {

// What a drawing from the top starts with: cursor hidden, grey on black, home, screen cleared.
const std::string kCleared = "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J";
const std::string kGrey = "\x1b[37;40m";

// The model cleared and painted once, then `steps`, each painted as the
// console paints after it: what the terminal gets after the first paint.
std::string painted(const std::vector<std::function<void(ScreenModel&)>>& steps, int columns = 40) {
  ScreenModel model;
  // Rows that leave the model's top within one step are kept until the next paint, which would
  // otherwise have nothing to write them from.
  model.keepScrolledOff(true);
  FlowPainter painter(true);
  model.clear();
  // The first paint of an empty model is the clearing alone, so the text returned below holds only
  // what the steps caused.
  EXPECT_EQ(painter.paint(model, columns), kCleared);
  std::string out;
  for (const auto& step : steps) {
    step(model);
    out += painter.paint(model, columns);
  }
  return out;
}

// The bytes are captured by value, since the step runs after the argument is gone.
auto text(std::string bytes) {
  return [bytes](ScreenModel& model) { model.writeText(bytes); };
}
// A change of colours writes nothing by itself; its code comes with the next text.
auto colours(int foreground) {
  return [foreground](ScreenModel& model) { model.setColours(foreground, 0); };
}
void endLine(ScreenModel& model) { model.endLine(); }

std::string withoutColours(const std::string& bytes) {
  return std::regex_replace(bytes, std::regex("\x1b\\[[0-9;]*m"), "");
}

TEST(FlowPainter, WritesWhatTheModelGainedAsAStreamOfRowsWithoutTheirTrailingBlanks) {
  struct Case {
    const char* name;
    std::vector<std::function<void(ScreenModel&)>> steps;
    std::string expected;
  };
  // In the two cases of a moved cursor the rows are written again and the cursor is then put back:
  // byte 11 leads one row up to column 1, while byte 30 goes one row up and keeps column 3, behind
  // "cd".
  const std::vector<Case> cases = {
      {"lines", {endLine, colours(15), text("Hi"), endLine, endLine}, "\r\n\x1b[97;40mHi\r\n\r\n"},
      {"a text in two colours on one row",
       {colours(14), text("Name: "), colours(10), text("AGES.BBS"), endLine},
       "\x1b[93;40mName: \x1b[92;40mAGES.BBS\r\n"},
      {"a row of 80 ends in one line end, no empty row",
       {text(std::string(80, 'x')), endLine, text("y")},
       kGrey + std::string(80, 'x') + "\r\n" + kGrey + "y"},
      {"a bell", {text("\a")}, "\a"},
      {"the cursor moved home: the model anew, the cursor put back",
       {text("ab"), endLine, text("cd\x0B")},
       kGrey + "ab\r\n" + kCleared + kGrey + "ab\r\n" + kGrey + "cd\x1b[1A\x1b[1G"},
      {"the cursor moved up a row: the model anew",
       {text("ab"), endLine, text("cd\x1E")},
       kGrey + "ab\r\n" + kCleared + kGrey + "ab\r\n" + kGrey + "cd\x1b[1A\x1b[3G"},
  };
  for (const Case& c : cases) EXPECT_EQ(painted(c.steps), c.expected) << c.name;
}

// A row longer than the terminal's width wraps onto a line the terminal
// scrolls in, in its own background: the rest of the row's last line is
// erased in black, once, after the cells written on it.
TEST(FlowPainter, TheTailOfAWrappedRowIsErasedInBlack) {
  // 45 characters on 40 columns leave 5 on the second line, so 35 cells of it remain to be erased.
  // A row of 80 fills both lines and needs no erasure.
  const std::string x45(45, 'x');
  // Blue background is 44, so the painter has to send 40 before it erases; otherwise the tail
  // would turn blue.
  auto onBlue = [](ScreenModel& model) { model.setColours(15, 1); };
  struct Case {
    const char* name;
    std::vector<std::function<void(ScreenModel&)>> steps;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a row of one line", {text("ab"), endLine}, kGrey + "ab\r\n"},
      {"a row that wraps", {text(x45), endLine}, kGrey + x45 + "\x1b[K\r\n"},
      {"a row that fills its two lines",
       {text(std::string(80, 'x')), endLine},
       kGrey + std::string(80, 'x') + "\r\n"},
      {"the cursor's row, written on",
       {text(x45), text("y"), endLine},
       kGrey + x45 + "\x1b[K" + kGrey + "y\x1b[K\r\n"},
      {"a row that ends on blue",
       {onBlue, text(x45), endLine},
       "\x1b[97;44m" + x45 + "\x1b[40m\x1b[K\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(painted(c.steps), c.expected) << c.name;

  ScreenModel model;
  model.clear();
  model.writeText(x45);
  model.endLine();
  model.writeText("ab");
  FlowPainter painter(true);
  // A repaint follows the same rule: the wrapped row is erased to its end, the short one is not.
  EXPECT_EQ(painter.repaint(model, 40), kCleared + kGrey + x45 + "\x1b[K\r\n" + kGrey + "ab");
}

TEST(FlowPainter, RowsThatScrollOffTheModelInOneTextAreStillWritten) {
  std::string name;
  // 2000 characters are 25 rows of 80, all that the model holds, so the line that follows pushes
  // the first row off. As 80 is not a multiple of 26, neighbouring rows begin with different
  // letters and a lost or doubled row shows.
  for (int i = 0; i < 2000; ++i) name += static_cast<char>('a' + i % 26);
  std::string expected;
  for (std::size_t at = 0; at < name.size(); at += 80) expected += name.substr(at, 80) + "\r\n";
  expected += "Hit";
  // On 20 columns each row fills four lines exactly, so no erasure stands between the rows.
  EXPECT_EQ(withoutColours(painted({text(name), endLine, text("Hit")}, 20)), expected);
}

TEST(FlowPainter, RepaintDrawsTheWholeModelFromTheTop) {
  ScreenModel model;
  FlowPainter painter(false);
  model.clear();
  model.endLine();
  model.setColours(15, 0);
  model.writeText("Banner");
  model.endLine();
  model.setColours(7, 0);
  model.writeText("Hit ");
  EXPECT_EQ(painter.repaint(model, 20), kCleared + "\r\n\x1b[97;40mBanner\r\n" + kGrey + "Hit ");
  // Nothing gained since: nothing to write.
  EXPECT_EQ(painter.paint(model, 20), "");
  EXPECT_EQ(FlowPainter::end(), "\x1b[0m\x1b[?25h");
}

}  // namespace
}  // namespace kestrl::console

#pragma once

#include <array>
#include <string>

#include "screen/text_screen.h"

namespace kestrl::console {

class ScreenModel;

// Draws a ScreenModel on a terminal smaller than it (fewer than 25 rows or
// 80 columns) without losing any of it: the model's rows as a coloured
// stream, each row without its trailing blanks and ended by CR LF, which the
// terminal wraps at its own width and scrolls into its history. The rows are
// never cut and never padded, so no row of blanks is wrapped; the cursor
// ends where the model has it. Cells show as TerminalPainter shows them.
class FlowPainter {
 public:
  explicit FlowPainter(bool utf8) : utf8_(utf8) {}

  // The bytes that bring the terminal up to date with the model: when the
  // model has only grown at its cursor since the last call (the rows that
  // scrolling took off the top among it, ScreenModel::keepScrolledOff), what
  // it gained; else, as repaint() does, the whole model anew. `columns` is
  // the terminal's width.
  std::string paint(ScreenModel& model, int columns);
  // The whole model from the terminal's top-left corner, after clearing it
  // (a terminal may keep what it showed in its history), the cursor hidden.
  std::string repaint(ScreenModel& model, int columns);
  // Colours back to the default and the cursor shown, where it stands.
  static std::string end();

 private:
  void takeState(const ScreenModel& model);

  bool utf8_;
  bool painted_ = false;
  // Everything before this place of the model (row, column) has been
  // written, and the terminal's cursor stands behind it.
  int frontierRow_ = 1;
  int frontierColumn_ = 1;
  // The model's rows as they were when last written.
  std::array<screen::Row, 25> written_{};
};

}  // namespace kestrl::console

#pragma once

#include <string>
#include <string_view>

namespace kestrl::console {

class ScreenModel;

// Draws a ScreenModel on an ECMA-48 terminal, in the terminal's top-left
// corner, with the 16 colours of the PC palette (screen/terminal_colours.h). Every byte of a cell
// is shown as a glyph (UTF-8, or the plain byte where that is printable), so a byte of the model
// can never act as a control on the terminal.
class TerminalPainter {
 public:
  explicit TerminalPainter(bool utf8) : utf8_(utf8) {}

  // The bytes that bring the terminal up to date with the model: the rows
  // changed since the last call, the bells, and the cursor at its place.
  std::string paint(ScreenModel& model);

  // Hides the cursor and clears the whole terminal in light grey on black.
  static std::string begin();
  // Shows the cursor at the model's cursor, colours back to the default.
  static std::string end(const ScreenModel& model);
  // What puts the terminal back when the run cannot end as it should (a
  // signal, memory running out): colours reset, cursor shown, a fresh line.
  static constexpr std::string_view kRestore = "\x1b[0m\x1b[?25h\r\n";

 private:
  bool utf8_;
};

}  // namespace kestrl::console

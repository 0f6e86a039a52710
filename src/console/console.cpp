#include "console/console.h"

#include <string>

#include "host/terminal.h"
#include "screen/text_screen.h"

namespace kestrl::console {

ScreenConsole::ScreenConsole(host::Terminal& terminal, bool utf8)
    : terminal_(terminal), painter_(utf8) {}

void ScreenConsole::show() {
  std::string out;
  if (!begun_) {
    out = TerminalPainter::begin();
    begun_ = true;
  }
  out += painter_.paint(model_);
  terminal_.writeOut(out);
}

void ScreenConsole::clearScreen() {
  model_.clear();
  show();
}

void ScreenConsole::setColours(int foreground, int background) {
  model_.setColours(foreground, background);
}

void ScreenConsole::writeText(std::string_view bytes) {
  model_.writeText(bytes);
  show();
}

void ScreenConsole::endLine() {
  model_.endLine();
  show();
}

void ScreenConsole::finish() { terminal_.writeOut(TerminalPainter::end(model_)); }

void StreamConsole::clearScreen() {
  if (clearsTerminal_) terminal_.writeControllingTerminal("\x1b[H\x1b[2J");
}

void StreamConsole::writeText(std::string_view bytes) {
  if (column_ != 1 && static_cast<int>(bytes.size()) > screen::kColumns - column_ + 1) endLine();
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    switch (c) {
      case '\n':
      case '\r':
        out += "\r\n";
        column_ = 1;
        break;
      case '\t':
        // The stream counts a tab as the byte stream's rule has it: one past
        // the next multiple of 8 above the column, so from 8 to 17. The
        // screen (ScreenModel) instead moves to the next column 8k + 1, from
        // 8 to 9; the two rules differ on purpose and are kept as they are.
        out += c;
        column_ = column_ / 8 * 8 + 9;
        break;
      case '\v':
      case '\f':
        out += c;
        column_ = 1;
        break;
      default:
        out += c;
        ++column_;
        break;
    }
  }
  terminal_.writeOut(out);
}

void StreamConsole::endLine() {
  terminal_.writeOut("\r\n");
  column_ = 1;
}

std::unique_ptr<Console> makeConsole(host::Terminal& terminal, bool dumbTerminal) {
  if (dumbTerminal) return std::make_unique<StreamConsole>(terminal, false);
  if (terminal.stdoutIsTerminal()) {
    return std::make_unique<ScreenConsole>(terminal, terminal.speaksUtf8());
  }
  return std::make_unique<StreamConsole>(terminal);
}

}  // namespace kestrl::console

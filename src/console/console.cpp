#include "console/console.h"

#include <string>

#include "host/terminal.h"
#include "screen/text_screen.h"
#include "text/shown_text.h"

namespace kestrl::console {

ScreenConsole::ScreenConsole(host::Terminal& terminal, bool utf8)
    : terminal_(terminal), painter_(utf8), flow_(utf8) {
  takeSize();
}

host::TerminalSize ScreenConsole::fitted(host::TerminalSize size) {
  if (size.rows <= 0 || size.columns <= 0) return {ScreenModel::kRows, ScreenModel::kColumns};
  return size;
}

void ScreenConsole::takeSize() {
  size_ = fitted(terminal_.size());
  flowing_ = size_.rows < ScreenModel::kRows || size_.columns < ScreenModel::kColumns;
  model_.keepScrolledOff(flowing_);
}

void ScreenConsole::show() {
  std::string out;
  if (flowing_) {
    out = begun_ ? flow_.paint(model_, size_.columns) : flow_.repaint(model_, size_.columns);
  } else {
    if (!begun_) out = TerminalPainter::begin();
    out += painter_.paint(model_);
  }
  begun_ = true;
  terminal_.writeOut(out);
}

// The model drawn anew for the terminal's new size, once it has been drawn.
void ScreenConsole::keepUp() {
  if (!terminal_.resized()) return;
  takeSize();
  if (!begun_) return;
  if (flowing_) {
    terminal_.writeOut(flow_.repaint(model_, size_.columns));
  } else {
    model_.changeAll();
    terminal_.writeOut(TerminalPainter::begin() + painter_.paint(model_));
  }
}

void ScreenConsole::clearScreen() {
  keepUp();
  model_.clear();
  show();
}

void ScreenConsole::setColours(int foreground, int background) {
  keepUp();
  model_.setColours(foreground, background);
}

void ScreenConsole::writeText(std::string_view bytes) {
  keepUp();
  model_.writeText(bytes);
  show();
}

void ScreenConsole::endLine() {
  keepUp();
  model_.endLine();
  show();
}

void ScreenConsole::finish() {
  keepUp();
  terminal_.writeOut(flowing_ ? FlowPainter::end() : TerminalPainter::end(model_));
}

void StreamConsole::clearScreen() {
  if (clearsTerminal_) terminal_.writeControllingTerminal("\x1b[H\x1b[2J");
}

void StreamConsole::writeText(std::string_view bytes) {
  if (column_ != 1 && static_cast<int>(bytes.size()) > screen::kColumns - column_ + 1) endLine();
  std::string out;
  out.reserve(bytes.size());
  // The bytes since the last line end or tab, as they are; on a terminal as
  // visible() shows them.
  std::size_t from = 0;
  const auto handOut = [&](std::size_t to) {
    const std::string_view plain = bytes.substr(from, to - from);
    out += onTerminal_ ? text::visible(plain) : std::string(plain);
    from = to + 1;
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    switch (bytes[i]) {
      case '\n':
      case '\r':
        handOut(i);
        out += "\r\n";
        column_ = 1;
        break;
      case '\t':
        // The stream counts a tab as the byte stream's rule has it: one past
        // the next multiple of 8 above the column, so from 8 to 17. The
        // screen (ScreenModel) instead moves to the next column 8k + 1, from
        // 8 to 9; the two rules differ on purpose and are kept as they are.
        handOut(i);
        out += '\t';
        column_ = column_ / 8 * 8 + 9;
        break;
      case '\v':
      case '\f':
        column_ = 1;
        break;
      default:
        ++column_;
        break;
    }
  }
  handOut(bytes.size());
  terminal_.writeOut(out);
}

void StreamConsole::endLine() {
  terminal_.writeOut("\r\n");
  column_ = 1;
}

std::unique_ptr<Console> makeConsole(host::Terminal& terminal, bool dumbTerminal) {
  if (dumbTerminal) {
    return std::make_unique<StreamConsole>(terminal, false, terminal.stdoutIsTerminal());
  }
  if (terminal.stdoutIsTerminal()) {
    return std::make_unique<ScreenConsole>(terminal, terminal.speaksUtf8());
  }
  return std::make_unique<StreamConsole>(terminal);
}

}  // namespace kestrl::console

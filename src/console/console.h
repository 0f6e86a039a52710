#pragma once

#include <memory>
#include <string_view>

#include "console/flow_painter.h"
#include "console/screen_model.h"
#include "console/terminal_painter.h"
#include "host/terminal.h"

namespace kestrl::console {

// The run's console: the colour screen when the standard output is a
// terminal, else a plain byte stream on the standard output.
class Console {
 public:
  virtual ~Console() = default;

  virtual void clearScreen() = 0;
  virtual void setColours(int foreground, int background) = 0;
  // Writes a text at the cursor; a text longer than what is left of a row
  // that already holds text starts on a fresh row.
  virtual void writeText(std::string_view bytes) = 0;
  virtual void endLine() = 0;
  // Shows the cursor again where it stands; the last thing a run does.
  virtual void finish() = 0;
  // Draws the console anew if the terminal was resized since it was last
  // drawn (host::Terminal::resized()); each call above does this first, and
  // whoever keeps the console waiting (a scan, a key wait) calls it.
  virtual void keepUp() {}
  // Whether keepUp() ever draws anything: the console follows resizes.
  virtual bool followsResizes() const { return false; }

  void printLine(std::string_view bytes) {
    writeText(bytes);
    endLine();
  }
};

// The console drawn on a terminal from a ScreenModel, fitted to the
// terminal's size, which it asks at the start and after every resize (a size
// of 0 counts as 80x25). On 80x25 or larger the model's 25 rows of 80
// columns at the top-left corner (TerminalPainter); on anything smaller the
// model as a stream that the terminal wraps and scrolls (FlowPainter). A
// resize draws the model anew at the console's next call, finish() included.
class ScreenConsole final : public Console {
 public:
  ScreenConsole(host::Terminal& terminal, bool utf8);
  ScreenConsole(const ScreenConsole&) = delete;
  ScreenConsole& operator=(const ScreenConsole&) = delete;

  void clearScreen() override;
  void setColours(int foreground, int background) override;
  void writeText(std::string_view bytes) override;
  void endLine() override;
  void finish() override;
  void keepUp() override;
  bool followsResizes() const override { return true; }

  // The size the console fits, a terminal's size with 0 taken as 80x25.
  static host::TerminalSize fitted(host::TerminalSize size);

 private:
  void show();
  void takeSize();

  host::Terminal& terminal_;
  ScreenModel model_;
  TerminalPainter painter_;
  FlowPainter flow_;
  host::TerminalSize size_;
  bool flowing_ = false;  // the terminal is smaller than the model
  bool begun_ = false;
};

// The console as plain bytes: no colours, every line end (and every byte 10
// or 13 of a text) written as CR LF, no break at column 80.
class StreamConsole final : public Console {
 public:
  // `clearsTerminal`: clearing the screen clears the controlling terminal
  // (with escape sequences), as when the standard output is redirected.
  // `onTerminal`: the stream is a terminal's (one that takes no escape
  // sequences), on which a text's bytes but line ends and tabs are shown as
  // visible() shows them; elsewhere they are written as they are.
  explicit StreamConsole(host::Terminal& terminal, bool clearsTerminal = true,
                         bool onTerminal = false)
      : terminal_(terminal), clearsTerminal_(clearsTerminal), onTerminal_(onTerminal) {}
  // Clears the controlling terminal, if there is one and it may be;
  // nothing goes to the stream.
  void clearScreen() override;
  void setColours(int, int) override {}
  void writeText(std::string_view bytes) override;
  void endLine() override;
  void finish() override {}

 private:
  host::Terminal& terminal_;
  bool clearsTerminal_;
  bool onTerminal_;
  int column_ = 1;
};

// The console for this process's standard output: the screen on a terminal,
// the plain stream when redirected, and on a terminal that takes no escape
// sequences (`dumbTerminal`: TERM dumb or unset) the plain stream that clears
// nothing.
std::unique_ptr<Console> makeConsole(host::Terminal& terminal, bool dumbTerminal = false);

}  // namespace kestrl::console

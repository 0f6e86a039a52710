#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrl::dosbox {

// The lines of DOSBox's configuration files as DOSBox 0.74 reads them, and
// of those the [autoexec] lines that it runs, taken a piece of a file at a
// time: memory does not grow with a file or a line.
//
// A line ends at LF. One with something else than blanks (space, tab, form
// feed, CR) loses those at both ends; a line of blanks alone is kept as it
// is. An empty line, and one that begins with "%", "#", a space or a zero
// byte, is passed over. "[NAME]" (the name up to the first "]", in any
// case, blanks and all) begins the section NAME when DOSBox has one of that
// name, and changes nothing otherwise, nor does a "[" without a "]"; each
// file begins outside every section. The [autoexec] lines of all the files
// become one AUTOEXEC.BAT, each line with its LF; it must fit in 4 096
// bytes beside what DOSBox puts in itself (its default sound card's "SET
// BLASTER=A220 I7 D1 H5 T6" line, and an "@echo off" line before them when
// the first [autoexec] line begins with "echo off" or "@echo off"), or
// DOSBox ends at start ("Autoexec.bat file overflow") and runs none of them.
// DOSBox runs the lines up to the first zero byte (the part before it of
// that line too), without the control bytes its batch reader drops (all
// below 32 but tab, backspace and escape).
class AutoexecLines {
 public:
  // The room of AUTOEXEC.BAT, and what DOSBox puts in it itself with its
  // default sound card (the SET BLASTER line with its CR LF), and before
  // them for an "echo off" first line ("@echo off" with its CR LF).
  static constexpr std::uint64_t kRoom = 4096;
  static constexpr std::uint64_t kOwnLines = 30;
  static constexpr std::uint64_t kEchoOffLine = 11;
  // The longest line kept whole: longer ones make AUTOEXEC.BAT overflow.
  static constexpr std::size_t kKeptLength = kRoom;

  // A line that DOSBox runs, its number in its file (from 1).
  using RunLine = std::function<void(std::string_view text, int number)>;

  // Begins the next file: line 1, outside every section.
  void beginFile();
  // Takes the next bytes of the file, handing `run` each [autoexec] line
  // that they end which DOSBox runs.
  void take(std::string_view bytes, const RunLine& run);
  // The file ended: its last line, if it had no LF.
  void endFile(const RunLine& run);
  // No line after the one just handed over runs (it ended DOSBox).
  void stopRunning() { running_ = false; }

  // The bytes of AUTOEXEC.BAT so far, what DOSBox puts in it included, and
  // whether they are past its room: DOSBox then runs no line at all, and
  // nothing more of the files changes that.
  std::uint64_t autoexecBytes() const;
  bool overflowed() const { return autoexecBytes() + kOverflowMargin > kRoom; }
  // Where it went past its room: the line's number and file (as counted by
  // beginFile(), from 0), and its start.
  int overflowLine() const { return overflowLine_; }
  int overflowFile() const { return overflowFile_; }
  const std::string& overflowText() const { return overflowText_; }

 private:
  // DOSBox's check keeps room for a CR LF and a zero byte after the lines.
  static constexpr std::uint64_t kOverflowMargin = 3;

  void endLine(const RunLine& run);
  void takeLine(std::string_view text, std::uint64_t length, const RunLine& run);

  // The line being read: from its first byte other than a blank on (or its
  // blanks, while it has nothing else), at most kKeptLength bytes.
  std::string kept_;
  std::uint64_t length_ = 0;        // bytes of the line so far, blanks and all
  std::uint64_t contentEnd_ = 0;    // from its first byte that is no blank to its last, so far
  std::uint64_t contentStart_ = 0;  // where that first byte stands
  bool hasContent_ = false;

  int file_ = -1;
  int number_ = 0;
  bool inAutoexec_ = false;
  bool running_ = true;
  bool firstLineSeen_ = false;
  bool echoOff_ = false;
  std::uint64_t lineBytes_ = 0;  // the [autoexec] lines with their LFs
  int overflowLine_ = 0;
  int overflowFile_ = -1;
  std::string overflowText_;
};

}  // namespace kestrl::dosbox

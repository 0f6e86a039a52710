/*
 * Splits configuration files, fed in pieces of any size, into lines and hands on the ones that
 * DOSBox would run. take() gathers a line in the members until its LF, endLine() closes it with
 * its end blanks cut, and takeLine() follows the sections, counts the bytes of AUTOEXEC.BAT and
 * calls `run`. A file goes through beginFile(), take() and endFile() in that order, and the byte
 * count carries over to the next file. Lines handed over before an overflow are not taken back, so
 * the caller must look at overflowed() at the end.
 */
#include "dosbox/autoexec_lines.h"

#include <algorithm>
#include <array>

#include "text/ascii.h"

namespace kestrl::dosbox {

namespace {

// DOSBox 0.74's sections: a "[NAME]" of any other name changes nothing.
constexpr std::array<std::string_view, 14> kSections = {
    "sdl", "dosbox",  "render",   "cpu",    "mixer", "midi", "sblaster",
    "gus", "speaker", "joystick", "serial", "dos",   "ipx",  "autoexec"};

// What DOSBox trims off a line's ends.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r'; }

bool beginsIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() &&
         text::equalIgnoringCase(text.substr(0, start.size()), start);
}

// The line as DOSBox's batch reader takes it: without the control bytes it
// drops.
std::string asRun(std::string_view text) {
  std::string run;
  run.reserve(text.size());
  for (const char c : text) {
    // Compared as unsigned: where char is signed, a byte from 128 up would be negative and be
    // dropped with the controls.
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 31 || byte == 27 || byte == '\t' || byte == '\b') run += c;
  }
  return run;
}

constexpr std::size_t kShownLength = 64;

}  // namespace

// Resets only what belongs to one file or line. running_, firstLineSeen_, echoOff_ and lineBytes_
// stay, since all the files make one AUTOEXEC.BAT.
void AutoexecLines::beginFile() {
  ++file_;
  number_ = 0;
  inAutoexec_ = false;
  kept_.clear();
  length_ = contentEnd_ = contentStart_ = 0;
  hasContent_ = false;
}

void AutoexecLines::take(std::string_view bytes, const RunLine& run) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view piece = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    const std::uint64_t pieceStart = length_;
    length_ += piece.size();
    if (!hasContent_) {
      const auto first = std::find_if_not(piece.begin(), piece.end(), isBlank);
      const std::size_t blanks = static_cast<std::size_t>(first - piece.begin());
      // Blanks alone may be the whole line, which is then kept as it is.
      kept_.append(
          piece.substr(0, std::min(blanks, kKeptLength - std::min(kKeptLength, kept_.size()))));
      if (first != piece.end()) {
        hasContent_ = true;
        kept_.clear();
        contentStart_ = pieceStart + blanks;
        piece.remove_prefix(blanks);
      } else {
        piece = {};
      }
    }
    if (hasContent_ && !piece.empty()) {
      // Where the piece begins, counted from the line's first byte that is no blank; length_
      // already includes the piece. With "  ab" and then "c \n", the second piece gives 6 - 2 - 2
      // = 2 and contentEnd_ becomes 3, so the last blank is left out unless more text follows it.
      const std::uint64_t at = length_ - piece.size() - contentStart_;
      if (kept_.size() < kKeptLength) {
        kept_.append(piece.substr(0, kKeptLength - kept_.size()));
      }
      const auto last = std::find_if_not(piece.rbegin(), piece.rend(), isBlank);
      if (last != piece.rend()) {
        contentEnd_ = at + static_cast<std::uint64_t>(piece.rend() - last);
      }
    }
    if (end != std::string_view::npos) endLine(run);
  }
}

void AutoexecLines::endFile(const RunLine& run) {
  if (length_ > 0) endLine(run);
}

void AutoexecLines::endLine(const RunLine& run) {
  ++number_;
  if (hasContent_) {
    // kept_ may have been cut at kKeptLength, so the true length goes along for the byte count.
    const std::string_view text(
        kept_.data(), static_cast<std::size_t>(std::min<std::uint64_t>(contentEnd_, kept_.size())));
    takeLine(text, contentEnd_, run);
  } else {
    takeLine(kept_, length_, run);
  }
  kept_.clear();
  length_ = contentEnd_ = contentStart_ = 0;
  hasContent_ = false;
}

void AutoexecLines::takeLine(std::string_view text, std::uint64_t length, const RunLine& run) {
  if (length == 0) return;
  const char first = text.front();
  if (first == '%' || first == '#' || first == ' ' || first == '\0') return;
  if (first == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return;
    const std::string_view name = text.substr(1, close - 1);
    const bool known = std::any_of(
        kSections.begin(), kSections.end(),
        [&](std::string_view section) { return text::equalIgnoringCase(name, section); });
    if (known) inAutoexec_ = text::equalIgnoringCase(name, "autoexec");
    return;
  }
  if (!inAutoexec_) return;

  if (!firstLineSeen_) {
    firstLineSeen_ = true;
    echoOff_ = beginsIgnoringCase(text, "echo off") || beginsIgnoringCase(text, "@echo off");
  }
  const bool wasOver = overflowed();
  // One more for the LF. A line long enough to be capped overflows by itself. Without the "@echo
  // off" line, 4063 bytes of lines still fit: 30 + 4063 + 3 = 4096.
  lineBytes_ += std::min<std::uint64_t>(length + 1, kRoom + 1);
  if (overflowed()) {
    if (!wasOver) {
      overflowLine_ = number_;
      overflowFile_ = file_;
      overflowText_ = text.substr(0, kShownLength);
      if (length > kShownLength) overflowText_ += "...";
    }
    return;
  }
  if (!running_) return;
  // A zero byte stops this line and all later ones from running, but the count above goes on for
  // them.
  const std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) running_ = false;
  run(asRun(text.substr(0, zero)), number_);
}

std::uint64_t AutoexecLines::autoexecBytes() const {
  return kOwnLines + (echoOff_ ? kEchoOffLine : 0) + lineBytes_;
}

}  // namespace kestrl::dosbox

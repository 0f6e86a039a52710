#include "linux_terminal/key_sequence.h"

namespace kestrl::linux {

namespace {

constexpr unsigned char kEscape = 0x1B;
// A sequence longer than this is no key's: stop reading it.
constexpr std::size_t kLongestKey = 16;

bool isFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

bool KeySequence::add(unsigned char byte) {
  ++length_;
  switch (state_) {
    case State::Start:
      if (byte == kEscape) {
        state_ = State::Escape;
      } else if (byte >= 0xC2 && byte <= 0xF4) {
        utf8Left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        state_ = State::Utf8;
      } else {
        state_ = State::Done;
      }
      break;
    case State::Escape:
      state_ = byte == '['   ? State::ControlSequence
               : byte == 'O' ? State::SingleShift
                             : State::Done;
      break;
    case State::ControlSequence:
      // ESC [ [ A is the Linux console's F1; otherwise parameters and
      // intermediates run up to the final byte.
      if (length_ == 3 && byte == '[') {
        state_ = State::ConsoleFunction;
      } else if (isFinal(byte)) {
        state_ = State::Done;
      }
      break;
    case State::ConsoleFunction:
    case State::SingleShift:
      state_ = State::Done;
      break;
    case State::Utf8:
      if ((byte & 0xC0) != 0x80 || --utf8Left_ == 0) state_ = State::Done;
      break;
    case State::Done:
      break;
  }
  if (length_ >= kLongestKey) state_ = State::Done;
  return state_ != State::Done;
}

}  // namespace kestrl::linux

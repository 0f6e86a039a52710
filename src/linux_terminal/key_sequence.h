#pragma once

#include <cstddef>

namespace kestrl::linux {

// The bytes that one key press sends, read one at a time: an arrow or a
// function key sends an escape sequence (ESC [ ... final, ESC O x, or the
// console's ESC [ [ x), a letter outside ASCII the bytes of its UTF-8 form.
// Tells, after each byte, whether the key may still have bytes to come.
class KeySequence {
 public:
  // Takes the next byte of the key; gives true while more may follow.
  bool add(unsigned char byte);
  std::size_t length() const { return length_; }

 private:
  enum class State { Start, Escape, ControlSequence, ConsoleFunction, SingleShift, Utf8, Done };
  State state_ = State::Start;
  int utf8Left_ = 0;
  std::size_t length_ = 0;
};

}  // namespace kestrl::linux

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrl::text {

// A text: 0 to 32767 bytes of code page 437, every byte an ordinary
// character. Each text is charged to the current TextPool while it lives. A
// text made by an operation is an intermediate until it is kept; a kept text
// is a stored value (a configuration line, a piece of the run date).
class Text {
 public:
  static constexpr std::size_t kMaxLength = 32767;

  Text() = default;
  // A text of these bytes; RunError 5 beyond 32767, 14 or 16 from the pool.
  explicit Text(std::string_view bytes);
  ~Text();
  Text(Text&& other) noexcept;
  Text& operator=(Text&& other) noexcept;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  // Turns an intermediate into a stored text; returns it for chaining.
  Text&& keep() &&;
  void keep() &;

  std::string_view bytes() const { return bytes_; }
  std::int16_t length() const { return static_cast<std::int16_t>(bytes_.size()); }
  bool empty() const { return bytes_.empty(); }

 private:
  void release() noexcept;

  std::string bytes_;
  std::size_t charge_ = 0;
  bool intermediate_ = false;
};

// Cutting and joining. A negative count, a start below 1, an empty text to
// Repeat, a code outside 0..255 and a Join beyond 32767 characters all end
// the run with RunError 5.
Text join(const Text& a, const Text& b);
Text join(const Text& a, std::string_view b);
Text join(std::string_view a, const Text& b);
Text leftPart(const Text& t, int n);
Text middlePart(const Text& t, int start, int n);
Text rightPart(const Text& t, int n);
Text blanks(int n);
Text repeat(int n, const Text& t);
Text character(int code);
// The bytes of a fixed-width record field, its full width, unchanged.
Text fieldText(std::span<const std::byte> field);

}  // namespace kestrl::text

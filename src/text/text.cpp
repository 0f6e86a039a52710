/*
 * Charges each text to the current pool when it is built and gives the charge back when it is
 * destroyed or overwritten. The cutting and joining functions check their arguments, then go
 * through the Text constructor, which enforces the length limit, the pool's room and the count of
 * intermediates. Texts passed in keep their own charges while the result is made. A text must be
 * released under the pool it was charged to, since release() looks up the current pool again.
 */
#include "text/text.h"

#include <algorithm>
#include <utility>

#include "base/run_error.h"
#include "base/scope_guard.h"
#include "text/text_pool.h"

namespace kestrl::text {

namespace {

void requireCount(int n) {
  if (n < 0) throw RunError(ErrorNumber::IllegalFunctionCall);
}

Text joinBytes(std::string_view a, std::string_view b) {
  if (a.size() + b.size() > Text::kMaxLength) throw RunError(ErrorNumber::IllegalFunctionCall);
  std::string joined;
  joined.reserve(a.size() + b.size());
  joined.append(a).append(b);
  return Text(joined);
}

}  // namespace

Text::Text(std::string_view bytes) {
  if (bytes.size() > kMaxLength) throw RunError(ErrorNumber::IllegalFunctionCall);
  TextPool& pool = currentPool();
  const std::size_t charge = TextPool::chargeFor(bytes.size());
  pool.takeText(charge);
  // When the intermediate count is full, addIntermediate throws and no destructor runs for the
  // unfinished text, so the guard returns the room just taken.
  ScopeGuard giveBack([&] { pool.give(charge); });
  pool.addIntermediate();
  giveBack.dismiss();
  charge_ = charge;
  intermediate_ = true;
  bytes_.assign(bytes);
}

Text::~Text() { release(); }

Text::Text(Text&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      charge_(std::exchange(other.charge_, 0)),
      intermediate_(std::exchange(other.intermediate_, false)) {
  // A moved-from string has an unspecified value; clearing it keeps the bytes in step with the
  // zero charge.
  other.bytes_.clear();
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    release();
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
    charge_ = std::exchange(other.charge_, 0);
    intermediate_ = std::exchange(other.intermediate_, false);
  }
  return *this;
}

Text&& Text::keep() && {
  keep();
  return std::move(*this);
}

void Text::keep() & {
  // Only the place among the intermediates is freed; the bytes stay charged until release().
  if (intermediate_) currentPool().dropIntermediate();
  intermediate_ = false;
}

void Text::release() noexcept {
  if (charge_ != 0) currentPool().give(charge_);
  if (intermediate_) currentPool().dropIntermediate();
  charge_ = 0;
  intermediate_ = false;
}

Text join(const Text& a, const Text& b) { return joinBytes(a.bytes(), b.bytes()); }

Text join(const Text& a, std::string_view b) { return joinBytes(a.bytes(), b); }

Text join(std::string_view a, const Text& b) { return joinBytes(a, b.bytes()); }

Text leftPart(const Text& t, int n) {
  requireCount(n);
  return Text(t.bytes().substr(0, static_cast<std::size_t>(n)));
}

Text middlePart(const Text& t, int start, int n) {
  requireCount(n);
  if (start < 1) throw RunError(ErrorNumber::IllegalFunctionCall);
  // Positions count from 1: start 2 and n 3 on "HELLO" give from 1 and "ELL".
  const auto from = static_cast<std::size_t>(start - 1);
  // substr throws std::out_of_range for a start beyond the end, so that case gives an empty text
  // here.
  if (from >= t.bytes().size()) return Text(std::string_view());
  return Text(t.bytes().substr(from, static_cast<std::size_t>(n)));
}

Text rightPart(const Text& t, int n) {
  requireCount(n);
  const std::string_view bytes = t.bytes();
  const auto count = std::min(bytes.size(), static_cast<std::size_t>(n));
  return Text(bytes.substr(bytes.size() - count));
}

Text blanks(int n) {
  requireCount(n);
  return Text(std::string(static_cast<std::size_t>(n), ' '));
}

Text repeat(int n, const Text& t) {
  if (t.empty()) throw RunError(ErrorNumber::IllegalFunctionCall);
  requireCount(n);
  // Only the first byte is repeated: 3 and "AB" give "AAA".
  return Text(std::string(static_cast<std::size_t>(n), t.bytes().front()));
}

Text character(int code) {
  if (code < 0 || code > 255) throw RunError(ErrorNumber::IllegalFunctionCall);
  const char byte = static_cast<char>(code);
  return Text(std::string_view(&byte, 1));
}

Text fieldText(std::span<const std::byte> field) {
  return Text(std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
}

}  // namespace kestrl::text

#pragma once

#include <cstddef>
#include <initializer_list>

namespace kestrl::text {

// The memory for texts: one pool, shared with the buffers of open files, kept
// as an account of bytes rather than as real storage. It fails exactly where
// a pool of that size would: error 14 when a text finds no room, error 16 on
// a twenty-first intermediate text, error 7 when a file's block finds none.
class TextPool {
 public:
  static constexpr std::size_t kCapacity = 60378;
  static constexpr int kMaxIntermediates = 20;

  // Room taken by a text of `length` characters: 2 + n rounded up to even,
  // nothing for an empty text.
  static constexpr std::size_t chargeFor(std::size_t length) {
    return length == 0 ? 0 : (length + 3) & ~std::size_t{1};
  }

  // Takes room for a text; throws RunError 14 when there is none.
  void takeText(std::size_t bytes) {
    if (bytes > kCapacity - used_) outOfStringSpace();
    used_ += bytes;
  }
  // Takes room for a file's block; throws RunError 7 when there is none.
  void takeFileBlock(std::size_t bytes);
  void give(std::size_t bytes) { used_ -= bytes; }

  // Counts one more intermediate text; throws RunError 16 past the limit.
  void addIntermediate() {
    if (intermediates_ == kMaxIntermediates) tooComplex();
    ++intermediates_;
  }
  void dropIntermediate() { --intermediates_; }

  std::size_t used() const { return used_; }
  int intermediates() const { return intermediates_; }

 private:
  [[noreturn]] static void outOfStringSpace();
  [[noreturn]] static void tooComplex();

  std::size_t used_ = 0;
  int intermediates_ = 0;
};

namespace detail {
extern TextPool* currentPool;
}  // namespace detail

// The pool that texts made now are charged to.
inline TextPool& currentPool() { return *detail::currentPool; }

// The room that intermediate texts of the given lengths take, held for its
// lifetime without making the texts: for work that reads pieces of a
// record in place, yet must fail as the texts would.
class TextRoom {
 public:
  TextRoom(std::initializer_list<std::size_t> lengths);
  ~TextRoom();
  TextRoom(const TextRoom&) = delete;
  TextRoom& operator=(const TextRoom&) = delete;

 private:
  void release() noexcept;

  std::size_t bytes_ = 0;
  int texts_ = 0;
};

// Makes `pool` the current one for its lifetime (one per run, one per test).
class ScopedTextPool {
 public:
  explicit ScopedTextPool(TextPool& pool);
  ~ScopedTextPool();
  ScopedTextPool(const ScopedTextPool&) = delete;
  ScopedTextPool& operator=(const ScopedTextPool&) = delete;

 private:
  TextPool* previous_;
};

}  // namespace kestrl::text

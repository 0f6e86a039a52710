#pragma once

#include <cstddef>

namespace kestrl {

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
  void takeText(std::size_t bytes);
  // Takes room for a file's block; throws RunError 7 when there is none.
  void takeFileBlock(std::size_t bytes);
  void give(std::size_t bytes);

  // Counts one more intermediate text; throws RunError 16 past the limit.
  void addIntermediate();
  void dropIntermediate();

  std::size_t used() const { return used_; }
  int intermediates() const { return intermediates_; }

 private:
  std::size_t used_ = 0;
  int intermediates_ = 0;
};

// The pool that texts made now are charged to.
TextPool& currentPool();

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

}  // namespace kestrl

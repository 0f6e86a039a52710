#include "text/text_pool.h"

#include "run/run_error.h"

namespace kestrl {

namespace {
TextPool fallbackPool;
TextPool* current = &fallbackPool;
}  // namespace

void TextPool::takeText(std::size_t bytes) {
  if (bytes > kCapacity - used_) throw RunError(ErrorNumber::OutOfStringSpace);
  used_ += bytes;
}

void TextPool::takeFileBlock(std::size_t bytes) {
  if (bytes > kCapacity - used_) throw RunError(ErrorNumber::OutOfMemory);
  used_ += bytes;
}

void TextPool::give(std::size_t bytes) { used_ -= bytes; }

void TextPool::addIntermediate() {
  if (intermediates_ == kMaxIntermediates) throw RunError(ErrorNumber::StringFormulaTooComplex);
  ++intermediates_;
}

void TextPool::dropIntermediate() { --intermediates_; }

TextPool& currentPool() { return *current; }

ScopedTextPool::ScopedTextPool(TextPool& pool) : previous_(current) { current = &pool; }

ScopedTextPool::~ScopedTextPool() { current = previous_; }

}  // namespace kestrl

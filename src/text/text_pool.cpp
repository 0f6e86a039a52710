/*
 * Keeps the account of text memory behind a replaceable current pool, and holds room in it for
 * texts that are never built.
 */
#include "text/text_pool.h"

#include "base/run_error.h"
#include "base/scope_guard.h"

namespace kestrl::text {

namespace {
TextPool fallbackPool;
}  // namespace

namespace detail {
TextPool* currentPool = &fallbackPool;
}  // namespace detail

void TextPool::outOfStringSpace() { throw RunError(ErrorNumber::OutOfStringSpace); }

void TextPool::tooComplex() { throw RunError(ErrorNumber::StringFormulaTooComplex); }

void TextPool::takeFileBlock(std::size_t bytes) {
  // Subtracting from the capacity, rather than adding to used_, cannot wrap for a huge request.
  if (bytes > kCapacity - used_) throw RunError(ErrorNumber::OutOfMemory);
  used_ += bytes;
}

TextRoom::TextRoom(std::initializer_list<std::size_t> lengths) {
  TextPool& pool = currentPool();
  ScopeGuard releaseTaken([this] { release(); });
  for (std::size_t length : lengths) {
    const std::size_t charge = TextPool::chargeFor(length);
    pool.takeText(charge);
    // Each amount is recorded as soon as it is taken, so if addIntermediate throws, the guard's
    // release() undoes exactly what succeeded.
    bytes_ += charge;
    pool.addIntermediate();
    ++texts_;
  }
  releaseTaken.dismiss();
}

TextRoom::~TextRoom() { release(); }

void TextRoom::release() noexcept {
  TextPool& pool = currentPool();
  pool.give(bytes_);
  for (; texts_ > 0; --texts_) pool.dropIntermediate();
  bytes_ = 0;
}

// Scoped pools nest, so they must end in reverse order of creation.
ScopedTextPool::ScopedTextPool(TextPool& pool) : previous_(detail::currentPool) {
  detail::currentPool = &pool;
}

ScopedTextPool::~ScopedTextPool() { detail::currentPool = previous_; }

}  // namespace kestrl::text

#pragma once

#include <cstdint>

// The synthetic users' generator: a small, fully specified one (xorshift64*),
// so that a seed gives the same numbers on every compiler and machine, which
// the standard library's distributions do not promise.
class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed * 2654435761u + 0x9E3779B97F4A7C15u) {}
  // A number from 0 to bound - 1.
  std::uint32_t below(std::uint32_t bound) {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 2685821657736338717u) >> 32) % bound;
  }

 private:
  std::uint64_t state_;
};

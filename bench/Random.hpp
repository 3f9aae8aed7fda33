#pragma once

// A small deterministic generator (xorshift, one fixed seed), so that every
// run of a benchmark measures the same made-up data.

#include <cstddef>
#include <cstdint>

namespace bench {

class Random {
 public:
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  std::size_t below(std::size_t n) { return next() % n; }

 private:
  std::uint32_t state_ = 2463534242U;
};

}  // namespace bench

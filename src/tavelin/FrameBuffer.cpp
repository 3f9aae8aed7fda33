/*
 * Holds the incoming stream in one array with three regions: whole frames up to ready_, a partial
 * tail up to end_, then free room up to capacity_. commit() extends the tail, and scan() moves
 * ready_ over each frame that has become complete. consumeReady() shifts the tail to the front, so
 * views from space() and ready() are dead after any call that moves or grows the data.
 */
#include "tavelin/FrameBuffer.hpp"

#include <algorithm>
#include <cstring>

namespace tavelin {

namespace {
// A buffer grown for one large frame is given back once it is empty, so a
// single 64 MiB message does not stay resident for the life of the host.
constexpr std::size_t keptCapacity = 4u << 20;
}  // namespace

FrameBuffer::FrameBuffer(std::uint32_t maxBody) : maxBody_(maxBody) {}

std::span<char> FrameBuffer::space(std::size_t atLeast) {
  if (capacity_ - end_ < atLeast) {
    // Doubling keeps repeated growth cheap; a larger request wins when doubling would still be too
    // small.
    std::size_t wanted = std::max(end_ + atLeast, capacity_ * 2);
    auto grown = std::make_unique_for_overwrite<char[]>(wanted);
    if (end_ > 0) std::memcpy(grown.get(), data_.get(), end_);
    data_ = std::move(grown);
    capacity_ = wanted;
  }
  return {data_.get() + end_, capacity_ - end_};
}

void FrameBuffer::commit(std::size_t count) {
  end_ += std::min(count, capacity_ - end_);
  scan();
}

void FrameBuffer::consumeReady() {
  if (ready_ == 0) return;
  std::size_t rest = end_ - ready_;
  if (rest > 0) std::memmove(data_.get(), data_.get() + ready_, rest);
  end_ = rest;
  ready_ = 0;
  if (end_ == 0 && capacity_ > keptCapacity) {
    data_.reset();
    capacity_ = 0;
  }
}

void FrameBuffer::skipOversize() {
  if (!oversize_) return;
  oversize_ = false;
  // Only the header goes here; scan() drops the body bytes already held and leaves the rest in
  // skip_.
  erase(ready_, 4);
  skip_ = oversizeLength_;
  scan();
}

void FrameBuffer::clear() {
  end_ = 0;
  ready_ = 0;
  skip_ = 0;
  oversize_ = false;
  oversizeLength_ = 0;
}

void FrameBuffer::scan() {
  while (true) {
    if (skip_ > 0) {
      std::size_t dropped = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, end_ - ready_));
      erase(ready_, dropped);
      skip_ -= dropped;
      if (skip_ > 0) return;
    }
    if (oversize_ || end_ - ready_ < 4) return;
    std::uint32_t length;
    std::memcpy(&length, data_.get() + ready_, 4);
    if (length > maxBody_) {
      oversize_ = true;
      oversizeLength_ = length;
      return;
    }
    // With 10 bytes held and a length of 3, ready_ becomes 7; the 3 bytes left cannot hold a
    // header, so the loop ends.
    if (end_ - ready_ - 4 < length) return;
    ready_ += 4 + static_cast<std::size_t>(length);
  }
}

void FrameBuffer::erase(std::size_t at, std::size_t count) {
  if (count == 0) return;
  std::size_t tail = end_ - at - count;
  if (tail > 0) std::memmove(data_.get() + at, data_.get() + at + count, tail);
  end_ -= count;
}

}  // namespace tavelin

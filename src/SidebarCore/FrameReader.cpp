/*
 * Keeps unread bytes between begin_ and end_ of one buffer: space() makes room, commit() advances
 * end_, and next() advances begin_ past each whole frame. Bodies are views into that buffer, which
 * space() may shift, replace or free. An oversize frame is not consumed, so next() keeps answering
 * oversize.
 */
#include "SidebarCore/FrameReader.hpp"

#include <algorithm>
#include <cstring>

namespace sidebar {

namespace {
// A buffer grown for one large frame is given back once it has been read.
constexpr std::size_t keptCapacity = 256 * 1024;
}  // namespace

FrameReader::FrameReader(std::uint32_t maxBodyBytes) : maxBody_(maxBodyBytes) {}

std::span<char> FrameReader::space() {
  std::size_t held = end_ - begin_;
  if (held == 0 && capacity_ > keptCapacity) {
    data_.reset();
    capacity_ = 0;
  }
  if (begin_ > 0) {
    if (held > 0) std::memmove(data_.get(), data_.get() + begin_, held);
    begin_ = 0;
    end_ = held;
  }
  // Room for a whole announced frame, else for one more read.
  std::size_t needed = held + readChunk;
  if (held >= 4) {
    std::uint32_t length;
    std::memcpy(&length, data_.get(), 4);
    // With 10 bytes held of a frame announcing 100, needed is 104. The held + 1 keeps the span
    // from being empty when the frame is already whole.
    if (length <= maxBody_) needed = std::max(4 + static_cast<std::size_t>(length), held + 1);
  }
  if (capacity_ < needed) {
    std::size_t wanted = std::max(needed, held + readChunk);
    auto grown = std::make_unique_for_overwrite<char[]>(wanted);
    if (held > 0) std::memcpy(grown.get(), data_.get(), held);
    data_ = std::move(grown);
    capacity_ = wanted;
  }
  return {data_.get() + end_, capacity_ - end_};
}

void FrameReader::commit(std::size_t count) { end_ += std::min(count, capacity_ - end_); }

FrameReader::Next FrameReader::next(std::string_view& body) {
  std::size_t held = end_ - begin_;
  if (held < 4) return Next::needMore;
  std::uint32_t length;
  std::memcpy(&length, data_.get() + begin_, 4);
  if (length > maxBody_) return Next::oversize;
  // held is at least 4, so the subtraction cannot wrap.
  if (held - 4 < length) return Next::needMore;
  body = std::string_view(data_.get() + begin_ + 4, length);
  begin_ += 4 + static_cast<std::size_t>(length);
  return Next::frame;
}

}  // namespace sidebar

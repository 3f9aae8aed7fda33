#pragma once

// Bytes arriving from a stream, held until they form whole frames (a 32-bit
// native-order length, then that many bytes). What is ready is always a run
// of whole frames, so it can be written on in one call and a reader on the
// other side never sees a frame cut off. A partial frame stays held until its
// remaining bytes arrive or the stream is given up (clear()).
//
//   auto room = buffer.space();
//   ssize_t n = read(fd, room.data(), room.size());
//   buffer.commit(n);
//   if (buffer.oversize()) ...;             // exit, or skipOversize()
//   write(out, buffer.ready());  buffer.consumeReady();

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace tavelin {

class FrameBuffer {
 public:
  static constexpr std::size_t readChunk = 65536;

  // Frames whose body is longer than `maxBody` bytes are reported by
  // oversize() instead of being held.
  explicit FrameBuffer(std::uint32_t maxBody);

  // Free room at the end, at least `atLeast` bytes.
  std::span<char> space(std::size_t atLeast = readChunk);
  // `count` bytes were written into the front of space().
  void commit(std::size_t count);

  // The whole frames at the front, not yet consumed.
  std::string_view ready() const { return {data_.get(), ready_}; }
  void consumeReady();

  // Scanning stopped at a frame announcing more than maxBody bytes.
  bool oversize() const { return oversize_; }
  std::uint32_t oversizeLength() const { return oversizeLength_; }
  // Drops that frame, its header now and its body as it arrives, and goes on
  // with the frame after it.
  void skipOversize();

  // Bytes held beyond the ready frames: part of a frame not yet complete.
  bool holdsPartial() const { return end_ > ready_ || skip_ > 0; }
  // Forgets everything held (the stream ended; a partial frame is dropped).
  void clear();

 private:
  void scan();
  void erase(std::size_t at, std::size_t count);

  std::uint32_t maxBody_;
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t end_ = 0;    // bytes held
  std::size_t ready_ = 0;  // bytes of whole frames at the front
  std::uint64_t skip_ = 0; // body bytes of an oversize frame still to drop
  bool oversize_ = false;
  std::uint32_t oversizeLength_ = 0;
};

}  // namespace tavelin

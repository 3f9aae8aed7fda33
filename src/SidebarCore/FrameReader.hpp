#pragma once

// Splits the bytes of one bridge connection into frames: a 32-bit length in
// native byte order, then that many bytes of body. Reads go straight into the
// reader's own buffer, so a burst of small frames costs one read call.
//
//   FrameReader frames;
//   ssize_t n = recv(fd, frames.space().data(), frames.space().size(), 0);
//   frames.commit(n);
//   std::string_view body;
//   while (frames.next(body) == FrameReader::Next::frame) handle(body);

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace sidebar {

class FrameReader {
 public:
  // The longest body a browser may send; exactly this many bytes is allowed.
  static constexpr std::uint32_t maxBody = 1u << 20;
  static constexpr std::size_t readChunk = 65536;

  enum class Next {
    frame,     // `body` holds the next frame's body
    needMore,  // read more bytes first
    oversize,  // the next frame announces more than maxBody: the stream is unusable
  };

  explicit FrameReader(std::uint32_t maxBodyBytes = maxBody);

  // Free room at the end of the buffer for the next read. A frame already
  // announced gets room for its whole body. Invalidates bodies handed out.
  std::span<char> space();
  // `count` bytes were read into the front of space().
  void commit(std::size_t count);

  // The next whole frame, if the bytes held contain one. `body` stays valid
  // until space() is called again.
  Next next(std::string_view& body);

  // Whether bytes of a frame not yet whole are held: the peer owes the rest.
  bool holdsPartFrame() const { return end_ > begin_; }

 private:
  std::uint32_t maxBody_;
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // end of the bytes held
};

}  // namespace sidebar

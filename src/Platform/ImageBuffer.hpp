#pragma once

// The pixels of a window: 32-bit premultiplied ARGB in native byte order, rows
// of `stride` bytes, the layout cairo calls CAIRO_FORMAT_ARGB32. The
// application wraps it in an image surface, paints, and asks the window to
// present it; the platform never needs to know how it was painted.

#include <cstdint>
#include <vector>

namespace platform {

class ImageBuffer {
 public:
  ImageBuffer() = default;
  ImageBuffer(int width, int height) { resize(width, height); }

  // Changes the size; the content is cleared to transparent. Negative sizes
  // count as 0.
  void resize(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return width_ * 4; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(pixels_.data()); }
  const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }

  // One pixel, 0xAARRGGBB premultiplied; (0, 0) is the top left.
  std::uint32_t pixel(int x, int y) const;
  void setPixel(int x, int y, std::uint32_t argb);
  void fill(std::uint32_t argb);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace platform

/*
 * Keeps the pixel array and its two dimensions in step, row after row without padding, and checks
 * coordinates before single-pixel access.
 */
#include "Platform/ImageBuffer.hpp"

#include <algorithm>

#include "Base/Check.hpp"

namespace platform {

void ImageBuffer::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Both factors are widened before multiplying: 50000 by 50000 overflows a 32-bit int.
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

std::uint32_t ImageBuffer::pixel(int x, int y) const {
  QV_CHECK(x >= 0 && y >= 0 && x < width_ && y < height_);
  // With width 4, pixel (1, 2) is element 2 * 4 + 1 = 9.
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void ImageBuffer::setPixel(int x, int y, std::uint32_t argb) {
  QV_CHECK(x >= 0 && y >= 0 && x < width_ && y < height_);
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = argb;
}

void ImageBuffer::fill(std::uint32_t argb) { std::fill(pixels_.begin(), pixels_.end(), argb); }

}  // namespace platform

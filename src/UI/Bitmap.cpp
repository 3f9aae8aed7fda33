/*
 * Owns one cairo image surface and converts between its pixels and plain colours. Pixels are
 * native-endian 32-bit words with alpha in the high byte and colours premultiplied: fromRgba()
 * packs into that form and pixel() undoes it. Moving hands the surface over and leaves null
 * behind, so a moved-from Bitmap is fit only to be destroyed or assigned to.
 */
#include "UI/Bitmap.hpp"

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace ui {

Bitmap::Bitmap(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 0), std::max(height, 0))) {}

Bitmap::~Bitmap() {
  if (surface_) cairo_surface_destroy(surface_);
}

Bitmap::Bitmap(Bitmap&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  // Without this check, assigning a bitmap to itself would destroy the surface and then keep the
  // pointer to it.
  if (this != &other) {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = std::exchange(other.surface_, nullptr);
  }
  return *this;
}

base::Result<Bitmap> Bitmap::readPng(const std::string& path) {
  cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
  // Cairo reports failure through the status of a surface that is never null, so the pointer tells
  // nothing, and the failed surface is still released.
  if (cairo_surface_status(read) != CAIRO_STATUS_SUCCESS) {
    std::string message = cairo_status_to_string(cairo_surface_status(read));
    cairo_surface_destroy(read);
    return base::Error{"cannot read image " + path + ": " + message};
  }
  // Always keep ARGB32, whatever the file held, so pixels read one way.
  Bitmap bitmap(cairo_image_surface_get_width(read), cairo_image_surface_get_height(read));
  cairo_t* cr = cairo_create(bitmap.surface_);
  cairo_set_source_surface(cr, read, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(read);
  return bitmap;
}

Bitmap Bitmap::fromRgba(int width, int height, const unsigned char* rgba) {
  Bitmap bitmap(width, height);
  // Cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards,
  // so that it does not go on using stale contents.
  cairo_surface_flush(bitmap.surface_);
  unsigned char* data = cairo_image_surface_get_data(bitmap.surface_);
  const int stride = cairo_image_surface_get_stride(bitmap.surface_);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
      const std::uint32_t a = p[3];
      // Adding 127 rounds to the nearest: 201 at alpha 128 is 100.89 and becomes 101, where plain
      // division would give 100. A channel of 255 gives exactly the alpha, so no colour exceeds
      // it.
      auto pre = [a](unsigned char c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
      row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
    }
  }
  cairo_surface_mark_dirty(bitmap.surface_);
  return bitmap;
}

int Bitmap::width() const { return cairo_image_surface_get_width(surface_); }
int Bitmap::height() const { return cairo_image_surface_get_height(surface_); }

Color Bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return Color::clear();
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::uint32_t v;
  std::memcpy(&v, data + y * stride + x * 4, 4);
  const double a = ((v >> 24) & 0xFF) / 255.0;
  // Returns before the division by alpha below.
  if (a == 0) return Color::clear();
  // Divides the alpha back out: a stored 64 under alpha 128 reads as 0.5. At low alpha few levels
  // remain, so a colour put in through fromRgba() may come back slightly changed.
  auto channel = [&](int shift) { return ((v >> shift) & 0xFF) / 255.0 / a; };
  return Color{channel(16), channel(8), channel(0), a};
}

base::Status Bitmap::writePng(const std::string& path) const {
  const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    return base::Error{"cannot write " + path + ": " + cairo_status_to_string(status)};
  }
  return base::success();
}

}  // namespace ui

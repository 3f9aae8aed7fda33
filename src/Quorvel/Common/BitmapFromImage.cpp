/*
 * Fills a new bitmap by writing straight into its cairo surface, between the flush and the
 * mark-dirty call that cairo asks for around direct pixel access.
 */
#include "Quorvel/Common/BitmapFromImage.hpp"

#include <cairo.h>

#include <cstring>

namespace app {

std::shared_ptr<const ui::Bitmap> bitmapFrom(const platform::ImageBuffer& image) {
  auto bitmap = std::make_shared<ui::Bitmap>(image.width(), image.height());
  cairo_surface_t* surface = bitmap->surface();
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Cairo gives null for a surface in error; the bitmap is then returned with nothing copied.
  if (data != nullptr) {
    for (int y = 0; y < image.height(); ++y) {
      std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride, image.data() + static_cast<std::ptrdiff_t>(y) * image.stride(),
                  static_cast<std::size_t>(image.stride()));
    }
  }
  cairo_surface_mark_dirty(surface);
  return bitmap;
}

}  // namespace app

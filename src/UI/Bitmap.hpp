#pragma once

// A decoded image in memory (32-bit ARGB, premultiplied, as cairo keeps it):
// what Image views show and what a host paints into for tests and PNGs.

#include <memory>
#include <string>

#include "Base/Result.hpp"
#include "UI/Color.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class Bitmap {
 public:
  // A transparent bitmap of `width` × `height` pixels.
  Bitmap(int width, int height);
  ~Bitmap();
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // Reads a PNG file; an unreadable or malformed file gives an error, never a bitmap.
  static base::Result<Bitmap> readPng(const std::string& path);
  // From tightly packed, not premultiplied RGBA bytes (4 per pixel, rows top first).
  static Bitmap fromRgba(int width, int height, const unsigned char* rgba);

  int width() const;
  int height() const;
  // The colour at a pixel, not premultiplied; clear outside the bitmap.
  Color pixel(int x, int y) const;
  base::Status writePng(const std::string& path) const;

  cairo_surface_t* surface() const { return surface_; }

 private:
  explicit Bitmap(cairo_surface_t* surface) : surface_(surface) {}
  cairo_surface_t* surface_ = nullptr;
};

}  // namespace ui

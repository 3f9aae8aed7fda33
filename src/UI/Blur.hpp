#pragma once

// The one Gaussian blur of the UI layer, shared by shadows (the blurred
// alpha of a view's shape) and blurred views (all four channels), and the
// caches that keep its results between frames. Not for view code.

#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace ui::detail {

// Blurs an image of `width` × `height` pixels of `channels` (1 or 4)
// interleaved values each, in place, with a Gaussian of deviation `sigma` (pixels), one
// direction after the other. Values past the image's edges count as 0; a
// deviation under 0.1 pixel leaves the image as it is.
void gaussianBlur(std::vector<float>& values, int width, int height, int channels, double sigma);

// How many blurs have been computed (not taken from a cache) on this thread.
std::uint64_t blursComputed();

// The blurred images of the last few contents, by the blur and the pixels
// blurred: most shadows and blurred layers stay the same frame after frame,
// and the blur costs far more than comparing the pixels. Main thread only,
// like all painting.
class BlurCache {
 public:
  enum class Kind {
    alpha,  // an A8 image of the content's blurred alpha (a shadow's mask)
    color,  // an ARGB32 image of the content with all four channels blurred
  };

  BlurCache(Kind kind, std::size_t kept) : kind_(kind), kept_(kept) {}
  BlurCache(const BlurCache&) = delete;
  BlurCache& operator=(const BlurCache&) = delete;
  ~BlurCache();

  // The blur of `content` (an ARGB32 image) with deviation `sigma`; the
  // caller owns the reference it gets.
  cairo_surface_t* blurred(cairo_surface_t* content, double sigma);

 private:
  struct Entry {
    int width;
    int height;
    double sigma;
    std::vector<unsigned char> pixels;
    cairo_surface_t* result;
  };
  // The bytes that decide the result: the alpha alone for shadows.
  void readKey(cairo_surface_t* content);
  cairo_surface_t* compute(cairo_surface_t* content, double sigma) const;

  Kind kind_;
  std::size_t kept_;
  std::vector<Entry> entries_;      // most recent first
  std::vector<unsigned char> key_;  // scratch, kept for its capacity
};

// This thread's caches for shadow masks and for blurred views.
BlurCache& shadowMasks();
BlurCache& blurredLayers();

}  // namespace ui::detail

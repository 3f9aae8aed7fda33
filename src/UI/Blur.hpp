#pragma once

// The Gaussian blur of the UI layer, shared by shadows (the blurred alpha
// of a view's shape) and blurred views (all four channels), through the
// caches that keep its results between frames. Not for view code.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Geometry.hpp"
#include "UI/Shape.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace ui::detail {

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

// The blurred alpha of one plain outline filled opaque (a rectangle, a
// rounded rectangle, a capsule or a circle), for a shadow, without blurring
// an image of its full size: along a straight side every row (or column) of
// the blur is the same, so a copy shortened by all but one of those is
// blurred and its one straight row stretched back. The shortened blurs are
// kept by outline, blur and where the outline falls within its pixels, and
// the masks made from them by their full size too: a shadow that moves by
// whole pixels or grows costs only copying, not blurring. The result is the
// same as blurring the whole outline's mask.
class OutlineShadows {
 public:
  struct Mask {
    cairo_surface_t* surface = nullptr;  // A8; the caller owns the reference
    int left = 0;                        // where it goes, in device pixels
    int top = 0;
  };

  OutlineShadows() = default;
  OutlineShadows(const OutlineShadows&) = delete;
  OutlineShadows& operator=(const OutlineShadows&) = delete;
  ~OutlineShadows();

  // Whether `shape` is one this draws (not an ellipse).
  static bool draws(const Shape& shape);
  // The blur with deviation `sigma` of `shape` filled in `bounds`, all in
  // device pixels (the shape's corner radius too); room is left around it
  // for the blur to spread into.
  Mask mask(const Shape& shape, const base::Rect& bounds, double sigma);

 private:
  // What decides a mask: the outline with its radius as drawn, and its
  // edges relative to the mask's top left pixel.
  struct Key {
    Shape shape;
    double sigma;
    double left, top, right, bottom;
    int width, height;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    cairo_surface_t* surface;
  };
  // The blurred alpha of the outline of `key` as it stands, as bytes.
  struct Blurred {
    Key key;
    std::vector<unsigned char> alpha;
  };
  const Blurred& shortened(const Key& key);

  std::vector<Entry> masks_;     // most recent first
  std::vector<Blurred> blurred_;  // most recent first
};

OutlineShadows& outlineShadows();

}  // namespace ui::detail

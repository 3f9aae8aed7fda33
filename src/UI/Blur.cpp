#include "UI/Blur.hpp"

#include "Base/Check.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace ui::detail {

namespace {

thread_local std::uint64_t computedCount = 0;

std::vector<float> kernelFor(double sigma) {
  const int r = static_cast<int>(std::ceil(sigma * 3));
  std::vector<float> kernel(static_cast<std::size_t>(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) {
    const double k = std::exp(-(i * i) / (2 * sigma * sigma));
    kernel[static_cast<std::size_t>(i + r)] = static_cast<float>(k);
    sum += k;
  }
  for (float& k : kernel) k = static_cast<float>(k / sum);
  return kernel;
}

// One pass along a line of `count` pixels, `step` values apart, in place:
// the line is copied out first so that rows and columns share it. The
// number of channels is fixed at compile time so the compiler can unroll
// and vectorise the inner loop.
template <int Channels>
void convolveLine(float* values, int count, std::ptrdiff_t step, const std::vector<float>& kernel,
                  std::vector<float>& line) {
  const int r = static_cast<int>(kernel.size() / 2);
  line.resize(static_cast<std::size_t>(count) * Channels);
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < Channels; ++c) line[static_cast<std::size_t>(i * Channels + c)] = values[i * step + c];
  }
  const float* weights = kernel.data() + r;
  for (int i = 0; i < count; ++i) {
    float acc[Channels] = {};
    const int lo = std::max(-r, -i);
    const int hi = std::min(r, count - 1 - i);
    for (int k = lo; k <= hi; ++k) {
      const float weight = weights[k];
      const float* source = &line[static_cast<std::size_t>((i + k) * Channels)];
      for (int c = 0; c < Channels; ++c) acc[c] += source[c] * weight;
    }
    for (int c = 0; c < Channels; ++c) values[i * step + c] = acc[c];
  }
}

template <int Channels>
void blurPlanes(std::vector<float>& values, int width, int height, const std::vector<float>& kernel) {
  std::vector<float> line;
  const std::ptrdiff_t rowStep = static_cast<std::ptrdiff_t>(width) * Channels;
  for (int y = 0; y < height; ++y) convolveLine<Channels>(values.data() + y * rowStep, width, Channels, kernel, line);
  for (int x = 0; x < width; ++x) {
    convolveLine<Channels>(values.data() + static_cast<std::ptrdiff_t>(x) * Channels, height, rowStep, kernel, line);
  }
}

std::uint32_t pixelAt(const unsigned char* data, int stride, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, data + y * stride + x * 4, 4);
  return v;
}

unsigned char toByte(float value) { return static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

void gaussianBlur(std::vector<float>& values, int width, int height, int channels, double sigma) {
  ++computedCount;
  if (sigma < 0.1 || width <= 0 || height <= 0) return;
  const std::vector<float> kernel = kernelFor(sigma);
  switch (channels) {
    case 1: blurPlanes<1>(values, width, height, kernel); break;
    case 4: blurPlanes<4>(values, width, height, kernel); break;
    default: QV_CHECK(false && "blurs take one channel or four");
  }
}

std::uint64_t blursComputed() { return computedCount; }

BlurCache::~BlurCache() {
  for (Entry& entry : entries_) cairo_surface_destroy(entry.result);
}

void BlurCache::readKey(cairo_surface_t* content) {
  const int w = cairo_image_surface_get_width(content);
  const int h = cairo_image_surface_get_height(content);
  cairo_surface_flush(content);
  const unsigned char* data = cairo_image_surface_get_data(content);
  const int stride = cairo_image_surface_get_stride(content);
  const std::size_t rowBytes = static_cast<std::size_t>(w) * (kind_ == Kind::alpha ? 1 : 4);
  key_.resize(rowBytes * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    unsigned char* out = key_.data() + static_cast<std::size_t>(y) * rowBytes;
    if (kind_ == Kind::color) {
      std::memcpy(out, data + y * stride, rowBytes);
      continue;
    }
    for (int x = 0; x < w; ++x) out[x] = static_cast<unsigned char>(pixelAt(data, stride, x, y) >> 24);
  }
}

cairo_surface_t* BlurCache::blurred(cairo_surface_t* content, double sigma) {
  const int w = cairo_image_surface_get_width(content);
  const int h = cairo_image_surface_get_height(content);
  readKey(content);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->width == w && it->height == h && it->sigma == sigma && it->pixels == key_) {
      std::rotate(entries_.begin(), it, std::next(it));  // most recent first
      return cairo_surface_reference(entries_.front().result);
    }
  }
  cairo_surface_t* result = compute(content, sigma);
  if (entries_.size() >= kept_ && !entries_.empty()) {
    cairo_surface_destroy(entries_.back().result);
    entries_.pop_back();
  }
  if (kept_ > 0) entries_.insert(entries_.begin(), Entry{w, h, sigma, key_, cairo_surface_reference(result)});
  return result;
}

cairo_surface_t* BlurCache::compute(cairo_surface_t* content, double sigma) const {
  const int w = cairo_image_surface_get_width(content);
  const int h = cairo_image_surface_get_height(content);
  const unsigned char* data = cairo_image_surface_get_data(content);
  const int stride = cairo_image_surface_get_stride(content);
  const int channels = kind_ == Kind::alpha ? 1 : 4;
  std::vector<float> values(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * channels);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = pixelAt(data, stride, x, y);
      float* out = &values[(static_cast<std::size_t>(y) * w + x) * channels];
      for (int c = 0; c < channels; ++c) out[c] = static_cast<float>((v >> (24 - 8 * c)) & 0xFF);  // A, R, G, B
    }
  }
  gaussianBlur(values, w, h, channels, sigma);

  cairo_surface_t* result = cairo_image_surface_create(kind_ == Kind::alpha ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, w, h);
  unsigned char* out = cairo_image_surface_get_data(result);
  const int outStride = cairo_image_surface_get_stride(result);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float* in = &values[(static_cast<std::size_t>(y) * w + x) * channels];
      if (kind_ == Kind::alpha) {
        out[y * outStride + x] = toByte(in[0]);
        continue;
      }
      // Premultiplied: rounding must not lift a colour above its alpha.
      const unsigned char a = toByte(in[0]);
      std::uint32_t v = static_cast<std::uint32_t>(a) << 24;
      for (int c = 1; c < 4; ++c) v |= static_cast<std::uint32_t>(std::min(toByte(in[c]), a)) << (24 - 8 * c);
      std::memcpy(out + y * outStride + x * 4, &v, 4);
    }
  }
  cairo_surface_mark_dirty(result);
  return result;
}

namespace {

// One direction of an outline's shadow mask: where the outline's two edges
// fall (in pixels from the mask's first one), and which run of pixels along
// it is all alike after the blur (the straight part of the sides, away from
// the corners by the blur's reach): `keep` stands for itself and the `cut`
// pixels after it.
struct Stretch {
  int keep = 0;
  int cut = 0;
  int source(int i) const { return i <= keep ? i : (i <= keep + cut ? keep : i - cut); }
};

Stretch stretchAlong(double from, double to, double corner, int reach) {
  Stretch s;
  if (!std::isfinite(corner)) return s;
  // Whole pixels of the straight part, one kept clear of the curve's start.
  const int first = static_cast<int>(std::ceil(from + corner)) + 1 + reach;
  const int last = static_cast<int>(std::floor(to - corner)) - 2 - reach;
  if (last > first) {
    s.keep = first;
    s.cut = last - first;
  }
  return s;
}

// The outline as drawn in `bounds` with the radius it really gets (a radius
// too large for the bounds is reduced), and how far its corners reach along
// the sides: the straight parts lie past that.
std::pair<Shape, double> drawnOutline(const Shape& shape, const base::Rect& bounds) {
  const double shorter = std::min(bounds.width(), bounds.height());
  switch (shape.kind) {
    case Shape::Kind::rectangle: return {Shape::rectangle(), 0};
    case Shape::Kind::roundedRectangle: {
      if (shape.cornerRadius <= 0 || shorter <= 0) return {Shape::rectangle(), 0};
      if (shape.style == CornerStyle::circular) {
        const double r = std::min(shape.cornerRadius, shorter / 2);
        return {Shape::roundedRectangle(r, CornerStyle::circular), r};
      }
      const double r = std::min(shape.cornerRadius, shorter / 2 / Shape::continuousExtent);
      return {Shape::roundedRectangle(r, CornerStyle::continuous), r * Shape::continuousExtent};
    }
    case Shape::Kind::capsule:
      if (shorter <= 0) return {Shape::rectangle(), 0};
      return {Shape::roundedRectangle(shorter / 2, CornerStyle::circular), shorter / 2};
    case Shape::Kind::circle:
    case Shape::Kind::ellipse: break;
  }
  return {shape, HUGE_VAL};  // no straight side
}

constexpr std::size_t kMasksKept = 8;
constexpr std::size_t kBlurredKept = 16;

}  // namespace

OutlineShadows::~OutlineShadows() {
  for (Entry& entry : masks_) cairo_surface_destroy(entry.surface);
}

bool OutlineShadows::draws(const Shape& shape) { return shape.kind != Shape::Kind::ellipse; }

OutlineShadows::Mask OutlineShadows::mask(const Shape& shape, const base::Rect& bounds, double sigma) {
  const int reach = sigma < 0.1 ? 0 : static_cast<int>(std::ceil(sigma * 3));  // the kernel's, as in gaussianBlur
  const int spread = reach + 1;
  Mask result;
  result.left = static_cast<int>(std::floor(bounds.minX() - spread));
  result.top = static_cast<int>(std::floor(bounds.minY() - spread));
  const int width = static_cast<int>(std::ceil(bounds.maxX() + spread)) - result.left;
  const int height = static_cast<int>(std::ceil(bounds.maxY() + spread)) - result.top;
  if (bounds.isEmpty() || width <= 0 || height <= 0) return result;

  const auto [drawn, corner] = drawnOutline(shape, bounds);
  const Key key{drawn,
                sigma,
                bounds.minX() - result.left,
                bounds.minY() - result.top,
                bounds.maxX() - result.left,
                bounds.maxY() - result.top,
                width,
                height};
  for (auto it = masks_.begin(); it != masks_.end(); ++it) {
    if (it->key == key) {
      std::rotate(masks_.begin(), it, std::next(it));
      result.surface = cairo_surface_reference(masks_.front().surface);
      return result;
    }
  }

  const Stretch across = stretchAlong(key.left, key.right, corner, reach);
  const Stretch down = stretchAlong(key.top, key.bottom, corner, reach);
  Key small = key;
  small.right -= across.cut;
  small.width -= across.cut;
  small.bottom -= down.cut;
  small.height -= down.cut;
  const std::vector<unsigned char>& alpha = shortened(small).alpha;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto sw = static_cast<std::size_t>(small.width);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    if (y > down.keep && y <= down.keep + down.cut) {  // within the stretched rows: all like the kept one
      std::memcpy(row, data + static_cast<std::ptrdiff_t>(down.keep) * stride, static_cast<std::size_t>(width));
      continue;
    }
    const unsigned char* from = alpha.data() + static_cast<std::size_t>(down.source(y)) * sw;
    if (across.cut == 0) {
      std::memcpy(row, from, sw);
      continue;
    }
    const auto kept = static_cast<std::size_t>(across.keep) + 1;
    std::memcpy(row, from, kept);
    std::memset(row + kept, from[across.keep], static_cast<std::size_t>(across.cut));
    std::memcpy(row + kept + across.cut, from + kept, sw - kept);
  }
  cairo_surface_mark_dirty(surface);

  if (masks_.size() >= kMasksKept) {
    cairo_surface_destroy(masks_.back().surface);
    masks_.pop_back();
  }
  masks_.insert(masks_.begin(), Entry{key, cairo_surface_reference(surface)});
  result.surface = surface;
  return result;
}

const OutlineShadows::Blurred& OutlineShadows::shortened(const Key& key) {
  for (auto it = blurred_.begin(); it != blurred_.end(); ++it) {
    if (it->key == key) {
      std::rotate(blurred_.begin(), it, std::next(it));
      return blurred_.front();
    }
  }
  cairo_surface_t* outline = cairo_image_surface_create(CAIRO_FORMAT_A8, key.width, key.height);
  cairo_t* cr = cairo_create(outline);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  key.shape.addPath(cr, base::Rect(key.left, key.top, key.right - key.left, key.bottom - key.top));
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(outline);
  const unsigned char* data = cairo_image_surface_get_data(outline);
  const int stride = cairo_image_surface_get_stride(outline);
  const auto w = static_cast<std::size_t>(key.width);
  const auto h = static_cast<std::size_t>(key.height);
  std::vector<float> values(w * h);
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) values[y * w + x] = data[y * static_cast<std::size_t>(stride) + x];
  }
  cairo_surface_destroy(outline);
  gaussianBlur(values, key.width, key.height, 1, key.sigma);

  if (blurred_.size() >= kBlurredKept) blurred_.pop_back();
  blurred_.insert(blurred_.begin(), Blurred{key, std::vector<unsigned char>(w * h)});
  std::vector<unsigned char>& alpha = blurred_.front().alpha;
  for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = toByte(values[i]);
  return blurred_.front();
}

OutlineShadows& outlineShadows() {
  thread_local OutlineShadows shadows;
  return shadows;
}

BlurCache& shadowMasks() {
  thread_local BlurCache cache(BlurCache::Kind::alpha, 8);
  return cache;
}

BlurCache& blurredLayers() {
  // Fewer: a blurred layer is often large, and its content changes more.
  thread_local BlurCache cache(BlurCache::Kind::color, 4);
  return cache;
}

}  // namespace ui::detail

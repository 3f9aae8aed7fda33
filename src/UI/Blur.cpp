#include "UI/Blur.hpp"

#include "Base/Check.hpp"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ui::detail {

namespace {

thread_local std::uint64_t computedCount = 0;

// Where a pixel's alpha lies among the four bytes of an ARGB32 pixel (a
// native-endian word with alpha in its high byte).
constexpr int kAlphaByte = std::endian::native == std::endian::little ? 3 : 0;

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

// Eight and four floats handled as one, read and written in place among
// the floats of a row: unaligned, and allowed to alias them. Only ever
// reached through references, so that no function passes one by value
// (whose convention would differ between the two builds below).
typedef float Floats8 __attribute__((vector_size(32), aligned(4), may_alias));
typedef float Floats4 __attribute__((vector_size(16), aligned(4), may_alias));

const Floats8& eight(const float* p) { return *reinterpret_cast<const Floats8*>(p); }
Floats8& eight(float* p) { return *reinterpret_cast<Floats8*>(p); }
const Floats4& four(const float* p) { return *reinterpret_cast<const Floats4*>(p); }
Floats4& four(float* p) { return *reinterpret_cast<Floats4*>(p); }

// One pass of the kernel along a run of `count` values: value j becomes
// the weighted sum of the values `step` apart around it in `in`, which has
// room for the kernel's reach on both sides (zeros past the image). The
// kernel is symmetric, so each pair of sides shares one multiplication.
// The same loop serves rows (step: the number of channels) and columns
// (step: a row), 32 neighbouring values at a time, so that a column pass
// reads whole rows rather than walking down one column. On x86-64 it is
// built twice, for processors with eight-float vectors and fused
// multiply-add and for any other, and the loader picks: the wider one
// takes a blur that moves every frame from about 3.4 ms to 2.6 ms.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void convolveRun(const float* in, float* out, int count, std::ptrdiff_t step, const std::vector<float>& kernel) {
  const int r = static_cast<int>(kernel.size() / 2);
  const float* w = kernel.data() + r;
  int j = 0;
  for (; j + 32 <= count; j += 32) {
    const float* c = in + j;
    Floats8 a0 = eight(c) * w[0], a1 = eight(c + 8) * w[0], a2 = eight(c + 16) * w[0], a3 = eight(c + 24) * w[0];
    for (int k = 1; k <= r; ++k) {
      const float* lo = c - k * step;
      const float* hi = c + k * step;
      a0 += (eight(lo) + eight(hi)) * w[k];
      a1 += (eight(lo + 8) + eight(hi + 8)) * w[k];
      a2 += (eight(lo + 16) + eight(hi + 16)) * w[k];
      a3 += (eight(lo + 24) + eight(hi + 24)) * w[k];
    }
    eight(out + j) = a0;
    eight(out + j + 8) = a1;
    eight(out + j + 16) = a2;
    eight(out + j + 24) = a3;
  }
  for (; j + 4 <= count; j += 4) {
    const float* c = in + j;
    Floats4 a = four(c) * w[0];
    for (int k = 1; k <= r; ++k) a += (four(c - k * step) + four(c + k * step)) * w[k];
    four(out + j) = a;
  }
  for (; j < count; ++j) {
    const float* c = in + j;
    float a = c[0] * w[0];
    for (int k = 1; k <= r; ++k) a += (c[-k * step] + c[k * step]) * w[k];
    out[j] = a;
  }
}

// Blurs `height` rows of `width` pixels of `channels` values each:
// `read(y, row)` puts row y's values in `row`, `write(y, row)` takes its
// blurred values. Rows first, into a copy with the kernel's reach of zero
// rows above and below, then columns from that copy, a row at a time.
// Values past the image's edges count as 0; a deviation under 0.1 pixel
// leaves the image as it is.
template <class Read, class Write>
void blurRows(int width, int height, int channels, double sigma, Read read, Write write) {
  ++computedCount;
  if (width <= 0 || height <= 0) return;
  const std::vector<float> kernel = sigma < 0.1 ? std::vector<float>{1.0f} : kernelFor(sigma);
  const int r = static_cast<int>(kernel.size() / 2);
  const auto rowLength = static_cast<std::ptrdiff_t>(width) * channels;
  const auto reach = static_cast<std::ptrdiff_t>(r) * channels;
  std::vector<float> line(static_cast<std::size_t>(rowLength + 2 * reach));  // its ends stay 0
  std::vector<float> out(static_cast<std::size_t>(rowLength));
  // Every row of the image is written before it is read: only the rows
  // past the edges need clearing.
  const auto rows = std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(rowLength * (height + 2 * r)));
  float* const firstRow = rows.get() + rowLength * r;
  std::fill_n(rows.get(), rowLength * r, 0.0f);
  std::fill_n(firstRow + rowLength * height, rowLength * r, 0.0f);
  for (int y = 0; y < height; ++y) {
    read(y, line.data() + reach);
    convolveRun(line.data() + reach, firstRow + y * rowLength, static_cast<int>(rowLength), channels, kernel);
  }
  for (int y = 0; y < height; ++y) {
    convolveRun(firstRow + y * rowLength, out.data(), static_cast<int>(rowLength), rowLength, kernel);
    write(y, out.data());
  }
}

std::uint32_t pixelAt(const unsigned char* data, int stride, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, data + y * stride + x * 4, 4);
  return v;
}

// Rounded to the nearest byte; adding a half and cutting off is the same
// as rounding for the values a blur gives (never negative but for float
// error), and far cheaper than the library's rounding.
int roundedByte(float value) { return static_cast<int>(std::min(std::max(value, 0.0f), 255.0f) + 0.5f); }
unsigned char toByte(float value) { return static_cast<unsigned char>(roundedByte(value)); }

// A row of `count` blurred premultiplied pixels, four values each, as
// ARGB32 bytes. Premultiplied: rounding must not lift a colour above its
// alpha.
void toPixels(const float* row, unsigned char* out, int count) {
  int x = 0;
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps();
  const __m128 top = _mm_set1_ps(255.0f);
  const __m128 half = _mm_set1_ps(0.5f);
  const auto rounded = [&](const float* p) {
    return _mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(p), zero), top), half));
  };
  // Each pixel's alpha copied into all four of its 16-bit lanes.
  const auto alphas = [](__m128i v) {
    constexpr int a = _MM_SHUFFLE(kAlphaByte, kAlphaByte, kAlphaByte, kAlphaByte);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, a), a);
  };
  for (; x + 4 <= count; x += 4) {
    const float* p = row + static_cast<std::ptrdiff_t>(x) * 4;
    const __m128i first = _mm_packs_epi32(rounded(p), rounded(p + 4));  // two pixels, 16 bits a value
    const __m128i second = _mm_packs_epi32(rounded(p + 8), rounded(p + 12));
    const __m128i bytes = _mm_packus_epi16(_mm_min_epi16(first, alphas(first)), _mm_min_epi16(second, alphas(second)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<std::ptrdiff_t>(x) * 4), bytes);
  }
#endif
  for (; x < count; ++x) {
    const float* p = row + static_cast<std::ptrdiff_t>(x) * 4;
    const int a = roundedByte(p[kAlphaByte]);
    for (int c = 0; c < 4; ++c) out[x * 4 + c] = static_cast<unsigned char>(std::min(roundedByte(p[c]), a));
  }
}

}  // namespace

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
  cairo_surface_t* result = cairo_image_surface_create(kind_ == Kind::alpha ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(result);
  unsigned char* outData = cairo_image_surface_get_data(result);
  const int outStride = cairo_image_surface_get_stride(result);
  if (kind_ == Kind::alpha) {
    blurRows(
        w, h, 1, sigma,
        [&](int y, float* row) {
          const unsigned char* in = data + static_cast<std::ptrdiff_t>(y) * stride + kAlphaByte;
          for (int x = 0; x < w; ++x) row[x] = in[x * 4];
        },
        [&](int y, const float* row) {
          unsigned char* out = outData + static_cast<std::ptrdiff_t>(y) * outStride;
          for (int x = 0; x < w; ++x) out[x] = toByte(row[x]);
        });
  } else {
    // The channels stay in the order of the pixel's bytes: the blur treats
    // them all alike.
    blurRows(
        w, h, 4, sigma,
        [&](int y, float* row) {
          const unsigned char* in = data + static_cast<std::ptrdiff_t>(y) * stride;
          for (int i = 0; i < w * 4; ++i) row[i] = in[i];
        },
        [&](int y, const float* row) {
          toPixels(row, outData + static_cast<std::ptrdiff_t>(y) * outStride, w);
        });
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
  if (blurred_.size() >= kBlurredKept) blurred_.pop_back();
  blurred_.insert(blurred_.begin(), Blurred{key, std::vector<unsigned char>(w * static_cast<std::size_t>(key.height))});
  std::vector<unsigned char>& alpha = blurred_.front().alpha;
  blurRows(
      key.width, key.height, 1, key.sigma,
      [&](int y, float* row) {
        const unsigned char* in = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (std::size_t x = 0; x < w; ++x) row[x] = in[x];
      },
      [&](int y, const float* row) {
        unsigned char* out = alpha.data() + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x) out[x] = toByte(row[x]);
      });
  cairo_surface_destroy(outline);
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

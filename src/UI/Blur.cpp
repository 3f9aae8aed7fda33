#include "UI/Blur.hpp"

#include "Base/Check.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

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

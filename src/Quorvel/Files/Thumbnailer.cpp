#include "Quorvel/Files/Thumbnailer.hpp"

#include "Platform/DesktopServices.hpp"
#include "Quorvel/Common/BitmapFromImage.hpp"

namespace app {

Thumbnailer::Thumbnailer(base::RunLoop& loop, Decoding decoding, Generator generate)
    : loop_(loop), decoding_(decoding), generate_(std::move(generate)) {}

Thumbnailer::~Thumbnailer() = default;

Thumbnailer::Image Thumbnailer::cached(const std::string& path) const {
  arrivals_.get();  // a view that asked redraws when anything arrives
  auto found = cache_.find(path);
  return found == cache_.end() ? nullptr : found->second;
}

void Thumbnailer::request(const std::string& path, int pixels) {
  if (cache_.contains(path) || inFlight_.contains(path) || pixels <= 0) return;
  inFlight_.insert(path);
  // The job owns copies of all it uses; the result finds this thumbnailer
  // again only while it lives.
  jobs_.start([generate = generate_, path, pixels] { return generate ? generate(path, pixels) : nullptr; },
              [this, path](Image image) { deliver(path, std::move(image)); });
}

void Thumbnailer::deliver(const std::string& path, Image image) {
  inFlight_.erase(path);
  // A failure leaves nothing behind: a view made again for the file tries again.
  if (!image) return;
  cache_[path] = std::move(image);
  arrivals_.set(arrivals_.get() + 1);
}

Thumbnailer::Image Thumbnailer::decode(const std::string& path, int pixels) {
  auto image = platform::thumbnail(path, pixels);
  if (!image.ok() || image->empty()) return nullptr;
  return bitmapFrom(*image);
}

}  // namespace app

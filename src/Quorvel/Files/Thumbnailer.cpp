#include "Quorvel/Files/Thumbnailer.hpp"

#include <chrono>

#include "Platform/DesktopServices.hpp"
#include "Quorvel/Common/BitmapFromImage.hpp"

namespace app {

Thumbnailer::Thumbnailer(base::RunLoop& loop, Decoding decoding, Generator generate)
    : loop_(loop), decoding_(decoding), generate_(std::move(generate)) {}

Thumbnailer::~Thumbnailer() {
  alive_.reset();
  for (std::future<void>& job : jobs_) job.wait();
}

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
  auto job = [loop = &loop_, generate = generate_, path, pixels, alive = std::weak_ptr<Alive>(alive_), this] {
    Image image = generate ? generate(path, pixels) : nullptr;
    loop->post([alive, this, path, image = std::move(image)]() mutable {
      if (alive.lock()) deliver(path, std::move(image));
    });
  };
  if (decoding_ == Decoding::immediate) {
    job();
    return;
  }
  std::erase_if(jobs_, [](std::future<void>& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  jobs_.push_back(std::async(std::launch::async, std::move(job)));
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

#include "Quorvel/Common/FaviconCache.hpp"

#include <system_error>

#include "Platform/DesktopServices.hpp"
#include "Quorvel/Common/BitmapFromImage.hpp"
#include "SidebarCore/ArcImport.hpp"

namespace app {

FaviconCache::FaviconCache(std::filesystem::path arcFolder, Loader loader)
    : arcFolder_(std::move(arcFolder)), loader_(std::move(loader)) {}

FaviconCache& FaviconCache::shared() {
  // Never destroyed: a reading handle held by an object that outlives the
  // statics (a delegate kept in a static, torn down at exit) must still find
  // its cache.
  static FaviconCache* cache = new FaviconCache(sidebar::ArcImport::folder());
  return *cache;
}

FaviconCache::~FaviconCache() = default;

FaviconCache::Reading::~Reading() {
  if (!cache_ || cache_->jobs_.get() != jobs_) return;
  cache_->jobs_.reset();
  cache_->reading_.clear();
}

FaviconCache::Reading FaviconCache::readOffLoop(base::RunLoop& loop, base::OffLoopJobs::Running running) {
  jobs_ = std::make_unique<base::OffLoopJobs>(loop, running);
  reading_.clear();
  return Reading(this, jobs_.get());
}

FaviconCache::Image FaviconCache::image(const std::string& id) {
  arrivals_.get();  // a view that asked redraws when anything arrives
  if (auto found = images_.find(id); found != images_.end()) return found->second;
  std::filesystem::path file = sidebar::ArcImport::faviconFile(id, arcFolder_);
  if (!jobs_) {
    Image image = loader_ ? loader_(file) : nullptr;
    images_.emplace(id, image);
    return image;
  }
  if (!reading_.insert(id).second) return nullptr;
  try {
    // The read owns copies of what it uses; its image finds this cache only
    // while it still reads away from the loop.
    jobs_->start([loader = loader_, file = std::move(file)] { return loader ? loader(file) : nullptr; },
                 [this, id](Image image) { arrived(id, std::move(image)); });
  } catch (const std::system_error&) {
    // No thread to read on: the id stays without an entry, to be asked again.
    reading_.erase(id);
  }
  return nullptr;
}

void FaviconCache::arrived(const std::string& id, Image image) {
  reading_.erase(id);
  const bool shows = image != nullptr;
  // An image another part stored meanwhile stays.
  const bool stored = images_.emplace(id, std::move(image)).second;
  // Nothing, for a tab without a favicon (most of a large sidebar), looks
  // as the read did: no view redraws for it, and a click that comes after
  // it hit-tests the rows as laid out instead of waiting for them to be
  // built again.
  if (shows && stored) arrivals_.set(arrivals_.get() + 1);
}

FaviconCache::Image FaviconCache::readImage(const std::filesystem::path& file) {
  auto decoded = platform::loadImage(file, maxImageSize);
  if (!decoded.ok() || decoded->empty()) return nullptr;
  return bitmapFrom(*decoded);
}

}  // namespace app

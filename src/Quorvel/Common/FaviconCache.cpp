#include "Quorvel/Common/FaviconCache.hpp"

#include "Platform/DesktopServices.hpp"
#include "Quorvel/Common/BitmapFromImage.hpp"
#include "SidebarCore/ArcImport.hpp"

namespace app {

FaviconCache::FaviconCache(std::filesystem::path arcFolder, Loader loader)
    : arcFolder_(std::move(arcFolder)), loader_(std::move(loader)) {}

FaviconCache& FaviconCache::shared() {
  static FaviconCache cache(sidebar::ArcImport::folder());
  return cache;
}

FaviconCache::Image FaviconCache::image(const std::string& id) {
  if (auto found = images_.find(id); found != images_.end()) return found->second;
  Image image = loader_ ? loader_(sidebar::ArcImport::faviconFile(id, arcFolder_)) : nullptr;
  images_.emplace(id, image);
  return image;
}

FaviconCache::Image FaviconCache::readImage(const std::filesystem::path& file) {
  auto decoded = platform::loadImage(file, maxImageSize);
  if (!decoded.ok() || decoded->empty()) return nullptr;
  return bitmapFrom(*decoded);
}

}  // namespace app

/*
 * Asks the cache at each build, so the placeholder also stands in while a file is still being
 * read.
 */
#include "Quorvel/Common/Favicon.hpp"

#include <algorithm>

#include "Quorvel/Common/FaviconCache.hpp"

namespace app {

ui::View Favicon::body(ui::Ctx& ctx) const {
  FaviconCache* cache = ctx.environment<FaviconCacheKey>();
  FaviconCache::Image image = cache ? cache->image(id) : nullptr;
  if (image) {
    return ui::Image(image).resizable().frame(size, size).clipShape(ui::RoundedRectangle(4));
  }
  // 18 gives 14; sizes under 4 give 0, never a negative edge.
  const double edge = std::max(size - 4, 0.0);
  return ui::RoundedRectangle(3).fill(theme.muted.opacity(0.35)).frame(edge, edge).frame(size, size);
}

}  // namespace app

#include "Quorvel/Controller/PagePlacements.hpp"

#include <cmath>

namespace app {

namespace {

bool near(const base::Rect& a, const base::Rect& b) {
  constexpr double slack = PagePlacements::echoSlack;
  return std::abs(a.x() - b.x()) <= slack && std::abs(a.y() - b.y()) <= slack &&
         std::abs(a.width() - b.width()) <= slack && std::abs(a.height() - b.height()) <= slack;
}

}  // namespace

void PagePlacements::placed(const std::string& key, const base::Rect& frame) {
  model_.placed(key, frame);
  if (placing_.size() >= keep) {
    std::erase_if(placing_, [this](const auto& entry) { return now() - entry.second.at > echoTime; });
  }
  placing_[key] = Placement{.frame = frame, .at = now()};
}

void PagePlacements::reported(const std::string& key, const base::Rect& frame) {
  auto placing = placing_.find(key);
  if (placing == placing_.end()) return;
  if (now() - placing->second.at > echoTime) {
    placing_.erase(placing);
  } else if (near(placing->second.frame, frame)) {
    model_.placed(key, frame);
  }
}

}  // namespace app

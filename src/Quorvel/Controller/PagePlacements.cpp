#include "Quorvel/Controller/PagePlacements.hpp"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

bool near(const base::Rect& a, const base::Rect& b) {
  constexpr double slack = PagePlacements::echoSlack;
  return std::abs(a.x() - b.x()) <= slack && std::abs(a.y() - b.y()) <= slack &&
         std::abs(a.width() - b.width()) <= slack && std::abs(a.height() - b.height()) <= slack;
}

}  // namespace

void PagePlacements::placed(const std::string& key, const base::Rect& frame, Window window) {
  model_.placed(key, frame);
  const double at = now();
  // A browser's whole set of pages is placed at once when it connects, all
  // of them recent: looking for expired ones at every placement past the
  // limit would cost the size of the set each time. The next look waits
  // until the set has doubled since the last one.
  if (placing_.size() >= pruneAt_) {
    std::erase_if(placing_, [at](const auto& entry) { return at - entry.second.at > echoTime; });
    pruneAt_ = std::max(keep, 2 * placing_.size());
  }
  placing_[key] = Placement{.frame = frame, .at = at, .window = window};
}

bool PagePlacements::reported(const std::string& key, const base::Rect& frame) {
  bool echo = false;
  if (auto placing = placing_.find(key); placing != placing_.end()) {
    if (now() - placing->second.at > echoTime) {
      placing_.erase(placing);
    } else if (near(placing->second.frame, frame)) {
      model_.placed(key, frame);
      echo = true;
    } else if (placing->second.window == Window::opening) {
      return false;
    }
  }

  std::optional<Pane> split = pane ? pane(key) : std::nullopt;
  if (!split) {
    rested_.erase(key);
    return true;
  }
  // How far the pane went: from where it last stood, else from its column.
  auto last = rested_.find(key);
  const base::Rect from = last != rested_.end() ? last->second : split->column;
  rested_[key] = frame;
  if (echo) return true;
  // The pane alone never becomes its window's page area.
  model_.placed(key, frame);
  const double dx = frame.x() - from.x();
  const double dy = frame.y() - from.y();
  // Resized where it stands, or the same report again: nothing moves.
  if (dx == 0 && dy == 0) return true;
  if (moveArrangement) moveArrangement(key, split->area.offsetBy(dx, dy));
  return true;
}

}  // namespace app

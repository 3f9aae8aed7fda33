#include "Quorvel/Controller/PanelStacker.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "Quorvel/Controller/TestRecorder.hpp"

namespace app {

namespace {

// A window list entry that can be matched: an ordinary window on screen with
// a number and a usable frame.
bool usable(const platform::WindowInfo& entry) {
  const base::Rect& r = entry.frame;
  return entry.id != 0 && entry.onScreen && entry.layer == platform::layer::normal && std::isfinite(r.x()) &&
         std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height()) && !r.isEmpty();
}

}  // namespace

PanelStacker::PanelStacker(platform::WindowSystem& system, base::RunLoop& loop, const Screens& screens,
                           std::set<std::string> browsers, Panels panels)
    : system_(system), loop_(loop), screens_(screens), browsers_(std::move(browsers)), panels_(std::move(panels)) {
  // The browser's own reports come late or not at all when the user moves
  // or raises a window; the window system's notice comes at once.
  restacked_ = system_.othersRestacked.connect([this] { othersRestacked(); });
}

void PanelStacker::othersRestacked() {
  // The order changed under the attempts still to run: the next restack
  // looks again at once.
  pending_.reset();
  orderAbovePage(panels_.open(), Reorder::ifCovered);
}

PanelStacker::Request PanelStacker::requestFor(const WindowList& windows, Reorder reorder) const {
  Request request{.entries = {}, .reorder = reorder};
  request.entries.reserve(windows.size());
  for (const auto& window : windows) {
    if (!window) continue;
    const bool visible = window->panel().isVisible();
    request.entries.push_back({window->id, visible, visible ? panels_.pageFrame(*window) : std::nullopt});
  }
  return request;
}

std::optional<platform::FrameExtents> PanelStacker::frameAt(const base::Rect& inside) const {
  for (const platform::WindowInfo& entry : system_.windowList()) {
    if (entry.ours || !browsers_.contains(entry.application) || !usable(entry)) continue;
    const platform::FrameExtents& d = entry.decoration;
    // The window's own area, in model coordinates (y up: the bottom edge
    // of the frame is at the bottom).
    const base::Rect own{entry.frame.x() + d.left, entry.frame.y() + d.bottom,
                         entry.frame.width() - d.left - d.right, entry.frame.height() - d.top - d.bottom};
    const base::Rect seen = screens_.convert(own);
    if (std::abs(seen.x() - inside.x()) <= 1 && std::abs(seen.y() - inside.y()) <= 1 &&
        std::abs(seen.width() - inside.width()) <= 1 && std::abs(seen.height() - inside.height()) <= 1) {
      return d;
    }
  }
  return std::nullopt;
}

void PanelStacker::restack(const WindowList& windows, Reorder reorder, std::optional<double> since) {
  std::erase_if(attempts_, [](const base::Timer& timer) { return !timer.active(); });
  // A call that names the event behind it (the front application changed)
  // always looks: that event is itself a change of the order.
  Request request = requestFor(windows, reorder);
  if (attempts_.empty()) pending_.reset();
  if (!since && pending_ && *pending_ == request) return;
  pending_ = std::move(request);

  std::vector<std::weak_ptr<SidebarWindow>> given(windows.begin(), windows.end());
  base::WeakPtr<PanelStacker> alive = weak_.weak();
  for (double delay : restackDelays) {
    if (delay == 0) {
      attempt(given, reorder, since, Attempt::first);
      continue;
    }
    // A later call does not cancel these: each attempt reads the window list
    // afresh.
    attempts_.push_back(loop_.schedule(delay, [this, alive, given, reorder, since] {
      if (alive) attempt(given, reorder, since, Attempt::later);
    }));
  }
}

void PanelStacker::attempt(const std::vector<std::weak_ptr<SidebarWindow>>& given, Reorder reorder,
                           std::optional<double> since, Attempt which) {
  // Of the windows given, those still open, in the given order.
  const WindowList& open = panels_.open();
  WindowList still;
  for (const auto& weak : given) {
    std::shared_ptr<SidebarWindow> window = weak.lock();
    if (window && std::ranges::find(open, window) != open.end()) still.push_back(std::move(window));
  }
  int ordered = orderAbovePage(still, reorder);
  if (since && (ordered > 0 || which == Attempt::first)) {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.0f", (now() - *since) * 1000);
    TestRecorder::log("reordered", {{"windows", std::to_string(panels_.open().size())},
                                    {"ordered", std::to_string(ordered)},
                                    {"ms", ms}});
  }
}

int PanelStacker::orderAbovePage(const WindowList& windows, Reorder reorder) {
  struct Target {
    SidebarWindow* window;
    base::Rect area;  // model coordinates, like the window list
  };
  std::vector<Target> targets;
  for (const auto& window : windows) {
    if (!window || !window->panel().isVisible()) continue;
    std::optional<base::Rect> page = panels_.pageFrame(*window);
    if (!page) continue;
    targets.push_back({window.get(), screens_.convert(page->insetBy(-stackingMargin, -stackingMargin))});
  }
  if (targets.empty()) return 0;

  std::vector<platform::WindowInfo> list = system_.windowList();
  // Front to back, as the screen shows them: off-screen windows stand nowhere.
  std::erase_if(list, [](const platform::WindowInfo& entry) { return !entry.onScreen; });
  std::map<platform::WindowId, std::size_t> position;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id != 0) position.emplace(list[i].id, i);
  }

  int ordered = 0;
  for (std::size_t i = 0; i < list.size() && !targets.empty(); ++i) {
    const platform::WindowInfo& entry = list[i];
    if (entry.ours || !browsers_.contains(entry.application) || !usable(entry)) continue;
    auto target = std::ranges::find_if(targets, [&](const Target& t) { return t.area.contains(entry.frame); });
    if (target == targets.end()) continue;
    SidebarWindow& window = *target->window;
    targets.erase(target);

    auto panelAt = position.find(window.panel().window().id());
    if (reorder == Reorder::ifCovered && panelAt != position.end() && panelAt->second <= i) continue;
    // A window gone since the list was read is simply not ordered.
    if (system_.orderAbove(window.panel().window(), entry.id).ok()) ++ordered;
  }
  return ordered;
}

std::optional<base::Rect> PanelStacker::frontWindowFrame(int pid) const {
  if (pid <= 0 || screens_.all().empty()) return std::nullopt;
  for (const platform::WindowInfo& entry : system_.windowList()) {
    if (entry.pid == pid && usable(entry) && entry.frame.width() > 100) return entry.frame;
  }
  return std::nullopt;
}

}  // namespace app

// Keeping each visible panel just above the browser window that shows its
// page. Another application's window that comes to the front covers the panel
// where the two overlap; the panel is put back directly above it, at once and
// a few times more while the browser settles its own stacking.

#include <cmath>
#include <cstdio>
#include <map>

#include "Platform/ApplicationIdentity.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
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

void AppDelegate::restack(const WindowList& windows, bool onlyIfCovered, std::optional<double> since) {
  std::vector<std::weak_ptr<SidebarWindow>> given(windows.begin(), windows.end());
  std::erase_if(restackAttempts_, [](const base::Timer& timer) { return !timer.active(); });
  std::weak_ptr<bool> alive = token();
  for (double delay : restackDelays) {
    if (delay == 0) {
      restackAttempt(given, onlyIfCovered, since, true);
      continue;
    }
    // A later call does not cancel these: each attempt reads the window list
    // afresh.
    restackAttempts_.push_back(loop_.schedule(delay, [this, alive, given, onlyIfCovered, since] {
      if (!alive.expired()) restackAttempt(given, onlyIfCovered, since, false);
    }));
  }
}

void AppDelegate::restackAttempt(const std::vector<std::weak_ptr<SidebarWindow>>& given, bool onlyIfCovered,
                                 std::optional<double> since, bool immediate) {
  // Of the windows given, those still open, in the given order.
  WindowList still;
  for (const auto& weak : given) {
    std::shared_ptr<SidebarWindow> window = weak.lock();
    if (window && held(window.get())) still.push_back(std::move(window));
  }
  int ordered = orderAbovePage(still, onlyIfCovered);
  if (since && (ordered > 0 || immediate)) {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.0f", (now() - *since) * 1000);
    TestRecorder::log("reordered", {{"windows", std::to_string(windows_.size())},
                                    {"ordered", std::to_string(ordered)},
                                    {"ms", ms}});
  }
}

int AppDelegate::orderAbovePage(const WindowList& windows, bool onlyIfCovered) {
  struct Target {
    SidebarWindow* window;
    base::Rect area;  // model coordinates, like the window list
  };
  std::vector<Target> targets;
  for (const auto& window : windows) {
    if (!window || !window->panel().isVisible()) continue;
    std::optional<base::Rect> page = browserFrame(window.get());
    if (!page) continue;
    targets.push_back({window.get(), appKitRect(page->insetBy(-stackingMargin, -stackingMargin))});
  }
  if (targets.empty()) return 0;

  // Test runs follow only the browser they start themselves.
  static const std::set<std::string> testBrowsers{std::string(platform::identity::chromeForTesting)};
  const std::set<std::string>& owners = testing() ? testBrowsers : browsers();

  std::vector<platform::WindowInfo> list = windowSystem_.windowList();
  // Front to back, as the screen shows them: off-screen windows stand nowhere.
  std::erase_if(list, [](const platform::WindowInfo& entry) { return !entry.onScreen; });
  std::map<platform::WindowId, std::size_t> position;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id != 0) position.emplace(list[i].id, i);
  }

  int ordered = 0;
  for (std::size_t i = 0; i < list.size() && !targets.empty(); ++i) {
    const platform::WindowInfo& entry = list[i];
    if (entry.ours || !owners.contains(entry.application) || !usable(entry)) continue;
    auto target = std::ranges::find_if(targets, [&](const Target& t) { return t.area.contains(entry.frame); });
    if (target == targets.end()) continue;
    SidebarWindow& window = *target->window;
    targets.erase(target);

    auto panelAt = position.find(window.panel().window().id());
    if (onlyIfCovered && panelAt != position.end() && panelAt->second <= i) continue;
    // A window gone since the list was read is simply not ordered.
    if (windowSystem_.orderAbove(window.panel().window(), entry.id).ok()) ++ordered;
  }
  return ordered;
}

std::optional<base::Rect> AppDelegate::frontWindowFrame(int pid) {
  if (pid <= 0 || displays().empty()) return std::nullopt;
  for (const platform::WindowInfo& entry : windowSystem_.windowList()) {
    if (entry.pid == pid && usable(entry) && entry.frame.width() > 100) return entry.frame;
  }
  return std::nullopt;
}

}  // namespace app

// What the controller follows outside the sidebar: another application
// coming to the front, the screens changing, swipes over a panel, and time
// passing (Today tabs age into the archive). Each observer holds the
// delegate weakly and lives for the run.

#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

void AppDelegate::observeFront() {
  base::WeakPtr<AppDelegate> alive = weak();
  // The sidebar follows the browser coming to the front and leaving it.
  frontRefresh_ = windowSystem_.frontApplicationChanged.connect([this, alive] {
    if (alive) refresh();
  });
  screensObserver_ = windowSystem_.screensChanged.connect([this, alive] {
    if (alive) screensDidChange();
  });
  watchSwipes();
  archiveTimer_ = loop_.every(archiveCheckInterval, [this, alive] {
    if (alive) archiveCheck();
  });
}

void AppDelegate::archiveCheck() {
  const std::int64_t hours = defaults_.intValue(archiveAfterHoursKey).value_or(0);
  if (hours <= 0) return;
  // Every window shares one set of data: one state ages them all.
  if (sidebar::SidebarState* state = activeState()) {
    state->archiveStale(static_cast<double>(hours) * 3600, loop_.clock().now());
  }
}

}  // namespace app

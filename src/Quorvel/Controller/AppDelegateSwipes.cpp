// Two fingers swiped sideways over a sidebar panel change its Space: every
// scroll event over a panel reaches the swipe before the panel's views.

#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

void AppDelegate::watchSwipes() {
  base::WeakPtr<AppDelegate> alive = weak();
  windowContext_.scrollMonitor = [this, alive](const WindowHost& host, const platform::ScrollEvent& event) {
    if (!alive) return false;
    for (const std::shared_ptr<SidebarWindow>& window : windows()) {
      if (&window->panel().host() == &host) return handleSwipe(event, *window);
    }
    return false;
  };
}

bool AppDelegate::handleSwipe(const platform::ScrollEvent& event, SidebarWindow& window) {
  return swipe_.handle(event, window.panel().frame().height(), window.state);
}

}  // namespace app

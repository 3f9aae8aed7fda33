// Screens: the refit of every sidebar window after the screens change, and
// the test-log line that lists them.

#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app {

void AppDelegate::refit() {
  recordScreens();
  // A copy: carrying out a change may add or remove windows.
  WindowList list = sidebars_.all();
  for (const auto& window : list) {
    std::optional<sidebar::SidebarWindows::Window> entry = sidebars_.model().window(window->id);
    if (!entry) continue;
    base::Rect fitted = sidebar::SidebarWindows::fit(entry->frame, screenFrames());
    std::optional<Change> refitted;
    if (!(fitted == entry->frame)) refitted = sidebars_.model().refit(window->id, fitted);
    if (refitted) {
      apply({*refitted});
    } else if (auto current = sidebars_.model().window(window->id)) {
      window->panel().setFrame(sidebar::SidebarWindows::sidebarFrame(current->frame));
    }
  }
}

void AppDelegate::recordScreens() {
  std::string list;
  for (const Display& display : screens_.all()) {
    if (!list.empty()) list += ";";
    list += std::to_string(display.id) + "@" + TestRecorder::rect(display.frame);
  }
  TestRecorder::log("screens", {{"list", list}});
}

}  // namespace app

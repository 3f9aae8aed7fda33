// The pause state told to a browser as a command. Every command leaves
// through the browser link (BrowserLink).

#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

sidebar::BridgeCommand AppDelegate::pauseCommand(sidebar::SidebarState& state) {
  using Command = sidebar::BridgeCommand;
  if (pausing_.paused()) return Command{Command::Pause{.keys = state.liveInOrder()}};

  Command::Resume resume;
  for (const std::string& key : state.live()) {
    auto owner = sidebars_.model().owner().find(key);
    SidebarWindow* shown = owner != sidebars_.model().owner().end() ? window(owner->second) : nullptr;
    if (!shown) shown = activeWindow();
    // A split pane gets its column of the window's page area, any other
    // page the whole area; a window the model does not know gives nothing.
    if (std::optional<base::Rect> frame = frameIn(key, shown)) {
      resume.bounds[key] = *frame;
      // The browser puts the page there: where it comes to rest is our
      // placement, not a move of the user's for the sidebar to follow.
      placements_.placed(key, appKitRect(*frame));
    }
  }
  std::optional<std::string> selected = state.selectedTab();
  if (selected && state.live().contains(*selected)) resume.focus = selected;
  return Command{std::move(resume)};
}

}  // namespace app

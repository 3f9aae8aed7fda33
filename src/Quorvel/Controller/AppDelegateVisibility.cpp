// Hiding and showing a sidebar by hand, and the Safari window in front, as
// the controller carries them out; the passes, fades and shortcut sets are
// PanelVisibility's.

#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app {

void AppDelegate::safariInFront(const base::Rect& frame) {
  std::optional<sidebar::SidebarWindows::Live> live;
  if (sidebar::SidebarState* state = activeState()) live = state->live();
  std::optional<Change> change =
      sidebars_.model().profileInFront(std::string(sidebar::SidebarState::safariProfile), frame, screenFrames(),
                                       live ? &*live : nullptr, now());
  if (change) {
    apply({*change});
  } else {
    setActive(window(sidebars_.model().active()));
  }
}

// --- By hand --------------------------------------------------------------------------------

void AppDelegate::toggleSidebar(SidebarWindow* given, std::string_view source) {
  SidebarWindow* target = given ? given : keyboardWindow();
  if (!target) return;
  if (!visibility_.takesToggle(source)) return;
  // Held: refreshing may carry out changes that close windows.
  std::shared_ptr<SidebarWindow> keep = held(target);

  sidebars_.model().used(target->id, now());
  setActive(target);
  TestRecorder::log("toggle", {{"window", std::to_string(target->id)}, {"source", std::string(source)}});
  target->visibility.toggle();
  target->edge.reset();
  refresh();
  placeBrowserWindows(target);
  refocusCurrentTab(*target);
}

void AppDelegate::refocusCurrentTab(SidebarWindow& window) {
  std::optional<std::string> key = window.state->selectedTab();
  if (!key || !window.state->live().contains(*key)) return;
  auto owner = sidebars_.model().owner().find(*key);
  if (owner == sidebars_.model().owner().end() || owner->second != window.id) return;
  std::optional<sidebar::Node> node = window.state->find(*key);
  if (!node || !node->url) return;
  send(sidebar::BridgeCommand{sidebar::BridgeCommand::Open{.key = *key, .url = *node->url, .bounds = frameFor(*key)}});
}

}  // namespace app

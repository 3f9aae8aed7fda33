// Hiding and showing a sidebar by hand, and the Safari window in front, as
// the controller carries them out; the shortcuts other programs hold, and
// the desktop the pages are on. The passes, fades and shortcut sets are
// PanelVisibility's.

#include <algorithm>

#include "Base/Log.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"
#include "SidebarCore/PreferenceKeys.hpp"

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

void AppDelegate::toggleSidebar(SidebarWindow* given, ToggleSource source) {
  SidebarWindow* target = given ? given : keyboardWindow();
  if (!target) return;
  if (!visibility_.takesToggle(source)) return;
  // Held: refreshing may carry out changes that close windows.
  std::shared_ptr<SidebarWindow> keep = held(target);

  sidebars_.model().used(target->id, now());
  setActive(target);
  TestRecorder::log("toggle",
                    {{"window", std::to_string(target->id)}, {"source", std::string(toggleSourceName(source))}});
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

// --- Shortcuts other programs hold, and the desktop ----------------------------------

void AppDelegate::followWindowSystem() {
  base::WeakPtr<AppDelegate> alive = weak();
  auto changed = [this, alive] {
    if (alive) takenShortcutsChanged();
  };
  visibility_.hotKeys().onTakenChanged = changed;
  pauseKey_.onTakenChanged = changed;
  // Our panels stand outside the window manager's desktops: they follow the
  // pages' own.
  desktopObserver_ = windowSystem_.desktopChanged.connect([this, alive] {
    if (alive) visibility_.followDesktop();
  });
  // Which page has the focus, as the window manager says: the shortcuts
  // follow it at once, whatever the browser reports and when.
  activeObserver_ = windowSystem_.activeWindowChanged.connect([this, alive] {
    if (!alive) return;
    visibility_.followActiveWindow();
    keepKeyboardFromBrowser();
    events_->activeWindowChanged();
  });
  // The window active at start, once the sidebars stand.
  loop_.post([this, alive] {
    if (alive && windowSystem_.activeWindow()) visibility_.followActiveWindow();
  });
  // A page window moved onto or off its page area while it is active.
  othersObserver_ = windowSystem_.othersRestacked.connect([this, alive] {
    if (!alive || !windowSystem_.activeWindow()) return;
    std::optional<platform::Application> front = windowSystem_.frontApplication();
    if (front && browsers().contains(front->identity)) visibility_.followActiveWindow();
  });
}

void AppDelegate::takenShortcutsChanged() {
  std::set<std::string> taken = pauseKey_.taken();
  taken.insert(visibility_.hotKeys().taken().begin(), visibility_.hotKeys().taken().end());
  if (!takenShortcuts_.set(taken)) return;
  tellTakenShortcuts();
}

void AppDelegate::tellTakenShortcuts() {
  // Not over the welcome flow: told as it finishes.
  if (!defaults_.boolValue(sidebar::preference::onboardingDone).value_or(false)) return;
  // Each is told once, whatever run first finds it held.
  std::vector<std::string> told = defaults_.stringArrayValue(toldTakenShortcutsKey).value_or(std::vector<std::string>{});
  std::vector<std::string> fresh;
  for (const std::string& label : takenShortcuts_.get()) {
    if (std::ranges::find(told, label) == told.end()) fresh.push_back(label);
  }
  if (fresh.empty()) return;
  told.insert(told.end(), fresh.begin(), fresh.end());
  defaults_.set(toldTakenShortcutsKey, told);
  tellTaken(fresh);
}

void AppDelegate::tellTaken(const std::vector<std::string>& labels) {
  std::string list;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) list += i + 1 == labels.size() ? " and " : ", ";
    list += labels[i];
  }
  base::logLine("another program holds " + list + ": those shortcuts do nothing in Quorvel");
  // Told once the pass that found them is over, over the sidebar in use.
  base::WeakPtr<AppDelegate> alive = weak();
  const bool one = labels.size() == 1;
  loop_.post([this, alive, list, one] {
    if (!alive) return;
    SidebarWindow* window = activeWindow();
    if (!window) return;
    window->panel().host().host().present(ui::Alert{
        .title = one ? "A shortcut is taken by another program" : "Some shortcuts are taken by another program",
        .message = list + (one ? " does" : " do") +
                   " nothing in Quorvel while another program, often the desktop's window manager, holds " +
                   (one ? "it" : "them") + ". Settings \u203a Shortcuts marks the keys that are taken, and the menus show them struck through.",
        .buttons = {ui::AlertButton::normal("OK")},
    });
  });
}

}  // namespace app

// The window arrangement ("sidebarWindows"), lookups of sidebar windows,
// activation, and opening and closing sidebar windows.

#include <algorithm>

#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/SavedSidebars.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app {

// --- The arrangement ---------------------------------------------------------

void AppDelegate::saveLayout() {
  if (windows_.empty()) return;
  SavedSidebars saved;
  for (const auto& window : windows_) {
    std::optional<sidebar::SidebarWindows::Window> entry = model_.window(window->id);
    if (!entry) continue;
    SavedSidebars::Window record{.profile = window->profile, .frame = entry->frame, .pages = model_.pages(window->id)};
    if (const sidebar::Space* space = window->state->space()) record.space = space->id;
    record.tab = window->state->selectedTab();
    saved.windows.push_back(std::move(record));
  }
  base::Result<std::string> bytes = saved.encode();
  if (bytes.ok()) defaults_.setData(sidebarWindowsKey, bytes.value());
}

void AppDelegate::restoreSidebars(const std::shared_ptr<sidebar::SidebarState>& primary) {
  std::vector<SavedSidebars::Window> saved;
  if (std::optional<std::string> bytes = defaults_.dataValue(sidebarWindowsKey)) {
    if (base::Result<SavedSidebars> decoded = SavedSidebars::decode(*bytes); decoded.ok()) {
      saved = std::move(decoded).value().windows;
    }
  }
  const Headless headlessPanels = headless() ? Headless::yes : Headless::no;

  for (const SavedSidebars::Window& record : saved) {
    base::Rect frame = sidebar::SidebarWindows::fit(record.frame, screenFrames());
    Change opened = model_.open(record.profile, frame);
    WindowID id = opened.as<Change::Opened>()->id;
    std::shared_ptr<sidebar::SidebarState> state =
        windows_.empty() ? primary : std::make_shared<sidebar::SidebarState>(primary->sharedData(), 0);
    state->showProfile(record.profile);
    if (record.space) {
      const auto& spaces = state->layout().spaces;
      auto found = std::ranges::find_if(spaces, [&](const sidebar::Space& space) {
        return space.id == *record.space && space.profile == record.profile;
      });
      if (found != spaces.end()) state->selectSpaceAt(static_cast<int>(found - spaces.begin()));
    }
    if (record.tab && state->find(*record.tab)) state->setSelectedTab(*record.tab);
    for (const std::string& key : record.pages.value_or(std::vector<std::string>{})) model_.show(key, id);
    addWindow(std::make_shared<SidebarWindow>(id, record.profile, state, windowContext_, headlessPanels));
  }

  if (windows_.empty()) {
    std::vector<base::Rect> screens = screenFrames();
    if (!screens.empty()) {
      std::string profile = primary->currentProfile();
      Change opened = model_.open(profile, sidebar::SidebarWindows::fullPage(screens.front()));
      WindowID id = opened.as<Change::Opened>()->id;
      addWindow(std::make_shared<SidebarWindow>(id, profile, primary, windowContext_, headlessPanels));
    }
  }

  setActive(windows_.empty() ? nullptr : windows_.back().get());
  for (const auto& window : windows_) {
    if (auto entry = model_.window(window->id)) {
      window->panel().setFrame(sidebar::SidebarWindows::sidebarFrame(entry->frame));
    }
  }
}

void AppDelegate::addWindow(std::shared_ptr<SidebarWindow> window) {
  window->visibility.paused = paused_;
  windows_.push_back(window);
  wire(*window);
  current_.setCount(static_cast<int>(windows_.size()));
}

// --- Lookups --------------------------------------------------------------------

SidebarWindow* AppDelegate::window(std::optional<WindowID> id) const {
  if (!id) return nullptr;
  for (const auto& window : windows_) {
    if (window->id == *id) return window.get();
  }
  return nullptr;
}

SidebarWindow* AppDelegate::activeWindow() const {
  if (SidebarWindow* active = window(model_.active())) return active;
  return windows_.empty() ? nullptr : windows_.back().get();
}

sidebar::SidebarState* AppDelegate::activeState() const {
  if (SidebarWindow* active = activeWindow()) return active->state.get();
  return keeper_.made().get();
}

SidebarWindow* AppDelegate::windowOwning(const std::string& key) const {
  auto owner = model_.owner().find(key);
  if (owner != model_.owner().end()) {
    if (SidebarWindow* found = window(owner->second)) return found;
  }
  return activeWindow();
}

SidebarWindow* AppDelegate::keyboardWindow() const {
  if (focusedPage_) {
    auto owner = model_.owner().find(*focusedPage_);
    if (owner != model_.owner().end()) {
      if (SidebarWindow* found = window(owner->second)) return found;
    }
  }
  for (const auto& window : windows_) {
    if (window->panel().isKey()) return window.get();
  }
  return activeWindow();
}

void AppDelegate::setActive(SidebarWindow* window) {
  if (!window) return;
  if (model_.active() == window->id && current_.state() == window->state) return;
  model_.activate(window->id);
  current_.setState(window->state);
  current_.setCount(static_cast<int>(windows_.size()));
  TestRecorder::log("active", {{"window", std::to_string(window->id)},
                               {"profile", TestRecorder::hash(window->profile)}});
  saveLayout();
}

sidebar::EdgeTrigger AppDelegate::edge() const {
  if (SidebarWindow* active = activeWindow()) return active->edge;
  return sidebar::EdgeTrigger(sidebar::SidebarWindows::sidebarWidth);
}

void AppDelegate::setEdge(const sidebar::EdgeTrigger& trigger) {
  if (SidebarWindow* active = activeWindow()) active->edge = trigger;
}

// --- Opening and closing --------------------------------------------------------

void AppDelegate::newSidebarWindow() {
  SidebarWindow* active = activeWindow();
  if (!active) {
    windowSystem_.beep();
    return;
  }
  std::optional<Change> opened = model_.newWindow(active->id, screenFrames());
  if (!opened) {
    windowSystem_.beep();
    return;
  }
  apply({*opened});
}

void AppDelegate::closeSidebarWindow(SidebarWindow* given) {
  SidebarWindow* target = given ? given : activeWindow();
  if (!target) return;
  if (windows_.size() > 1) {
    if (std::optional<Change> closed = model_.close(target->id)) apply({*closed});
    return;
  }
  // The last window is never removed: it is hidden until reopened.
  target->visibility.close();
  target->edge.reset();
  refresh();
  placeBrowserWindows(nullptr);
}

}  // namespace app

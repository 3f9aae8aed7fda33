// The window arrangement ("sidebarWindows"), lookups of sidebar windows,
// activation, and opening and closing sidebar windows.

#include <algorithm>

#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/SavedSidebars.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app {

// --- The arrangement ---------------------------------------------------------

void AppDelegate::saveLayout() {
  if (sidebars_.all().empty()) return;
  SavedSidebars saved;
  for (const auto& window : sidebars_.all()) {
    std::optional<sidebar::SidebarWindows::Window> entry = sidebars_.model().window(window->id);
    if (!entry) continue;
    SavedSidebars::Window record{
        .profile = window->profile, .frame = entry->frame, .pages = sidebars_.model().pages(window->id)};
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
    Change opened = sidebars_.model().open(record.profile, frame);
    WindowID id = opened.as<Change::Opened>()->id;
    std::shared_ptr<sidebar::SidebarState> state =
        sidebars_.all().empty() ? primary : std::make_shared<sidebar::SidebarState>(primary->sharedData(), 0);
    state->showProfile(record.profile);
    if (record.space) {
      const auto& spaces = state->layout().spaces;
      auto found = std::ranges::find_if(spaces, [&](const sidebar::Space& space) {
        return space.id == *record.space && space.profile == record.profile;
      });
      if (found != spaces.end()) state->selectSpaceAt(static_cast<int>(found - spaces.begin()));
    }
    if (record.tab && state->find(*record.tab)) state->setSelectedTab(*record.tab);
    for (const std::string& key : record.pages.value_or(std::vector<std::string>{})) sidebars_.model().show(key, id);
    addWindow(std::make_shared<SidebarWindow>(id, record.profile, state, windowContext_, headlessPanels));
  }

  if (sidebars_.all().empty()) {
    std::vector<base::Rect> screens = screenFrames();
    if (!screens.empty()) {
      std::string profile = primary->currentProfile();
      Change opened = sidebars_.model().open(profile, sidebar::SidebarWindows::fullPage(screens.front()));
      WindowID id = opened.as<Change::Opened>()->id;
      addWindow(std::make_shared<SidebarWindow>(id, profile, primary, windowContext_, headlessPanels));
    }
  }

  setActive(sidebars_.all().empty() ? nullptr : sidebars_.all().back().get());
  for (const auto& window : sidebars_.all()) {
    if (auto entry = sidebars_.model().window(window->id)) {
      window->panel().setFrame(sidebar::SidebarWindows::sidebarFrame(entry->frame));
    }
  }
}

void AppDelegate::addWindow(std::shared_ptr<SidebarWindow> window) {
  window->visibility.paused = pausing_.paused();
  sidebars_.add(window);
  wire(*window);
  sidebars_.countChanged();
}

// --- Lookups --------------------------------------------------------------------

sidebar::SidebarState* AppDelegate::activeState() const {
  if (SidebarWindow* active = activeWindow()) return active->state.get();
  return keeper_.made().get();
}

void AppDelegate::setActive(SidebarWindow* window) {
  if (!window || !sidebars_.activate(*window)) return;
  TestRecorder::log("active", {{"window", std::to_string(window->id)},
                               {"profile", TestRecorder::hash(window->profile)}});
  // Written with the state by the debounced save: a browser reports moves
  // many times a second, and each write syncs the preferences file.
  scheduleSave();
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
  std::optional<Change> opened = sidebars_.model().newWindow(active->id, screenFrames());
  if (!opened) {
    windowSystem_.beep();
    return;
  }
  apply({*opened});
}

void AppDelegate::closeSidebarWindow(SidebarWindow* given) {
  SidebarWindow* target = given ? given : activeWindow();
  if (!target) return;
  // The Library showing for this window goes with it, rather than stay over
  // a page no window shows.
  if (target->state->libraryOpen()) target->state->setLibraryOpen(false);
  if (sidebars_.all().size() > 1) {
    if (std::optional<Change> closed = sidebars_.model().close(target->id)) apply({*closed});
    return;
  }
  // The last window is never removed: it is hidden until reopened.
  target->visibility.close();
  target->edge.reset();
  refresh();
  placeBrowserWindows(nullptr);
}

}  // namespace app

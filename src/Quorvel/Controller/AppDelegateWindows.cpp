// The window arrangement ("sidebarWindows"), lookups of sidebar windows,
// activation, and opening and closing sidebar windows.

#include <algorithm>

#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/SavedSidebars.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"

namespace app {

// --- The arrangement ---------------------------------------------------------

namespace {

// A page area never off the work area, whatever the drag: moved back onto
// the screen it is most on, the panel's strip free at its left, its size
// kept where it fits there.
base::Rect keptOnScreen(const base::Rect& area, const std::vector<base::Rect>& screens) {
  std::optional<std::size_t> index = sidebar::SidebarWindows::screen(area, screens);
  if (!index && !screens.empty()) index = 0;
  if (!index) return area;
  const base::Rect& screen = screens[*index];
  const double left = screen.minX() + sidebar::SidebarWindows::sidebarWidth + sidebar::SidebarWindows::gap;
  if (area.width() > screen.maxX() - left || area.height() > screen.height()) {
    return sidebar::SidebarWindows::fit(area, screens);
  }
  const double x = std::clamp(area.minX(), left, screen.maxX() - area.width());
  const double y = std::clamp(area.minY(), screen.minY(), screen.maxY() - area.height());
  return base::Rect{x, y, area.width(), area.height()};
}

// The profile a saved window opens on: its own, unless no Space is left in
// it and the Space it showed now stands in another. The welcome flow hands
// the Spaces of a fresh sidebar's placeholder profile to the browser profile
// picked first; the window that showed them follows them there, rather than
// open on a placeholder made anew, with none of the user's Spaces.
std::string restoredProfile(const sidebar::ArcLayout& layout, const SavedSidebars::Window& record) {
  const auto& spaces = layout.spaces;
  if (!record.space || std::ranges::any_of(spaces, [&](const sidebar::Space& s) { return s.profile == record.profile; }))
    return record.profile;
  auto shown = std::ranges::find(spaces, *record.space, &sidebar::Space::id);
  return shown != spaces.end() ? shown->profile : record.profile;
}

}  // namespace

void AppDelegate::wirePlacements() {
  base::WeakPtr<AppDelegate> alive = weak();
  placements_.pane = [this, alive](const std::string& key) -> std::optional<PagePlacements::Pane> {
    if (!alive) return std::nullopt;
    SidebarWindow* owner = window(sidebars_.ownerOf(key));
    if (!owner) return std::nullopt;
    std::optional<std::vector<sidebar::Node>> peers = owner->state->splitPeers(key);
    if (!peers || peers->size() < 2) return std::nullopt;
    std::optional<base::Rect> column = frameIn(key, owner);
    std::optional<base::Rect> area = pageAreaOf(*owner);
    if (!column || !area) return std::nullopt;
    return PagePlacements::Pane{.column = appKitRect(*column), .area = *area};
  };
  // After the report is handled: placing the panes records placements of
  // their own, which the report in hand must not meet.
  placements_.moveArrangement = [this, alive](const std::string& key, const base::Rect& area) {
    if (!alive) return;
    loop_.post([this, alive, key, area] {
      if (!alive) return;
      SidebarWindow* owner = window(sidebars_.ownerOf(key));
      if (!owner) return;
      if (std::optional<Change> change = sidebars_.model().refit(owner->id, keptOnScreen(area, screenFrames()))) apply({*change});
      placeBrowserWindows(owner);
    });
  };
}

void AppDelegate::saveLayout() {
  if (sidebars_.all().empty()) return;
  SavedSidebars saved;
  for (const auto& window : sidebars_.all()) {
    std::optional<sidebar::SidebarWindows::Window> entry = sidebars_.model().window(window->id);
    if (!entry) continue;
    SavedSidebars::Window record{
        .profile = window->profile,
        .frame = entry->frame,
        .pages = SavedSidebars::keptPages(sidebars_.model().pages(window->id), window->state->live(),
                                          restoredPages_)};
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
    const std::string profile = restoredProfile(primary->layout(), record);
    base::Rect frame = sidebar::SidebarWindows::fit(record.frame, screenFrames());
    Change opened = sidebars_.model().open(profile, frame);
    WindowID id = opened.as<Change::Opened>()->id;
    std::shared_ptr<sidebar::SidebarState> state =
        sidebars_.all().empty() ? primary : std::make_shared<sidebar::SidebarState>(primary->sharedData(), 0);
    state->showProfile(profile);
    if (record.space) {
      const auto& spaces = state->layout().spaces;
      auto found = std::ranges::find_if(spaces, [&](const sidebar::Space& space) {
        return space.id == *record.space && space.profile == profile;
      });
      if (found != spaces.end()) state->selectSpaceAt(static_cast<int>(found - spaces.begin()));
    }
    if (record.tab && state->find(*record.tab)) state->setSelectedTab(*record.tab);
    for (const std::string& key : record.pages.value_or(std::vector<std::string>{})) {
      sidebars_.model().show(key, id);
      restoredPages_.insert(key);
    }
    addWindow(std::make_shared<SidebarWindow>(id, profile, state, windowContext_, headlessPanels));
  }

  if (sidebars_.all().empty()) {
    std::vector<base::Rect> screens = screenFrames();
    if (!screens.empty()) {
      std::string profile = primary->currentProfile();
      Change opened = sidebars_.model().open(profile, sidebar::SidebarWindows::fullPage(screens.front()));
      WindowID id = opened.as<Change::Opened>()->id;
      sidebars_.openedOverWholeArea(id);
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
  showLibrary(*target->state, LibraryRequest::close);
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

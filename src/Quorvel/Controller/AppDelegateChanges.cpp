// Carrying out the window model's changes on the real panels and browser
// windows, and settling after browser windows moved.

#include <algorithm>

#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"
#include "SidebarCore/NodeTree.hpp"

namespace app {

namespace {

std::string withoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

}  // namespace

void AppDelegate::apply(const std::vector<Change>& changes, const std::optional<std::string>&) {
  if (changes.empty()) return;
  for (const Change& change : changes) {
    TestRecorder::log("windows", {{"change", withoutBlanks(change.description())}});
    applyOne(change);
  }
  sidebars_.countChanged();
  setActive(window(sidebars_.model().active()));
  // Written with the state by the debounced save: a browser reports moves
  // many times a second, and each write syncs the preferences file.
  scheduleSave();
  refresh();
}

void AppDelegate::applyOne(const Change& change) {
  if (const auto* opened = change.as<Change::Opened>()) {
    applyOpened(*opened);
  } else if (const auto* followed = change.as<Change::Followed>()) {
    SidebarWindow* target = window(followed->id);
    if (!target) return;
    if (auto entry = sidebars_.model().window(target->id)) {
      target->panel().setFrame(sidebar::SidebarWindows::sidebarFrame(entry->frame));
    }
  } else if (const auto* fitted = change.as<Change::Fitted>()) {
    SidebarWindow* target = window(fitted->id);
    if (!target) return;
    if (auto entry = sidebars_.model().window(target->id)) {
      target->panel().setFrame(sidebar::SidebarWindows::sidebarFrame(entry->frame));
    }
    placeBrowserWindows(target);
    for (const auto& window : sidebars_.all()) {
      if (window.get() == target) restack({window}, Reorder::always, std::nullopt);
    }
  } else if (const auto* joined = change.as<Change::Joined>()) {
    applyJoined(*joined);
  } else if (const auto* closed = change.as<Change::Closed>()) {
    applyClosed(*closed);
  }
}

void AppDelegate::applyOpened(const Change::Opened& change) {
  SidebarWindow* source = nullptr;
  for (const auto& window : sidebars_.all()) {
    if (window->profile == change.profile) source = window.get();
  }
  std::shared_ptr<sidebar::SidebarData> data;
  if (source) {
    data = source->state->sharedData();
  } else if (SidebarWindow* active = activeWindow()) {
    data = active->state->sharedData();
  } else if (keeper_.made()) {
    data = keeper_.made()->sharedData();
  }
  if (!data) return;
  auto state = std::make_shared<sidebar::SidebarState>(data, source ? source->state->spaceIndex() : 0);
  state->showProfile(change.profile);
  auto made = std::make_shared<SidebarWindow>(change.id, change.profile, state, windowContext_,
                                              headless() ? Headless::yes : Headless::no);
  addWindow(made);
  if (auto entry = sidebars_.model().window(change.id)) {
    made->panel().setFrame(sidebar::SidebarWindows::sidebarFrame(entry->frame));
  }
  if (!pausing_.paused()) slideIn(*made);
}

void AppDelegate::applyJoined(const Change::Joined& change) {
  SidebarWindow* target = window(change.id);
  if (!target) return;
  for (const auto& other : sidebars_.all()) {
    if (other.get() != target) other->state->fallBack(change.key, ownedBy(other->id));
  }
  if (target->state->find(change.key)) target->state->setSelectedTab(change.key);
  place(change.key);
}

void AppDelegate::applyClosed(const Change::Closed& change) {
  // Held here, so that the window outlives its removal from the list.
  std::shared_ptr<SidebarWindow> closing = sidebars_.remove(change.id);
  if (!closing) return;

  if (change.into) {
    if (SidebarWindow* receiver = window(*change.into)) {
      placeBrowserWindows(receiver);
      return;
    }
  }
  // Pages left without a window are closed in their browser, unless they
  // are favorites. A copy of the live set: unloading changes it.
  sidebar::SidebarState& state = *closing->state;
  std::set<std::string> live = state.live();
  for (const std::string& key : live) {
    if (sidebars_.model().owner().contains(key) || !state.find(key)) continue;
    bool inProfileSpace = std::ranges::any_of(state.layout().spaces, [&](const sidebar::Space& space) {
      return space.profile == closing->profile &&
             (sidebar::tree::contains(space.pinned, key) || sidebar::tree::contains(space.today, key));
    });
    if (inProfileSpace) state.unload(key);
  }
}

// --- Settling ---------------------------------------------------------------------

void AppDelegate::settle() {
  if (settling_.screensChangedRecently()) {
    // The refit after the screen change puts the windows right.
    sidebars_.model().dropMoves();
  } else {
    sidebar::SidebarState* state = activeState();
    std::optional<sidebar::SidebarWindows::Live> live;
    if (state) live = state->live();
    apply(sidebars_.model().settle(now(), screenFrames(), live ? &*live : nullptr));
  }
  restack(sidebars_.all(), Reorder::ifCovered, std::nullopt);
}

}  // namespace app

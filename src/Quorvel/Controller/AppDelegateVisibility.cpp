// Whether each panel is on screen: the one recomputation (refresh), the
// fades in and out, the screen-edge reveal of a hidden sidebar, hiding and
// showing a sidebar by hand, and the choice of the shortcut set.

#include <algorithm>

#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"
#include "UI/Animation.hpp"

namespace app {

namespace {

std::string fadeKey(AppDelegate::WindowID id) { return "panel-alpha-" + std::to_string(id); }

}  // namespace

// --- refresh ---------------------------------------------------------------------

void AppDelegate::refresh() {
  if (refreshing_) {
    refreshAgain_ = true;
    return;
  }
  refreshing_ = true;
  // Safari's front window is handled once per call: carrying out the change
  // it brings refreshes again, which must not pick the same window anew.
  std::vector<base::Rect> safariFramesHandled;
  do {
    refreshAgain_ = false;
    refreshOnce(safariFramesHandled);
  } while (refreshAgain_);
  refreshing_ = false;
}

void AppDelegate::refreshOnce(std::vector<base::Rect>& safariFramesHandled) {
  if (!activeWindow()) return;
  std::optional<platform::Application> front = windowSystem_.frontApplication();

  if (front && front->identity == SafariApp::bundleIdentifier && !paused_) {
    std::optional<base::Rect> frame = frontWindowFrame(front->pid);
    if (frame && std::ranges::find(safariFramesHandled, *frame) == safariFramesHandled.end()) {
      safariFramesHandled.push_back(*frame);
      std::optional<sidebar::SidebarWindows::Live> live;
      if (sidebar::SidebarState* state = activeState()) live = state->live();
      std::optional<Change> change = model_.profileInFront(std::string(sidebar::SidebarState::safariProfile), frame,
                                                           screenFrames(), live ? &*live : nullptr, now());
      if (change) {
        apply({*change});
      } else {
        setActive(window(model_.active()));
      }
    }
  }

  // A copy: showing and hiding never changes the list, but keep the windows
  // alive whatever a hook does.
  WindowList list = windows_;
  for (const auto& window : list) {
    const sidebar::Space* space = window->state->space();
    std::string shows = TestRecorder::hash(space ? space->profile : std::string("Default")) + "/" +
                        TestRecorder::hash(space ? std::optional<std::string>(space->id) : std::nullopt);
    if (recorded_[window->id] != shows) {
      recorded_[window->id] = shows;
      TestRecorder::log("shows", {{"window", std::to_string(window->id)}, {"profile/space", shows}});
    }

    window->visibility.paused = paused_;
    // Nothing here tells one browser from another, so a sidebar is docked
    // whenever it is neither hidden, closed, paused nor beside a minimised
    // page, in both modes.
    window->visibility.browserInFront = true;
    if (window->visibility.shown() != onScreen(*window)) {
      if (window->visibility.shown()) {
        slideIn(*window);
      } else {
        slideOut(*window);
      }
    }

    window->edgeTimer.cancel();
    if (!window->visibility.docked() && !window->visibility.closed && !paused_) {
      std::weak_ptr<bool> alive = token();
      std::weak_ptr<SidebarWindow> weak = window;
      window->edgeTimer = loop_.every(edgePollInterval, [this, alive, weak] {
        std::shared_ptr<SidebarWindow> polled = weak.lock();
        if (!alive.expired() && polled) checkEdge(*polled);
      });
    }
  }

  registerHotKeys(front);
}

// --- The shortcut set ----------------------------------------------------------------

AppDelegate::HotKeySet AppDelegate::chooseHotKeys(const HotKeyFacts& facts) {
  bool inBrowser = facts.front && browsers().contains(*facts.front);
  if (!facts.paused && (facts.panelIsKey || ((inBrowser || facts.headless) && facts.browserWindowFocused))) {
    return HotKeySet::sidebar;
  }
  if (facts.front == SafariApp::bundleIdentifier) return HotKeySet::newTab;
  return HotKeySet::none;
}

void AppDelegate::registerHotKeys(const std::optional<platform::Application>& front) {
  HotKeyFacts facts{.paused = paused_, .headless = headless()};
  if (front) facts.front = front->identity;
  for (const auto& window : windows_) {
    facts.panelIsKey = facts.panelIsKey || window->panel().isKey();
    facts.browserWindowFocused = facts.browserWindowFocused || window->state->ourWindowFocused();
  }
  HotKeySet set = chooseHotKeys(facts);

  SidebarWindow* target = keyboardWindow();
  if (!target) return;
  if (set == hotKeySet() && hotKeyState_.lock() == target->state) return;
  hotKeyMode_ = static_cast<int>(set);
  hotKeyState_ = target->state;

  if (headless()) return;
  switch (set) {
    case HotKeySet::newTab: {
      std::weak_ptr<bool> alive = token();
      hotKeys_.enable({HotKeys::Key{platform::KeyChord{platform::Key::t, platform::Modifiers::control()}, [this, alive] {
                                      if (!alive.expired()) showCommandBar(false);
                                    }}});
      break;
    }
    case HotKeySet::sidebar:
      hotKeys_.enable(shortcuts(target->state));
      break;
    case HotKeySet::none:
      hotKeys_.disable();
      break;
  }
}

// --- The edge reveal -------------------------------------------------------------------

void AppDelegate::checkEdge(SidebarWindow& window) {
  std::optional<sidebar::SidebarWindows::Window> entry = model_.window(window.id);
  if (!entry) return;
  const base::Rect& page = entry->frame;
  base::Point pointer = windowSystem_.pointerLocation();
  std::vector<base::Rect> screens;
  for (const Display& display : displays()) screens.push_back(display.frame);
  double edgeX = page.minX() - sidebar::SidebarWindows::sidebarWidth - sidebar::SidebarWindows::gap;
  std::optional<base::Rect> screen;
  if (auto index = sidebar::SidebarWindows::screen(page, screens)) screen = screens[*index];

  double x = sidebar::EdgeTrigger::mouseX(pointer, edgeX, page, screen);
  bool revealed = window.edge.update(x, edgeX, now());
  if (revealed == window.visibility.edgeReveal) return;
  window.visibility.edgeReveal = revealed;
  if (window.visibility.shown() == onScreen(window)) return;
  if (window.visibility.shown()) {
    slideIn(window);
  } else {
    slideOut(window);
  }
}

// --- Fading in and out ---------------------------------------------------------------------

bool AppDelegate::onScreen(const SidebarWindow& window) const {
  // A panel on its way out counts as gone already, so that showing it again
  // brings it back instead of leaving it transparent.
  return window.panel().isVisible() && !fadingOut_.contains(window.id);
}

void AppDelegate::fade(SidebarWindow& window, double to, double duration, std::function<void()> finished) {
  fades_.setReduceMotion(windowContext_.reduceMotion == ReduceMotion::yes);
  std::weak_ptr<SidebarWindow> weak = held(&window);
  platform::Window* panel = &window.panel().window();
  fades_.animate(
      fadeKey(window.id), panel->alpha(), to, ui::Animation::linear(duration),
      [weak, panel](double alpha) {
        if (!weak.expired()) panel->setAlpha(alpha);
      },
      nullptr, std::move(finished));
}

void AppDelegate::slideIn(SidebarWindow& window) {
  std::optional<sidebar::SidebarWindows::Window> entry = model_.window(window.id);
  if (!entry) return;
  SidebarPanel& panel = window.panel();
  panel.setFrame(sidebar::SidebarWindows::sidebarFrame(entry->frame));
  // A panel still fading out comes back from where it stands.
  if (!panel.isVisible()) panel.window().setAlpha(0);
  fadingOut_.erase(window.id);
  fades_.cancel(fadeKey(window.id));
  panel.orderFront();
  if (std::shared_ptr<SidebarWindow> shared = held(&window)) restack({shared}, false, std::nullopt);
  // A headless panel is never seen.
  fade(window, headless() ? 0 : 1, fadeInDuration, nullptr);
}

void AppDelegate::slideOut(SidebarWindow& window) {
  fadingOut_.insert(window.id);
  std::weak_ptr<bool> alive = token();
  std::weak_ptr<SidebarWindow> weak = held(&window);
  WindowID id = window.id;
  fade(window, 0, fadeOutDuration, [this, alive, weak, id] {
    if (alive.expired()) return;
    fadingOut_.erase(id);
    std::shared_ptr<SidebarWindow> faded = weak.lock();
    // A reveal during the fade keeps the panel.
    if (faded && !faded->visibility.shown()) faded->panel().orderOut();
  });
}

// --- By hand --------------------------------------------------------------------------------

void AppDelegate::toggleSidebar(SidebarWindow* given, std::string_view source) {
  SidebarWindow* target = given ? given : keyboardWindow();
  if (!target) return;
  if (lastToggle_ && lastToggle_->source != source && now() - lastToggle_->at < toggleDebounce) return;
  lastToggle_ = LastToggle{std::string(source), now()};
  // Held: refreshing may carry out changes that close windows.
  std::shared_ptr<SidebarWindow> keep = held(target);

  model_.used(target->id, now());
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
  auto owner = model_.owner().find(*key);
  if (owner == model_.owner().end() || owner->second != window.id) return;
  std::optional<sidebar::Node> node = window.state->find(*key);
  if (!node || !node->url) return;
  send(sidebar::BridgeCommand{sidebar::BridgeCommand::Open{.key = *key, .url = *node->url, .bounds = frameFor(*key)}});
}

}  // namespace app

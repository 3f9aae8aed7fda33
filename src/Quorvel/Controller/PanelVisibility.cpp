/*
 * Works out for each sidebar window whether its panel should show, and moves the screen toward
 * that with fades, edge polls and registered shortcuts. The desktop and active-window handlers
 * first store what they learn (otherDesktop, activePage_, activeKnown_) and then call refresh(),
 * which compares each window's wanted state with onScreen() and calls slideIn or slideOut where
 * they differ. The same pass ends in registerHotKeys, which gathers facts, lets chooseHotKeys pick
 * a set and lets holdsSidebarSet delay its loss. Edge polls run between passes and start the
 * slides directly. Timer and animation callbacks hold weak handles, since windows or this object
 * may be gone when they run.
 */
#include "Quorvel/Controller/PanelVisibility.hpp"

#include <algorithm>

#include "Quorvel/Browsers/SafariApp.hpp"
#include "Quorvel/CommandBar/CommandBar.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Controller/BrowserLink.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"
#include "UI/Animation.hpp"

namespace app {

namespace {

// The window number makes the key unique per panel, so slideIn cancels exactly the animation that
// fade started for the same window.
std::string fadeKey(sidebar::SidebarWindows::WindowID id) { return "panel-alpha-" + std::to_string(id); }

}  // namespace

PanelVisibility::PanelVisibility(platform::WindowSystem& system, base::RunLoop& loop, const Screens& screens,
                                 PanelStacker& stacker, WindowContext& context, bool headless, Sidebars sidebars)
    : system_(system),
      loop_(loop),
      screens_(screens),
      stacker_(stacker),
      context_(context),
      headless_(headless),
      sidebars_(std::move(sidebars)) {}

// Finds the shared owner of a window known only by reference, comparing addresses. A window absent
// from the open list gives null; the weak handles made from that are expired, and the callbacks
// holding them then leave the panel alone.
std::shared_ptr<SidebarWindow> PanelVisibility::held(const SidebarWindow& window) const {
  for (const auto& entry : sidebars_.open()) {
    if (entry.get() == &window) return entry;
  }
  return nullptr;
}

// --- refresh ---------------------------------------------------------------------

void PanelVisibility::refresh() {
  // A nested call returns before its pass has run, so its caller cannot count on updated
  // visibility yet.
  if (refreshing_) {
    refreshAgain_ = true;
    return;
  }
  refreshing_ = true;
  // Safari's front window is handled once per call: carrying out the change
  // it brings refreshes again, which must not pick the same window anew.
  std::vector<base::Rect> safariFramesHandled;
  do {
    // Cleared before the pass rather than after it, so that a request made during the pass
    // survives until the loop tests it.
    refreshAgain_ = false;
    refreshOnce(safariFramesHandled);
  } while (refreshAgain_);
  refreshing_ = false;
}

void PanelVisibility::refreshOnce(std::vector<base::Rect>& safariFramesHandled) {
  // Without an active window the whole pass is skipped, shortcuts included.
  if (!sidebars_.active()) return;
  std::optional<platform::Application> front = system_.frontApplication();
  const bool paused = sidebars_.paused();

  if (front && front->identity == SafariApp::bundleIdentifier && !paused) {
    std::optional<base::Rect> frame = stacker_.frontWindowFrame(front->pid);
    // Frames are compared for exact equality, so a Safari window that moved between two passes of
    // one call counts as a new one. The frame is stored before the hook runs.
    if (frame && std::ranges::find(safariFramesHandled, *frame) == safariFramesHandled.end()) {
      safariFramesHandled.push_back(*frame);
      sidebars_.safariInFront(*frame);
    }
  }

  // A copy: showing and hiding never changes the list, but keep the windows
  // alive whatever a hook does.
  WindowList list = sidebars_.open();
  for (const auto& window : list) {
    const sidebar::Space* space = window->state->space();
    std::string shows = TestRecorder::hash(space ? space->profile : std::string("Default")) + "/" +
                        TestRecorder::hash(space ? std::optional<std::string>(space->id) : std::nullopt);
    // A window seen for the first time gets an empty entry here, which never equals a text holding
    // a slash, so its first pass is logged.
    if (recorded_[window->id] != shows) {
      recorded_[window->id] = shows;
      TestRecorder::log("shows", {{"window", std::to_string(window->id)}, {"profile/space", shows}});
    }

    // Asked again instead of using the value taken earlier, which predates the safariInFront call.
    window->visibility.paused = sidebars_.paused();
    // Nothing here tells one browser from another, so a sidebar is docked
    // whenever it is neither hidden, closed, paused nor beside a minimised
    // page, in both modes.
    window->visibility.browserInFront = true;
    // Only a difference starts a slide. A panel already fading out counts as off screen, so
    // repeated passes do not restart its fade.
    if (window->visibility.shown() != onScreen(*window)) {
      if (window->visibility.shown()) {
        slideIn(*window);
      } else {
        slideOut(*window);
      }
    }

    // Each pass drops the old poll and arms a new one only if still needed, so a window never has
    // two and a docked, closed or paused one has none.
    window->edgeTimer.cancel();
    if (!window->visibility.docked() && !window->visibility.closed && !window->visibility.otherDesktop &&
        !sidebars_.paused()) {
      base::WeakPtr<PanelVisibility> alive = weak_.weak();
      std::weak_ptr<SidebarWindow> weak = window;
      window->edgeTimer = loop_.every(edgePollInterval, [this, alive, weak] {
        std::shared_ptr<SidebarWindow> polled = weak.lock();
        if (alive && polled) checkEdge(*polled);
      });
    }
  }

  registerHotKeys(front);
}

// --- The desktop ------------------------------------------------------------------------

void PanelVisibility::followDesktop() {
  const std::optional<long> current = system_.currentDesktop();
  std::vector<platform::WindowInfo> list;
  // When the current desktop is unknown, the list stays empty and no page area is asked for, so
  // seen stays false and otherDesktop is cleared for each window.
  if (current) list = system_.windowList();
  for (const auto& window : sidebars_.open()) {
    bool seen = false;
    bool here = false;
    std::optional<base::Rect> area = current ? sidebars_.pageArea(*window) : std::nullopt;
    if (area) {
      const base::Rect grown = area->insetBy(-PanelStacker::stackingMargin, -PanelStacker::stackingMargin);
      for (const platform::WindowInfo& entry : list) {
        if (entry.ours || !BrowserLink::browsers().contains(entry.application) || !grown.contains(entry.frame)) continue;
        seen = true;
        // One page window here outweighs others elsewhere: with pages on desktops 1 and 2 and
        // desktop 2 current, here becomes true and the panel is not marked as away.
        here = here || !entry.desktop || entry.desktop == current;
      }
    }
    window->visibility.otherDesktop = seen && !here;
  }
  refresh();
}

// --- The shortcut set ----------------------------------------------------------------

PanelVisibility::HotKeySet PanelVisibility::chooseHotKeys(const HotKeyFacts& facts) {
  bool inBrowser = facts.front && BrowserLink::browsers().contains(*facts.front);
  // A known answer wins even when it is false: pageActive false with browserWindowFocused true
  // gives false. The reports count only when pageActive is empty.
  bool pageFocused = facts.pageActive ? *facts.pageActive
                                      : (inBrowser || facts.headless) && facts.browserWindowFocused;
  if (!facts.paused && (facts.panelIsKey || facts.commandBarHadKeyboard || pageFocused)) return HotKeySet::sidebar;
  if (facts.front == SafariApp::bundleIdentifier) return HotKeySet::newTab;
  return HotKeySet::none;
}

bool PanelVisibility::holdsSidebarSet(HotKeySet chosen, const HotKeyFacts& facts) {
  // Another program in front, or a pause, ends the set at once; so does a
  // panel giving up the keyboard (to the Library, say), since no page was
  // in front to come back.
  const bool otherInFront = facts.front && !BrowserLink::browsers().contains(*facts.front);
  // A hold applies only when a registered sidebar set, chosen for a page or command bar, would
  // give way to none. Any other case clears the clock, so the next hold gets its full time.
  if (chosen != HotKeySet::none || hotKeySet_ != HotKeySet::sidebar || !sidebarSetForPage_ || otherInFront ||
      facts.paused) {
    holdingSince_.reset();
    holdTimer_.cancel();
    return false;
  }
  // The clock starts once per hold, and later passes do not extend it. With a start at 10.0 s, a
  // pass at 10.3 still holds; the timer's pass at 10.5 or later does not, and the set is released.
  if (!holdingSince_) {
    holdingSince_ = now();
    base::WeakPtr<PanelVisibility> alive = weak_.weak();
    holdTimer_ = loop_.schedule(unplacedPageGrace, [this, alive] {
      if (alive) refresh();
    });
  }
  return now() - *holdingSince_ < unplacedPageGrace;
}

void PanelVisibility::followActiveWindow() {
  std::optional<platform::WindowId> active = system_.activeWindow();
  // A known active window that is missing from the list, or is no page window, leaves activeKnown_
  // true and activePage_ empty, which later reads as a definite no.
  activeKnown_ = active.has_value();
  if (active) commandBarHadKeyboard_ = false;
  activePage_.reset();
  if (active) {
    std::vector<platform::WindowInfo> list = system_.windowList();
    auto entry = std::ranges::find(list, *active, &platform::WindowInfo::id);
    if (entry != list.end() && !entry->ours && BrowserLink::browsers().contains(entry->application)) {
      for (const auto& window : sidebars_.open()) {
        std::optional<base::Rect> area = sidebars_.pageArea(*window);
        if (!area) continue;
        // A hidden sidebar leaves its strip to the pages.
        if (window->visibility.pageFullWidth()) area = area->united(sidebar::SidebarWindows::sidebarFrame(*area));
        // The first sidebar in open order whose grown area holds the entire frame wins.
        if (area->insetBy(-PanelStacker::stackingMargin, -PanelStacker::stackingMargin).contains(entry->frame)) {
          activePage_ = window->id;
          break;
        }
      }
    }
  }
  refresh();
}

void PanelVisibility::registerHotKeys(const std::optional<platform::Application>& front) {
  HotKeyFacts facts{.paused = sidebars_.paused(), .headless = headless_};
  if (front) facts.front = front->identity;
  SidebarWindow* keyPanel = nullptr;
  SidebarWindow* activePage = nullptr;
  for (const auto& window : sidebars_.open()) {
    if (!keyPanel && window->panel().isKey()) keyPanel = window.get();
    // The stored number may name a window closed since; activePage then stays null.
    if (activePage_ && window->id == *activePage_) activePage = window.get();
    facts.browserWindowFocused = facts.browserWindowFocused || window->state->ourWindowFocused();
    // The bar takes the keyboard from the page: no window is active then.
    const CommandPanel* bar = window->commandBar ? window->commandBar->panel() : nullptr;
    // This flag is only set here, never cleared by the bar closing, which is how it outlasts the
    // bar.
    if (!activeKnown_ && bar && (bar->isVisible() || bar->isKey())) commandBarHadKeyboard_ = true;
  }
  // Another program in front ends it where the window system says no more.
  if (front && !BrowserLink::browsers().contains(front->identity)) commandBarHadKeyboard_ = false;
  facts.panelIsKey = keyPanel != nullptr;
  facts.commandBarHadKeyboard = commandBarHadKeyboard_ && !activeKnown_;
  if (activeKnown_) facts.pageActive = activePage != nullptr;
  HotKeySet set = chooseHotKeys(facts);

  // The keys act on the sidebar of the page in front, unless a panel has
  // the keyboard.
  SidebarWindow* target = !keyPanel && activePage ? activePage : sidebars_.keyboard();
  if (!target) return;
  // Must run before hotKeySet_ changes below, because the hold compares the new choice with the
  // set still registered.
  if (holdsSidebarSet(set, facts)) return;
  // Updated ahead of the early return, so it follows the keyboard moving between panel and page
  // even when the set itself stays the same.
  if (set == HotKeySet::sidebar) sidebarSetForPage_ = !facts.panelIsKey;
  // The state is compared too: the same set for another sidebar must be registered again, as its
  // keys act on that state.
  if (set == hotKeySet_ && hotKeyState_.lock() == target->state) return;
  if (set != hotKeySet_) {
    // Indexed by the enum's value, so the names must keep the order of HotKeySet.
    static constexpr const char* names[] = {"none", "sidebar", "newTab"};
    TestRecorder::log("shortcuts", {{"set", names[static_cast<int>(set)]},
                                    {"page", activePage ? std::to_string(activePage->id) : "-"},
                                    {"known", activeKnown_ ? "1" : "0"}});
  }
  hotKeySet_ = set;
  hotKeyState_ = target->state;

  // The choice is already stored, so hotKeySet() reports it in headless runs too.
  if (headless_) return;
  switch (set) {
    case HotKeySet::newTab: {
      base::WeakPtr<PanelVisibility> alive = weak_.weak();
      hotKeys_.enable({HotKeys::Key{shortcuts::newTab, [this, alive] {
                                      if (alive) sidebars_.newTab();
                                    }}});
      break;
    }
    case HotKeySet::sidebar:
      hotKeys_.enable(sidebars_.shortcuts(target->state));
      break;
    case HotKeySet::none:
      hotKeys_.disable();
      break;
  }
}

// --- The edge reveal -------------------------------------------------------------------

void PanelVisibility::checkEdge(SidebarWindow& window) {
  std::optional<base::Rect> area = sidebars_.pageArea(window);
  if (!area) return;
  const base::Rect& page = *area;
  base::Point pointer = system_.pointerLocation();
  std::vector<base::Rect> screens;
  for (const Display& display : screens_.all()) screens.push_back(display.frame);
  // The sidebar's outer edge: its width plus the gap, left of the page.
  double edgeX = page.minX() - sidebar::SidebarWindows::sidebarWidth - sidebar::SidebarWindows::gap;
  std::optional<base::Rect> screen;
  if (auto index = sidebar::SidebarWindows::screen(page, screens)) screen = screens[*index];

  double x = sidebar::EdgeTrigger::mouseX(pointer, edgeX, page, screen);
  bool revealed = window.edge.update(x, edgeX, now());
  // Most ticks end here; only a changed answer from the edge trigger can start a slide.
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

bool PanelVisibility::onScreen(const SidebarWindow& window) const {
  // A panel on its way out counts as gone already, so that showing it again
  // brings it back instead of leaving it transparent.
  return window.panel().isVisible() && !fadingOut_.contains(window.id);
}

void PanelVisibility::fade(SidebarWindow& window, double to, double duration, std::function<void()> finished) {
  fades_.setReduceMotion(context_.reduceMotion == ReduceMotion::yes);
  std::weak_ptr<SidebarWindow> weak = held(window);
  platform::Window* panel = &window.panel().window();
  // Starts from the current alpha, so reversing a fade midway causes no jump. The raw panel
  // pointer is used only while the weak handle shows its window alive.
  fades_.animate(
      fadeKey(window.id), panel->alpha(), to, ui::Animation::linear(duration),
      [weak, panel](double alpha) {
        if (!weak.expired()) panel->setAlpha(alpha);
      },
      nullptr, std::move(finished));
}

void PanelVisibility::slideIn(SidebarWindow& window) {
  std::optional<base::Rect> area = sidebars_.pageArea(window);
  // With no page area the panel stays off screen, and a later refresh finds the same difference
  // and tries again.
  if (!area) return;
  SidebarPanel& panel = window.panel();
  panel.setFrame(sidebar::SidebarWindows::sidebarFrame(*area));
  // A panel still fading out comes back from where it stands.
  if (!panel.isVisible()) panel.window().setAlpha(0);
  // Removing the mark and cancelling the fade come before ordering in, so the panel counts as on
  // screen from here and the old fade no longer pulls its alpha down.
  fadingOut_.erase(window.id);
  fades_.cancel(fadeKey(window.id));
  panel.orderFront();
  if (std::shared_ptr<SidebarWindow> shared = held(window)) {
    stacker_.restack({shared}, PanelStacker::Reorder::always, std::nullopt);
  }
  // A headless panel is never seen.
  fade(window, headless_ ? 0 : 1, fadeInDuration, nullptr);
}

void PanelVisibility::slideOut(SidebarWindow& window) {
  // Marked before the fade starts, so onScreen() is false at once although the panel is still
  // visible.
  fadingOut_.insert(window.id);
  base::WeakPtr<PanelVisibility> alive = weak_.weak();
  std::weak_ptr<SidebarWindow> weak = held(window);
  sidebar::SidebarWindows::WindowID id = window.id;
  fade(window, 0, fadeOutDuration, [this, alive, weak, id] {
    if (!alive) return;
    // Erased by number, which works even when the window has closed during the fade.
    fadingOut_.erase(id);
    std::shared_ptr<SidebarWindow> faded = weak.lock();
    // A reveal during the fade keeps the panel.
    if (faded && !faded->visibility.shown()) faded->panel().orderOut();
  });
}

// --- By hand --------------------------------------------------------------------------------

std::string_view toggleSourceName(ToggleSource source) {
  switch (source) {
    case ToggleSource::key:
      return "key";
    case ToggleSource::menu:
      return "menu";
    case ToggleSource::button:
      return "button";
  }
  return "key";
}

// A refused toggle is not remembered, so time runs from the last one that counted. After a key
// press at 5.0 s, a menu toggle at 5.2 is refused and one at 5.35 counts. Repeats from the same
// source are not limited.
bool PanelVisibility::takesToggle(ToggleSource source) {
  if (lastToggle_ && lastToggle_->source != source && now() - lastToggle_->at < toggleDebounce) return false;
  lastToggle_ = LastToggle{source, now()};
  return true;
}

}  // namespace app

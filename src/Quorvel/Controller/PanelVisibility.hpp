#pragma once

// Whether each sidebar panel is on screen: the one pass that recomputes every
// window's visibility (refresh), the fades in and out, the screen-edge reveal
// of a hidden sidebar, the debounce of hiding and showing by hand, and the
// choice of the shortcut set.
//
// Which windows there are, which is active and what the sidebar is doing it
// asks the controller; the panels' order it leaves to the PanelStacker.
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Geometry.hpp"
#include "Base/RunLoop.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Platform/WindowSystem.hpp"
#include "Quorvel/Controller/HotKeys.hpp"
#include "Quorvel/Controller/PanelStacker.hpp"
#include "Quorvel/Controller/Screens.hpp"
#include "Quorvel/Windows/SidebarWindow.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Animator.hpp"

namespace app {

// Where a hand toggle of the sidebar came from: its shortcut, the menu bar,
// or the panel's button.
enum class ToggleSource { key, menu, button };
// As the test log names it: "key", "menu", "button".
std::string_view toggleSourceName(ToggleSource source);

class PanelVisibility {
 public:
  using WindowList = std::vector<std::shared_ptr<SidebarWindow>>;

  // The shortcut sets: none, the sidebar's full table, or ⌘T alone.
  enum class HotKeySet { none, sidebar, newTab };
  struct HotKeyFacts {
    bool paused = false;
    bool panelIsKey = false;              // some sidebar panel is the key window
    // A sidebar's command bar has the keyboard, or had it last: it closed
    // and no window has been active since (the page it opened is on its way
    // to the front).
    bool commandBarHadKeyboard = false;
    std::optional<std::string> front;     // the front application's identity
    bool headless = false;
    bool browserWindowFocused = false;    // some state reports a browser window of ours focused
    // Whether the window system's active window is one of our page windows;
    // none when the window system does not say which window is active.
    std::optional<bool> pageActive;
  };

  // What the visibility asks of the controller.
  struct Sidebars {
    // The sidebar windows open now, in order.
    std::function<const WindowList&()> open;
    // The active window; none without windows.
    std::function<SidebarWindow*()> active;
    // The window keyboard commands act on; none without windows.
    std::function<SidebarWindow*()> keyboard;
    // Whether the whole sidebar is paused.
    std::function<bool()> paused;
    // The window's page area (model coordinates); none for a window the
    // window model does not know.
    std::function<std::optional<base::Rect>(const SidebarWindow&)> pageArea;
    // Safari is in front with this front window, not yet handled in this
    // pass: the controller brings the Safari profile's window forward.
    std::function<void(const base::Rect&)> safariInFront;
    // The sidebar's shortcut table acting on a state, and the ⌘T action.
    std::function<std::vector<HotKeys::Key>(const std::shared_ptr<sidebar::SidebarState>&)> shortcuts;
    std::function<void()> newTab;
  };

  // The edge poll of a hidden sidebar, and the fades, seconds.
  static constexpr double edgePollInterval = 1.0 / 30;
  static constexpr double fadeInDuration = 0.15;
  static constexpr double fadeOutDuration = 0.12;
  // Toggles from two different sources within this time count once, seconds.
  static constexpr double toggleDebounce = 0.3;
  // How long the sidebar's shortcuts stay registered after the window in
  // front stops being ours while no other program comes to the front,
  // seconds. A page opened from the sidebar passes through moments with no
  // active window, or active where the window manager first puts it before
  // the browser moves it beside the panel; a key pressed then must still be
  // ours, not the browser's.
  static constexpr double unplacedPageGrace = 0.5;

  // Everything given must outlive the visibility. Headless panels are never
  // seen and register no shortcuts.
  PanelVisibility(platform::WindowSystem& system, base::RunLoop& loop, const Screens& screens, PanelStacker& stacker,
                  WindowContext& context, bool headless, Sidebars sidebars);
  PanelVisibility(const PanelVisibility&) = delete;
  PanelVisibility& operator=(const PanelVisibility&) = delete;

  // Recomputes every window's visibility, fades panels in and out, arms the
  // edge polls and chooses the shortcut set. It does not re-enter: a call
  // made while it runs asks for one more pass afterwards.
  void refresh();
  // The desktop shown changed: each panel shows only while a page window of
  // its browser within its page area is on that desktop (a window on every
  // desktop counts); a panel whose pages the window list does not show
  // stays as it is. Then refreshes.
  void followDesktop();
  // One tick of a hidden window's edge poll: reveals the panel while the
  // pointer rests at the sidebar's edge, and hides it once the pointer goes
  // well past it.
  void checkEdge(SidebarWindow& window);
  // Places the panel beside its page, orders it in above its browser window
  // and fades it in.
  void slideIn(SidebarWindow& window);
  // Fades the panel out; it leaves the screen at the end unless it is to be
  // shown again by then.
  void slideOut(SidebarWindow& window);
  // Whether a hand toggle from `source` counts: two from different sources
  // within 0.3 s are one press, and the second does not. A toggle that
  // counts is remembered.
  bool takesToggle(ToggleSource source);

  // Which set is to be registered: the full table while a panel is key,
  // while a command bar over a page has the keyboard (and after it, until
  // another window is active), or while one of our page windows has the
  // focus; ⌘T alone with Safari in
  // front; nothing while paused, except ⌘T for Safari. Whether a page window
  // has the focus the window system's active window tells wherever it says:
  // the browser's reports arrive late and in any order. Only where it does
  // not say do the reports decide, with a browser in front (in headless
  // runs whatever is in front).
  static HotKeySet chooseHotKeys(const HotKeyFacts& facts);
  // The window system's active window changed, or another application's
  // window moved: works out again whether the active window is a page
  // window of one of the sidebars (a browser window within its page area),
  // then refreshes.
  void followActiveWindow();
  // The sidebar window whose page window is the active window; none when
  // no page window is, or the window system does not say.
  std::optional<sidebar::SidebarWindows::WindowID> activePageWindow() const { return activePage_; }
  HotKeySet hotKeySet() const { return hotKeySet_; }
  // The state the registered set acts on; none before the first choice.
  std::shared_ptr<sidebar::SidebarState> hotKeyState() const { return hotKeyState_.lock(); }
  // The sidebar's registered set, for which of its keys are taken.
  HotKeys& hotKeys() { return hotKeys_; }

 private:
  void refreshOnce(std::vector<base::Rect>& safariFramesHandled);
  void registerHotKeys(const std::optional<platform::Application>& front);
  // Whether the sidebar's set stays registered although `chosen` is none:
  // within unplacedPageGrace of the change, while the browser or no program
  // is in front (a page may be on its way). Arms one more pass at its end.
  bool holdsSidebarSet(HotKeySet chosen, const HotKeyFacts& facts);
  bool onScreen(const SidebarWindow& window) const;
  void fade(SidebarWindow& window, double to, double duration, std::function<void()> finished);
  std::shared_ptr<SidebarWindow> held(const SidebarWindow& window) const;
  double now() const { return loop_.clock().monotonic(); }

  // The last hand toggle that counted.
  struct LastToggle {
    ToggleSource source;
    double at = 0;
  };

  platform::WindowSystem& system_;
  base::RunLoop& loop_;
  const Screens& screens_;
  PanelStacker& stacker_;
  WindowContext& context_;
  const bool headless_;
  Sidebars sidebars_;

  bool refreshing_ = false;
  bool refreshAgain_ = false;
  // Windows whose panel is fading out: still on screen, on its way off.
  std::set<sidebar::SidebarWindows::WindowID> fadingOut_;
  ui::Animator fades_{&loop_};
  // What each window showed at the last pass, for the test log.
  std::map<sidebar::SidebarWindows::WindowID, std::string> recorded_;
  std::optional<LastToggle> lastToggle_;
  HotKeys hotKeys_{system_, 0};
  // What followActiveWindow() found: whether the window system says which
  // window is active, and whose page window that is.
  bool activeKnown_ = false;
  // Some command bar was open at the last pass, and no window has been
  // active since: the set chosen for it holds until the page comes to the
  // front, so that a key pressed then is never the browser's.
  bool commandBarHadKeyboard_ = false;
  std::optional<sidebar::SidebarWindows::WindowID> activePage_;
  HotKeySet hotKeySet_ = HotKeySet::none;
  std::weak_ptr<sidebar::SidebarState> hotKeyState_;
  // Whether the sidebar's set was chosen for a page or a command bar in
  // front, not for a panel with the keyboard.
  bool sidebarSetForPage_ = false;
  // Since when the sidebar's set is held through a change of window.
  std::optional<double> holdingSince_;
  base::Timer holdTimer_;

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<PanelVisibility> weak_{this};
};

}  // namespace app

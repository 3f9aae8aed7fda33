#pragma once

// The controller's collaborators, for tests and benchmarks that look at them
// directly: the delegate keeps them to itself, and the application never
// reaches them this way.

#include <set>
#include <string>

#include "Quorvel/Controller/AppDelegate.hpp"

namespace app {

struct AppDelegateInside {
  static StateKeeper& keeper(AppDelegate& app) { return app.keeper_; }
  static SidebarWindowList& sidebars(AppDelegate& app) { return app.sidebars_; }
  static PanelStacker& stacker(AppDelegate& app) { return app.stacker_; }
  static const SpaceSwipe& swipe(AppDelegate& app) { return app.swipe_; }
  static BrowserLink& link(AppDelegate& app) { return *app.link_; }
  static BrowserEvents& events(AppDelegate& app) { return *app.events_; }
  static WelcomeFlow& welcome(AppDelegate& app) { return *app.welcome_; }
  // Null before the settings window is first shown.
  static SettingsWindow* settingsWindow(AppDelegate& app) { return app.settings_.get(); }
  static WindowContext& windowContext(AppDelegate& app) { return app.windowContext_; }
  static const HotKeys& pauseKey(AppDelegate& app) { return app.pauseKey_; }
  static const std::set<std::string>& takenShortcuts(AppDelegate& app) { return app.takenShortcuts_(); }
  static SplitDropOverlay& splitDrop(AppDelegate& app) { return app.splitDrop_; }
};

}  // namespace app

namespace testsupport {

// Shorter names for the tests.
inline app::StateKeeper& keeperOf(app::AppDelegate& app) { return app::AppDelegateInside::keeper(app); }
inline app::PanelStacker& stackerOf(app::AppDelegate& app) { return app::AppDelegateInside::stacker(app); }
inline const app::SpaceSwipe& swipeOf(app::AppDelegate& app) { return app::AppDelegateInside::swipe(app); }
inline app::BrowserLink& linkOf(app::AppDelegate& app) { return app::AppDelegateInside::link(app); }
inline app::BrowserEvents& eventsOf(app::AppDelegate& app) { return app::AppDelegateInside::events(app); }
inline app::WelcomeFlow& welcomeOf(app::AppDelegate& app) { return app::AppDelegateInside::welcome(app); }
inline app::SettingsWindow* settingsWindowOf(app::AppDelegate& app) {
  return app::AppDelegateInside::settingsWindow(app);
}
inline app::WindowContext& contextOf(app::AppDelegate& app) { return app::AppDelegateInside::windowContext(app); }
inline const app::HotKeys& pauseKeyOf(app::AppDelegate& app) { return app::AppDelegateInside::pauseKey(app); }
inline const std::set<std::string>& takenShortcutsOf(app::AppDelegate& app) {
  return app::AppDelegateInside::takenShortcuts(app);
}
inline app::SplitDropOverlay& splitDropOf(app::AppDelegate& app) { return app::AppDelegateInside::splitDrop(app); }
// Whether the delegate is quitting: its windows close with it.
inline bool quitting(app::AppDelegate& app) { return app::AppDelegateInside::sidebars(app).quitting(); }

}  // namespace testsupport

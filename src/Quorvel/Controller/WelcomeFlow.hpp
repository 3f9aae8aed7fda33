#pragma once

// The onboarding's effects on the running application: whether the launch
// shows the onboarding or the What's New card, opening the onboarding with
// what this machine has, its actions on the sidebar state, the browsers and
// the preferences, the refresh of Chrome's state while it is open, and
// finishing it. It owns the onboarding's window for the whole run.
//
// The preferences it keeps: "onboarding.done", "onboarding.page",
// "whatsNew.seen" and "onboarding.remindExtension"; on finishing after the
// preferences page was shown, also "searchEngine" and "archiveAfterHours".
//
// It fills the window context's WelcomeActions when it is made: every
// action works on the model it is given, and on the sidebar state of the
// onboarding opened last. Main thread only. Closures given to the window,
// the actions and the timer hold the flow and the model weakly.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/Defaults.hpp"
#include "Base/RunLoop.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Platform/DesktopServices.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "Quorvel/Controller/AppEnvironment.hpp"
#include "Quorvel/Onboarding/OnboardingModel.hpp"
#include "Quorvel/Onboarding/OnboardingWindow.hpp"
#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/Onboarding.hpp"

namespace sidebar {
class SidebarState;
}  // namespace sidebar

namespace app {

class BrowserLink;
class Screens;
class SidebarWindowList;
class StateKeeper;
class WindowContext;

class WelcomeFlow {
 public:
  // How often the onboarding's Chrome facts are refreshed while it is open,
  // seconds.
  static constexpr double refreshInterval = 1.0;

  // What the flow works with; everything must outlive it.
  struct Parts {
    base::RunLoop& loop;
    base::Defaults& defaults;
    WindowContext& windowContext;
    const AppEnvironment& environment;
    // The open sidebar windows: the active one's state is the one the
    // onboarding sets up, and its screen is where the window shows.
    const SidebarWindowList& sidebars;
    // The first state, when no window is open; whether this run started
    // from an empty sidebar.
    StateKeeper& keeper;
    const Screens& screens;
    // The bridge's connections and the extension's profile folders.
    BrowserLink& link;
    // Opens the settings for that state on the tab shown last: the done
    // page's settings button.
    std::function<void(std::shared_ptr<sidebar::SidebarState>)> showSettings;
    // The autostart entry that starts this executable at login; test mode
    // never touches it.
    std::function<platform::LoginItem()> loginItem;
    // The onboarding finished: what waited for it (the news of shortcuts
    // other programs hold) may be told now. None: nothing.
    std::function<void()> finished;
  };

  explicit WelcomeFlow(Parts parts);
  ~WelcomeFlow();
  WelcomeFlow(const WelcomeFlow&) = delete;
  WelcomeFlow& operator=(const WelcomeFlow&) = delete;

  // The last step of the launch: the onboarding at the saved page (or from
  // the start on a first run), else the What's New card once to a user with
  // a saved sidebar, else nothing.
  void showIfNeeded();
  // Opens (or reopens) the onboarding at `requested`, or the next page that
  // applies here; refreshes what it knows of Chrome every second while
  // open. Nothing without any sidebar state.
  void open(sidebar::OnboardingPage requested);

  // The onboarding's and the card's window.
  OnboardingWindow& window() { return *window_; }
  // Whether the refresh runs: from opening until finishing.
  bool refreshing() const { return timer_.active(); }
  // What the onboarding's and the card's views ask of the application.
  const WelcomeActions& actions() const { return actions_; }

  // What the onboarding learns of Chrome, and how it opens a page in a
  // profile; tests give their own.
  struct Chrome {
    std::function<bool()> installed = [] { return ChromeProfiles::installed(); };
    std::function<std::vector<const ChromeProfiles::Browser*>()> browsers = [] {
      return ChromeProfiles::installedBrowsers();
    };
    std::function<std::vector<ChromeProfiles::Info>()> profiles = [] { return ChromeProfiles::profiles(); };
    // None: the link's scan, which knows the extensions the user added.
    std::function<std::map<std::string, std::string>()> folders;
    std::function<bool()> running = [] { return ChromeProfiles::running(); };
    std::function<void(const std::string& address, const std::string& folder)> open =
        [](const std::string& address, const std::string& folder) { ChromeProfiles::open(address, folder); };
  };
  Chrome chrome;

 private:
  // Records the onboarding as finished and writes the picks of its
  // preferences page when it was shown; closes the window unless the user
  // is closing it.
  enum class Closing { no, yes };
  void finish(const std::shared_ptr<OnboardingModel>& model, Closing closing);
  WelcomeActions makeActions();
  // The model of the onboarding open now, held for the action's run; none
  // when `model` is another (a model the window let go of), or after
  // finishing.
  std::shared_ptr<OnboardingModel> openModel(const OnboardingModel& model) const;
  // The Arc import plan follows the profiles picked, until an import ran.
  void makePlan(OnboardingModel& model);
  // What the done page says of the login pick, applied when it is reached.
  void reportLogin(OnboardingModel& model);
  void refresh(OnboardingModel& model, bool hadChrome, const std::set<std::string>& linkedAtOpening);
  // The visible frame of the screen the active sidebar stands on most.
  std::optional<base::Rect> screen() const;

  base::RunLoop& loop_;
  base::Defaults& defaults_;
  const AppEnvironment& environment_;
  const SidebarWindowList& sidebars_;
  StateKeeper& keeper_;
  const Screens& screens_;
  BrowserLink& link_;
  std::function<void(std::shared_ptr<sidebar::SidebarState>)> showSettings_;
  std::function<platform::LoginItem()> loginItem_;
  std::function<void()> finished_;

  std::unique_ptr<OnboardingWindow> window_;
  base::Timer timer_;
  WelcomeActions actions_;

  // The onboarding opened last: its model until it finishes, the sidebar
  // state it sets up, and the Arc browser's Spaces found at opening.
  std::weak_ptr<OnboardingModel> model_;
  std::weak_ptr<sidebar::SidebarState> state_;
  std::optional<sidebar::ArcLayout> arc_;
  // How many of its tabs the read moved up (ArcImport::ReadReport).
  std::size_t arcMovedUp_ = 0;

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<WelcomeFlow> weak_{this};
};

}  // namespace app

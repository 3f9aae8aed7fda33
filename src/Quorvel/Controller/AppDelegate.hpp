#pragma once

// The application controller: one object for the whole run that owns the
// store, the sidebar windows and their value model, the bridge server and the
// Safari driver, runs the launch sequence and shuts the system down.
//
// Its operations live in one source per group:
//   AppDelegate.cpp          creation, launch, reopen, quitting, the Chrome manifest
//   AppDelegateSaving.cpp    the first state (load, quarantine, rule repair), saving
//   AppDelegateWindows.cpp   the "sidebarWindows" preference, lookups, activation,
//                            opening and closing sidebar windows
//   AppDelegateScreens.cpp   screens, coordinates, the refit after screen changes
//   AppDelegateFrames.cpp    where browser pages go beside their panels
//   AppDelegateChanges.cpp   carrying out the window model's changes, settling
//   AppDelegateStacking.cpp  keeping panels just above their browser windows
//   AppDelegateVisibility.cpp  showing and hiding panels, the edge reveal, the
//                            sidebar toggle, the choice of shortcut set
//   AppDelegateBridge.cpp    starting the bridge, the Safari driver, the ping,
//                            dropped connections, Chrome's profile folders and
//                            links, the status file
//   AppDelegateCommands.cpp  sending commands to browsers, the command kept
//                            while Chrome starts, the pause state as a command
//   AppDelegateEvents.cpp    the events browsers report
//   AppDelegateHooks.cpp     a window's hooks: its state, its panel, its focus
//   AppDelegateStandIns.cpp  operations of the controller's second part, not yet built
//
// Terms used throughout:
// - The active window: the first window whose id is the model's active id,
//   else the last window; none without windows. Worked out on every use.
// - The active state: the active window's state, else the first state.
//
// Timers and deferred work hold the delegate through a token that dies with
// it, so nothing fires after it is gone. Main thread only.

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Clock.hpp"
#include "Base/Defaults.hpp"
#include "Base/Geometry.hpp"
#include "Base/RunLoop.hpp"
#include "Base/SecretStore.hpp"
#include "Base/Signal.hpp"
#include "Platform/WindowSystem.hpp"
#include "Quorvel/Controller/AppEnvironment.hpp"
#include "Quorvel/Controller/CurrentSidebar.hpp"
#include "Quorvel/Controller/Display.hpp"
#include "Quorvel/Controller/HotKeys.hpp"
#include "Quorvel/Browsers/SafariApp.hpp"
#include "Quorvel/Browsers/SafariDriver.hpp"
#include "Quorvel/Controller/Screens.hpp"
#include "Quorvel/Browsers/ScriptRunner.hpp"
#include "Quorvel/Windows/SidebarWindow.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "SidebarCore/BridgeCommand.hpp"
#include "SidebarCore/BridgeEvent.hpp"
#include "SidebarCore/BridgeServer.hpp"
#include "SidebarCore/EdgeTrigger.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "SidebarCore/SidebarWindows.hpp"
#include "SidebarCore/Store.hpp"
#include "UI/Animator.hpp"
#include "UI/TextEngine.hpp"

namespace app {

class AppDelegate {
 public:
  using WindowID = sidebar::SidebarWindows::WindowID;
  using Change = sidebar::SidebarWindows::Change;
  using WindowList = std::vector<std::shared_ptr<SidebarWindow>>;

  // What the delegate runs on; everything must outlive it.
  struct Services {
    base::RunLoop& loop;
    platform::WindowSystem& windowSystem;
    ui::TextEngine& text;
    base::Defaults& defaults;
    // The desktop's key store, for the storage key outside test mode.
    std::shared_ptr<base::SecretStore> secrets;
    ScriptRunner& scripts;
    SafariApp& safariApp;
    // The desktop asks for less motion: animations end as they start.
    ReduceMotion reduceMotion = ReduceMotion::no;
  };

  // A command kept while Chrome starts.
  struct Pending {
    sidebar::BridgeCommand command;
    std::optional<std::string> profile;
    base::Date at;
  };
  // A Chrome profile link in progress.
  struct PendingLink {
    std::string key;
    std::set<std::string> before;
    base::Date at;
  };
  // The accumulated two-finger swipe (filled by the observers' issue).
  struct Swipe {
    double x = 0;
    double y = 0;
    std::optional<bool> horizontal;
  };
  // The debounce of hiding and showing the sidebar (filled by the second part).
  struct LastToggle {
    std::string source;
    double at = 0;
  };

  // The application identities of the browsers whose windows the sidebar
  // accompanies.
  static const std::set<std::string>& browsers();
  // The preference that holds the window arrangement.
  static constexpr std::string_view sidebarWindowsKey = "sidebarWindows";
  // How long after the last change the state is saved, seconds.
  static constexpr double saveDelay = 0.5;
  // How long after the last reported move settling runs, seconds.
  static constexpr double settleDelay = 0.35;
  // Settling is skipped this long after a screen change, seconds.
  static constexpr double screenChangeQuiet = 5;
  // How long after the last screen change the windows are refitted, seconds.
  static constexpr double refitDelay = 1.5;
  // The pause shortcut: ⌘⌥⌃S, that is Ctrl+Alt+Super+S.
  static platform::KeyChord pauseChord();

  // Makes the store (the key in "dev.key" in test mode, else in the key
  // store, adopting "dev.key"), reads the "paused" preference, and outside
  // test mode copies the earlier build's preferences once.
  AppDelegate(AppEnvironment environment, Services services);
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  const AppEnvironment& environment() const { return environment_; }
  bool testing() const { return environment_.testing; }
  bool headless() const { return environment_.headless; }
  const std::filesystem::path& folder() const { return environment_.folder; }

  // --- Start-up and shut-down (AppDelegate.cpp) ---------------------------

  // In test mode, logs every window about to close.
  void willFinishLaunching();
  // The launch sequence, in order.
  void didFinishLaunching();
  // The user opened the application again while it runs: resumes a paused
  // sidebar, else shows a hidden or closed one again. Answers false.
  bool shouldHandleReopen();
  // Quits: never refused. Logs the request in test mode, shuts down through
  // willTerminate() and ends the run loop.
  void terminate();
  // Stops the bridge (removing the socket), drops the pending save, writes
  // the window arrangement and saves the active state.
  void willTerminate();
  // Writes Chrome's native-messaging manifest when the host stands beside
  // the application and not in test mode; failures are logged.
  void registerChromeHelper();
  bool quitting() const { return quitting_; }

  // --- Loading and saving (AppDelegateSaving.cpp) --------------------------

  // The primary state, made on first use: loaded, or empty and saved at once
  // on a first run or after an unreadable store was set aside.
  const std::shared_ptr<sidebar::SidebarState>& firstState();
  // Whether the first state had to start empty.
  bool firstRun() const { return firstRun_; }
  // Writes the state's snapshot now; a failure is logged.
  void save(const sidebar::SidebarState& state);
  // Saves the active state half a second after the last call.
  void scheduleSave();
  // Saves the active state now.
  void saveNow();
  const sidebar::Store& store() const { return store_; }

  // --- Window arrangement and management (AppDelegateWindows.cpp) ----------

  // Writes "sidebarWindows"; nothing without windows.
  void saveLayout();
  // Opens the saved windows, or one window beside the first screen's page.
  void restoreSidebars(const std::shared_ptr<sidebar::SidebarState>& primary);
  // Appends and wires a window; it starts paused when the sidebar is.
  void addWindow(std::shared_ptr<SidebarWindow> window);

  const WindowList& windows() const { return windows_; }
  // The first window with that id.
  SidebarWindow* window(std::optional<WindowID> id) const;
  // The window that owns the page, else the active window.
  SidebarWindow* windowOwning(const std::string& key) const;
  // The window keyboard commands act on: the owner of the focused page, else
  // the key panel's window, else the active window.
  SidebarWindow* keyboardWindow() const;
  SidebarWindow* activeWindow() const;
  // The active window's state, else the first state (when made).
  sidebar::SidebarState* activeState() const;
  // Makes the window the active one, records it and writes the arrangement.
  void setActive(SidebarWindow* window);
  // The active window's edge trigger (a default one without windows);
  // writing stores it into the active window only.
  sidebar::EdgeTrigger edge() const;
  void setEdge(const sidebar::EdgeTrigger& edge);
  // Opens another window of the active window's profile; beeps without one.
  void newSidebarWindow();
  // Closes the window (the active one when none is given); the only window
  // is hidden instead.
  void closeSidebarWindow(SidebarWindow* window);

  // --- Screens and coordinates (AppDelegateScreens.cpp) ---------------------

  // The screens, anew on every call (the test list in test mode).
  std::vector<Display> displays() const { return screens_.all(); }
  // Their visible frames: what the window model fits to.
  std::vector<base::Rect> screenFrames() const { return screens_.visibleFrames(); }
  // A top-left rectangle (as browsers give them) in model coordinates, and back.
  base::Rect appKitRect(const base::Rect& topLeft) const { return screens_.convert(topLeft); }
  base::Rect topLeftRect(const base::Rect& model) const { return screens_.convert(model); }
  // Refits every window 1.5 s after the last screen change.
  void displaysChanged();
  // The screens changed: notes the time (settling waits) and refits.
  void screensDidChange();
  // One test-log line listing the screens.
  void recordScreens();
  const Screens& screens() const { return screens_; }

  // --- Browser window frames (AppDelegateFrames.cpp) -----------------------

  // The window's page area as a top-left rectangle: its page frame, widened
  // over the panel's strip while the sidebar is hidden, closed or paused.
  std::optional<base::Rect> browserFrame(const SidebarWindow* window) const;
  // The active window's page frame as stored.
  std::optional<base::Rect> pageArea() const;
  // Where the page goes: its split column, else its window's page area.
  std::optional<base::Rect> frameFor(const std::string& key) const;
  // Column `column` of `count` of the window's page area (the active window
  // when none is given).
  std::optional<base::Rect> slice(int column, int count, const SidebarWindow* window) const;
  // Sends the page to where it goes and records the placement as ours.
  void place(const std::string& key);
  // Places every live page (only those the window owns, when one is given).
  void placeBrowserWindows(const SidebarWindow* window);

  // --- Window changes and settling (AppDelegateChanges.cpp) ----------------

  // Carries out the model's changes on the panels, then activates, saves the
  // arrangement and refreshes; an empty list does nothing.
  void apply(const std::vector<Change>& changes, const std::optional<std::string>& page = std::nullopt);
  // Settles the reported moves 0.35 s after the last one.
  void scheduleSettle();

  // --- Stacking and visibility (AppDelegateStacking.cpp / AppDelegateVisibility.cpp)

  // When the attempts of one restack run, seconds after the call.
  static constexpr std::array<double, 4> restackDelays{0, 0.05, 0.15, 0.4};
  // How far a browser window may stand out of its page area and still count
  // as the page's window, points.
  static constexpr double stackingMargin = 4;
  // The edge poll of a hidden sidebar, and the fades, seconds.
  static constexpr double edgePollInterval = 1.0 / 30;
  static constexpr double fadeInDuration = 0.15;
  static constexpr double fadeOutDuration = 0.12;
  // Toggles from two different sources within this time count once, seconds.
  static constexpr double toggleDebounce = 0.3;

  // Keeps each visible panel of `windows` just above the browser window that
  // shows its page: at once, and again 0.05, 0.15 and 0.4 s later (windows
  // closed by then are left out). With `onlyIfCovered`, a panel already in
  // front of its browser window stays where it is. `since` (monotonic
  // seconds) is when the triggering event was noticed, for the test log.
  void restack(const WindowList& windows, bool onlyIfCovered, std::optional<double> since);
  // One attempt of restack(): pairs each visible panel with the frontmost
  // browser window that lies within its page area grown by 4 points, and
  // orders it just above that window. Returns how many panels were ordered.
  int orderAbovePage(const WindowList& windows, bool onlyIfCovered);
  // The frame of the process's frontmost ordinary on-screen window wider than
  // 100 points; none without screens or such a window.
  std::optional<base::Rect> frontWindowFrame(int pid);

  // The one place that recomputes every window's visibility, fades panels in
  // and out, arms the edge polls and chooses the shortcut set. It does not
  // re-enter: a call made while it runs asks for one more pass afterwards.
  void refresh();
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
  // Hides or shows a sidebar by hand (the keyboard window's when none is
  // given); `source` is "key", "menu" or "button". Two requests from
  // different sources within 0.3 s are one press: the second is ignored.
  void toggleSidebar(SidebarWindow* window, std::string_view source);
  // Sends the selected page to its browser again at its current frame.
  void refocusCurrentTab(SidebarWindow& window);

  // The shortcut sets: none, the sidebar's full table, or ⌘T alone.
  enum class HotKeySet { none = 0, sidebar = 1, newTab = 2 };
  struct HotKeyFacts {
    bool paused = false;
    bool panelIsKey = false;              // some sidebar panel is the key window
    std::optional<std::string> front;     // the front application's identity
    bool headless = false;
    bool browserWindowFocused = false;    // some state reports a browser window of ours focused
  };
  // Which set is to be registered: the full table while a panel is key, or
  // while one of our browser windows has focus in a browser in front (in
  // headless runs whatever is in front); ⌘T alone with Safari in front;
  // nothing while paused, except ⌘T for Safari.
  static HotKeySet chooseHotKeys(const HotKeyFacts& facts);
  HotKeySet hotKeySet() const { return static_cast<HotKeySet>(hotKeyMode_); }
  // The state the registered set acts on; none before the first choice.
  std::shared_ptr<sidebar::SidebarState> hotKeyState() const { return hotKeyState_.lock(); }
  // The sidebar's shortcut table acting on `state`. STAND-IN until the hot
  // keys are built: no keys.
  std::vector<HotKeys::Key> shortcuts(const std::shared_ptr<sidebar::SidebarState>& state);
  // Opens the active window's command bar for a new tab, or on the current
  // one. STAND-IN until the command bar is built: nothing.
  void showCommandBar(bool inCurrentTab);

  // --- Browser bridge (AppDelegateBridge.cpp) ------------------------------

  // Starts the Safari driver's and the socket server's event routing; the
  // data folder is made owner-only first. A failure is logged; launch goes on.
  void startBridge();
  // The Safari driver, made on first use.
  SafariDriver& safari();
  sidebar::BridgeServer* bridge() const { return bridge_.get(); }
  // A dropped Chrome connection: 3 s later, unless the profile is connected
  // again by then, its pages in its windows are marked closed and the window
  // model closes its windows (never the last).
  void profileLeft(const std::optional<std::string>& profile);
  // Reads Chrome's profile folders again into `profileFolders` (an id the
  // scan no longer finds keeps its folder) and records them in `state`.
  void rescanFolders(sidebar::SidebarState& state);
  // Notes the request to link a sidebar profile to a Chrome profile folder
  // (with the profiles connected now) and starts Chrome in that folder; the
  // link is made when that profile's extension connects.
  void linkChrome(const std::string& profileKey, const std::string& folder);
  // Replaces "status.txt" with "<browser> connected <UTC time>" when that
  // text differs from the last written (the time is in whole seconds, so a
  // burst of hellos from one browser writes once a second); a failure is
  // ignored and the next hello tries again.
  void writeStatus(const std::string& browser);
  // How often every connection is pinged, seconds.
  static constexpr double pingInterval = 20;
  // How long a dropped Chrome connection keeps its pages and windows, seconds.
  static constexpr double dropGrace = 3;

  // --- Commands to browsers (AppDelegateCommands.cpp) ----------------------

  // Sends a command to the browser of its page (Safari when the driver owns
  // the page, or the page is not live and its Space is Safari's; else the
  // Chrome connections of its profile); whether one took it.
  bool send(const sidebar::BridgeCommand& command);
  // Keeps `command` (replacing any kept one) and starts Chrome, in `folder`
  // when given; the command waits for `profile`'s hello.
  void launchBrowser(const sidebar::BridgeCommand& command, const std::optional<std::string>& profile,
                     const std::optional<std::string>& folder);
  // At a hello from `profile`: sends the kept command when it waits for that
  // profile (or for any) and is younger than 30 s; an older one is dropped.
  void flushPending(const std::optional<std::string>& profile);
  // The command that tells a browser the pause state: `pause` with the live
  // tabs in sidebar order, or `resume` with where each live page belongs and
  // the selected tab when live.
  sidebar::BridgeCommand pauseCommand(sidebar::SidebarState& state);
  // How long a kept command may wait for its hello, seconds.
  static constexpr double pendingLife = 30;
  const std::optional<Pending>& pending() const { return pending_; }
  const std::optional<PendingLink>& pendingLink() const { return pendingLink_; }

  // --- Operations of the controller's second part (AppDelegateStandIns.cpp) -
  // STAND-INS until that part lands; each is named for the operation it
  // stands for and does the least the first part needs.

  // Installs the observers of the front application, screens, focus and
  // swipes. Stand-in: the screens' observer alone.
  void observeFront();
  // Pauses or resumes the whole sidebar. Stand-in: nothing.
  void togglePause();
  // Shows the onboarding or the What's New card when due. Stand-in: nothing.
  void showWelcomeIfNeeded(sidebar::SidebarState& state);

  // --- Browser events (AppDelegateEvents.cpp) --------------------------------

  // Handles one event a browser reported: "Chrome" with the identity its
  // connection announced (or none), "Safari" with none. Binds the connection
  // to its sidebar profile, brings that profile's window to the front,
  // updates the window model and the state of the window the event concerns,
  // and answers a hello. The event's page keys and the identity were checked
  // where they came in (the socket server, the Safari driver).
  void receive(const sidebar::BridgeEvent& event, std::string_view source,
               const std::optional<sidebar::ProfileIdentity>& identity);

  // --- A window's hooks (AppDelegateHooks.cpp) ------------------------------

  // Connects the hooks of the window's state and panel, its key and close
  // notices and its focus watch to this delegate; once per window. Every
  // closure holds the delegate and the window weakly.
  void wire(SidebarWindow& window);

  // --- Test seam --------------------------------------------------------------

  // What the event handling and the window hooks hand to the bridge's
  // operations, told before it goes: a command to send(), a command to one
  // connection of the bridge (with its identity), a command kept by
  // launchBrowser() (with identity and folder), a flushPending() (with the
  // identity; no command). Unset outside tests.
  struct Handoff {
    enum class To { send, connection, launch, flushPending };
    To to = To::send;
    std::optional<sidebar::BridgeCommand> command;
    std::optional<std::string> profile;
    std::optional<std::string> folder;
  };
  std::function<void(const Handoff&)> handedOn;

  // --- Fields others read ---------------------------------------------------

  sidebar::SidebarWindows& model() { return model_; }
  const sidebar::SidebarWindows& model() const { return model_; }
  CurrentSidebar& current() { return current_; }
  bool paused() const { return paused_; }
  const std::map<std::string, std::string>& profileFolders() const { return profileFolders_; }
  WindowContext& windowContext() { return windowContext_; }
  base::RunLoop& loop() { return loop_; }
  platform::WindowSystem& windowSystem() { return windowSystem_; }
  base::Defaults& defaults() { return defaults_; }

 private:
  // A weak handle on the delegate for deferred work.
  std::weak_ptr<bool> token() const { return alive_; }
  double now() const { return loop_.clock().monotonic(); }
  std::shared_ptr<const base::Clock> clockHandle() const;

  // Loading (AppDelegateSaving.cpp).
  void makeFirstState();
  bool quarantine(const std::string& reason);
  void repairRules(sidebar::SidebarState& state);

  // Changes (AppDelegateChanges.cpp).
  void applyOne(const Change& change);
  void applyOpened(const Change::Opened& change);
  void applyClosed(const Change::Closed& change);
  void applyJoined(const Change::Joined& change);
  void settle();

  void placeAt(const std::string& key, const base::Rect& topLeft);
  // Records a placement of ours (model coordinates) for the echo check.
  void notePlaced(const std::string& key, const base::Rect& frame);
  std::optional<base::Rect> frameIn(const std::string& key, const SidebarWindow* window) const;

  // Bridge (AppDelegateBridge.cpp).
  // Runs `task` once after `delay` seconds unless the delegate is gone by
  // then; any number may wait at once.
  void after(double delay, std::function<void()> task);
  // The end of a dropped connection's grace period.
  void dropProfile(const std::string& id, const std::string& key);

  // Events (AppDelegateEvents.cpp).
  std::optional<std::string> bindProfile(const sidebar::BridgeEvent& event, std::string_view source,
                                         const std::optional<std::string>& profile, sidebar::SidebarState& state);
  void bringToFront(const sidebar::BridgeEvent& event, const std::string& profileKey,
                    const std::optional<std::string>& profile, sidebar::SidebarState& state);
  std::optional<base::Rect> frontBrowserFrame();
  std::shared_ptr<SidebarWindow> targetWindow(const sidebar::BridgeEvent& event,
                                              const std::optional<std::string>& profileKey);
  // The shared handle of one of our windows; none for a window not (or no longer) ours.
  std::shared_ptr<SidebarWindow> held(const SidebarWindow* window) const;
  // False when the event ends before the state (a blurred).
  bool handleOn(const sidebar::BridgeEvent& event, const std::optional<std::string>& profileKey,
                const std::shared_ptr<SidebarWindow>& target);
  void moved(const sidebar::BridgeEvent::Moved& event);
  void answerHello(const sidebar::BridgeEvent::Hello& hello, std::string_view source,
                   const std::optional<std::string>& profile, SidebarWindow& target);
  void toConnection(const sidebar::BridgeCommand& command, const std::optional<std::string>& profile);
  void scheduleStaleCheck();
  void dropStaleWindows();

  // Hooks (AppDelegateHooks.cpp).
  void wireState(SidebarWindow& window);
  void wirePanel(SidebarWindow& window);
  void openPage(WindowID id, const sidebar::Node& node);
  // send(), told to the test seam first.
  bool sendSeen(const sidebar::BridgeCommand& command);
  // Whether the window model gives the page to that window (false once the
  // delegate is gone): what a window falls back to.
  std::function<bool(const std::string&)> ownedBy(WindowID id) const;
  void tell(Handoff handoff) const {
    if (handedOn) handedOn(handoff);
  }

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  AppEnvironment environment_;
  base::RunLoop& loop_;
  platform::WindowSystem& windowSystem_;
  base::Defaults& defaults_;
  ScriptRunner& scripts_;
  SafariApp& safariApp_;
  WindowContext windowContext_;
  Screens screens_;

  // The fields, in the order of the design.
  sidebar::Store store_;
  bool firstRun_ = false;
  std::shared_ptr<sidebar::SidebarState> firstState_;
  base::Timer pendingSave_;
  CurrentSidebar current_;
  WindowList windows_;
  sidebar::SidebarWindows model_;
  bool paused_ = false;
  std::optional<std::string> focusedPage_;
  std::unique_ptr<sidebar::BridgeServer> bridge_;
  base::Timer pinger_;
  std::optional<Pending> pending_;
  std::optional<PendingLink> pendingLink_;
  // The sidebar's shortcut sets arrive with the hot-keys issue; the pause
  // shortcut is registered here.
  base::Subscription pauseKey_;
  int hotKeyMode_ = 0;
  std::unique_ptr<SafariDriver> safari_;
  std::weak_ptr<sidebar::SidebarState> hotKeyState_;
  std::map<WindowID, std::string> recorded_;
  base::Date lastScan_{-1e12};
  std::string statusWritten_;  // the status file's text as last written
  std::map<std::string, std::string> profileFolders_;
  base::Timer welcomeTimer_;
  base::Date lastPauseToggle_{-1e12};
  std::optional<LastToggle> lastToggle_;
  base::Timer settleTimer_;
  Swipe swipe_;
  bool swiping_ = false;
  bool quitting_ = false;
  std::set<WindowID> removing_;
  base::Timer displayTimer_;
  const base::Date launchedAt_;
  double screensChangedAt_ = -1e12;  // monotonic; the distant past

  // Set when an unreadable store could not be set aside: nothing is saved
  // over it for the rest of the run.
  bool savingBlocked_ = false;
  base::Subscription frontObserver_;
  base::Subscription screensObserver_;
  base::Subscription closingLogger_;

  // Stacking and visibility (AppDelegateStacking.cpp / AppDelegateVisibility.cpp).
  void refreshOnce(std::vector<base::Rect>& safariFramesHandled);
  void restackAttempt(const std::vector<std::weak_ptr<SidebarWindow>>& given, bool onlyIfCovered,
                      std::optional<double> since, bool immediate);
  void registerHotKeys(const std::optional<platform::Application>& front);
  bool onScreen(const SidebarWindow& window) const;
  void fade(SidebarWindow& window, double to, double duration, std::function<void()> finished);

  // The later attempts of restack() calls, kept until they ran.
  std::vector<base::Timer> restackAttempts_;
  bool refreshing_ = false;
  bool refreshAgain_ = false;
  // Windows whose panel is fading out: still on screen, on its way off.
  std::set<WindowID> fadingOut_;
  HotKeys hotKeys_;
  ui::Animator fades_{&loop_};

  // The one-shot delays of after().
  std::vector<base::Timer> delayed_;

  // A placement of ours whose echo may still come: where we put the page
  // (model coordinates) and when (monotonic).
  struct Placement {
    base::Rect frame;
    double at = 0;
  };
  std::map<std::string, Placement> placing_;
  // The stale-window checks waiting, oldest first.
  std::deque<base::Timer> staleChecks_;
};

}  // namespace app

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
//   AppDelegateBridge.cpp    starting and stopping the bridge, the Safari driver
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
#include "Quorvel/AppEnvironment.hpp"
#include "Quorvel/CurrentSidebar.hpp"
#include "Quorvel/Display.hpp"
#include "Quorvel/SafariApp.hpp"
#include "Quorvel/SafariDriver.hpp"
#include "Quorvel/Screens.hpp"
#include "Quorvel/ScriptRunner.hpp"
#include "Quorvel/SidebarWindow.hpp"
#include "Quorvel/WindowContext.hpp"
#include "SidebarCore/BridgeCommand.hpp"
#include "SidebarCore/BridgeEvent.hpp"
#include "SidebarCore/BridgeServer.hpp"
#include "SidebarCore/EdgeTrigger.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "SidebarCore/SidebarWindows.hpp"
#include "SidebarCore/Store.hpp"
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

  // A command kept while Chrome starts (filled by the second part).
  struct Pending {
    sidebar::BridgeCommand command;
    std::optional<std::string> profile;
    base::Date at;
  };
  // A Chrome profile link in progress (filled by the second part).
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

  // --- Browser bridge (AppDelegateBridge.cpp) ------------------------------

  // Starts the Safari driver's and the socket server's event routing; the
  // data folder is made owner-only first. A failure is logged; launch goes on.
  void startBridge();
  // The Safari driver, made on first use.
  SafariDriver& safari();
  sidebar::BridgeServer* bridge() const { return bridge_.get(); }

  // --- Operations of the controller's second part (AppDelegateStandIns.cpp) -
  // STAND-INS until that part lands; each is named for the operation it
  // stands for and does the least the first part needs.

  // Keeps each panel just above its browser window. Stand-in: nothing.
  void restack(const WindowList& windows, bool onlyIfCovered, std::optional<double> since);
  // Recomputes every window's visibility. Stand-in: nothing.
  void refresh();
  // Shows a panel. Stand-in: orders it in at once.
  void slideIn(SidebarWindow& window);
  // Installs the observers of the front application, screens, focus and
  // swipes. Stand-in: the screens' observer alone.
  void observeFront();
  // Sends a command to its browser; whether one took it. Stand-in: nothing.
  bool send(const sidebar::BridgeCommand& command);
  // Pauses or resumes the whole sidebar. Stand-in: nothing.
  void togglePause();
  // A browser connection dropped. Stand-in: nothing.
  void profileLeft(const std::optional<std::string>& profile);
  // Shows the onboarding or the What's New card when due. Stand-in: nothing.
  void showWelcomeIfNeeded(sidebar::SidebarState& state);
  // Reads Chrome's profile folders again and records them in `state`.
  // Stand-in: nothing.
  void rescanFolders(sidebar::SidebarState& state);
  // Links a sidebar profile to a Chrome profile folder once that profile's
  // extension connects. Stand-in: nothing.
  void linkChrome(const std::string& profileKey, const std::string& folder);
  // Keeps `command` and launches Chrome for `profile` (in `folder`).
  // Stand-in: nothing.
  void launchBrowser(const sidebar::BridgeCommand& command, const std::optional<std::string>& profile,
                     const std::optional<std::string>& folder);
  // Sends the kept command when `profile` is the one it waits for.
  // Stand-in: nothing.
  void flushPending(const std::optional<std::string>& profile);
  // The command that tells a browser the pause state. Stand-in: resume.
  sidebar::BridgeCommand pauseCommand(sidebar::SidebarState& state);

  // --- Browser events (AppDelegateEvents.cpp) --------------------------------

  // Handles one event a browser reported: "Chrome" with the identity its
  // connection announced (or none), "Safari" with none. Binds the connection
  // to its sidebar profile, brings that profile's window to the front,
  // updates the window model and the state of the window the event concerns,
  // and answers a hello. Events naming an unusable page key or identity are
  // dropped; each kind of such fault is logged once per run.
  void receive(const sidebar::BridgeEvent& event, std::string_view source, const std::optional<std::string>& profile);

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

  // Events (AppDelegateEvents.cpp).
  bool acceptable(const sidebar::BridgeEvent& event, const std::optional<std::string>& profile);
  std::optional<std::string> bindProfile(const sidebar::BridgeEvent& event, std::string_view source,
                                         const std::optional<std::string>& profile, sidebar::SidebarState& state);
  void bringToFront(const sidebar::BridgeEvent& event, const std::string& profileKey,
                    const std::optional<std::string>& profile, sidebar::SidebarState& state);
  std::optional<base::Rect> frontBrowserFrame();
  std::shared_ptr<SidebarWindow> targetWindow(const sidebar::BridgeEvent& event,
                                              const std::optional<std::string>& profileKey);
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

  // A placement of ours whose echo may still come: where we put the page
  // (model coordinates) and when (monotonic).
  struct Placement {
    base::Rect frame;
    double at = 0;
  };
  std::map<std::string, Placement> placing_;
  // The stale-window checks waiting, oldest first.
  std::deque<base::Timer> staleChecks_;
  // The kinds of bad browser input already logged this run.
  unsigned loggedFaults_ = 0;
};

}  // namespace app

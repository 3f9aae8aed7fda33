#pragma once

// The application controller: one object for the whole run that runs the
// launch sequence, carries out what browsers report and what the sidebar
// windows ask for, and shuts the system down. The work with state of its own
// is done by collaborators it owns:
//   StateKeeper      the store, the first state, the save half a second later
//   BrowserLink      the socket server, the Safari driver, sending, the
//                    command kept while Chrome starts, Chrome's profile
//                    folders and links, the status file
//   PanelStacker     keeping panels just above their browser windows
//   PanelVisibility  the refresh pass, fades, the edge reveal, the shortcut set
//   PagePlacements   our placements of browser pages and their echoes
//   SidebarWindowList  the open windows, their value model, the current
//                    sidebar, the focused page
//   WindowSettling   when settling and the refit after screen changes run
//   Pausing          the pause state, kept in "paused", and its debounce
//   BrowserEvents    the events browsers report, one visit over their cases
//   WelcomeFlow      the onboarding and the What's New card: what the launch
//                    shows, their effects, finishing
// Its own operations live in one source per group:
//   AppDelegate.cpp          creation, launch, reopen, quitting, the Chrome manifest
//   AppDelegateSaving.cpp    saving the active state
//   AppDelegateWindows.cpp   the "sidebarWindows" preference, lookups, activation,
//                            opening and closing sidebar windows
//   AppDelegateScreens.cpp   the refit after screen changes, the screens' log line
//   AppDelegateFrames.cpp    where browser pages go beside their panels
//   AppDelegateChanges.cpp   carrying out the window model's changes, settling
//   AppDelegateVisibility.cpp  hiding and showing a sidebar by hand, Safari in front
//   AppDelegateBridge.cpp    what the browsers' events ask of it, the link's routes,
//                            dropped connections
//   AppDelegateCommands.cpp  the pause state as a command
//   AppDelegatePause.cpp     pausing and resuming
//   AppDelegateShortcuts.cpp the global shortcuts, copying a tab's address
//   AppDelegateMenuBar.cpp   the menu bar on F10 and its key equivalents
//   AppDelegateHooks.cpp     a window's hooks: its state, its panel, its focus
//   AppDelegateCommandBar.cpp  a window's command bar: made, opened, split from
//   AppDelegateSplitDrag.cpp  a tab dragged onto the page beside it makes a split
//   AppDelegateSwipes.cpp    two fingers swiped over a panel change the Space
//   AppDelegateObservers.cpp the front application, screens, the archive check
//   AppDelegateSettings.cpp  the settings window and what it reaches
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
#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
#include "Base/SecretStore.hpp"
#include "Base/Signal.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Platform/WindowSystem.hpp"
#include "Quorvel/Controller/AppEnvironment.hpp"
#include "Quorvel/Controller/BrowserEvents.hpp"
#include "Quorvel/Controller/BrowserLink.hpp"
#include "Quorvel/Controller/CurrentSidebar.hpp"
#include "Quorvel/Controller/Display.hpp"
#include "Quorvel/Controller/HotKeys.hpp"
#include "Quorvel/Controller/PagePlacements.hpp"
#include "Quorvel/Controller/PanelStacker.hpp"
#include "Quorvel/Controller/PanelVisibility.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "Quorvel/Browsers/NativeHostManifests.hpp"
#include "Quorvel/Controller/Pausing.hpp"
#include "Quorvel/Browsers/SafariApp.hpp"
#include "Quorvel/Browsers/SafariDriver.hpp"
#include "Quorvel/Controller/Screens.hpp"
#include "Quorvel/Controller/SidebarWindowList.hpp"
#include "Quorvel/Controller/SpaceSwipe.hpp"
#include "Quorvel/Controller/SpaceCommands.hpp"
#include "Quorvel/Common/FaviconCache.hpp"
#include "Quorvel/Controller/StateKeeper.hpp"
#include "Quorvel/Controller/WelcomeFlow.hpp"
#include "Quorvel/Files/DesktopFiles.hpp"
#include "Quorvel/Files/RecentFilesScanner.hpp"
#include "Quorvel/Controller/WindowSettling.hpp"
#include "Quorvel/Library/LibraryWindow.hpp"
#include "Platform/DesktopServices.hpp"
#include "Quorvel/Browsers/ScriptRunner.hpp"
#include "Quorvel/Settings/SettingsWindow.hpp"
#include "Quorvel/SplitView/SplitDropOverlay.hpp"
#include "Quorvel/Windows/SidebarWindow.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "SidebarCore/BridgeCommand.hpp"
#include "SidebarCore/BridgeEvent.hpp"
#include "SidebarCore/BridgeServer.hpp"
#include "SidebarCore/EdgeTrigger.hpp"
#include "SidebarCore/PreferenceKeys.hpp"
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
  using Reorder = PanelStacker::Reorder;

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
    // Makes the link to the browsers; the link itself when unset. Tests give
    // one that records what the controller hands it.
    std::function<std::unique_ptr<BrowserLink>(BrowserLink::Services)> makeLink;
    // Reads the Arc files' routing rules for the rule repair, away from the
    // main thread; StateKeeper::arcRules when unset. Tests give one they
    // hold back.
    StateKeeper::ArcRulesReader readArcRules;
    // Where the browsers' profiles are read at a hello: on the work pool, or
    // at once with the result on the loop's next turn (tests).
    base::OffLoopJobs::Running browserReads = base::OffLoopJobs::Running::onThreads;
    // What reads them; BrowserEvents::read when unset. Tests give one they
    // hold back.
    BrowserEvents::Reader readBrowsers;
  };

  // The application identities of the browsers whose windows the sidebar
  // accompanies.
  static const std::set<std::string>& browsers() { return BrowserLink::browsers(); }
  // The preference that holds the window arrangement.
  static constexpr std::string_view sidebarWindowsKey = sidebar::preference::sidebarWindows;
  // The pause shortcut: ⌘⌥⌃S, that is Ctrl+Alt+Super+S.
  static platform::KeyChord pauseChord();

  // Makes the store (the key in "dev.key" in test mode, else in the key
  // store, adopting "dev.key"), reads the "paused" preference, and outside
  // test mode copies the earlier build's preferences once.
  AppDelegate(AppEnvironment environment, Services services);
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  bool testing() const { return environment_.testing; }
  bool headless() const { return environment_.headless; }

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
  // Writes the browsers' native-messaging manifest when the host stands
  // beside the application and not in test mode, now and whenever a
  // browser's folder appears; failures are logged.
  void registerChromeHelper();

  // --- Loading and saving (AppDelegateSaving.cpp) --------------------------

  // The primary state, made on first use: loaded, or empty and saved at once
  // on a first run or after an unreadable store was set aside.
  const std::shared_ptr<sidebar::SidebarState>& firstState() { return keeper_.firstState(); }
  // Writes the state's snapshot now; a failure is logged.
  void save(const sidebar::SidebarState& state) { keeper_.save(state); }
  // Writes the arrangement and saves the active state half a second after
  // the last call.
  void scheduleSave() { keeper_.scheduleSave(); }
  // Saves the active state now.
  void saveNow();

  // --- Window arrangement and management (AppDelegateWindows.cpp) ----------

  // Writes "sidebarWindows"; nothing without windows.
  void saveLayout();
  // Opens the saved windows, or one window beside the first screen's page.
  void restoreSidebars(const std::shared_ptr<sidebar::SidebarState>& primary);
  // Appends and wires a window; it starts paused when the sidebar is.
  void addWindow(std::shared_ptr<SidebarWindow> window);

  const WindowList& windows() const { return sidebars_.all(); }
  // The first window with that id.
  SidebarWindow* window(std::optional<WindowID> id) const { return sidebars_.window(id); }
  // The window that owns the page, else the active window.
  SidebarWindow* windowOwning(const std::string& key) const { return sidebars_.owning(key); }
  // The window keyboard commands act on: the owner of the focused page, else
  // the key panel's window, else the active window.
  SidebarWindow* keyboardWindow() const { return sidebars_.keyboard(); }
  SidebarWindow* activeWindow() const { return sidebars_.active(); }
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

  // Their visible frames: what the window model fits to.
  std::vector<base::Rect> screenFrames() const { return screens_.visibleFrames(); }
  // A top-left rectangle (as browsers give them) in model coordinates.
  base::Rect appKitRect(const base::Rect& topLeft) const { return screens_.convert(topLeft); }
  // The screens changed: notes the time (settling waits) and refits.
  void screensDidChange() { settling_.screensChanged(); }
  // One test-log line listing the screens.
  void recordScreens();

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
  void scheduleSettle() { settling_.scheduleSettle(); }

  // --- Stacking and visibility (PanelStacker, PanelVisibility; AppDelegateVisibility.cpp)

  // Keeps each visible panel of `windows` just above the browser window that
  // shows its page, now and a few times more. With Reorder::ifCovered, a
  // panel already in front of its browser window stays where it is. `since`
  // (monotonic seconds) is when the triggering event was noticed, for the
  // test log.
  void restack(const WindowList& windows, Reorder reorder, std::optional<double> since) {
    stacker_.restack(windows, reorder, since);
  }
  // The frame of the process's frontmost ordinary on-screen window wider than
  // 100 points; none without screens or such a window.
  std::optional<base::Rect> frontWindowFrame(int pid) const { return stacker_.frontWindowFrame(pid); }

  // The one place that recomputes every window's visibility, fades panels in
  // and out, arms the edge polls and chooses the shortcut set. It does not
  // re-enter: a call made while it runs asks for one more pass afterwards.
  void refresh() { visibility_.refresh(); }
  // Places the panel beside its page, orders it in above its browser window
  // and fades it in.
  void slideIn(SidebarWindow& window) { visibility_.slideIn(window); }
  // Hides or shows a sidebar by hand (the keyboard window's when none is
  // given), from its shortcut, the menu bar or the panel's button. Two
  // requests from different sources within 0.3 s are one press: the second
  // is ignored.
  void toggleSidebar(SidebarWindow* window, ToggleSource source);
  // Sends the selected page to its browser again at its current frame.
  void refocusCurrentTab(SidebarWindow& window);

  // The state the registered set acts on; none before the first choice.
  std::shared_ptr<sidebar::SidebarState> hotKeyState() const { return visibility_.hotKeyState(); }
  // The preference listing the taken shortcuts the user was told of: each
  // is told once.
  static constexpr std::string_view toldTakenShortcutsKey = sidebar::preference::toldTakenShortcuts;
  // --- Shortcuts (AppDelegateShortcuts.cpp) ----------------------------------

  // The sidebar's table of global shortcuts acting on `state`, in
  // registration order: the commands of the panel's keys, then ⌘n and ⌃n
  // in pairs for each digit.
  std::vector<HotKeys::Key> shortcuts(const std::shared_ptr<sidebar::SidebarState>& state);
  // Registers the pause key for the rest of the run; logged when another
  // program holds it.
  void registerPauseKey();
  // Opens, closes or toggles the Library over the window of `state`: the one
  // place its window opens and closes (AppDelegateHooks.cpp). Opening it for
  // one window takes it from the window it showed for before.
  void showLibrary(sidebar::SidebarState& state, LibraryRequest request);
  // Opens the Library of `state` at that section.
  void openLibrary(sidebar::SidebarState& state, LibrarySection section);
  // Puts the selected tab's address on the clipboard, as it stands or as a
  // Markdown link titled with the tab's title; nothing without an address.
  enum class URLForm { plain, markdown };
  void copyURL(const sidebar::SidebarState& state, URLForm form);
  // Closes the selected tab of `state` by its shortcut. When its page had
  // the keyboard, the keyboard stays with us: the panel of the state's
  // window takes it, and takes it back should the window manager hand it to
  // a browser window that shows none of our pages while the page's window
  // goes (the browser's own window would take the next shortcut).
  void closeSelectedTab(sidebar::SidebarState& state);
  // How long after such a close the keyboard is kept from the browser's own
  // windows, seconds.
  static constexpr double keyboardKeptAfterClose = 1.5;
  // Opens the command bar of the active window (the last window when none
  // is active), for a new tab or the current one (AppDelegateCommandBar.cpp).
  void showCommandBar(CommandBarTarget target);
  // Runs a row its command bar chose for `state`: opens the row's tab,
  // address or search where asked, then closes the bar.
  void runCommand(sidebar::SidebarState& state, const sidebar::CommandResult& result, CommandBarTarget target);
  // The same for the window of `state`, asked by its own views: the window
  // becomes the active one and the keyboard goes back to its panel after.
  void openCommandBar(sidebar::SidebarState& state, CommandBarTarget target);
  // "Add Split View": the tab picked next in the command bar of the window
  // of `state` joins its selected tab in a split; nothing without a
  // selected tab.
  void addSplit(sidebar::SidebarState& state);
  // The window showing `state`; null when none does.
  SidebarWindow* windowOf(const sidebar::SidebarState& state) const;

  // --- Browser bridge (AppDelegateBridge.cpp) ------------------------------

  // Starts the Safari driver's and the socket server's event routing; the
  // data folder is made owner-only first. A failure is logged; launch goes on.
  void startBridge();
  // The Safari driver, made on first use.
  SafariDriver& safari() { return link_->safari(); }
  sidebar::BridgeServer* bridge() const { return link_->bridge(); }
  // A dropped Chrome connection: 3 s later, unless the profile is connected
  // again by then, its pages in its windows are marked closed and the window
  // model closes its windows (never the last). Connections that drop
  // together (a browser quitting with many profiles open) go together: those
  // dropped within `dropTogether` of the first wait until the last of them
  // has had its grace, and then are one change of the model, carried out on
  // the windows once.
  void profileLeft(const std::optional<std::string>& profile);
  // Notes the request to link a sidebar profile to a Chrome profile folder
  // (with the profiles connected now) and starts Chrome in that folder; the
  // link is made when that profile's extension connects.
  void linkChrome(const std::string& profileKey, const std::string& folder) { link_->linkChrome(profileKey, folder); }
  // How long a dropped Chrome connection keeps its pages and windows, seconds.
  static constexpr double dropGrace = 3;
  // Connections dropped within this long of the first of a batch go with it, seconds.
  static constexpr double dropTogether = 0.5;

  // --- Commands to browsers (AppDelegateCommands.cpp) ----------------------

  // Sends a command to the browser of its page (Safari when the driver owns
  // the page, or the page is not live and its Space is Safari's; else the
  // Chrome connections of its profile); whether one took it.
  bool send(const sidebar::BridgeCommand& command) { return link_->send(command, activeState()); }
  // The command that tells a browser the pause state: `pause` with the live
  // tabs in sidebar order, or `resume` with where each live page belongs and
  // the selected tab when live.
  sidebar::BridgeCommand pauseCommand(sidebar::SidebarState& state);

  // --- Pause and resume (AppDelegatePause.cpp) -------------------------------

  // Pauses or resumes, unless the last toggle that counted was 0.4 s ago or
  // less (Pausing).
  void togglePause();
  // Brings everything into that pause state: the preference, the Safari
  // driver, every window (hidden, its edge reveal reset; pausing closes the
  // Library and the command bar), the browsers (a broadcast) and the
  // panels (a refresh). Nothing at all when it is the state already, or
  // when there is no state to build the browsers' command from.
  void setPaused(bool paused);

  // --- The menu bar (AppDelegateMenuBar.cpp) ---------------------------------

  // The menu bar as it stands now, acting on the current sidebar.
  SpaceCommands menuBar();
  // Opens the menu bar as a popup at the top left of `where`.
  void showMenuBar(WindowHost& where);
  // A key down that no window or view took: F10 opens the menu bar, a menu
  // item's key equivalent runs the item. Answers whether it was one.
  bool keyEquivalent(const platform::KeyEvent& event, WindowHost& where);

  // --- Observers (AppDelegateObservers.cpp) ---------------------------------

  // The preference that ages Today tabs into the archive, in whole hours
  // (0 or unset: never), and how often it is checked, seconds.
  static constexpr std::string_view archiveAfterHoursKey = sidebar::preference::archiveAfterHours;
  static constexpr double archiveCheckInterval = 300;
  // Follows the front application (a refresh) and the screens (a refit),
  // watches swipes and starts the archive check. Once, at launch.
  void observeFront();
  // Archives the Today tabs idle longer than "archiveAfterHours".
  void archiveCheck();

  // --- A window's hooks (AppDelegateHooks.cpp) ------------------------------

  // Connects the hooks of the window's state and panel, its key and close
  // notices and its focus watch to this delegate; once per window. Every
  // closure holds the delegate and the window weakly.
  void wire(SidebarWindow& window);
  // The Library's one window, made on first use.
  LibraryWindow& library();

  // --- The settings window (AppDelegateSettings.cpp) -----------------------

  // Opens the settings window for `state` (made on first use, kept after
  // closing) on `tab`, or on the tab shown last without one.
  void showSettings(std::shared_ptr<sidebar::SidebarState> state, std::optional<SettingsWindow::Tab> tab);
  // The same for the active window's state (the first state without
  // windows): the menu bar's "Settings…".
  void showSettings(std::optional<SettingsWindow::Tab> tab = std::nullopt);
  // How files the application listed or wrote open with their program or
  // show in the file manager, for every window and the settings; by default
  // through the desktop. Tests give it their own calls.
  DesktopFiles desktopFiles;
  // How the settings window chooses where an export is saved; by default
  // the save dialog. Tests give their own.
  std::function<void(const std::string& name, SettingsServices::SaveDone done)> chooseSaveFile;
  // How it chooses a file to import; by default the desktop's chooser, else
  // the open dialog. Tests give their own.
  std::function<void(const std::string& title, const std::string& prompt, SettingsServices::OpenDone done)>
      chooseOpenFile;

  // --- The onboarding (WelcomeFlow) -----------------------------------------

  // The last step of the launch: the onboarding at the saved page (or from
  // the start on a first run), else the What's New card once to a user with
  // a saved sidebar, else nothing.
  void showWelcomeIfNeeded() { welcome_->showIfNeeded(); }
  // Opens (or reopens) the onboarding at `requested`, or the next page that
  // applies here.
  void openWelcome(sidebar::OnboardingPage requested) { welcome_->open(requested); }
  // The autostart entry that starts this executable at login.
  platform::LoginItem loginItem() const;

  // --- Swipes (AppDelegateSwipes.cpp) ----------------------------------------

  // Hands every scroll event over a sidebar panel to handleSwipe() before
  // the panel's views see it.
  void watchSwipes();
  // One scroll event over the window's panel; true when it was used for a
  // Space swipe and must not reach the views.
  bool handleSwipe(const platform::ScrollEvent& event, SidebarWindow& window);

  // --- Split-view drag (AppDelegateSplitDrag.cpp) ----------------------------

  // A drag of `id` began in a sidebar: when the active state's selected tab
  // is open in a browser and the dragged node is a tab of no split, other
  // than that tab, with the Library closed and fewer than 4 panes on the
  // page, the overlay is laid over the page. Hovering a half moves the
  // page's browser windows aside into a preview (recorded as our own
  // placements, so the sidebar does not follow them); leaving puts them
  // back; a drop makes the split, the dragged tab first on the leading half
  // and last on the trailing one, and selects it.
  void startSplitDrag(const std::string& id);

  // --- Fields others read ---------------------------------------------------

  sidebar::SidebarWindows& model() { return sidebars_.model(); }
  const sidebar::SidebarWindows& model() const { return sidebars_.model(); }
  CurrentSidebar& current() { return sidebars_.current(); }
  bool paused() const { return pausing_.paused(); }
  base::RunLoop& loop() { return loop_; }

 private:
  // Tests and benchmarks look at the collaborators through this (their
  // support code defines it); the application itself never does.
  friend struct AppDelegateInside;

  // A weak handle on the delegate for deferred work.
  base::WeakPtr<AppDelegate> weak() const { return weak_.weak(); }
  double now() const { return loop_.clock().monotonic(); }
  std::shared_ptr<const base::Clock> clockHandle() const;

  // Lets a split pane the user moves move its whole arrangement
  // (AppDelegateWindows.cpp).
  void wirePlacements();
  // Writes "first-frame" to the test log when the active panel first presents.
  void logFirstFrame();
  // Profiles the sidebar names itself are named after the browser installed
  // now (ChromeProfiles::profileNaming); read at the start and whenever the
  // settings read the browsers again.
  void nameProfilesAfterInstalledBrowser();

  // Changes (AppDelegateChanges.cpp).
  void applyOne(const Change& change);
  void applyOpened(const Change::Opened& change);
  void applyClosed(const Change::Closed& change);
  void applyJoined(const Change::Joined& change);
  void settle();
  // Fits every window to the screens as they are now (AppDelegateScreens.cpp).
  void refit();

  void placeAt(const std::string& key, const base::Rect& topLeft);
  std::optional<base::Rect> frameIn(const std::string& key, const SidebarWindow* window) const;
  // The window's page area as the model keeps it; none for a window it does
  // not know.
  std::optional<base::Rect> pageAreaOf(const SidebarWindow& window) const;

  // Bridge (AppDelegateBridge.cpp).
  // Makes the events and what they ask of the delegate, once the link is made.
  void makeEvents(base::OffLoopJobs::Running reads, BrowserEvents::Reader reader);
  // Runs `task` once after `delay` seconds unless the delegate is gone by
  // then; any number may wait at once.
  void after(double delay, std::function<void()> task);
  // The end of the grace period of connections dropped together: each
  // identity (with its sidebar profile key) not connected again by then.
  struct Leaving {
    std::string identity;
    std::string key;
  };
  void dropProfiles(const std::vector<Leaving>& leaving);

  // The shared handle of one of our windows; none for a window not (or no longer) ours.
  std::shared_ptr<SidebarWindow> held(const SidebarWindow* window) const { return sidebars_.held(window); }

  // Fills what every window's views ask of the application
  // (WindowContext::actions), before the first window (AppDelegateHooks.cpp).
  void wireViewActions();

  // Hooks (AppDelegateHooks.cpp).
  void wireState(SidebarWindow& window);
  // Gives the window its command bar and connects the state's hooks that
  // open it (AppDelegateCommandBar.cpp).
  void wireCommandBar(SidebarWindow& window);
  void wirePanel(SidebarWindow& window);
  void openPage(WindowID id, const sidebar::Node& node);
  // Whether the window model gives the page to that window (false once the
  // delegate is gone): what a window falls back to.
  std::function<bool(const std::string&)> ownedBy(WindowID id) const;

  AppEnvironment environment_;
  base::RunLoop& loop_;
  platform::WindowSystem& windowSystem_;
  base::Defaults& defaults_;
  // The one thumbnailer of the run: the sidebar's recent files and the
  // Library share its cache. Declared before the window context and the
  // windows, so that it outlives every view that asks it for a thumbnail.
  Thumbnailer thumbnails_{loop_, Thumbnailer::Decoding::background, LibraryWindow::guardedDecode};
  // Lists the recent files of the sidebar's stack and the Library, away from
  // the main thread; like the thumbnailer, it outlives every view.
  RecentFilesScanner recentFiles_{loop_};
  // The favicons of the run are read and decoded away from the main thread.
  FaviconCache::Reading faviconReads_ = FaviconCache::shared().readOffLoop(loop_);
  WindowContext windowContext_;
  Screens screens_;

  StateKeeper keeper_;
  SidebarWindowList sidebars_;
  // The pages the launch gave back to their windows from "sidebarWindows".
  std::set<std::string> restoredPages_;
  PanelStacker stacker_;
  PanelVisibility visibility_;
  WindowSettling settling_{loop_, [this] { settle(); }, [this] { refit(); }};
  Pausing pausing_{defaults_, loop_.clock()};
  // The pause shortcut, registered for the whole run; the sidebar's own
  // shortcut sets are PanelVisibility's.
  HotKeys pauseKey_{windowSystem_, 1000};

  base::Subscription frontObserver_;
  // Until the first panel has presented its first image, for the test log.
  base::Subscription firstFrame_;
  // The observers of observeFront().
  base::Subscription frontRefresh_;
  base::Subscription screensObserver_;
  base::Timer archiveTimer_;
  base::Subscription closingLogger_;

  // Visibility (AppDelegateVisibility.cpp).
  // Safari is in front with that front window: the Safari profile's window
  // comes forward.
  void safariInFront(const base::Rect& frame);
  // Follows which shortcuts other programs hold, the current desktop, and
  // the active window.
  void followWindowSystem();
  void takenShortcutsChanged();
  // Tells the shortcuts other programs hold that were not told before (once
  // the welcome flow is over).
  void tellTakenShortcuts();
  void tellTaken(const std::vector<std::string>& labels);
  // The labels of our shortcuts another program holds ("Ctrl+Alt+→"), as
  // the last registrations found them; Settings › Shortcuts and the menu bar
  // mark them.
  base::Observed<std::set<std::string>> takenShortcuts_;
  base::Subscription desktopObserver_;
  base::Subscription activeObserver_;
  // The window whose panel keeps the keyboard after its front page closed,
  // and until when (monotonic seconds).
  std::weak_ptr<SidebarWindow> keyboardKeeper_;
  double keyboardKeptUntil_ = 0;
  void keepKeyboardFromBrowser();
  base::Subscription othersObserver_;

  // The browsers: made after the windows, so that it goes first.
  std::unique_ptr<BrowserLink> link_;
  std::unique_ptr<NativeHostManifests> manifests_;

  // The settings window, made on first use.
  std::unique_ptr<SettingsWindow> settings_;

  // The one-shot delays of after().
  std::vector<base::Timer> delayed_;
  // Dropped connections waiting out their grace together: the batch still
  // taking drops, when it began, when it is due, and its one timer.
  std::vector<Leaving> leaving_;
  double leavingSince_ = 0;
  double leavingDue_ = 0;
  base::Timer leavingTimer_;

  PagePlacements placements_{sidebars_.model(), loop_.clock()};
  // Made once the link is: what browsers report, and what they ask of the
  // delegate.
  std::unique_ptr<BrowserEventEffects> eventEffects_;
  std::unique_ptr<BrowserEvents> events_;
  // Its panel goes before the window context it is registered with.
  std::unique_ptr<LibraryWindow> library_;
  // The onboarding: made once the link is; its window goes before the
  // window context it is registered with.
  std::unique_ptr<WelcomeFlow> welcome_;

  // The Space swipe under way (AppDelegateSwipes.cpp).
  SpaceSwipe swipe_{loop_, windowContext_.reduceMotion == ReduceMotion::yes,
                    [this](sidebar::SidebarState& state) { showLibrary(state, LibraryRequest::open); }};

  // Split-view drag (AppDelegateSplitDrag.cpp).
  SplitDropOverlay splitDrop_{windowContext_};
  void previewSplit(const std::vector<sidebar::Node>& panes, std::optional<bool> side);

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<AppDelegate> weak_{this};
};

}  // namespace app

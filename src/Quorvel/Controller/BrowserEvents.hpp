#pragma once

// The events browsers report, from Chrome's extension through the socket
// server or from the Safari driver, one at a time on the main thread. Each
// is bound to its sidebar profile, then goes through one visit over its
// case: the case chooses the window it concerns, what it does to the window
// model and the panels, and the one call into that window's state. A hello
// is answered.
//
// A profile is named from a cache of the browsers' profiles and a map of the
// identities' profile folders. Both are read away from the main thread: at a
// hello, when a browser's "Local State" changed, and for an identity whose
// folder is not known yet (at most every few seconds). While they are read,
// the events that come wait in order, and are handled once the reading is
// taken: a burst of hellos costs one reading, and the main thread reads no
// file. They wait at most `readingPatience`: a reading stuck on a file that
// never answers (a pipe put in a profile's place, a network home that hung)
// then leaves them to go on with what is known, the last reading or none,
// and is taken whenever it ends. One reading at a time: while a late one is
// out, none other starts (it would only hang beside it); one asked for
// meanwhile starts once the late one ends.
//
// A connection whose identity gets no profile (too many new ones came within
// the hour) is refused: its hello is answered with `refused` instead of the
// pause state, and none of its events reaches a window, so none of its pages
// lands in another profile's Space. The user is told once how to make room.
// Once the identity is bound (a link made in the settings, or the hour
// passed), its next event is answered as a hello would have been.
//
// Main thread only. Deferred work holds the events through a token that
// dies with them.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Clock.hpp"
#include "Base/Geometry.hpp"
#include "Base/OffLoop.hpp"
#include "Base/RunLoop.hpp"
#include "Base/WeakPtrFactory.hpp"
#include "Platform/WindowSystem.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "SidebarCore/BridgeCommand.hpp"
#include "SidebarCore/BridgeEvent.hpp"
#include "SidebarCore/BrowserKind.hpp"
#include "SidebarCore/ProfileIdentity.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace sidebar {
class SidebarState;
}  // namespace sidebar

namespace app {

class BrowserLink;
class PagePlacements;
class Screens;
class SidebarWindowList;
class SidebarWindow;

// What the events ask of the controller: what it knows of the windows and
// the pause, and the changes only it carries out on the panels. The
// controller gives one; tests give one that records.
class BrowserEventEffects {
 public:
  using Change = sidebar::SidebarWindows::Change;

  virtual ~BrowserEventEffects() = default;

  virtual bool paused() const = 0;
  // The active window's state, else the first state (when made): the state
  // profiles are bound in.
  virtual sidebar::SidebarState* activeState() const = 0;
  // The state the global shortcuts act on; none before the first choice.
  virtual std::shared_ptr<sidebar::SidebarState> hotKeyState() const = 0;
  // The window's page area as a top-left rectangle; none for no window.
  virtual std::optional<base::Rect> browserFrame(const SidebarWindow* window) const = 0;
  // The frame of the process's frontmost ordinary window; none without one.
  virtual std::optional<base::Rect> frontWindowFrame(int pid) const = 0;
  // The command that tells a browser the pause state of `state`.
  virtual sidebar::BridgeCommand pauseCommand(sidebar::SidebarState& state) = 0;

  // Carries out the model's changes on the panels; an empty list does nothing.
  virtual void apply(const std::vector<Change>& changes) = 0;
  // Makes the window the active one (none: nothing).
  virtual void setActive(SidebarWindow* window) = 0;
  // Orders the window's panel just above its browser window, now.
  virtual void raise(const std::shared_ptr<SidebarWindow>& window) = 0;
  // Recomputes every panel's visibility and the shortcut set.
  virtual void refresh() = 0;
  // Sends the page to where it goes beside its panel.
  virtual void place(const std::string& key) = 0;
  // Settles the reported moves a moment after the last one.
  virtual void scheduleSettle() = 0;
};

class BrowserEvents {
 public:
  // After a hello, active or startup, the windows of profiles that are no
  // longer connected go this much later, seconds...
  static constexpr double staleCheckDelay = 3.0;
  // ...but not while the application has run no longer than this, seconds.
  static constexpr double launchQuiet = 5.0;
  // Focus reports this close together are one burst: the page in front is
  // settled once it is over, seconds after the last.
  static constexpr double focusBurst = 0.15;
  // Events wait this long at most for a reading of the browsers' profiles,
  // seconds. A reading takes milliseconds (a few small files, a few folder
  // listings), a slow disk's cold cache a few hundred; past two seconds it
  // is stuck rather than slow (the work pool gives up on it after as long),
  // and a browser's events held longer would show as a sidebar that does
  // not follow the browser.
  static constexpr double readingPatience = 2.0;

  // What a reading of the browsers' profiles is asked for, on the main
  // thread, and what it found, on another.
  struct ReadRequest {
    std::vector<ChromeProfiles::Installation> installations;  // whose "Local State" to read
    std::vector<ChromeProfiles::Installation> browsers;       // whose profiles' folders to scan
    std::vector<std::string> extensionIDs;
  };
  struct Reading {
    ChromeProfiles::ProfileCache::Snapshot profiles;
    std::map<std::string, std::string> folders;
  };
  // Reads what is asked; runs off the main thread, owning all it uses.
  using Reader = std::function<Reading(const ReadRequest&)>;
  static Reading read(const ReadRequest& request);

  // The handler of one event, as the link's routes take it.
  using Receiver = std::function<void(const sidebar::BridgeEvent&, sidebar::BrowserKind source,
                                      const std::optional<sidebar::ProfileIdentity>&)>;

  // What the events read and change, and the controller's part in them.
  // Everything must outlive the events.
  struct Parts {
    SidebarWindowList& sidebars;
    BrowserLink& link;
    PagePlacements& placements;
    const Screens& screens;
    platform::WindowSystem& windowSystem;
    BrowserEventEffects& effects;
    base::RunLoop& loop;
    // Tells the user something (a desktop notification): a title and a sentence.
    std::function<void(const std::string& title, const std::string& body)> tell;
  };
  // `profiles` is where the browsers' profiles are read from; `scans` says
  // whether they are read on the work pool or at once (for tests, which
  // then find the reading's result on the loop's next turn).
  // `reader` reads them (`read` when unset; tests give one they hold back).
  explicit BrowserEvents(Parts parts, ChromeProfiles::ProfileCache profiles = ChromeProfiles::ProfileCache(),
                         base::OffLoopJobs::Running scans = base::OffLoopJobs::Running::onThreads,
                         Reader reader = {});
  BrowserEvents(const BrowserEvents&) = delete;
  BrowserEvents& operator=(const BrowserEvents&) = delete;

  // Handles one event: from Chrome with the identity its connection
  // announced (or none), from Safari with none. The event's page keys and
  // the identity were checked where they came in (the socket server, the
  // Safari driver).
  void receive(const sidebar::BridgeEvent& event, sidebar::BrowserKind source,
               const std::optional<sidebar::ProfileIdentity>& identity);
  // receive() for the link to call, which does nothing once the events are gone.
  Receiver receiver();

  const ChromeProfiles::ProfileCache& profiles() const { return profiles_; }
  // Whether events wait for a reading of the browsers' profiles.
  bool reading() const { return scanning_; }

  // The window manager made another window active: the page in front is
  // settled again a burst's length later, with the reports it still holds.
  void activeWindowChanged();

 private:
  // An event waiting for a reading of the browsers' profiles.
  struct Held {
    sidebar::BridgeEvent event;
    sidebar::BrowserKind source;
    std::optional<sidebar::ProfileIdentity> identity;
  };
  // What one event carries through its case.
  struct Context {
    sidebar::BrowserKind source;
    // The connection's identity as text; none for Safari or an unannounced one.
    std::optional<std::string> profile;
    // The sidebar profile it is bound to.
    std::optional<std::string> profileKey;
  };

  void on(const sidebar::BridgeEvent::Hello& event, const Context& context);
  void on(const sidebar::BridgeEvent::Live& event, const Context& context);
  void on(const sidebar::BridgeEvent::Updated& event, const Context& context);
  void on(const sidebar::BridgeEvent::Closed& event, const Context& context);
  void on(const sidebar::BridgeEvent::Focused& event, const Context& context);
  void on(const sidebar::BridgeEvent::Minimized& event, const Context& context);
  void on(const sidebar::BridgeEvent::Active& event, const Context& context);
  void on(const sidebar::BridgeEvent::Startup& event, const Context& context);
  void on(const sidebar::BridgeEvent::Adopted& event, const Context& context);
  void on(const sidebar::BridgeEvent::Moved& event, const Context& context);
  void on(const sidebar::BridgeEvent::Error& event, const Context& context);
  void on(const sidebar::BridgeEvent::Blurred& event, const Context& context);

  void handle(const sidebar::BridgeEvent& event, sidebar::BrowserKind source,
              const std::optional<sidebar::ProfileIdentity>& identity);
  // Reads the browsers' profiles and folders off the main thread; events
  // wait until takeScan(), or until the reading is late.
  void startScan();
  void takeScan(Reading scan);
  // The reading is late: the events waiting go on without it.
  void scanLate();
  // Handles the events that waited for a reading, in order.
  void release();

  // The sidebar profile of the connection, made or updated from what is
  // known of its browser profile.
  std::optional<std::string> bindProfile(const sidebar::BridgeEvent& event, sidebar::BrowserKind source,
                                         const std::optional<std::string>& profile, sidebar::SidebarState& state);
  // Gives the unbound "Default" profile to another browser's default profile
  // folder when Google Chrome has no default profile of its own.
  void adoptPlaceholder(const std::string& folder, sidebar::SidebarState& state);
  // An active or startup event of a bound profile: its window comes to the
  // front and Chrome is told where its front window goes.
  void bringToFront(const std::optional<base::Rect>& bounds, bool active, const Context& context);
  std::optional<base::Rect> frontBrowserFrame();
  // The window that owns the page (else the active one), held: carrying out
  // a change may close it.
  std::shared_ptr<SidebarWindow> owning(const sidebar::PageKey& key) const;
  std::shared_ptr<SidebarWindow> active() const;
  // The window a page the browser opened by itself joins: its opener's, else
  // its profile's (the active one first, else the last), else one opened
  // for the profile.
  std::shared_ptr<SidebarWindow> adoptingWindow(const sidebar::BridgeEvent::Adopted& event, const Context& context);
  // The page in front. A browser's focus reports can come in a burst and in
  // the wrong order (the keyboard goes back to the page before for a moment
  // when our command bar closes): every report selects its page as it comes,
  // and once the burst is over the selection follows the window the window
  // manager says is active. Which page a browser window shows is learned
  // from quiet reports (one page reported while that window was active), and
  // for a window not known yet by elimination: the one page of the burst
  // whose window is not known to be another. While no browser window is
  // active (our Library or command bar has the keyboard, or none has it
  // for a moment as they close) nothing is settled: the reports are kept
  // for when the window manager makes a browser window active, which the
  // browser may not report at all when it thinks that window had its focus
  // all along.
  void focusReported(const std::optional<std::string>& key);
  void settleFocus();
  // The browser window active now; none when the active window is no
  // browser's (or ours).
  std::optional<std::uint64_t> activeBrowserWindow();
  void answerHello(const sidebar::BridgeEvent::Hello& hello, const Context& context, SidebarWindow& target);
  // Ping, pause state and kept command for a connection, once the events
  // queued with its hello are handled.
  void postAnswer(const std::string& profile, std::optional<sidebar::SidebarWindows::WindowID> window);
  // An event of an identity no profile would take.
  void refuse(const sidebar::BridgeEvent& event, const Context& context);
  // Windows of profiles that left, checked a while after a connection.
  void scheduleStaleCheck(const Context& context);
  void dropStaleWindows();
  double now() const { return loop_.clock().monotonic(); }

  SidebarWindowList& sidebars_;
  BrowserLink& link_;
  PagePlacements& placements_;
  const Screens& screens_;
  platform::WindowSystem& windowSystem_;
  BrowserEventEffects& effects_;
  base::RunLoop& loop_;
  std::function<void(const std::string& title, const std::string& body)> tell_;
  const base::Date startedAt_;
  ChromeProfiles::ProfileCache profiles_;

  // The stale-window checks waiting, oldest first.
  std::deque<base::Timer> staleChecks_;
  // Profiles whose hello answer is posted and not yet written: the hellos of
  // a burst of reconnections get one answer, not one each.
  std::set<std::string> helloAnswersPending_;
  // The browser window each page was last known to show in.
  std::map<std::string, std::uint64_t> windowOfPage_;
  // The pages a burst of focus reports named, in order, and the settling
  // after it.
  std::vector<std::string> burst_;
  // The most reports kept while no browser window is active.
  static constexpr std::size_t keptReports = 8;
  base::Timer focusSettle_;
  // Identities refused a profile and not bound since; the user was told.
  std::set<std::string> refused_;
  bool toldRefusal_ = false;
  // Events wait for a reading of the browsers' profiles; the events meanwhile.
  bool scanning_ = false;
  std::deque<Held> held_;
  // A reading is out, waited for or late; one was asked for while a late one
  // was out; when the waiting ends.
  bool readingOut_ = false;
  bool readingWanted_ = false;
  base::Timer patience_;
  Reader reader_;
  base::OffLoopJobs scans_;

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<BrowserEvents> weak_{this};
};

}  // namespace app

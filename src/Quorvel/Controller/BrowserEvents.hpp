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
// file.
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
#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "SidebarCore/BridgeEvent.hpp"
#include "SidebarCore/ProfileIdentity.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace sidebar {
class SidebarState;
}  // namespace sidebar

namespace app {

class AppDelegate;
class BrowserLink;
class PagePlacements;
class SidebarWindowList;
class StateKeeper;
class SidebarWindow;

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

  // The delegate's collaborators the events change; the delegate carries
  // out window changes, activation, stacking and refreshes. Everything must
  // outlive the events.
  struct Parts {
    AppDelegate& app;
    SidebarWindowList& sidebars;
    BrowserLink& link;
    PagePlacements& placements;
    StateKeeper& keeper;
    base::RunLoop& loop;
    // Tells the user something (a desktop notification): a title and a sentence.
    std::function<void(const std::string& title, const std::string& body)> tell;
  };
  // `profiles` is where the browsers' profiles are read from; `scans` says
  // whether they are read on the work pool or at once (for tests, which
  // then find the reading's result on the loop's next turn).
  explicit BrowserEvents(Parts parts, ChromeProfiles::ProfileCache profiles = ChromeProfiles::ProfileCache(),
                         base::OffLoopJobs::Running scans = base::OffLoopJobs::Running::onThreads);
  BrowserEvents(const BrowserEvents&) = delete;
  BrowserEvents& operator=(const BrowserEvents&) = delete;

  // Handles one event: "Chrome" with the identity its connection announced
  // (or none), "Safari" with none. The event's page keys and the identity
  // were checked where they came in (the socket server, the Safari driver).
  void receive(const sidebar::BridgeEvent& event, std::string_view source,
               const std::optional<sidebar::ProfileIdentity>& identity);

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
    std::string source;
    std::optional<sidebar::ProfileIdentity> identity;
  };
  // What a reading away from the main thread found.
  struct Scan {
    ChromeProfiles::ProfileCache::Snapshot profiles;
    std::map<std::string, std::string> folders;
  };

  // What one event carries through its case.
  struct Context {
    std::string_view source;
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

  void handle(const sidebar::BridgeEvent& event, std::string_view source,
              const std::optional<sidebar::ProfileIdentity>& identity);
  sidebar::SidebarState* bindingState() const;
  // Reads the browsers' profiles and folders off the main thread; events
  // wait until takeScan().
  void startScan();
  void takeScan(Scan scan);

  // The sidebar profile of the connection, made or updated from what is
  // known of its browser profile.
  std::optional<std::string> bindProfile(const sidebar::BridgeEvent& event, std::string_view source,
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

  AppDelegate& app_;
  SidebarWindowList& sidebars_;
  BrowserLink& link_;
  PagePlacements& placements_;
  StateKeeper& keeper_;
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
  // A reading of the browsers' profiles is under way; the events meanwhile.
  bool scanning_ = false;
  std::deque<Held> held_;
  base::OffLoopJobs scans_;

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<BrowserEvents> weak_{this};
};

}  // namespace app

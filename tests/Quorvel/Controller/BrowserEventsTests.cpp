// The events browsers report, on their own: each case's window, what it does
// to the window model and the window's state, what it asks of the controller
// (seen through recording effects) and what it hands the link (a recording
// link). Windows are made as the controller makes them, headless, on the
// in-memory window system.

#include "Quorvel/Controller/BrowserEvents.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Controller/PagePlacements.hpp"
#include "Quorvel/Controller/Screens.hpp"
#include "Quorvel/Controller/SidebarWindowList.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "Support/BrowserInput.hpp"
#include "Support/TempFolder.hpp"
#include "UI/FixedTextEngine.hpp"

namespace {

using app::BrowserEvents;
using app::SidebarWindow;
using base::Rect;
using sidebar::BridgeCommand;
using sidebar::BridgeEvent;
using sidebar::BrowserKind;
using testsupport::pageKey;
using testsupport::profileIdentity;
using Change = sidebar::SidebarWindows::Change;
using Handoff = testsupport::RecordingLink::Handoff;
using WindowID = sidebar::SidebarWindows::WindowID;

// The identities the extension reports for two Chrome profiles, and one
// nobody has bound.
const std::string work = "0b6f7c1e-2a3d-4e5f-8a9b-0c1d2e3f4a5b";
const std::string play = "7d8e9f0a-1b2c-4d3e-9f4a-5b6c7d8e9f0a";

// A full page: x starts at 261, past the panel and its gap, and 261 + 1179 = 1440.
const Rect pageFrame{261, 0, 1179, 875};

// What the events ask of the controller, noted; window openings and
// closings are carried out on the list, as the controller does.
class RecordingEffects final : public app::BrowserEventEffects {
 public:
  using MakeWindow = std::function<void(const Change::Opened&)>;

  // The list is held by reference and must outlive the effects, so Rig declares it before them.
  RecordingEffects(app::SidebarWindowList& sidebars, MakeWindow make) : sidebars_(sidebars), make_(std::move(make)) {}

  bool paused() const override { return pausedNow; }
  sidebar::SidebarState* activeState() const override {
    if (SidebarWindow* window = sidebars_.active()) return window->state.get();
    return nullptr;
  }
  // Null until a test sets shortcutsOn, so a focused page's state differs from it and a refresh is
  // asked for.
  std::shared_ptr<sidebar::SidebarState> hotKeyState() const override { return shortcutsOn; }
  std::optional<Rect> browserFrame(const SidebarWindow* window) const override {
    if (!window) return std::nullopt;
    if (auto entry = sidebars_.model().window(window->id)) return entry->frame;
    return std::nullopt;
  }
  std::optional<Rect> frontWindowFrame(int) const override { return std::nullopt; }
  // The same command whatever the state, so a test can recognise it among what the link was
  // handed.
  BridgeCommand pauseCommand(sidebar::SidebarState&) override { return pauseState; }

  // Each change is noted before it is carried out. An opening makes the window and a closing
  // removes it, which keeps the list in step with the model; other kinds of change are noted and
  // no more.
  void apply(const std::vector<Change>& changes) override {
    for (const Change& change : changes) {
      applied.push_back(change);
      if (const auto* opened = change.as<Change::Opened>()) make_(*opened);
      if (const auto* closed = change.as<Change::Closed>()) (void)sidebars_.remove(closed->id);
    }
  }
  // Null is ignored. Otherwise the id is noted and the window activated in the list, so later
  // events see the new active window.
  void setActive(SidebarWindow* window) override {
    if (!window) return;
    activated.push_back(window->id);
    (void)sidebars_.activate(*window);
  }
  void raise(const std::shared_ptr<SidebarWindow>& window) override { raised.push_back(window->id); }
  void refresh() override { ++refreshes; }
  void place(const std::string& key) override { placed.push_back(key); }
  void scheduleSettle() override { ++settles; }

  bool pausedNow = false;
  std::shared_ptr<sidebar::SidebarState> shortcutsOn;
  BridgeCommand pauseState{BridgeCommand::Pause{.keys = {"pause-state"}}};

  // Holds what the events asked for. Windows made with Rig::open do not pass through apply(), so
  // they leave no entry here.
  std::vector<Change> applied;
  std::vector<WindowID> activated;
  std::vector<WindowID> raised;
  std::vector<std::string> placed;
  int refreshes = 0;
  int settles = 0;

 private:
  app::SidebarWindowList& sidebars_;
  MakeWindow make_;
};

// The events over two windows' worth of parts, made afresh for each case.
class Rig {
 public:
  Rig() {
    // The browsers' profiles are read from here: none.
    ::setenv("SIDEBAR_CHROME_DIR", (folder / "chrome").c_str(), 1);
    // Built last, when the folder variable is set and the parts handed over here exist.
    events = std::make_unique<BrowserEvents>(
        BrowserEvents::Parts{.sidebars = sidebars,
                             .link = link,
                             .placements = placements,
                             .screens = screens,
                             .windowSystem = system,
                             .effects = effects,
                             .loop = loop,
                             .tell = [this](const std::string& title, const std::string&) { told.push_back(title); }},
        app::ChromeProfiles::ProfileCache(), base::OffLoopJobs::Running::atOnce);
  }
  ~Rig() {
    // The events go first, while the parts they were given and the folder variable are still
    // there.
    events.reset();
    ::unsetenv("SIDEBAR_CHROME_DIR");
  }

  // "Work" of the profile "Default" (bound to `work`), "Games" of
  // "chrome-play" (bound to `play`) and "Web" of Safari's; T1 and T2 in the
  // first one's today list. Every window shows this one state.
  static std::shared_ptr<sidebar::SidebarState> makeState() {
    std::vector<sidebar::Space> spaces{viewsupport::space("S-WORK", "Work", "Default"),
                                       viewsupport::space("S-GAMES", "Games", "chrome-play"),
                                       viewsupport::space("S-WEB", "Web", "Safari")};
    for (const std::string tab : {"T1", "T2"}) {
      spaces[0].today.push_back(sidebar::Node{.id = tab, .kind = sidebar::Node::Kind::tab, .title = tab,
                                              .url = "https://example.com/" + tab});
    }
    // The extensionID ties an announced identity to a profile: work leads to Default and play to
    // chrome-play. Safari's profile has none, since Safari announces no identity.
    return viewsupport::stateWith(
        spaces, std::vector<sidebar::Profile>{
                    {.key = "Default", .name = "Chrome", .browser = "chrome", .extensionID = work},
                    {.key = "chrome-play", .name = "Chrome 2", .browser = "chrome", .extensionID = play},
                    {.key = "Safari", .name = "Safari", .browser = "safari"},
                });
  }

  // A window of the profile, made as the controller makes one for a change
  // of the model.
  void makeWindow(const Change::Opened& opened) {
    // The window takes the id the model has given out, so a lookup in the model and one in the
    // list find the same window.
    sidebars.add(std::make_shared<SidebarWindow>(opened.id, opened.profile, state, context, app::Headless::yes));
    sidebars.countChanged();
  }
  // Opens through the model and makes the window directly, without the effects. The newest window
  // is the last in the list and, as the tests rely on, the active one.
  SidebarWindow& open(const std::string& profile) {
    const Change opened = sidebars.model().open(profile, pageFrame);
    makeWindow(*opened.as<Change::Opened>());
    return *sidebars.all().back();
  }

  // Sends one event as the link would, from Chrome with the identity work unless told otherwise.
  // If that starts a reading, the loop is run so that the caller finds the event handled;
  // otherwise the loop is left alone and deferred work stays pending.
  void receive(BridgeEvent::Case value, std::optional<std::string> identity = work,
               BrowserKind source = BrowserKind::chrome) {
    events->receive(BridgeEvent{std::move(value)}, source, profileIdentity(identity));
    // A reading of the browsers' profiles (at a hello) is taken on the next turn.
    if (events->reading()) loop.runPending();
  }
  std::optional<WindowID> ownerOf(const std::string& key) const { return sidebars.ownerOf(key); }
  bool live(const std::string& key) const { return state->live().contains(key); }
  std::vector<Change::Opened> openings() const {
    std::vector<Change::Opened> found;
    for (const Change& change : effects.applied) {
      if (const auto* opened = change.as<Change::Opened>()) found.push_back(*opened);
    }
    return found;
  }

  // Members are built in this order and torn down in reverse: the context needs system, loop and
  // text, the link needs loop and folder, and events comes last because it works on the parts
  // above it.
  testsupport::TempFolder folder;
  base::ManualRunLoop loop{testsupport::AppHarness::start()};
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context{system, loop, text};
  actionsupport::RecordingController controller{context};
  app::SidebarWindowList sidebars;
  app::Screens screens{system, std::nullopt};
  app::PagePlacements placements{sidebars.model(), loop.clock()};
  std::unique_ptr<app::ScriptRunner> scripts = app::ScriptRunner::system();
  std::unique_ptr<app::SafariApp> safariApp = app::SafariApp::system();
  // The link is given a data folder inside the temporary one.
  testsupport::RecordingLink link{app::BrowserLink::Services{
      .loop = loop, .scripts = *scripts, .safariApp = *safariApp, .folder = folder / "data", .testing = true}};
  // The lambda goes through this, so it must not run before Rig is complete; the effects call it
  // just when an event opens a window.
  RecordingEffects effects{sidebars, [this](const Change::Opened& opened) { makeWindow(opened); }};
  // One state for every window: a page made live or a tab selected shows in all of them.
  std::shared_ptr<sidebar::SidebarState> state = makeState();
  std::vector<std::string> told;
  std::unique_ptr<BrowserEvents> events;
};

// --- The cases of a page's window --------------------------------------------------

TEST(BrowserEventsTest, EachPageEventReachesTheWindowThatOwnsThePageAndAsksTheControllerOnlyWhatItMust) {
  struct Case {
    const char* name;
    // Before the events: `work`'s window first, `play`'s second (active).
    std::function<void(Rig&, WindowID first, WindowID second)> before;
    std::vector<BridgeEvent::Case> events;
    std::function<void(Rig&, WindowID first, WindowID second)> check;
  };
  // Each row runs on a Rig of its own: before sets up ownership, the events go in order, and check
  // looks at what came of them. A null before leaves the two windows without pages.
  const std::vector<Case> cases = {
      {"live: a page no window owns joins the active one",
       nullptr,
       {BridgeEvent::Live{pageKey("T1")}},
       [](Rig& t, WindowID, WindowID second) {
         // Nobody owned T1, so it went to the window opened last, not to that of the profile the
         // event came from.
         EXPECT_EQ(t.ownerOf("T1"), second);
         EXPECT_TRUE(t.live("T1"));
         EXPECT_TRUE(t.effects.applied.empty());
       }},
      {"updated: the title reaches the owner's state",
       nullptr,
       {BridgeEvent::Live{pageKey("T1")}, BridgeEvent::Updated{.key = pageKey("T1"), .title = "News"}},
       [](Rig& t, WindowID, WindowID) {
         EXPECT_EQ(t.state->liveInfo().at("T1").title, "News");
       }},
      {"focused: the owner becomes active, its panel is raised, and the shortcuts follow",
       [](Rig& t, WindowID first, WindowID) { (void)t.sidebars.model().show("T1", first); },
       {BridgeEvent::Live{pageKey("T1")}, BridgeEvent::Focused{pageKey("T1")}},
       [](Rig& t, WindowID first, WindowID) {
         EXPECT_EQ(t.sidebars.focusedPage(), "T1");
         // The second window was the active one until now, so this activation follows from who
         // owns the page.
         EXPECT_EQ(t.effects.activated, std::vector<WindowID>{first});
         EXPECT_EQ(t.effects.raised, std::vector<WindowID>{first});
         EXPECT_EQ(t.sidebars.model().active(), first);
         EXPECT_EQ(t.effects.refreshes, 1) << "the shortcuts acted on no state";
       }},
      {"focused where the shortcuts act already: no refresh",
       [](Rig& t, WindowID, WindowID) { t.effects.shortcutsOn = t.state; },
       {BridgeEvent::Live{pageKey("T1")}, BridgeEvent::Focused{pageKey("T1")}},
       [](Rig& t, WindowID, WindowID) { EXPECT_EQ(t.effects.refreshes, 0); }},
      {"blurred: no page of that profile has the keyboard any longer",
       [](Rig& t, WindowID first, WindowID) { (void)t.sidebars.model().show("T1", first); },
       {BridgeEvent::Live{pageKey("T1")}, BridgeEvent::Focused{pageKey("T1")}, BridgeEvent::Blurred{}},
       [](Rig& t, WindowID, WindowID) {
         // Blurred names no page; the profile it came from tells whose focus ends.
         EXPECT_EQ(t.sidebars.focusedPage(), std::nullopt);
       }},
      {"closed: the page is forgotten, and its window, left without a live page, closes",
       [](Rig& t, WindowID first, WindowID) { (void)t.sidebars.model().show("T1", first); },
       {BridgeEvent::Live{pageKey("T1")}, BridgeEvent::Closed{pageKey("T1")}},
       [](Rig& t, WindowID first, WindowID) {
         EXPECT_FALSE(t.live("T1"));
         EXPECT_EQ(t.ownerOf("T1"), std::nullopt);
         // One change and no more: play's window has no live page either, but the closing concerns
         // just the window the page was in.
         ASSERT_EQ(t.effects.applied.size(), 1u);
         const auto* closed = t.effects.applied[0].as<Change::Closed>();
         ASSERT_NE(closed, nullptr);
         EXPECT_EQ(closed->id, first);
       }},
      {"adopted with an opener: the page joins the opener's window and is placed",
       [](Rig& t, WindowID first, WindowID) { (void)t.sidebars.model().show("T1", first); },
       {BridgeEvent::Live{pageKey("T1")},
        BridgeEvent::Adopted{.key = pageKey("N1"), .openerKey = pageKey("T1"), .url = "https://example.com/n"}},
       [](Rig& t, WindowID first, WindowID) {
         // The opener outranks the active window: T1 is in the first, so N1 goes there too.
         EXPECT_EQ(t.ownerOf("N1"), first);
         EXPECT_TRUE(t.live("N1"));
         EXPECT_EQ(t.effects.placed, std::vector<std::string>{"N1"});
       }},
      {"adopted without an opener: the page joins its profile's window",
       nullptr,
       {BridgeEvent::Adopted{.key = pageKey("N1"), .url = "https://example.com/n"}},
       [](Rig& t, WindowID first, WindowID) {
         EXPECT_EQ(t.ownerOf("N1"), first) << "work's window, though play's is active";
         EXPECT_EQ(t.effects.placed, std::vector<std::string>{"N1"});
       }},
      {"minimized: the window whose selected tab it is knows, and the panels are refreshed",
       [](Rig& t, WindowID, WindowID) { t.state->activate("T1"); },
       {BridgeEvent::Minimized{.keys = {pageKey("T1")}}},
       [](Rig& t, WindowID first, WindowID second) {
         // Both windows show the one state, where T1 is selected, so both are told.
         EXPECT_TRUE(t.sidebars.window(first)->visibility.pageMinimized);
         EXPECT_TRUE(t.sidebars.window(second)->visibility.pageMinimized);
         EXPECT_EQ(t.effects.refreshes, 2);
       }},
      {"moved: the report of a page we did not place is a move, settled later",
       [](Rig& t, WindowID first, WindowID) { (void)t.sidebars.model().show("T1", first); },
       {BridgeEvent::Live{pageKey("T1")}, BridgeEvent::Moved{.key = pageKey("T1"), .bounds = Rect(300, 60, 900, 700)}},
       [](Rig& t, WindowID, WindowID) { EXPECT_EQ(t.effects.settles, 1); }},
      {"an event of a page no window owns, without windows of its own, changes nothing",
       nullptr,
       {BridgeEvent::Updated{.key = pageKey("GHOST"), .title = "Ghost"}, BridgeEvent::Error{}},
       [](Rig& t, WindowID, WindowID) {
         // No window owns GHOST, so its title must not create an entry in the state.
         EXPECT_FALSE(t.state->liveInfo().contains("GHOST"));
         EXPECT_TRUE(t.effects.applied.empty());
         EXPECT_TRUE(t.effects.placed.empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig t;
    const WindowID first = t.open("Default").id;
    // Opened second and therefore active, as the rows expect.
    const WindowID second = t.open("chrome-play").id;
    if (c.before) c.before(t, first, second);
    for (const BridgeEvent::Case& each : c.events) t.receive(each);
    c.check(t, first, second);
  }
}

// --- A hello ------------------------------------------------------------------------

TEST(BrowserEventsTest, AHelloIsAnsweredOnTheNextTurnWithAPingThePauseStateAndTheKeptCommand) {
  Rig t;
  t.open("Default");
  // The link has to be started first; the next test shows that without it neither the ping nor the
  // pause state is sent.
  ASSERT_TRUE(t.link.start(app::BrowserLink::Routes{.event = t.events->receiver(), .dropped = [](const auto&) {}})
                  .ok());
  t.receive(BridgeEvent::Hello{"Chrome 120"});
  // The receive() helper has already run the turn on which the profiles are read; the answer waits
  // for one more.
  EXPECT_TRUE(t.link.take().empty()) << "answered once the events queued with it are handled";
  t.loop.runPending();

  const std::vector<Handoff> out = t.link.take();
  // The order matters: the connection is pinged, told the pause state, and then handed the command
  // kept for it, so that a kept command does not go out ahead of the pause state.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].to, Handoff::To::connection);
  EXPECT_EQ(out[0].command, BridgeCommand{BridgeCommand::Ping{}});
  EXPECT_EQ(out[1].command, t.effects.pauseState) << "the controller's pause state";
  // The link is addressed by the announced identity, not by the profile key Default.
  EXPECT_EQ(out[1].profile, work);
  EXPECT_EQ(out[2].to, Handoff::To::flushPending);
  EXPECT_EQ(out[2].profile, work);
  t.link.stop();
}

TEST(BrowserEventsTest, WithoutTheServerAHelloOnlyLetsTheKeptCommandGo) {
  Rig t;
  t.open("Default");
  t.receive(BridgeEvent::Hello{"Safari 17"}, std::nullopt, BrowserKind::safari);
  // The link was not started, so there is no ping or pause state here, and the flush is handed
  // over without another turn of the loop.
  const std::vector<Handoff> out = t.link.take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].to, Handoff::To::flushPending);
  EXPECT_EQ(out[0].profile, std::nullopt);
}

TEST(BrowserEventsTest, EventsAfterAHelloWaitInOrderForTheReadingOfTheBrowsersProfiles) {
  Rig t;
  const WindowID only = t.open("Default").id;
  // The events are sent directly, because the receive() helper would run the loop after the hello
  // and end the reading before the next events came.
  t.events->receive(BridgeEvent{BridgeEvent::Hello{"Chrome 120"}}, BrowserKind::chrome, profileIdentity(work));
  t.events->receive(BridgeEvent{BridgeEvent::Live{pageKey("T1")}}, BrowserKind::chrome, profileIdentity(work));
  t.events->receive(BridgeEvent{BridgeEvent::Updated{.key = pageKey("T1"), .title = "News"}}, BrowserKind::chrome,
                    profileIdentity(work));
  EXPECT_TRUE(t.events->reading());
  EXPECT_FALSE(t.live("T1")) << "held until the reading is taken";

  // One turn takes the reading and then handles the held events. Live must come before Updated:
  // the title would otherwise reach a page no window owns and be dropped.
  t.loop.runPending();
  EXPECT_FALSE(t.events->reading());
  EXPECT_EQ(t.ownerOf("T1"), only);
  EXPECT_EQ(t.state->liveInfo().at("T1").title, "News") << "in the order they came";
}

// --- The browser in front ---------------------------------------------------------------

TEST(BrowserEventsTest, TheBrowserInFrontBringsItsProfilesWindowForwardUnlessPaused) {
  struct Case {
    const char* name;
    BridgeEvent::Case event;
    std::optional<std::string> identity;
    BrowserKind source;
    bool paused;
    // The profile key of the window expected to open; nullopt when none may.
    std::optional<std::string> opensFor;
  };
  // With just Default's window open, chrome-play and Safari have none, so a report from either
  // opens one. A Chrome connection without an identity could belong to either Chrome profile, so
  // nothing is opened for it.
  const std::vector<Case> cases = {
      {"a Chrome profile without a window gets one", BridgeEvent::Active{Rect(400, 100, 900, 700)}, play,
       BrowserKind::chrome, false, "chrome-play"},
      {"Safari, which announces no identity, is the Safari profile", BridgeEvent::Active{Rect(400, 100, 900, 700)},
       std::nullopt, BrowserKind::safari, false, "Safari"},
      {"a browser starting is in front too", BridgeEvent::Startup{Rect(400, 100, 900, 700)}, play,
       BrowserKind::chrome, false, "chrome-play"},
      {"an unannounced Chrome connection has no profile to bring", BridgeEvent::Active{Rect(400, 100, 900, 700)},
       std::nullopt, BrowserKind::chrome, false, std::nullopt},
      {"paused, nothing comes forward", BridgeEvent::Active{Rect(400, 100, 900, 700)}, play, BrowserKind::chrome,
       true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig t;
    t.open("Default");
    t.effects.pausedNow = c.paused;
    t.receive(c.event, c.identity, c.source);
    const std::vector<Change::Opened> opened = t.openings();
    if (!c.opensFor) {
      EXPECT_TRUE(opened.empty());
      continue;
    }
    // The window opened at the start went round the effects, so the one opening counted here is
    // the event's own.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].profile, *c.opensFor);
    EXPECT_EQ(t.sidebars.model().active(), opened[0].id);
  }
}

// --- Windows of profiles that left ----------------------------------------------------

TEST(BrowserEventsTest, WindowsOfProfilesNoLongerConnectedGoAWhileAfterAHelloButNotRightAfterLaunch) {
  Rig t;
  const WindowID mine = t.open("Default").id;
  const WindowID games = t.open("chrome-play").id;
  (void)t.sidebars.model().show("T1", mine);
  // T1 is live in Default's window, which is what keeps that window later on.
  t.receive(BridgeEvent::Live{pageKey("T1")});

  // Within the first seconds of the run every window stays.
  t.receive(BridgeEvent::Hello{"Chrome 120"});
  // The check falls due here, 0.1 past its delay, but the run is still within launchQuiet, so it
  // closes nothing.
  t.loop.advance(BrowserEvents::staleCheckDelay + 0.1);
  EXPECT_TRUE(t.effects.applied.empty());

  t.loop.advance(BrowserEvents::launchQuiet);
  // The first hello's check is spent, so a second hello is needed to set off another one after the
  // quiet time.
  t.receive(BridgeEvent::Hello{"Chrome 120"});
  // Stops 0.1 short of the new check; the 0.2 below carries the clock 0.1 past it.
  t.loop.advance(BrowserEvents::staleCheckDelay - 0.1);
  EXPECT_TRUE(t.effects.applied.empty()) << "not before the check";
  t.loop.advance(0.2);
  // No server: no profile is connected, and the window without a live page
  // goes; the one showing a page stays.
  ASSERT_EQ(t.effects.applied.size(), 1u);
  const auto* closed = t.effects.applied[0].as<Change::Closed>();
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->id, games);
}

// --- Lifetime ---------------------------------------------------------------------------

TEST(BrowserEventsTest, TheLinksReceiverDoesNothingOnceTheEventsAreGone) {
  Rig t;
  t.open("Default");
  // The receiver is kept past the life of the events, as a link may keep it, so it has to notice
  // by itself that they are gone.
  BrowserEvents::Receiver receiver = t.events->receiver();
  receiver(BridgeEvent{BridgeEvent::Live{pageKey("T1")}}, BrowserKind::chrome, std::nullopt);
  EXPECT_TRUE(t.live("T1"));

  t.events.reset();
  receiver(BridgeEvent{BridgeEvent::Live{pageKey("T2")}}, BrowserKind::chrome, std::nullopt);
  // The state belongs to the Rig and outlives the events, so it can still be asked whether T2
  // arrived.
  EXPECT_FALSE(t.live("T2"));
}

}  // namespace

// The events browsers report, as the controller handles them: the profile of
// the connection, the window brought to the front, the window model and the
// state of the window an event concerns, and the answer to a hello.
//
// What the controller hands to the browser link is seen through a recording
// link; the frames the link writes on the socket are the end-to-end tests'
// business.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <sstream>

#include "Platform/ApplicationIdentity.hpp"
#include "Quorvel/AppSupport.hpp"
#include "Support/BridgePeer.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"
#include "Support/BrowserInput.hpp"
#include "SidebarCore/ChromeHelper.hpp"
#include "SidebarCore/ChromeProfileMap.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace {

using app::AppDelegate;
using app::BrowserLink;
using base::Rect;
using sidebar::BridgeCommand;
using sidebar::BridgeEvent;
using sidebar::Node;
using testsupport::AppHarness;
using testsupport::pageKey;
using testsupport::profileIdentity;
using testsupport::stateWithSpaces;
using testsupport::eventsOf;
using Handoff = testsupport::RecordingLink::Handoff;
using Windows = sidebar::SidebarWindows;

// The identities the extension reports for two Chrome profiles.
const std::string work = "0b6f7c1e-2a3d-4e5f-8a9b-0c1d2e3f4a5b";
const std::string play = "7d8e9f0a-1b2c-4d3e-9f4a-5b6c7d8e9f0a";
// One nobody has seen yet.
const std::string stranger = "c0ffee00-1111-4222-8333-444455556666";

// The page area of the only window on the default screen, as browsers give
// rectangles (top left), and as the model keeps it.
const Rect pageBounds{261, 25, 1179, 875};
const Rect pageFrame{261, 0, 1179, 875};

BridgeEvent event(BridgeEvent::Case value) { return BridgeEvent{std::move(value)}; }

std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class AppEventsTest : public ::testing::Test {
 protected:
  // "Work" and "Reading" of the profile "Default" (bound to `work`, in the
  // Chrome folder "Profile 1"); "Games" of "chrome-play" (bound to `play`).
  AppDelegate& launch() {
    auto state = stateWithSpaces({{"Work", "Default"}, {"Reading", "Default"}, {"Games", "chrome-play"}},
                                 {"T1", "T2", "T3"});
    state.layout.profiles = std::vector<sidebar::Profile>{
        {.key = "Default", .name = "Chrome", .browser = "chrome", .extensionID = work, .chromeFolder = "Profile 1"},
        {.key = "chrome-play", .name = "Chrome 2", .browser = "chrome", .extensionID = play},
    };
    state.layout.spaces[0].pinned = {Node{.id = "Folder", .kind = Node::Kind::folder, .title = "Folder"}};
    harness.writeSaved(state);
    AppDelegate& app = harness.launch();
    return app;
  }
  // The delegate's own window list entry, by position.
  app::SidebarWindow& windowAt(std::size_t index) { return *harness.app->windows().at(index); }
  double now() const { return harness.loop.clock().monotonic(); }
  void receive(BridgeEvent::Case value, sidebar::BrowserKind source = sidebar::BrowserKind::chrome,
               std::optional<std::string> profile = work) {
    eventsOf(*harness.app).receive(event(std::move(value)), source, profileIdentity(profile));
    // The reading of the browsers' profiles it may start (at a hello, for an
    // identity without a folder), run at once here, is taken on the next
    // turn, where the event waits.
    if (eventsOf(*harness.app).reading()) harness.loop.runPending();
  }
  std::string status() {
    harness.link->flushStatus();
    return contentOf(harness.data() / "status.txt");
  }
  std::vector<Handoff> take() { return harness.link->take(); }
  // Another window of the browser's, over the page area.
  platform::WindowId pageWindow() {
    return harness.system.addForeignWindow({.pid = 4242, .application = "com.google.Chrome", .frame = pageFrame});
  }

  // Longer than a burst of focus reports lasts.
  static constexpr double settle = 0.2;

  AppHarness harness;
};

// --- Hello ----------------------------------------------------------------------

TEST_F(AppEventsTest, AHelloIsAnsweredWithAPingThePauseStateAndTheWaitingCommandInThatOrder) {
  AppDelegate& app = launch();
  ASSERT_NE(app.bridge(), nullptr);
  receive(BridgeEvent::Hello{"Chrome 120"});
  // Answered once the events queued with it are handled.
  EXPECT_TRUE(take().empty());
  harness.loop.runPending();

  std::vector<Handoff> out = take();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].to, Handoff::To::connection);
  EXPECT_EQ(out[0].command, BridgeCommand{BridgeCommand::Ping{}});
  EXPECT_EQ(out[0].profile, work);
  EXPECT_EQ(out[1].to, Handoff::To::connection);
  EXPECT_EQ(out[1].command, app.pauseCommand(*app.activeState()));
  EXPECT_EQ(out[1].profile, work);
  EXPECT_EQ(out[2].to, Handoff::To::flushPending);
  EXPECT_EQ(out[2].profile, work);

  EXPECT_EQ(status(), "Chrome 120 connected 2026-03-01T12:00:00Z\n");
}

TEST_F(AppEventsTest, ASafariHelloGetsNoPingButStillFlushesAndWritesTheStatusAsOneLine) {
  launch();
  harness.loop.advance(61);
  receive(BridgeEvent::Hello{"Safari\n17"}, sidebar::BrowserKind::safari, std::nullopt);

  std::vector<Handoff> out = take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].to, Handoff::To::flushPending);
  EXPECT_EQ(out[0].profile, std::nullopt);
  EXPECT_EQ(status(), "Safari\\n17 connected 2026-03-01T12:01:01Z\n");
}

TEST_F(AppEventsTest, TheTestLogNamesTheBrowserEachConnectionCameThrough) {
  launch();
  harness.defaults().set(app::TestRecorder::recordKey, true);
  receive(BridgeEvent::Hello{"Chrome 120"});
  receive(BridgeEvent::Hello{"Safari 17"}, sidebar::BrowserKind::safari, std::nullopt);
  ASSERT_TRUE(app::TestRecorder::file());
  const std::string log = contentOf(*app::TestRecorder::file());
  EXPECT_NE(log.find("browser-connected profile=" + app::TestRecorder::hash(work) + " browser=Chrome\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("browser-connected profile=- browser=Safari\n"), std::string::npos) << log;
}

TEST_F(AppEventsTest, TheStatusFileIsRewrittenOnlyWhenItsTextChangesSoABurstOfHellosWritesOnceASecond) {
  launch();
  const std::filesystem::path file = harness.data() / "status.txt";
  receive(BridgeEvent::Hello{"Chrome 120"});
  ASSERT_EQ(status(), "Chrome 120 connected 2026-03-01T12:00:00Z\n");
  // Removed behind the application's back, so that any later write shows.
  std::filesystem::remove(file);

  // A burst handed over in one turn: one reading of the browsers for all.
  for (int i = 0; i < 1000; ++i)
    eventsOf(*harness.app)
        .receive(event(BridgeEvent::Hello{"Chrome 120"}), sidebar::BrowserKind::chrome, profileIdentity(work));
  harness.loop.runPending();
  harness.loop.advance(0.999);
  receive(BridgeEvent::Hello{"Chrome 120"});
  harness.link->flushStatus();
  EXPECT_FALSE(std::filesystem::exists(file)) << "the same text within the second is not written again";

  harness.loop.advance(0.001);
  receive(BridgeEvent::Hello{"Chrome 120"});
  EXPECT_EQ(status(), "Chrome 120 connected 2026-03-01T12:00:01Z\n") << "a new second is";

  std::filesystem::remove(file);
  receive(BridgeEvent::Hello{"Safari 17"}, sidebar::BrowserKind::safari, std::nullopt);
  EXPECT_EQ(status(), "Safari 17 connected 2026-03-01T12:00:01Z\n") << "so is another browser at once";
  receive(BridgeEvent::Hello{"Chrome 120"});
  EXPECT_EQ(status(), "Chrome 120 connected 2026-03-01T12:00:01Z\n")
      << "and the first again: the file always names the newest hello";
}

// --- Profiles ---------------------------------------------------------------------

TEST_F(AppEventsTest, AnEventFromAnIdentityNeverSeenMakesItsOwnProfileWithoutDisturbingTheOthers) {
  AppDelegate& app = launch();
  receive(BridgeEvent::Live{pageKey("N1")}, sidebar::BrowserKind::chrome, stranger);

  auto profiles = app.firstState()->profiles();
  auto made = std::ranges::find_if(profiles, [](const auto& p) { return p.extensionID == stranger; });
  ASSERT_NE(made, profiles.end());
  EXPECT_NE(made->key, "Default");
  EXPECT_NE(made->key, "chrome-play");
  // The page went to the active window, as a page without an owner does.
  EXPECT_EQ(app.model().owner().at("N1"), windowAt(0).id);
  EXPECT_TRUE(app.firstState()->live().contains("N1"));
}

TEST_F(AppEventsTest, AProfileInAFolderNoBrowserOfOursKnowsIsNamedByTheBrowserItsHelloNames) {
  // A browser started with its own user-data folder: the scan finds no
  // folder for its identity, and its hello says which browser it is.
  AppDelegate& app = launch();
  receive(BridgeEvent::Hello{"Google Chrome Beta 127.0.6533.17"}, sidebar::BrowserKind::chrome, stranger);
  harness.loop.runPending();
  auto profiles = app.firstState()->profiles();
  auto made = std::ranges::find_if(profiles, [](const auto& p) { return p.extensionID == stranger; });
  ASSERT_NE(made, profiles.end());
  EXPECT_EQ(made->name, "Google Chrome Beta");
}

TEST_F(AppEventsTest, PastTheCapANewIdentityIsRefusedAndNoneOfItsPagesLandsInAnotherProfile) {
  AppDelegate& app = launch();
  testsupport::LogLines log;
  auto identity = [](std::size_t n) {
    char text[37];
    std::snprintf(text, sizeof text, "%08zx-0000-4000-8000-000000000000", n);
    return std::string(text);
  };
  const std::size_t cap = sidebar::SidebarState::maxNewProfilesPerHour;
  for (std::size_t n = 0; n < cap; ++n)
    receive(BridgeEvent::Hello{"Chromium 120"}, sidebar::BrowserKind::chrome, identity(n));
  harness.loop.runPending();
  (void)take();
  const std::size_t profiles = app.firstState()->profiles().size();
  const std::size_t spaces = app.firstState()->layout().spaces.size();

  const std::string late = identity(cap);
  receive(BridgeEvent::Hello{"Chromium 120"}, sidebar::BrowserKind::chrome, late);
  receive(BridgeEvent::Adopted{.key = pageKey("LATE"), .url = "https://example.com/late", .title = "Late"},
          sidebar::BrowserKind::chrome, late);
  receive(BridgeEvent::Live{pageKey("LATE")}, sidebar::BrowserKind::chrome, late);
  receive(BridgeEvent::Updated{.key = pageKey("LATE"), .title = "Late"}, sidebar::BrowserKind::chrome, late);
  receive(BridgeEvent::Blurred{}, sidebar::BrowserKind::chrome, late);
  harness.loop.runPending();

  // Refused with a message, never answered with a ping or the pause state.
  std::vector<Handoff> out = take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].to, Handoff::To::connection);
  EXPECT_EQ(out[0].profile, late);
  ASSERT_TRUE(out[0].command);
  const auto* refused = out[0].command->as<BridgeCommand::Refused>();
  ASSERT_NE(refused, nullptr);
  EXPECT_NE(refused->message.find("Settings \u203a Profiles"), std::string::npos) << refused->message;
  EXPECT_EQ(log.count("Sidebar: refused browser profile"), 1);
  EXPECT_EQ(log.count("Sidebar: A browser profile was not added: Chromium 120 connected"), 1);

  // No page of it anywhere: no profile, no Space, no window owns it.
  EXPECT_EQ(app.firstState()->profiles().size(), profiles);
  EXPECT_EQ(app.firstState()->layout().spaces.size(), spaces);
  for (const auto& window : app.windows()) {
    EXPECT_FALSE(window->state->spaceIndexContaining("LATE"));
    EXPECT_FALSE(window->state->live().contains("LATE"));
  }
  EXPECT_FALSE(app.model().owner().contains("LATE"));

  // Another one is refused too; the user was told once.
  receive(BridgeEvent::Hello{"Chromium 120"}, sidebar::BrowserKind::chrome, identity(cap + 1));
  ASSERT_EQ(take().size(), 1u);
  EXPECT_EQ(log.count("Sidebar: A browser profile was not added"), 1);

  // Once the hour has passed, its next event binds it and it is answered as
  // at a hello.
  harness.loop.advance(3600);
  receive(BridgeEvent::Live{pageKey("LATE")}, sidebar::BrowserKind::chrome, late);
  harness.loop.runPending();
  out = take();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].command, BridgeCommand{BridgeCommand::Ping{}});
  EXPECT_EQ(out[1].command, app.pauseCommand(*app.activeState()));
  EXPECT_EQ(out[2].to, Handoff::To::flushPending);
  EXPECT_TRUE(app.firstState()->live().contains("LATE"));
}

TEST_F(AppEventsTest, AProfileIsNamedFromTheBrowsersListAsReadAtAHelloOrAsChangedSince) {
  // Chrome's list names the folder the stranger's extension keeps its
  // identity in.
  const std::filesystem::path chrome = harness.root / "chrome";
  auto list = [&](const std::string& name) {
    std::ofstream(chrome / "Local State") << R"({"profile":{"info_cache":{"Profile 3":{"name":")" << name << R"("}}}})";
  };
  const std::filesystem::path storage = chrome / "Profile 3" / sidebar::ChromeProfileMap::storage[0] /
                                        sidebar::ChromeHelper::extensionIDs()[0];
  std::filesystem::create_directories(storage);
  std::ofstream(storage / "000003.log") << "\x01" << stranger << "\x02";
  list("Travel");
  AppDelegate& app = launch();
  receive(BridgeEvent::Hello{.browser = "Chrome"});

  // Renamed in Chrome after the hello: the next event of a new profile, once
  // the list may be looked at again, takes the new name without a hello.
  list("Holidays abroad");
  harness.loop.advance(BrowserLink::rescanInterval + 1);
  receive(BridgeEvent::Live{pageKey("N1")}, sidebar::BrowserKind::chrome, stranger);
  auto profiles = app.firstState()->profiles();
  auto made = std::ranges::find_if(profiles, [](const auto& p) { return p.extensionID == stranger; });
  ASSERT_NE(made, profiles.end());
  EXPECT_EQ(made->chromeFolder, "Profile 3");
  EXPECT_EQ(made->name, "Holidays abroad");
}

TEST_F(AppEventsTest, AHelloReadsTheBrowsersOnceAndTheEventsBehindItWaitForWhatTheReadingFound) {
  const std::filesystem::path chrome = harness.root / "chrome";
  const std::filesystem::path storage = chrome / "Profile 3" / sidebar::ChromeProfileMap::storage[0] /
                                        sidebar::ChromeHelper::extensionIDs()[0];
  std::filesystem::create_directories(storage);
  std::ofstream(storage / "000003.log") << "\x01" << stranger << "\x02";
  std::ofstream(chrome / "Local State") << R"({"profile":{"info_cache":{"Profile 3":{"name":"Travel"}}}})";
  AppDelegate& app = launch();
  auto madeFor = [&](const std::string& identity) {
    auto profiles = app.firstState()->profiles();
    auto made = std::ranges::find_if(profiles, [&](const auto& p) { return p.extensionID == identity; });
    return made == profiles.end() ? std::nullopt : std::optional<sidebar::Profile>(*made);
  };

  // A burst of hellos and a page of a browser never seen, in one turn.
  for (int i = 0; i < 3; ++i)
    eventsOf(*harness.app)
        .receive(event(BridgeEvent::Hello{"Chrome 120"}), sidebar::BrowserKind::chrome, profileIdentity(stranger));
  eventsOf(*harness.app)
      .receive(event(BridgeEvent::Live{pageKey("N1")}), sidebar::BrowserKind::chrome, profileIdentity(stranger));
  eventsOf(*harness.app)
      .receive(event(BridgeEvent::Hello{"Chrome 120"}), sidebar::BrowserKind::chrome, profileIdentity(work));
  EXPECT_TRUE(eventsOf(app).reading());
  EXPECT_FALSE(madeFor(stranger)) << "nothing is handled before the reading is taken";
  EXPECT_FALSE(app.firstState()->live().contains("N1"));

  harness.loop.runPending();
  EXPECT_FALSE(eventsOf(app).reading()) << "one reading served the whole burst";
  std::optional<sidebar::Profile> made = madeFor(stranger);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->chromeFolder, "Profile 3") << "bound by the folder the reading found";
  EXPECT_EQ(made->name, "Travel");
  EXPECT_TRUE(app.firstState()->live().contains("N1")) << "the page came after its hello, and still does";
  harness.loop.runPending();
  std::vector<Handoff> out = take();
  EXPECT_EQ(std::ranges::count_if(out, [](const Handoff& h) { return h.to == Handoff::To::flushPending; }), 2)
      << "each identity's hellos answered once";
}

TEST_F(AppEventsTest, EventsWaitForAStuckReadingOfTheBrowsersTwoSecondsThenGoOnAndTheLateReadingIsTakenWhenItEnds) {
  // The reading hangs (as on a pipe nobody writes) until the test lets it
  // go; what it shares with its thread outlives a failed test.
  struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::atomic<int> readings{0};
  };
  auto gate = std::make_shared<Gate>();
  harness.options.readBrowsers = [gate](const app::BrowserEvents::ReadRequest& request) {
    ++gate->readings;
    gate->opened.wait();
    return app::BrowserEvents::read(request);
  };
  // Opens the gate when reset, or when the test ends however it ends.
  std::shared_ptr<void> opener(nullptr, [gate](void*) { gate->open.set_value(); });
  AppDelegate& app = launch();
  // The stranger's folder appears after the start: only a reading finds it.
  const std::filesystem::path storage = harness.root / "chrome" / "Profile 3" /
                                        sidebar::ChromeProfileMap::storage[0] / sidebar::ChromeHelper::extensionIDs()[0];
  std::filesystem::create_directories(storage);
  std::ofstream(storage / "000003.log") << "\x01" << stranger << "\x02";
  auto madeFor = [&](const std::string& identity) {
    auto profiles = app.firstState()->profiles();
    auto made = std::ranges::find_if(profiles, [&](const auto& p) { return p.extensionID == identity; });
    return made == profiles.end() ? std::nullopt : std::optional<sidebar::Profile>(*made);
  };

  eventsOf(app).receive(event(BridgeEvent::Hello{"Chrome 120"}), sidebar::BrowserKind::chrome, profileIdentity(stranger));
  eventsOf(app).receive(event(BridgeEvent::Live{pageKey("N1")}), sidebar::BrowserKind::chrome, profileIdentity(stranger));
  harness.loop.advance(app::BrowserEvents::readingPatience - 0.1);
  EXPECT_TRUE(eventsOf(app).reading());
  EXPECT_FALSE(madeFor(stranger)) << "events wait in order while the reading may still end";
  EXPECT_FALSE(app.firstState()->live().contains("N1"));

  harness.loop.advance(0.2);
  EXPECT_FALSE(eventsOf(app).reading());
  EXPECT_TRUE(app.firstState()->live().contains("N1")) << "past the patience they go on";
  std::optional<sidebar::Profile> made = madeFor(stranger);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->chromeFolder, std::nullopt) << "with what was known: no folder for it";

  // While the late reading is out, events are handled as they come, and a
  // hello starts no second reading beside it.
  eventsOf(app).receive(event(BridgeEvent::Hello{"Chrome 120"}), sidebar::BrowserKind::chrome, profileIdentity(work));
  eventsOf(app).receive(event(BridgeEvent::Live{pageKey("N2")}), sidebar::BrowserKind::chrome, profileIdentity(work));
  EXPECT_FALSE(eventsOf(app).reading());
  EXPECT_TRUE(app.firstState()->live().contains("N2"));
  EXPECT_LE(gate->readings, 1);

  // The reading ends: what it found is taken, and the reading the hello
  // asked for follows it.
  opener.reset();
  EXPECT_TRUE(testsupport::waitUntil(
      [&] {
        made = madeFor(stranger);
        return gate->readings == 2 && !eventsOf(app).reading() && made && made->chromeFolder == "Profile 3";
      },
      [&] { harness.loop.runPending(); }))
      << "readings: " << gate->readings << ", folder: " << (made ? made->chromeFolder.value_or("none") : "no profile");
}

TEST_F(AppEventsTest, SafariEventsBelongToTheSafariProfileAndChromeEventsWithoutIdentityToNone) {
  AppDelegate& app = launch();
  // Safari comes to the front with a frame: the Safari profile gets a window.
  receive(BridgeEvent::Active{Rect(400, 100, 900, 700)}, sidebar::BrowserKind::safari, std::nullopt);
  ASSERT_EQ(app.windows().size(), 2u);
  EXPECT_EQ(windowAt(1).profile, "Safari");
  EXPECT_EQ(app.activeWindow(), &windowAt(1));
  // Safari places its own windows: nothing is fitted.
  EXPECT_TRUE(take().empty());

  // A Chrome connection that never said who it is brings no window forward.
  receive(BridgeEvent::Active{Rect(400, 100, 900, 700)}, sidebar::BrowserKind::chrome, std::nullopt);
  EXPECT_EQ(app.windows().size(), 2u);
  EXPECT_EQ(app.activeWindow(), &windowAt(1));
}

// --- The browser in front -------------------------------------------------------------

TEST_F(AppEventsTest, AProfileComingToTheFrontGetsAWindowAndChromeIsToldToFitItsPageArea) {
  AppDelegate& app = launch();
  receive(BridgeEvent::Active{Rect(500, 125, 800, 600)}, sidebar::BrowserKind::chrome, play);

  ASSERT_EQ(app.windows().size(), 2u);
  app::SidebarWindow& made = windowAt(1);
  EXPECT_EQ(made.profile, "chrome-play");
  EXPECT_EQ(app.activeWindow(), &made);
  EXPECT_EQ(app.model().window(made.id)->frame, Rect(500, 175, 800, 600));
  EXPECT_EQ(made.panel().frame(), Windows::sidebarFrame(Rect(500, 175, 800, 600)));

  std::vector<Handoff> out = take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].to, Handoff::To::connection);
  EXPECT_EQ(out[0].command, BridgeCommand{BridgeCommand::Fit{*app.browserFrame(&made)}});
  EXPECT_EQ(out[0].profile, play);

  // Back to the first profile, without a frame: its window becomes active,
  // nothing is fitted.
  receive(BridgeEvent::Active{});
  EXPECT_EQ(app.activeWindow(), &windowAt(0));
  EXPECT_TRUE(take().empty());
}

// With no saved arrangement the sidebar starts over the whole work area; the
// browser's first window, at whatever size the browser gives a new window,
// is fitted to that area. After that the area follows the browser's window.
TEST_F(AppEventsTest, AWindowWithoutASavedFrameKeepsTheWholeAreaAtTheFirstFitAndFollowsTheBrowserAfter) {
  AppDelegate& app = launch();
  const app::SidebarWindow& window = windowAt(0);
  ASSERT_EQ(app.model().window(window.id)->frame, pageFrame);

  receive(BridgeEvent::Startup{Rect(10, 10, 1050, 800)});
  EXPECT_EQ(app.model().window(window.id)->frame, pageFrame) << "the browser's new window is not taken";
  std::vector<Handoff> out = take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].command, BridgeCommand{BridgeCommand::Fit{pageBounds}});
  EXPECT_EQ(out[0].profile, work);

  // The user narrowed the browser's window since: the area follows it.
  receive(BridgeEvent::Active{Rect(400, 100, 900, 700)});
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(400, 100, 900, 700));
  out = take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].command, BridgeCommand{BridgeCommand::Fit{Rect(400, 100, 900, 700)}});

  // The browser quits and starts again with a window of its default size:
  // the area stays where the user put it, and the new window is fitted to
  // it.
  receive(BridgeEvent::Startup{Rect(10, 10, 1050, 800)});
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(400, 100, 900, 700));
  out = take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].command, BridgeCommand{BridgeCommand::Fit{Rect(400, 100, 900, 700)}});
}

// A first start keeps the whole area for the placeholder profile; the
// welcome flow then replaces it with the browser's profile the user picked.
// That profile's first window, opened when its browser starts at the size it
// gives a new window, takes over the whole area, and the browser's window is
// fitted to it.
TEST_F(AppEventsTest, TheFirstWindowOfThePickedProfileKeepsTheWholeAreaOfThePlaceholdersWindow) {
  auto state = stateWithSpaces({{"Home", "Default"}}, {});
  state.layout.profiles = std::vector<sidebar::Profile>{{.key = "Default", .name = "Default", .browser = "chrome"}};
  harness.writeSaved(state);
  AppDelegate& app = harness.launch();
  ASSERT_EQ(app.windows().size(), 1u);
  ASSERT_EQ(app.model().window(windowAt(0).id)->frame, pageFrame);
  app.activeState()->setUpChromeProfiles({{"chromium/Default", "Chromium"}});
  app.activeState()->linkChrome("chromium/Default", work);
  const std::vector<sidebar::Profile> profiles = app.activeState()->profiles();
  ASSERT_TRUE(std::ranges::none_of(profiles, [](const auto& p) { return p.key == "Default"; }));
  take();

  receive(BridgeEvent::Startup{Rect(10, 10, 1050, 800)});
  ASSERT_EQ(app.windows().size(), 2u);
  EXPECT_EQ(windowAt(1).profile, "chromium/Default");
  EXPECT_EQ(app.model().window(windowAt(1).id)->frame, pageFrame) << "the browser's new window is not taken";
  std::vector<Handoff> out = take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].command, BridgeCommand{BridgeCommand::Fit{pageBounds}});
  EXPECT_EQ(out[0].profile, work);
}

TEST_F(AppEventsTest, AnActiveEventWithoutBoundsTakesTheFrontBrowsersFrontWindow) {
  AppDelegate& app = launch();
  platform::WindowId helper = harness.system.addForeignWindow(
      {.pid = 4242, .application = "com.google.Chrome", .frame = Rect(10, 10, 100, 80)});
  (void)helper;
  harness.system.addForeignWindow({.pid = 4242, .application = "com.google.Chrome", .frame = Rect(0, 0, 50, 50)});
  // The helper window of 100 points stands in front of the real one.
  harness.system.addForeignWindow({.pid = 4242, .application = "com.google.Chrome", .frame = Rect(600, 100, 700, 500)});
  harness.system.addForeignWindow({.pid = 4242, .application = "com.google.Chrome", .frame = Rect(0, 0, 100, 500)});
  harness.system.setFrontApplication(platform::Application{.pid = 4242, .identity = "com.google.Chrome"});

  receive(BridgeEvent::Active{}, sidebar::BrowserKind::chrome, play);
  ASSERT_EQ(app.windows().size(), 2u);
  EXPECT_EQ(app.model().window(windowAt(1).id)->frame, Rect(600, 100, 700, 500));

  // Another application in front: the window is chosen without a frame.
  harness.system.setFrontApplication(platform::Application{.pid = 7, .identity = "org.example.Editor"});
  take();
  receive(BridgeEvent::Active{}, sidebar::BrowserKind::chrome, stranger);
  ASSERT_EQ(app.windows().size(), 3u);
  EXPECT_EQ(app.model().window(windowAt(2).id)->frame, pageFrame);
  EXPECT_TRUE(take().empty());
}

TEST_F(AppEventsTest, WhilePausedNoWindowComesForwardAndStartupSelectsNothingButTheStateStillHears) {
  harness.defaults().set("paused", true);
  AppDelegate& app = launch();
  app.firstState()->setSelectedTab("T2");
  receive(BridgeEvent::Startup{Rect(500, 125, 800, 600)}, sidebar::BrowserKind::chrome, play);
  receive(BridgeEvent::Live{pageKey("T1")});
  EXPECT_EQ(app.windows().size(), 1u);
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(app.firstState()->live().contains("T1"));
  EXPECT_EQ(app.firstState()->selectedTab(), "T2");
}

TEST_F(AppEventsTest, AStartupSelectsTheStartupTabAndOpensIt) {
  AppDelegate& app = launch();
  app.firstState()->setSelectedTab("T2");
  take();
  receive(BridgeEvent::Startup{});
  EXPECT_EQ(app.firstState()->selectedTab(), "T2");
  std::vector<Handoff> out = take();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].to, Handoff::To::send);
  ASSERT_TRUE(out[0].command && out[0].command->as<BridgeCommand::Open>());
  EXPECT_EQ(out[0].command->as<BridgeCommand::Open>()->key, "T2");
}

TEST_F(AppEventsTest, WindowsOfProfilesNoLongerConnectedCloseThreeSecondsAfterAHelloButNotSoonAfterLaunch) {
  AppDelegate& app = launch();
  receive(BridgeEvent::Active{Rect(500, 125, 800, 600)}, sidebar::BrowserKind::chrome, play);
  ASSERT_EQ(app.windows().size(), 2u);
  // Within five seconds of launch the check finds nothing to do.
  harness.loop.advance(3);
  EXPECT_EQ(app.windows().size(), 2u);

  // Later: no connection of either profile is open; the first window shows
  // a live page and stays, the window of "Games" shows none and goes.
  app.setActive(&windowAt(0));
  receive(BridgeEvent::Live{pageKey("T1")});
  receive(BridgeEvent::Hello{"Chrome"});
  harness.loop.advance(2.9);
  EXPECT_EQ(app.windows().size(), 2u);
  harness.loop.advance(0.1);
  ASSERT_EQ(app.windows().size(), 1u);
  EXPECT_EQ(windowAt(0).profile, "Default");
}

// --- The window the event concerns ----------------------------------------------------

class AppTwoWindowsTest : public AppEventsTest {
 protected:
  void SetUp() override {
    AppDelegate& app = launch();
    app.newSidebarWindow();
    first = &windowAt(0);
    second = &windowAt(1);
    app.setActive(first);
    take();
  }
  app::SidebarWindow* first = nullptr;
  app::SidebarWindow* second = nullptr;
};

TEST_F(AppTwoWindowsTest, ALivePageJoinsTheActiveWindowUnlessAnotherOwnsIt) {
  AppDelegate& app = *harness.app;
  receive(BridgeEvent::Live{pageKey("T1")});
  EXPECT_EQ(app.model().owner().at("T1"), first->id);
  app.setActive(second);
  receive(BridgeEvent::Live{pageKey("T1")});
  receive(BridgeEvent::Live{pageKey("T2")});
  EXPECT_EQ(app.model().owner().at("T1"), first->id);
  EXPECT_EQ(app.model().owner().at("T2"), second->id);
  EXPECT_EQ(app.firstState()->live(), (std::set<std::string>{"T1", "T2"}));
}

TEST_F(AppTwoWindowsTest, AnAdoptedPageIsPlacedBesideThePanelOfItsOpenersWindow) {
  AppDelegate& app = *harness.app;
  receive(BridgeEvent::Live{pageKey("T1")});  // owned by the first window
  app.setActive(second);
  take();

  receive(BridgeEvent::Adopted{.key = pageKey("A1"), .openerKey = pageKey("T1"), .url = "https://example.com/a", .title = "A"});
  EXPECT_EQ(app.model().owner().at("A1"), first->id);
  EXPECT_TRUE(first->state->live().contains("A1"));
  EXPECT_TRUE(first->state->find("A1"));

  std::vector<Handoff> out = take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].to, Handoff::To::send);
  EXPECT_EQ(out[0].command, (BridgeCommand{BridgeCommand::Place{"A1", *app.browserFrame(first)}}));
  EXPECT_EQ(*app.browserFrame(first), pageBounds);

  // Without an opener it joins the active window of its profile, moving
  // there when another window had it.
  receive(BridgeEvent::Adopted{.key = pageKey("A1"), .url = "https://example.com/a"});
  EXPECT_EQ(app.model().owner().at("A1"), second->id);
}

TEST_F(AppEventsTest, AnAdoptedPageOfAProfileWithoutAWindowOpensOneForIt) {
  AppDelegate& app = launch();
  receive(BridgeEvent::Adopted{.key = pageKey("G1"), .url = "https://example.com/g"}, sidebar::BrowserKind::chrome,
          play);
  ASSERT_EQ(app.windows().size(), 2u);
  EXPECT_EQ(windowAt(1).profile, "chrome-play");
  EXPECT_EQ(app.model().owner().at("G1"), windowAt(1).id);
}

TEST_F(AppTwoWindowsTest, UpdatedAndErrorReachTheStateOfTheOwningWindow) {
  AppDelegate& app = *harness.app;
  receive(BridgeEvent::Live{pageKey("T1")});
  receive(BridgeEvent::Updated{.key = pageKey("T1"), .url = "https://example.com/new", .title = "New title"});
  EXPECT_EQ(app.firstState()->liveInfo().at("T1").title, "New title");
  receive(BridgeEvent::Error{.key = pageKey("T1"), .message = "no such tab"});
  receive(BridgeEvent::Error{.message = "something"});
  EXPECT_EQ(app.windows().size(), 2u);
}

TEST_F(AppTwoWindowsTest, AClosedPageLeavesTheModelAndAWindowLeftWithoutPagesCloses) {
  AppDelegate& app = *harness.app;
  app.setActive(second);
  receive(BridgeEvent::Live{pageKey("T2")});
  ASSERT_EQ(app.model().owner().at("T2"), second->id);
  receive(BridgeEvent::Closed{pageKey("T2")});
  EXPECT_FALSE(app.model().owner().contains("T2"));
  EXPECT_FALSE(app.firstState()->live().contains("T2"));
  ASSERT_EQ(app.windows().size(), 1u);
  EXPECT_EQ(app.windows()[0].get(), first);
  // The last window stays whatever closes.
  receive(BridgeEvent::Live{pageKey("T1")});
  receive(BridgeEvent::Closed{pageKey("T1")});
  EXPECT_EQ(app.windows().size(), 1u);
}

TEST_F(AppTwoWindowsTest, AFocusedPageActivatesItsWindowUnlessAnotherWasJustUsed) {
  AppDelegate& app = *harness.app;
  receive(BridgeEvent::Live{pageKey("T1")});
  app.setActive(second);
  receive(BridgeEvent::Live{pageKey("T2")});

  receive(BridgeEvent::Focused{pageKey("T1")});
  EXPECT_EQ(app.activeWindow(), first);
  EXPECT_EQ(app.keyboardWindow(), first);
  EXPECT_EQ(first->state->selectedTab(), "T1");
  EXPECT_TRUE(first->state->ourWindowFocused());

  // The user just used the second window: the focus report does not take
  // the activation away, but keyboard commands follow the focused page.
  app.model().used(second->id, now());
  app.setActive(second);
  receive(BridgeEvent::Focused{pageKey("T1")});
  EXPECT_EQ(app.activeWindow(), second);
  EXPECT_EQ(app.keyboardWindow(), first);
  harness.loop.advance(0.9);
  receive(BridgeEvent::Focused{pageKey("T1")});
  EXPECT_EQ(app.activeWindow(), first);
}

TEST_F(AppTwoWindowsTest, MinimizedMarksEveryWindowWhoseSelectedPageIsListed) {
  receive(BridgeEvent::Live{pageKey("T1")});
  receive(BridgeEvent::Live{pageKey("T2")});
  first->state->setSelectedTab("T1");
  second->state->setSelectedTab("T2");
  receive(BridgeEvent::Minimized{{pageKey("T1"), pageKey("T2")}});
  EXPECT_TRUE(first->visibility.pageMinimized);
  EXPECT_TRUE(second->visibility.pageMinimized);
  receive(BridgeEvent::Minimized{{pageKey("T2")}});
  EXPECT_FALSE(first->visibility.pageMinimized);
  EXPECT_TRUE(second->visibility.pageMinimized);
  receive(BridgeEvent::Minimized{});
  EXPECT_FALSE(second->visibility.pageMinimized);
}

TEST_F(AppTwoWindowsTest, BlurredUnfocusesTheProfilesWindowsAndForgetsItsFocusedPage) {
  AppDelegate& app = *harness.app;
  receive(BridgeEvent::Live{pageKey("T1")});
  receive(BridgeEvent::Focused{pageKey("T1")});
  ASSERT_EQ(app.keyboardWindow(), first);
  second->state->setOurWindowFocused(true);

  // Safari losing focus concerns neither window nor the focused page.
  receive(BridgeEvent::Blurred{}, sidebar::BrowserKind::safari, std::nullopt);
  EXPECT_TRUE(first->state->ourWindowFocused());
  app.setActive(second);
  EXPECT_EQ(app.keyboardWindow(), first);

  receive(BridgeEvent::Blurred{});
  EXPECT_FALSE(first->state->ourWindowFocused());
  EXPECT_FALSE(second->state->ourWindowFocused());
  EXPECT_EQ(app.keyboardWindow(), second);

  // From a connection without an identity: every window.
  first->state->setOurWindowFocused(true);
  receive(BridgeEvent::Blurred{}, sidebar::BrowserKind::chrome, std::nullopt);
  EXPECT_FALSE(first->state->ourWindowFocused());
}

// The browser's focus reports of a burst come in the wrong order (the page
// before has the keyboard for a moment as our command bar closes): once the
// burst is over, the selection is the page of the window the window manager
// says is active, wherever the reports left it.
TEST_F(AppEventsTest, AfterABurstOfFocusReportsTheSelectionFollowsTheActiveWindow) {
  AppDelegate& app = launch();
  sidebar::SidebarState& state = *app.firstState();
  receive(BridgeEvent::Live{pageKey("T1")});
  receive(BridgeEvent::Live{pageKey("T2")});
  receive(BridgeEvent::Live{pageKey("T3")});
  const platform::WindowId first = pageWindow();
  const platform::WindowId second = pageWindow();
  const platform::WindowId third = pageWindow();

  // A quiet report: the first page shows in the first window.
  harness.system.setActiveWindow(first);
  receive(BridgeEvent::Focused{pageKey("T1")});
  harness.loop.advance(AppEventsTest::settle);
  ASSERT_EQ(state.selectedTab(), "T1");

  struct Burst {
    const char* what;
    platform::WindowId opened;
    std::string page;
  };
  for (const Burst& burst : {Burst{"a page opened from the command bar", second, "T2"},
                             Burst{"a page restored from the Library", third, "T3"}}) {
    SCOPED_TRACE(burst.what);
    const platform::WindowId before = harness.system.activeWindow().value();
    state.setSelectedTab(burst.page);  // the sidebar opens it
    harness.system.setActiveWindow(burst.opened);
    receive(BridgeEvent::Focused{pageKey(burst.page)});
    harness.system.setActiveWindow(before);
    receive(BridgeEvent::Focused{pageKey(before == first ? "T1" : "T2")});
    receive(BridgeEvent::Blurred{});
    harness.system.setActiveWindow(burst.opened);
    harness.loop.advance(app::BrowserEvents::focusBurst / 2);
    EXPECT_NE(state.selectedTab(), burst.page) << "the reports alone leave the page before";
    harness.loop.advance(AppEventsTest::settle);
    EXPECT_EQ(state.selectedTab(), burst.page);
    EXPECT_EQ(app.keyboardWindow(), &windowAt(0));
  }

  // The window manager moves the keyboard to a known page with no report at
  // all: the next report of another burst settles on it too.
  harness.system.setActiveWindow(first);
  receive(BridgeEvent::Focused{pageKey("T2")});
  receive(BridgeEvent::Focused{pageKey("T3")});
  harness.loop.advance(AppEventsTest::settle);
  EXPECT_EQ(state.selectedTab(), "T1");

  // Another program in front: the reports stand.
  harness.system.setActiveWindow(std::nullopt);
  receive(BridgeEvent::Focused{pageKey("T2")});
  harness.loop.advance(AppEventsTest::settle);
  EXPECT_EQ(state.selectedTab(), "T2");
}

// A page restored from the Library: the Library has the keyboard as the
// page opens; as it closes the window manager gives the keyboard back to
// the page before for a moment, then to none, and the burst is over before
// the restored page's window is made active, which the browser does not
// report again. The selection still ends on that page.
TEST_F(AppEventsTest, ThePageMadeActiveAfterABurstEndedWithNoBrowserWindowActiveIsSelected) {
  AppDelegate& app = launch();
  sidebar::SidebarState& state = *app.firstState();
  receive(BridgeEvent::Live{pageKey("T1")});
  receive(BridgeEvent::Live{pageKey("T2")});
  const platform::WindowId before = pageWindow();
  const platform::WindowId restored = pageWindow();
  harness.system.setActiveWindow(before);
  receive(BridgeEvent::Focused{pageKey("T1")});
  harness.loop.advance(AppEventsTest::settle);
  ASSERT_EQ(state.selectedTab(), "T1");

  harness.system.setActiveWindow(std::nullopt);  // the Library
  state.setSelectedTab("T2");                     // restored and opened
  receive(BridgeEvent::Focused{pageKey("T2")});
  harness.system.setActiveWindow(before);
  receive(BridgeEvent::Focused{pageKey("T1")});
  harness.system.setActiveWindow(std::nullopt);
  harness.loop.advance(AppEventsTest::settle);
  ASSERT_EQ(state.selectedTab(), "T1") << "nothing settled while no browser window is active";

  harness.system.setActiveWindow(restored);
  harness.loop.advance(AppEventsTest::settle);
  EXPECT_EQ(state.selectedTab(), "T2");

  // Learned: the window manager brings the page before back, unreported.
  harness.system.setActiveWindow(before);
  harness.loop.advance(AppEventsTest::settle);
  EXPECT_EQ(state.selectedTab(), "T1");
}

// --- Moves and the echo of our placements -----------------------------------------------

TEST_F(AppEventsTest, AMovedPageIsFollowedByItsPanelAndSettlesLater) {
  AppDelegate& app = launch();
  receive(BridgeEvent::Live{pageKey("T1")});
  app::SidebarWindow& window = windowAt(0);
  receive(BridgeEvent::Moved{pageKey("T1"), Rect(400, 75, 900, 700)});
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(400, 125, 900, 700));
  EXPECT_EQ(window.panel().frame(), Windows::sidebarFrame(Rect(400, 125, 900, 700)));
  harness.loop.advance(0.35);
  // Settling fitted it to the screen: it stayed on it, so nothing changed.
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(400, 125, 900, 700));
}

TEST_F(AppEventsTest, ThePlaceWhereAPageWePlacedCameToRestIsOurPlacementNotAMove) {
  AppDelegate& app = launch();
  app::SidebarWindow& window = windowAt(0);
  receive(BridgeEvent::Live{pageKey("T1")});
  app.place("T1");
  Rect panel = window.panel().frame();

  // Exactly where we put it, then shifted by the window manager's frame.
  receive(BridgeEvent::Moved{pageKey("T1"), pageBounds});
  receive(BridgeEvent::Moved{pageKey("T1"), Rect(pageBounds.x() + 2, pageBounds.y() + 30, pageBounds.width() - 4, pageBounds.height() - 32)});
  harness.loop.advance(1);
  EXPECT_EQ(app.model().window(window.id)->frame, pageFrame);
  EXPECT_EQ(window.panel().frame(), panel);
  // The browser repeating where it rests is still the echo, later too.
  receive(BridgeEvent::Moved{pageKey("T1"), Rect(pageBounds.x() + 2, pageBounds.y() + 30, pageBounds.width() - 4, pageBounds.height() - 32)});
  EXPECT_EQ(app.model().window(window.id)->frame, pageFrame);

  // A move of the user's, once the placement has come to rest, is followed.
  harness.loop.advance(2);
  receive(BridgeEvent::Moved{pageKey("T1"), Rect(300, 40, 1000, 800)});
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(300, 60, 1000, 800));
}

TEST_F(AppEventsTest, WhereAResumedPageComesToRestIsOurPlacementNotAMove) {
  AppDelegate& app = launch();
  app::SidebarWindow& window = windowAt(0);
  receive(BridgeEvent::Live{pageKey("T1")});
  harness.loop.advance(3);
  app.togglePause();
  harness.loop.advance(1);
  app.togglePause();
  ASSERT_FALSE(app.paused());
  const Rect panel = window.panel().frame();

  // The browser puts the page back where resuming said, as the window
  // manager frames it.
  receive(BridgeEvent::Moved{pageKey("T1"), Rect(pageBounds.x() + 2, pageBounds.y() + 20, pageBounds.width() - 4,
                                                   pageBounds.height() - 20)});
  harness.loop.advance(1);
  EXPECT_EQ(app.model().window(window.id)->frame, pageFrame);
  EXPECT_EQ(window.panel().frame(), panel);
}

// Placements leave room for the window manager's frame: the browser then
// reports the window inside it, which reads as that frame again, however
// late the report comes.
TEST_F(AppEventsTest, ThePageAreaReadFromABrowsersReportIncludesTheWindowManagersFrame) {
  AppDelegate& app = launch();
  app::SidebarWindow& window = windowAt(0);
  const platform::FrameExtents decoration{.left = 1, .right = 1, .top = 20, .bottom = 5};
  auto inside = [&](const Rect& r) {
    return Rect{r.x() + decoration.left, r.y() + decoration.top, r.width() - decoration.left - decoration.right,
                r.height() - decoration.top - decoration.bottom};
  };
  // A framed page window of the browser in the page area.
  harness.system.addForeignWindow({.pid = 4242,
                                   .application = std::string(platform::identity::chromeForTesting),
                                   .frame = pageFrame,
                                   .decoration = decoration});
  receive(BridgeEvent::Live{pageKey("T1")});
  harness.loop.advance(1);
  const Rect area = app.model().window(window.id)->frame;

  struct Report {
    const char* what;
    Rect frame;  // the window's frame, as browsers give rectangles
    Rect area;   // the page area after the report (model coordinates)
  };
  for (const Report& report :
       {Report{"where it was put, after a busy while", pageBounds, area},
        Report{"moved and resized by the user", Rect{400, 100, 900, 600}, Rect{400, 200, 900, 600}},
        Report{"the same again", Rect{400, 100, 900, 600}, Rect{400, 200, 900, 600}}}) {
    SCOPED_TRACE(report.what);
    harness.loop.advance(app::PagePlacements::echoTime + 1);
    receive(BridgeEvent::Moved{pageKey("T1"), inside(report.frame)});
    harness.loop.advance(1);
    EXPECT_EQ(app.model().window(window.id)->frame, report.area);
  }
}

// A window the browser opens shows first where the window manager puts new
// windows (0,0 under openbox) and only then moves where we put it: that
// report is of a window on its way, not of a move of the user's.
TEST_F(AppEventsTest, AReportOfAnOpenedWindowOnItsWayThereIsNotTakenForAMove) {
  AppDelegate& app = launch();
  app::SidebarWindow& window = windowAt(0);
  const Rect area = app.model().window(window.id)->frame;
  // The browser starts: the selected tab opens in a new window.
  app.firstState()->setSelectedTab("T2");
  receive(BridgeEvent::Startup{});
  receive(BridgeEvent::Live{pageKey("T2")});
  for (const Rect& report : {Rect{0, 0, 1179, 875}, pageBounds}) {
    receive(BridgeEvent::Moved{pageKey("T2"), report});
    harness.loop.advance(0.2);
    EXPECT_EQ(app.model().window(window.id)->frame, area) << report;
  }
  // Long after, a report far from it is the user's.
  harness.loop.advance(app::PagePlacements::echoTime + 1);
  receive(BridgeEvent::Moved{pageKey("T2"), Rect{400, 100, 900, 600}});
  harness.loop.advance(1);
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(400, 200, 900, 600));
}

TEST_F(AppEventsTest, APaneOfASplitMovedByTheUserMovesTheWholeArrangementAndKeepsItsSize) {
  AppDelegate& app = launch();
  app::SidebarWindow& window = windowAt(0);
  receive(BridgeEvent::Live{pageKey("T1")});
  receive(BridgeEvent::Live{pageKey("T2")});
  // A page area smaller than the screen, with room to move.
  receive(BridgeEvent::Moved{pageKey("T1"), Rect(400, 75, 900, 700)});
  harness.loop.advance(1);
  ASSERT_EQ(app.model().window(window.id)->frame, Rect(400, 125, 900, 700));

  window.state->makeSplit("T1", "T2", sidebar::SidebarState::JoinAt::end);
  ASSERT_TRUE(window.state->splitPeers("T1"));
  const Rect left = *app.frameFor("T1");
  const Rect right = *app.frameFor("T2");
  ASSERT_LT(left.width(), 900);
  app.place("T1");
  app.place("T2");
  // Each pane comes to rest where it was put, framed by the window manager.
  receive(BridgeEvent::Moved{pageKey("T1"), left.offsetBy(0, 20)});
  receive(BridgeEvent::Moved{pageKey("T2"), right.offsetBy(0, 20)});
  harness.loop.advance(3);
  ASSERT_EQ(app.model().window(window.id)->frame, Rect(400, 125, 900, 700));

  struct Move {
    const char* what;
    double dx, dy;     // of the left pane, as the browser gives rectangles
    Rect arrangement;  // the page area after it (model coordinates)
  };
  for (const Move& move :
       {Move{"right and down", 100, 50, Rect{500, 75, 900, 700}},
        // Far past the screen's right edge: the arrangement stays on the work area.
        Move{"off the screen", 900, 0, Rect{app.screenFrames().at(0).maxX() - 900, 75, 900, 700}}}) {
    SCOPED_TRACE(move.what);
    const Rect pane = *app.frameFor("T1");
    receive(BridgeEvent::Moved{pageKey("T1"), pane.offsetBy(move.dx, 20 + move.dy)});
    harness.loop.advance(1);
    const Rect now = app.model().window(window.id)->frame;
    EXPECT_EQ(now, move.arrangement);
    EXPECT_EQ(now.width(), 900) << "the page area keeps its size";
    EXPECT_EQ(window.panel().frame(), Windows::sidebarFrame(now));
    // Both panes keep their columns, in the moved area.
    EXPECT_EQ(app.frameFor("T1")->width(), left.width());
    EXPECT_EQ(app.frameFor("T2")->width(), right.width());
    EXPECT_EQ(app.frameFor("T1")->x(), now.x());
  }
}

TEST_F(AppEventsTest, AReportFarFromOurPlacementIsAMoveEvenRightAfterIt) {
  AppDelegate& app = launch();
  app::SidebarWindow& window = windowAt(0);
  receive(BridgeEvent::Live{pageKey("T1")});
  app.place("T1");
  receive(BridgeEvent::Moved{pageKey("T1"), Rect(600, 300, 700, 500)});
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(600, 100, 700, 500));
}

TEST_F(AppEventsTest, EventsWithoutAnyWindowChangeNothingAndAreNotAnswered) {
  AppHarness::Options options;
  options.screens = "";  // no screen: no window opens at launch
  AppHarness bare(options);
  AppDelegate& app = bare.launch();
  ASSERT_TRUE(app.windows().empty());
  eventsOf(app).receive(event(BridgeEvent::Hello{"Chrome"}), sidebar::BrowserKind::chrome, profileIdentity(work));
  eventsOf(app).receive(event(BridgeEvent::Live{pageKey("T1")}), sidebar::BrowserKind::chrome, profileIdentity(work));
  eventsOf(app).receive(event(BridgeEvent::Blurred{}), sidebar::BrowserKind::chrome, profileIdentity(work));
  EXPECT_TRUE(bare.link->take().empty());
  EXPECT_FALSE(std::filesystem::exists(bare.data() / "status.txt"));
  EXPECT_TRUE(app.firstState()->live().empty());
}

}  // namespace

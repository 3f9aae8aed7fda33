// The controller's browser connections, against its real socket server and
// hosts played by test peers: the ping, a dropped host and its grace period,
// routing commands to Safari or a Chrome profile, the command kept while
// Chrome starts, the pause state as a command, Chrome's profile folders and
// links, the status file, and a host that never reads.

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Base/Json.hpp"
#include "Quorvel/AppSupport.hpp"
#include "Quorvel/FakeSafari.hpp"
#include "Quorvel/Controller/TestRecorder.hpp"
#include "SidebarCore/ChromeHelper.hpp"
#include "SidebarCore/ChromeProfileMap.hpp"
#include "Support/BridgePeer.hpp"

namespace {

namespace fs = std::filesystem;
using base::Rect;
using sidebar::BridgeCommand;
using sidebar::Node;
using testsupport::AppHarness;
using testsupport::contentOf;
using testsupport::Peer;
using testsupport::eventsOf;
using testsupport::linkOf;

const std::string idA = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string idB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
// The first 8 hexadecimal digits of idA's SHA-256 digest.
const std::string hashA = "c812e1ed";

Node tab(const std::string& id) {
  return Node{.id = id, .kind = Node::Kind::tab, .title = id, .url = "https://e.x/" + id};
}
Node split(std::vector<std::string> ids) {
  Node node{.id = "SPLIT", .kind = Node::Kind::split, .title = ""};
  for (const auto& id : ids) node.children.push_back(tab(id));
  return node;
}

std::string hello(const std::string& profile) {
  return R"({"type":"hello","browser":"Chrome","profile":")" + profile + "\"}";
}
std::string text(const BridgeCommand& command) { return command.text().value(); }
BridgeCommand open(const std::string& key) { return BridgeCommand{BridgeCommand::Open{.key = key, .url = "https://e.x/" + key}}; }
const BridgeCommand ping{BridgeCommand::Ping{}};

class AppBridgeTest : public ::testing::Test {
 protected:
  AppBridgeTest() {
    // Chrome is this script, which notes each start's arguments on a line.
    browser = harness.root / "browser";
    std::ofstream(browser) << "#!/bin/sh\necho \"$*\" >> '" << launches().string() << "'\n";
    fs::permissions(browser, fs::perms::owner_all);
    ::setenv("SIDEBAR_BROWSER_APP", browser.c_str(), 1);
  }
  ~AppBridgeTest() override { ::unsetenv("SIDEBAR_BROWSER_APP"); }

  // Spaces "Work" (Default, served by idA), "Home" (Second, idB) and "Web"
  // (Safari), with a split and tabs.
  app::AppDelegate& launch() {
    sidebar::SavedState state;
    state.layout.spaces = {
        sidebar::Space{.id = "S-WORK", .title = "Work", .profile = "Default",
                       .today = {split({"P0", "P1", "P2"}), tab("A1"), tab("A2")}},
        sidebar::Space{.id = "S-HOME", .title = "Home", .profile = "Second", .today = {tab("B1")}},
        sidebar::Space{.id = "S-WEB", .title = "Web", .profile = "Safari", .today = {tab("S1"), tab("S2")}},
    };
    state.layout.profiles = std::vector<sidebar::Profile>{
        {.key = "Default", .name = "Chrome", .browser = "chrome", .extensionID = idA},
        {.key = "Second", .name = "Chrome 2", .browser = "chrome", .extensionID = idB},
    };
    harness.writeSaved(state);
    return harness.launch();
  }

  fs::path socket() const { return harness.data() / "bridge.sock"; }
  fs::path launches() const { return harness.root / "launches.txt"; }

  bool pumpUntil(const std::function<bool()>& condition) {
    return testsupport::waitUntil(condition, [this] { harness.loop.runPending(); });
  }
  // Runs the loop until the connection log's last line ends so.
  bool logged(const std::string& ending) {
    return pumpUntil([&] { return contentOf(harness.data() / "connections.log").ends_with(ending); });
  }

  // The next frame `peer` gets, running the loop until one is there.
  std::optional<std::string> next(Peer& peer) {
    EXPECT_TRUE(pumpUntil([&] {
      pollfd entry{peer.fd(), POLLIN, 0};
      return ::poll(&entry, 1, 0) > 0;
    }));
    return peer.receive();
  }

  // A host that has said hello for `profile` and read the answer's ping and
  // pause state; whatever comes after them is left for the test.
  std::unique_ptr<Peer> host(const std::string& profile) {
    auto peer = std::make_unique<Peer>(socket().string());
    EXPECT_TRUE(peer->connected());
    EXPECT_TRUE(peer->send(hello(profile)));
    EXPECT_TRUE(pumpUntil([&] { return harness.app->bridge()->connectedProfiles().contains(profile); }));
    EXPECT_EQ(next(*peer), text(ping));
    std::optional<std::string> state = next(*peer);
    EXPECT_TRUE(state && (state->find(R"("type":"resume")") != std::string::npos ||
                          state->find(R"("type":"pause")") != std::string::npos))
        << state.value_or("nothing");
    return peer;
  }

  // Pings every host; each of `peers` must find it next, so nothing else was
  // written to them before.
  void expectNothingMoreFor(std::initializer_list<Peer*> peers) {
    harness.app->bridge()->broadcast(ping);
    for (Peer* peer : peers) EXPECT_EQ(peer->receive(), text(ping));
  }

  std::vector<std::string> launchLines() {
    std::vector<std::string> lines;
    std::ifstream in(launches());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  testsupport::FakeSafari safari;
  AppHarness harness{AppHarness::Options{.scripts = &safari, .safariApp = &safari}};
  fs::path browser;
};

TEST_F(AppBridgeTest, EveryHostIsPingedEveryTwentySeconds) {
  launch();
  auto a = host(idA);
  auto b = host(idB);
  harness.loop.advance(19.9);
  // The marker comes first: nothing was written before it.
  harness.app->bridge()->sendText(R"({"type":"marker"})", std::nullopt);
  EXPECT_EQ(a->receive(), R"({"type":"marker"})");
  EXPECT_EQ(b->receive(), R"({"type":"marker"})");
  harness.loop.advance(0.1);
  EXPECT_EQ(a->receive(), text(ping));
  EXPECT_EQ(b->receive(), text(ping));
  harness.loop.advance(20);
  EXPECT_EQ(a->receive(), text(ping));
  EXPECT_EQ(b->receive(), text(ping));
}

class AppDropTest : public AppBridgeTest {
 protected:
  // A second window for the Second profile showing B1; A1 in the first.
  app::AppDelegate& launchWithTwoProfiles() {
    app::AppDelegate& app = launch();
    app.firstState()->data().setLive({"A1", "B1"});
    auto opened = app.model().profileInFront("Second", std::nullopt, app.screenFrames(), nullptr,
                                             harness.loop.clock().monotonic());
    EXPECT_TRUE(opened.has_value());
    if (opened) app.apply({*opened});
    EXPECT_EQ(app.windows().size(), 2u);
    first = app.windows()[0]->id;
    second = app.windows()[1]->id;
    app.model().show("A1", first);
    app.model().show("B1", second);
    return app;
  }
  app::AppDelegate::WindowID first = 0;
  app::AppDelegate::WindowID second = 0;
};

TEST_F(AppDropTest, AHostGoneForGoodClosesItsProfilesPagesAndWindowsThreeSecondsLater) {
  app::AppDelegate& app = launchWithTwoProfiles();
  auto b = host(idB);
  b->close();
  ASSERT_TRUE(logged(" closed profile=" + app::TestRecorder::hash(idB) + " folder=-\n"));

  harness.loop.advance(2.9);
  EXPECT_EQ(app.firstState()->live(), (std::set<std::string>{"A1", "B1"}));
  EXPECT_EQ(app.windows().size(), 2u);

  harness.loop.advance(0.1);
  EXPECT_EQ(app.firstState()->live(), std::set<std::string>{"A1"}) << "the other profile's page stays";
  ASSERT_EQ(app.windows().size(), 1u);
  EXPECT_EQ(app.windows()[0]->id, first);
}

// Browsers quitting together: the drops that come within half a second of
// the first wait until the last of them has had its grace, then go as one.
TEST_F(AppDropTest, HostsDroppedTogetherGoTogetherOnceTheLastHasHadItsGrace) {
  app::AppDelegate& app = launchWithTwoProfiles();
  // Safari's window stays when both Chrome profiles go.
  auto safariWindow = app.model().profileInFront("Safari", std::nullopt, app.screenFrames(), nullptr,
                                                 harness.loop.clock().monotonic());
  ASSERT_TRUE(safariWindow.has_value());
  app.apply({*safariWindow});
  ASSERT_EQ(app.windows().size(), 3u);
  auto a = host(idA);
  auto b = host(idB);
  b->close();
  ASSERT_TRUE(logged(" closed profile=" + app::TestRecorder::hash(idB) + " folder=-\n"));
  harness.loop.advance(0.3);
  a->close();
  ASSERT_TRUE(logged(" closed profile=" + hashA + " folder=-\n"));

  harness.loop.advance(2.9);
  EXPECT_EQ(app.firstState()->live(), (std::set<std::string>{"A1", "B1"})) << "the second's grace is not over";
  EXPECT_EQ(app.windows().size(), 3u);

  harness.loop.advance(0.1);
  EXPECT_TRUE(app.firstState()->live().empty());
  ASSERT_EQ(app.windows().size(), 1u);
  EXPECT_EQ(app.windows()[0]->profile, "Safari");
}

TEST_F(AppDropTest, AHostBackWithinThreeSecondsKeepsEverything) {
  app::AppDelegate& app = launchWithTwoProfiles();
  auto b = host(idB);
  b->close();
  ASSERT_TRUE(logged(" closed profile=" + app::TestRecorder::hash(idB) + " folder=-\n"));
  harness.loop.advance(2);
  auto back = host(idB);
  harness.loop.advance(5);
  EXPECT_EQ(app.firstState()->live(), (std::set<std::string>{"A1", "B1"}));
  EXPECT_EQ(app.windows().size(), 2u);
}

TEST_F(AppDropTest, AHostThatNeverSaidHelloLeavesOnlyALogLine) {
  app::AppDelegate& app = launchWithTwoProfiles();
  {
    Peer anonymous(socket().string());
    ASSERT_TRUE(anonymous.connected());
  }
  ASSERT_TRUE(logged(" closed profile=- folder=-\n"));
  harness.loop.advance(5);
  EXPECT_EQ(app.firstState()->live(), (std::set<std::string>{"A1", "B1"}));
  EXPECT_EQ(app.windows().size(), 2u);
}

TEST_F(AppBridgeTest, CommandsGoToSafariOrToTheChromeProfileOfTheirPage) {
  app::AppDelegate& app = launch();
  safari.start();
  app.firstState()->data().setLive({"A1", "S2"});
  auto a = host(idA);
  auto b = host(idB);
  // The driver owns a window for A2, although A2's Space is Chrome's.
  app.safari().handle(open("A2"));
  ASSERT_TRUE(app.safari().windows().contains("A2"));

  enum class To { safari, a, b, both };
  struct Case {
    const char* name;
    BridgeCommand command;
    To to;
  };
  const Case cases[] = {
      {"a page of a Safari Space that is not live", open("S1"), To::safari},
      {"a page of a Chrome Space", open("A1"), To::a},
      {"a page of the other Chrome profile", BridgeCommand{BridgeCommand::Close{"B1"}}, To::b},
      {"a page the Safari driver owns", BridgeCommand{BridgeCommand::Close{"A2"}}, To::safari},
      // Safari's profile has no extension: every unidentified host, else all.
      {"a page of a Safari Space live in Chrome", BridgeCommand{BridgeCommand::Go{"S2", "https://e.x/y"}}, To::both},
      {"a command without a page, in a Chrome Space", ping, To::a},
  };
  for (const Case& c : cases) {
    // Safari's reports of its windows bring its profile to the front; each
    // case starts in the Work Space.
    app.activeState()->setSpaceIndex(0);
    std::size_t scripts = safari.scripts.size();
    EXPECT_TRUE(app.send(c.command)) << c.name;
    EXPECT_EQ(safari.scripts.size() > scripts, c.to == To::safari) << c.name;
    if (c.to == To::a || c.to == To::both) {
      EXPECT_EQ(a->receive(), text(c.command)) << c.name;
    }
    if (c.to == To::b || c.to == To::both) {
      EXPECT_EQ(b->receive(), text(c.command)) << c.name;
    }
    expectNothingMoreFor({a.get(), b.get()});
  }
}

// On a desktop whose window manager frames windows, the bounds Chrome gets
// are for the window inside the frame: a window the command opens gets the
// frame the window manager says it puts around one, before any page window
// shows; a window already shown that draws its own frame is placed as it is.
// The bounds written to Chrome are the window's own area inside its frame:
// a page's window not seen yet gets the frame the window manager gives a new
// window; one that reported where it stands, the frame it has there.
TEST_F(AppBridgeTest, BoundsSentToChromeLeaveRoomForEachWindowsOwnFrame) {
  const platform::FrameExtents frame{.left = 1, .right = 1, .top = 20, .bottom = 5};
  harness.system.setExpectedDecoration(frame);
  app::AppDelegate& app = launch();
  auto a = host(idA);
  const Rect area{261, 0, 1179, 900};
  const Rect inside{262, 20, 1177, 875};
  auto opening = [&](const Rect& bounds) {
    return BridgeCommand{BridgeCommand::Open{.key = "A1", .url = "https://e.x/A1", .bounds = bounds}};
  };
  auto placing = [&](const Rect& bounds) { return BridgeCommand{BridgeCommand::Place{.key = "A1", .bounds = bounds}}; };

  ASSERT_TRUE(app.send(opening(area)));
  EXPECT_EQ(a->receive(), text(opening(inside))) << "a new window";
  ASSERT_TRUE(app.send(placing(area)));
  EXPECT_EQ(a->receive(), text(placing(inside))) << "not seen yet: as a new window";

  // The page's window came to rest there with a thicker frame of its own
  // (model coordinates: its own area at 262,5 1177x875).
  const platform::FrameExtents own{.left = 2, .right = 2, .top = 28, .bottom = 2};
  harness.system.addForeignWindow(platform::WindowInfo{
      .pid = 4242, .application = "com.google.chrome.for.testing", .frame = {260, 3, 1181, 905}, .decoration = own});
  eventsOf(app).receive(
      sidebar::BridgeEvent{sidebar::BridgeEvent::Moved{.key = *sidebar::PageKey::from("A1"), .bounds = inside}},
      sidebar::BrowserKind::chrome, sidebar::ProfileIdentity::from(idA));
  ASSERT_TRUE(app.send(placing(area)));
  EXPECT_EQ(a->receive(), text(placing(Rect{263, 28, 1175, 870})));
  expectNothingMoreFor({a.get()});
}

TEST_F(AppBridgeTest, ACommandNoConnectionTakesAnswersFalse) {
  app::AppDelegate& app = launch();
  EXPECT_FALSE(app.send(open("A1"))) << "no host at all";
  auto b = host(idB);
  EXPECT_FALSE(app.send(open("A1"))) << "only another profile's host";
  expectNothingMoreFor({b.get()});
  app.willTerminate();
  EXPECT_FALSE(app.send(open("B1"))) << "the bridge has stopped";
}

// A profile's host reconnecting many times in a row leaves its hellos queued
// together; the host that stays gets one answer, not one per hello, so its
// socket never fills and it is never dropped.
TEST_F(AppBridgeTest, HellosQueuedTogetherAreAnsweredOnceOnTheConnectionThatStays) {
  app::AppDelegate& app = launch();
  auto a = host(idA);
  const auto identity = sidebar::ProfileIdentity::from(idA);
  ASSERT_TRUE(identity);

  for (int i = 0; i < 200; ++i) {
    eventsOf(app).receive(sidebar::BridgeEvent{sidebar::BridgeEvent::Hello{.browser = "Chrome"}},
                          sidebar::BrowserKind::chrome, identity);
  }
  harness.loop.runPending();

  EXPECT_EQ(next(*a), text(ping));
  std::optional<std::string> state = next(*a);
  EXPECT_TRUE(state && state->find(R"("type":"resume")") != std::string::npos) << state.value_or("nothing");
  expectNothingMoreFor({a.get()});
  EXPECT_TRUE(app.bridge()->connectedProfiles().contains(idA));

  // A later hello, once that answer is out, is answered again.
  eventsOf(app).receive(sidebar::BridgeEvent{sidebar::BridgeEvent::Hello{.browser = "Chrome"}},
                        sidebar::BrowserKind::chrome, identity);
  harness.loop.runPending();
  EXPECT_EQ(next(*a), text(ping));
}

TEST_F(AppBridgeTest, AKeptCommandGoesOutAtItsProfilesHelloWithinThirtySeconds) {
  launch();
  harness.link->launchBrowser(open("A1"), idA, "Profile 1");
  ASSERT_TRUE(testsupport::waitUntil([&] { return launchLines().size() == 1; }));
  EXPECT_EQ(launchLines()[0], "--profile-directory=Profile 1");
  ASSERT_TRUE(harness.link->pending());
  EXPECT_EQ(harness.link->pending()->profile, idA);

  auto b = host(idB);
  harness.link->flushPending(idB, harness.app->activeState());
  EXPECT_TRUE(harness.link->pending()) << "another profile's hello leaves it kept";
  harness.link->flushPending(std::nullopt, harness.app->activeState());
  EXPECT_TRUE(harness.link->pending()) << "so does a hello without a profile";

  harness.loop.advance(10);
  // Its hello sends it, after the answer's ping and pause state.
  auto a = host(idA);
  EXPECT_FALSE(harness.link->pending());
  EXPECT_EQ(a->receive(), text(open("A1")));
  expectNothingMoreFor({a.get(), b.get()});
}

TEST_F(AppBridgeTest, AKeptCommandIsDroppedAfterThirtySecondsAndOnlyTheLastIsKept) {
  launch();
  auto a = host(idA);
  harness.link->launchBrowser(open("A1"), idA, std::nullopt);
  harness.loop.advance(31);
  EXPECT_EQ(a->receive(), text(ping)) << "the periodic one";
  harness.link->flushPending(idA, harness.app->activeState());
  EXPECT_FALSE(harness.link->pending()) << "taken at its hello, though too old to send";
  expectNothingMoreFor({a.get()});

  harness.link->launchBrowser(open("A1"), idA, std::nullopt);
  harness.link->launchBrowser(open("A2"), idA, std::nullopt);
  harness.link->flushPending(idA, harness.app->activeState());
  EXPECT_EQ(a->receive(), text(open("A2")));
  expectNothingMoreFor({a.get()});

  // One kept for no profile is taken by any hello, even one without an id.
  harness.link->launchBrowser(open("A1"), std::nullopt, std::nullopt);
  harness.link->flushPending(std::nullopt, harness.app->activeState());
  EXPECT_FALSE(harness.link->pending());
  EXPECT_EQ(a->receive(), text(open("A1")));
  ASSERT_TRUE(testsupport::waitUntil([&] { return launchLines().size() == 4; }));
  EXPECT_EQ(launchLines()[0], "") << "without a folder Chrome starts without arguments";
}

TEST_F(AppBridgeTest, ResumeGivesEachLivePageItsFrameAndSplitPanesWholeColumns) {
  app::AppDelegate& app = launch();
  auto& window = *app.windows()[0];
  ASSERT_TRUE(app.model().refit(window.id, Rect(300, 0, 1000, 875)));
  sidebar::SidebarState& state = *app.activeState();
  state.data().setLive({"P1", "A1"});
  state.activate("A1");

  BridgeCommand::Resume expected{.bounds = {{"P1", Rect(633, 25, 333, 875)}, {"A1", Rect(300, 25, 1000, 875)}},
                                 .focus = "A1"};
  EXPECT_EQ(app.pauseCommand(state), BridgeCommand{expected});

  state.activate("A2");
  state.data().setLive({"P1", "A1"});
  expected.focus = std::nullopt;
  EXPECT_EQ(app.pauseCommand(state), BridgeCommand{expected}) << "the selected tab is not live";
}

TEST_F(AppBridgeTest, WhilePausedThePauseCommandListsTheLiveTabsInSidebarOrder) {
  harness.defaults().set("paused", true);
  app::AppDelegate& app = launch();
  sidebar::SidebarState& state = *app.activeState();
  EXPECT_EQ(app.pauseCommand(state), BridgeCommand{BridgeCommand::Pause{}});
  state.data().setLive({"S1", "A2", "P2", "A1"});
  EXPECT_EQ(app.pauseCommand(state), (BridgeCommand{BridgeCommand::Pause{{"P2", "A1", "A2", "S1"}}}));
}

TEST_F(AppBridgeTest, PausingAndResumingAreBroadcastToEveryConnectedHost) {
  app::AppDelegate& app = launch();
  auto a = host(idA);
  auto b = host(idB);
  sidebar::SidebarState& state = *app.activeState();
  state.data().setLive({"A2", "B1"});

  app.togglePause();
  const std::string paused = text(BridgeCommand{BridgeCommand::Pause{{"A2", "B1"}}});
  EXPECT_EQ(a->receive(), paused);
  EXPECT_EQ(b->receive(), paused);

  harness.loop.advance(0.5);
  app.togglePause();
  ASSERT_FALSE(app.paused());
  const std::string resumed = text(app.pauseCommand(state));
  EXPECT_NE(resumed.find(R"("type":"resume")"), std::string::npos) << resumed;
  EXPECT_EQ(a->receive(), resumed);
  EXPECT_EQ(b->receive(), resumed);
  expectNothingMoreFor({a.get(), b.get()});
}

TEST_F(AppBridgeTest, ARescanAddsAndReplacesFoldersButForgetsNone) {
  app::AppDelegate& app = launch();
  const std::string& extension = sidebar::ChromeHelper::extensionIDs()[0];
  auto put = [&](const std::string& folder, const std::string& id) {
    fs::path dir = harness.root / "chrome" / folder / sidebar::ChromeProfileMap::storage[1] / extension;
    fs::create_directories(dir);
    std::ofstream(dir / "000003.log") << "\x01" << id << "\x02";
  };
  put("Default", idA);
  harness.loop.advance(7);
  harness.link->rescanFolders(*app.activeState());
  EXPECT_EQ(linkOf(app).profileFolders(), (std::map<std::string, std::string>{{idA, "Default"}}));
  EXPECT_EQ(app.activeState()->profiles()[0].chromeFolder, "Default");

  fs::remove_all(harness.root / "chrome" / "Default");
  put("Profile 2", idB);
  harness.link->rescanFolders(*app.activeState());
  EXPECT_EQ(linkOf(app).profileFolders(), (std::map<std::string, std::string>{{idA, "Default"}, {idB, "Profile 2"}}));
}

TEST_F(AppBridgeTest, AnExtensionTheUserAllowedIsLookedForByThatRunWhateverAnotherRunAllows) {
  // Storage of an extension allowed in the preferences, not built in.
  const std::string added(32, 'k');
  auto put = [&](const std::string& folder, const std::string& id) {
    fs::path dir = harness.root / "chrome" / folder / sidebar::ChromeProfileMap::storage[1] / added;
    fs::create_directories(dir);
    std::ofstream(dir / "000003.log") << "\x01" << id << "\x02";
  };
  put("Profile 4", idA);
  harness.defaults().set("extensionIDs", nlohmann::json::array({added}));
  app::AppDelegate& app = launch();
  EXPECT_EQ(linkOf(app).profileFolders(), (std::map<std::string, std::string>{{idA, "Profile 4"}}));

  // Another delegate in the same process, over the same browser folders,
  // without that preference: it finds nothing there ...
  testsupport::AppHarness other;
  ::setenv("SIDEBAR_CHROME_DIR", (harness.root / "chrome").c_str(), 1);
  EXPECT_TRUE(linkOf(other.launch()).profileFolders().empty());
  // ... and the first still looks for the extension it was allowed.
  put("Profile 5", idB);
  harness.loop.advance(7);
  harness.link->rescanFolders(*app.activeState());
  EXPECT_EQ(linkOf(app).profileFolders(),
            (std::map<std::string, std::string>{{idA, "Profile 4"}, {idB, "Profile 5"}}));
}

TEST_F(AppBridgeTest, ALinkRequestNotesTheConnectedHostsAndStartsChromeInTheFolder) {
  app::AppDelegate& app = launch();
  auto a = host(idA);
  app.linkChrome("Default", "Profile 1");
  auto b = host(idB);
  harness.loop.advance(4);
  app.linkChrome("Second", "Profile 2");
  ASSERT_TRUE(harness.link->pendingLink());
  EXPECT_EQ(harness.link->pendingLink()->key, "Second");
  EXPECT_EQ(harness.link->pendingLink()->before, (std::set<std::string>{idA, idB})) << "taken at the second request";
  EXPECT_EQ(harness.link->pendingLink()->at, AppHarness::start().plus(4));
  ASSERT_TRUE(testsupport::waitUntil([&] { return launchLines().size() == 2; }));
  const std::vector<std::string> started = launchLines();
  std::set<std::string> lines(started.begin(), started.end());
  EXPECT_EQ(lines, (std::set<std::string>{"--profile-directory=Profile 1", "--profile-directory=Profile 2"}));
}

TEST_F(AppBridgeTest, TheStatusFileIsOneOwnerOnlyLineReplacedAtEachHello) {
  launch();
  harness.link->writeStatus("Chrome 126.0");
  harness.loop.advance(90);
  harness.link->writeStatus("Chrome\n127");
  harness.link->flushStatus();
  EXPECT_EQ(contentOf(harness.data() / "status.txt"), "Chrome\\n127 connected 2026-03-01T12:01:30Z\n");
  EXPECT_EQ(testsupport::modeOf(harness.data() / "status.txt"), 0600);
}

TEST_F(AppBridgeTest, AHostThatNeverReadsIsDroppedWithoutHoldingUpTheLoop) {
  app::AppDelegate& app = launch();
  auto stuck = host(idA);
  BridgeCommand big{BridgeCommand::Go{"A1", "https://e.x/" + std::string(4000, 'q')}};
  // Its socket buffer fills; the write that finds it full gives up.
  auto longest = std::chrono::steady_clock::duration::zero();
  bool refused = false;
  for (int i = 0; i < 100'000 && !refused; ++i) {
    auto before = std::chrono::steady_clock::now();
    refused = !app.send(big);
    longest = std::max(longest, std::chrono::steady_clock::now() - before);
  }
  ASSERT_TRUE(refused);
  EXPECT_LT(longest, std::chrono::seconds(5)) << "a watchdog: one write waits 100 ms at most";
  EXPECT_TRUE(app.bridge()->connectedProfiles().empty());
  ASSERT_TRUE(logged(" closed profile=" + hashA + " folder=-\n"));
  auto fresh = host(idA);
  EXPECT_TRUE(app.send(open("A1")));
  EXPECT_EQ(fresh->receive(), text(open("A1")));
}

}  // namespace

/*
 * Runs SafariDriver against a FakeSafari that stands in for both the script runner and the
 * application, on a run loop whose time the tests move by hand. Commands go in through handle and
 * polls come from the loop's timer; both turn into scripts that the fake answers from its list of
 * windows. What the driver concludes comes back through onEvent and log, and the windows it owns
 * are kept in a JSON file that a later driver reads. Tests change the fake behind the driver's
 * back, advance the loop, then compare the events, scripts, messages and file contents gathered
 * since the last take.
 */
#include "Quorvel/Browsers/SafariDriver.hpp"

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Base/Files.hpp"
#include "Base/Ids.hpp"
#include "Base/Log.hpp"
#include "Base/RunLoop.hpp"
#include "Quorvel/FakeSafari.hpp"
#include "Support/BrowserInput.hpp"
#include "Support/TempFolder.hpp"

namespace sidebar {
// Readable events in failure messages.
void PrintTo(const BridgeEvent& e, std::ostream* out) {
  // GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
  // BridgeEvent; in the anonymous namespace below, failures would print raw bytes.
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        // Keeps a missing value apart from an empty one: the first prints none, the second a pair
        // of quotes.
        const auto opt = [](const auto& s) {
          std::ostringstream text;
          if (s) text << "\"" << *s << "\"";
          else text << "none";
          return text.str();
        };
        // The branches name members that belong to one alternative, such as loading or openerKey,
        // so the others must be discarded at compile time. Alternatives not listed fall through to
        // "another event".
        if constexpr (std::is_same_v<C, BridgeEvent::Live>)
          *out << "live(" << c.key << ")";
        else if constexpr (std::is_same_v<C, BridgeEvent::Closed>)
          *out << "closed(" << c.key << ")";
        else if constexpr (std::is_same_v<C, BridgeEvent::Focused>)
          *out << "focused(" << c.key << ")";
        else if constexpr (std::is_same_v<C, BridgeEvent::Blurred>)
          *out << "blurred";
        else if constexpr (std::is_same_v<C, BridgeEvent::Updated>)
          *out << "updated(" << c.key << ", " << opt(c.url) << ", " << opt(c.title) << ", "
               << c.loading << ")";
        else if constexpr (std::is_same_v<C, BridgeEvent::Adopted>)
          *out << "adopted(" << c.key << ", " << opt(c.openerKey) << ", " << opt(c.url) << ", "
               << opt(c.title) << ")";
        else
          *out << "another event";
      },
      e.event);
}
}  // namespace sidebar

namespace {

using app::SafariDriver;
using sidebar::BridgeCommand;
using sidebar::BridgeEvent;
using sidebar::NavAction;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using testsupport::FakeSafari;
using Tab = FakeSafari::Tab;
using Outcome = app::ScriptRunner::Outcome;

using testsupport::pageKey;

// The builders from here to adopted make expected events. Their keys pass through pageKey, while
// the command builders further down take plain strings and can therefore carry keys the driver has
// to refuse.
BridgeEvent live(std::string key) { return {BridgeEvent::Live{pageKey(key)}}; }
BridgeEvent closed(std::string key) { return {BridgeEvent::Closed{pageKey(key)}}; }
BridgeEvent focused(std::string key) { return {BridgeEvent::Focused{pageKey(key)}}; }
BridgeEvent blurred() { return {BridgeEvent::Blurred{}}; }
// The loading flag is fixed at false, which is what the tests expect of each update.
BridgeEvent updated(std::string key, std::optional<std::string> url,
                    std::optional<std::string> title) {
  return {BridgeEvent::Updated{pageKey(key), std::move(url), std::move(title), false}};
}
// The opener is always none: a page taken over from the user is reported without saying which page
// it came from.
BridgeEvent adopted(std::string key, std::string url, std::optional<std::string> title) {
  return {BridgeEvent::Adopted{pageKey(key), std::nullopt, std::move(url), std::move(title)}};
}

// Without bounds the new window stays where Safari puts it; with bounds the driver also places it.
BridgeCommand openCommand(std::string key, std::string url,
                          std::optional<base::Rect> bounds = std::nullopt) {
  return {BridgeCommand::Open{std::move(key), std::move(url), bounds}};
}
BridgeCommand closeCommand(std::string key) { return {BridgeCommand::Close{std::move(key)}}; }
BridgeCommand goCommand(std::string key, std::string url) {
  return {BridgeCommand::Go{std::move(key), std::move(url)}};
}
BridgeCommand navigateCommand(std::string key, NavAction action) {
  return {BridgeCommand::Navigate{std::move(key), action}};
}
BridgeCommand placeCommand(std::string key, base::Rect bounds) {
  return {BridgeCommand::Place{std::move(key), bounds}};
}

// The n-th id the counting generator hands out.
std::string nthId(int n) {
  // Pads the number to the twelve digits of the last group: 1 becomes 000000000001, 12 becomes
  // 000000000012.
  std::string digits = std::to_string(n);
  return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

// What the driver puts before the text of a failed script when it logs it.
constexpr const char* scriptErrorPrefix = "Safari script error: ";

// Each test gets a fresh fixture, so generated ids start again at nthId(1). The driver is declared
// after the folder, loop and fake it works on and is destroyed before them.
class SafariDriverTest : public ::testing::Test {
 protected:
  // Safari is already running when a test begins; tests about its absence call quit before they
  // make the driver.
  void SetUp() override { safari.start(); }

  // A driver as the controller makes it: callbacks set right after creation.
  SafariDriver& make(SafariDriver::Mode mode = {}) {
    // The new driver is built before the assignment destroys an old one. A test that imitates a
    // relaunch therefore resets driver first, or two drivers would share the file for a moment.
    driver = std::make_unique<SafariDriver>(loop, safari, safari, folder.path(), mode);
    driver->onEvent = [this](const BridgeEvent& e) { events.push_back(e); };
    driver->log = [this](std::string_view text) { logs.emplace_back(text); };
    return *driver;
  }

  // Lets a new Safari process settle: windows first seen in the first six
  // seconds of a process are left to the user.
  void settle() { loop.advance(6); }

  // Hands over what was gathered and leaves the list empty, so the next check sees only what came
  // after. Many tests call it just to discard the events of their preparation.
  std::vector<BridgeEvent> takeEvents() { return std::exchange(events, {}); }
  std::vector<std::string> takeScripts() { return std::exchange(safari.scripts, {}); }

  // Opens a page through the driver and returns its Safari window id.
  FakeSafari::WindowID openPage(const std::string& key, const std::string& url) {
    // If the open did not succeed, at throws and the test ends here instead of going on with a
    // wrong window id.
    driver->handle(openCommand(key, url));
    return driver->windows().at(key);
  }

  std::filesystem::path file() const { return folder / "safari-windows.json"; }

  testsupport::TempFolder folder;
  base::ManualRunLoop loop;
  FakeSafari safari;
  // Replaces random ids with counted ones, so that the keys of windows taken over can be predicted
  // with nthId.
  base::ScopedIdGenerator ids{base::countingIds()};
  std::unique_ptr<SafariDriver> driver;
  std::vector<BridgeEvent> events;
  std::vector<std::string> logs;
};

// --- Window memory. ---------------------------------------------------------------

TEST_F(SafariDriverTest, OwnedWindowsAreWrittenCompactlyAndOwnerOnlyAfterEveryChange) {
  make();
  const auto a = openPage("A", "https://a.example/");
  // No spaces and no line break: with process 501 and window 1000 the whole file reads
  // {"pid":501,"windows":{"A":1000}}.
  EXPECT_EQ(testsupport::contentOf(file()), "{\"pid\":" + std::to_string(safari.pid()) +
                                                ",\"windows\":{\"A\":" + std::to_string(a) + "}}");
  EXPECT_EQ(testsupport::modeOf(file()), 0600);

  driver->handle(closeCommand("A"));
  // Closing the last window leaves the file with an empty map. It is deleted when Safari itself
  // has quit, which a later test shows.
  EXPECT_EQ(testsupport::contentOf(file()),
            "{\"pid\":" + std::to_string(safari.pid()) + ",\"windows\":{}}");
  EXPECT_EQ(testsupport::modeOf(file()), 0600);
}

TEST_F(SafariDriverTest, TheNextLaunchRestoresWindowsOfTheSameSafariProcessFromTheNextLoopTurn) {
  make();
  const auto a = openPage("A", "https://a.example/");
  const auto b = openPage("B", "https://b.example/");
  // Ends the first launch. The window ids survive in the file, and the fake keeps its windows and
  // its process id, which is what makes them valid for the next driver.
  driver.reset();
  events.clear();

  make();
  // The restored windows are known at once, while the live events wait for the loop, when the
  // callbacks are in place.
  EXPECT_THAT(driver->windows(), ElementsAre(Pair("A", a), Pair("B", b)));
  EXPECT_THAT(events, IsEmpty()) << "the owner sets onEvent only after creating the driver";
  loop.runPending();
  EXPECT_THAT(takeEvents(), ElementsAre(live("A"), live("B")));

  // Restored windows are polled like any other.
  loop.advance(1);
  // Addresses, titles and focus are not carried over from the last launch, so the first poll
  // reports them all anew. B was opened last and is in front.
  EXPECT_THAT(takeEvents(),
              ElementsAre(updated("A", "https://a.example/", "https://a.example/"),
                          updated("B", "https://b.example/", "https://b.example/"), focused("B")));
}

TEST_F(SafariDriverTest, KeysThatMayNotStandAsPageKeysOwnNoWindowAndTheFirstIsLogged) {
  std::vector<std::string> lines;
  base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
  // The windows file is outside input, and so are the keys of open commands.
  ASSERT_TRUE(base::atomicWrite(file(), "{\"pid\":" + std::to_string(safari.pid()) +
                                            ",\"windows\":{\"A\":1000,\"\":1001,\"tab\\nkey\":1002,\"" +
                                            std::string(129, 'k') + "\":1003}}")
                  .ok());
  // In this mode the driver doesn't poll. Window 1000 exists only in the file, and a poll would
  // find it missing and report A closed.
  make(SafariDriver::Mode{true, false});
  loop.runPending();
  EXPECT_THAT(driver->windows(), ElementsAre(Pair("A", 1000)));
  EXPECT_THAT(takeEvents(), ElementsAre(live("A")));

  takeScripts();
  for (const std::string& key : {std::string(), std::string("tab\nkey"), std::string("a\x7f")}) {
    driver->handle(openCommand(key, "https://b.example/"));
  }
  EXPECT_THAT(takeScripts(), IsEmpty()) << "no window is opened for them";
  EXPECT_THAT(takeEvents(), IsEmpty());
  EXPECT_THAT(driver->windows(), ElementsAre(Pair("A", 1000)));

  // Three bad keys in the file and three in commands make one line between them. It arrives
  // through the program's log, captured here, and not through the driver's own callback.
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("unusable page key"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find('\n'), std::string::npos) << "the peer's text is escaped";
}

TEST_F(SafariDriverTest, NothingIsRestoredForAnotherProcessNoSafariOrAnUnreadableFile) {
  struct Case {
    const char* what;
    std::string content;
    bool running;
  };
  const std::string pid = std::to_string(501);  // the fake's first process
  // Each case spoils one thing in an otherwise usable file. In the last, 4294967797 is 2^32 + 501,
  // so a number cut to 32 bits would turn into 501.
  const Case cases[] = {
      {"another process", "{\"pid\":77,\"windows\":{\"A\":1000}}", true},
      {"Safari not running", "{\"pid\":" + pid + ",\"windows\":{\"A\":1000}}", false},
      {"not JSON", "{\"pid\":" + pid + ",", true},
      {"no pid", "{\"windows\":{\"A\":1000}}", true},
      {"no windows", "{\"pid\":" + pid + "}", true},
      {"a window id that is not a number", "{\"pid\":" + pid + ",\"windows\":{\"A\":\"1000\"}}",
       true},
      {"a pid beyond 32 bits", "{\"pid\":4294967797,\"windows\":{\"A\":1000}}", true},
  };
  // The contents above are written for process 501, so the cases make sense only if the fake
  // starts with that id.
  ASSERT_EQ(safari.pid(), 501);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.running) safari.quit();
    ASSERT_TRUE(base::atomicWrite(file(), c.content).ok());
    make(SafariDriver::Mode{true, false});
    loop.runPending();
    EXPECT_THAT(driver->windows(), IsEmpty());
    EXPECT_THAT(takeEvents(), IsEmpty());
    // A file that can't be used is passed over in silence; the driver simply starts without
    // windows.
    EXPECT_THAT(logs, IsEmpty());
    driver.reset();
    if (!c.running) safari.start();
  }
}

TEST_F(SafariDriverTest, RestoredEventsOfADriverThatIsGoneAreNeverDelivered) {
  make();
  openPage("A", "https://a.example/");
  driver.reset();
  events.clear();
  // Restoring A schedules its live event for the next loop turn. The driver is destroyed before
  // that turn, so the scheduled work must not touch it any more.
  make();
  driver.reset();
  loop.runPending();
  EXPECT_THAT(events, IsEmpty());
}

// --- Polling. ---------------------------------------------------------------------

TEST_F(SafariDriverTest, PollsOnceASecondOnTheRunLoop) {
  make();
  // The first poll comes a full second after creation, not at once: nothing at 0.9, one script at
  // 1.0, then three more by 4.0.
  loop.advance(0.9);
  EXPECT_THAT(takeScripts(), IsEmpty());
  loop.advance(0.1);
  // Without owned windows a poll asks for the window list and nothing else.
  EXPECT_THAT(takeScripts(), ElementsAre("tell application \"Safari\" to get id of every window"));
  loop.advance(3);
  EXPECT_EQ(takeScripts().size(), 3u);
}

TEST_F(SafariDriverTest, InTestModeOnlySidebarSafariTurnsPollingOn) {
  struct Case {
    SafariDriver::Mode mode;
    bool polls;
  };
  // Polling is off in just one of the four combinations: testing without safariInTests.
  const Case cases[] = {
      {{false, false}, true},
      {{false, true}, true},
      {{true, false}, false},
      {{true, true}, true},
  };
  for (const Case& c : cases) {
    make(c.mode);
    loop.advance(5);
    EXPECT_EQ(takeScripts().size(), c.polls ? 5u : 0u) << c.mode.testing << c.mode.safariInTests;
    // The poll timer is the one timer an idle driver holds; without polling there is none.
    EXPECT_EQ(loop.pendingTimers(), c.polls ? 1 : 0);
    // Takes the timer away with the driver, so that the next round counts only its own.
    driver.reset();
  }

  ::unsetenv("SIDEBAR_SAFARI");
  EXPECT_FALSE(SafariDriver::Mode::fromEnvironment(true).polls());
  // Outside tests the variable makes no difference: polling is on although it is unset.
  EXPECT_TRUE(SafariDriver::Mode::fromEnvironment(false).polls());
  ::setenv("SIDEBAR_SAFARI", "", 1);
  EXPECT_TRUE(SafariDriver::Mode::fromEnvironment(true).polls());
  ::unsetenv("SIDEBAR_SAFARI");
}

TEST_F(SafariDriverTest, OnLinuxSafariIsAbsentAndTheDriverStaysIdle) {
  // The platform's real runner and application, not the fake. On Linux both exist but report no
  // process and make no script.
  std::unique_ptr<app::ScriptRunner> runner = app::ScriptRunner::system();
  std::unique_ptr<app::SafariApp> system = app::SafariApp::system();
  EXPECT_EQ(system->runningPID(), std::nullopt);
  EXPECT_FALSE(system->isFrontmost());
  EXPECT_EQ(runner->run("tell application \"Safari\" to get id of every window").status,
            Outcome::Status::notMade);

  SafariDriver idle(loop, *runner, *system, folder.path(), {});
  std::vector<BridgeEvent> seen;
  std::vector<std::string> said;
  idle.onEvent = [&](const BridgeEvent& e) { seen.push_back(e); };
  idle.log = [&](std::string_view text) { said.emplace_back(text); };
  // Sixty polls without a running Safari: no event, no message and no further timer.
  loop.advance(60);
  EXPECT_THAT(seen, IsEmpty());
  EXPECT_THAT(said, IsEmpty());
  EXPECT_EQ(loop.pendingTimers(), 1) << "only the poll timer; nothing else is scheduled";

  // A command for Safari waits for a launch that never comes.
  idle.handle(openCommand("A", "https://a.example/"));
  // Held commands are looked at again 2.5 seconds after the launch request. Safari is still absent
  // then, so the open is dropped with one message and no file is written.
  loop.advance(2.5);
  EXPECT_THAT(said, ElementsAre("Safari didn't start"));
  EXPECT_THAT(idle.windows(), IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SafariDriverTest, APageReportsItsAddressAndTitleOnlyWhenTheyChange) {
  make();
  const auto a = openPage("A", "https://a.example/");
  // Discards the live and focused events of the opening, so that the next list holds only what the
  // poll found.
  takeEvents();
  loop.advance(1);
  // The fake has no title set for this page and uses its address as the name, hence the same text
  // twice.
  EXPECT_THAT(takeEvents(), ElementsAre(updated("A", "https://a.example/", "https://a.example/")));
  loop.advance(1);
  EXPECT_THAT(takeEvents(), IsEmpty()) << "an unchanged page gives no event";

  safari.window(a)->tabs[0].name = "Example A";
  loop.advance(1);
  EXPECT_THAT(takeEvents(), ElementsAre(updated("A", "https://a.example/", "Example A")));

  safari.window(a)->tabs[0] = Tab{"https://a.example/next", ""};  // loading: no title yet
  loop.advance(1);
  // An empty tab name is reported as no title at all, not as an empty title.
  EXPECT_THAT(takeEvents(), ElementsAre(updated("A", "https://a.example/next", std::nullopt)));
}

TEST_F(SafariDriverTest, AWindowTheUserClosedIsReportedClosedAndForgotten) {
  make();
  const auto a = openPage("A", "https://a.example/");
  openPage("B", "https://b.example/");
  loop.advance(1);
  takeEvents();
  // Takes the window out of the fake directly, as a user's click would, so the driver can learn of
  // it only from the next poll.
  std::erase_if(safari.windows, [&](const FakeSafari::Window& w) { return w.id == a; });
  loop.advance(1);
  // No blurred event comes with it: B is the front window, and the focus was already there.
  EXPECT_THAT(takeEvents(), ElementsAre(closed("A")));
  EXPECT_THAT(driver->windows(), ElementsAre(Pair("B", ::testing::_)));
  EXPECT_EQ(testsupport::contentOf(file()).find("\"A\""), std::string::npos);
}

TEST_F(SafariDriverTest, AWindowWhoseTabsHaveNoAddressIsReportedClosedAndLeftAlone) {
  make();
  const auto a = openPage("A", "https://a.example/");
  takeEvents();
  // A tab without an address is what Safari shows on an empty page. The driver lets the window go
  // but sends no script to close it.
  safari.window(a)->tabs[0].url.reset();
  loop.advance(1);
  // A had the focus, so once it is no longer owned no owned window is in front, and a blur
  // follows.
  EXPECT_THAT(takeEvents(), ElementsAre(closed("A"), blurred()));
  EXPECT_NE(safari.window(a), nullptr);
}

TEST_F(SafariDriverTest, FocusIsReportedOnceWhenSafariComesFrontAndBlurOnceWhenItLeaves) {
  make();
  openPage("A", "https://a.example/");  // reports focused itself
  openPage("B", "https://b.example/");
  EXPECT_THAT(takeEvents(), ElementsAre(live("A"), focused("A"), live("B"), focused("B")));
  // Two polls report the pages' addresses and must not repeat the focus; the events are then
  // dropped.
  loop.advance(2);
  takeEvents();

  safari.frontmost = false;
  // Three polls with Safari in the background give one blur, since only the change is reported.
  loop.advance(3);
  EXPECT_THAT(takeEvents(), ElementsAre(blurred()));

  safari.frontmost = true;
  loop.advance(3);
  EXPECT_THAT(takeEvents(), ElementsAre(focused("B")));

  // Another owned window in front.
  driver->handle(openCommand("A", "ignored"));
  loop.advance(1);
  EXPECT_THAT(takeEvents(), ElementsAre(focused("A")));

  // A window of the user's in front counts as no owned window.
  safari.windows.insert(safari.windows.begin(),
                        FakeSafari::Window{.id = 1, .tabs = {Tab{"file:///x", "x"}}});
  // Safari is still the front application here, but window 1 is not one of the driver's, so the
  // focus counts as lost.
  loop.advance(1);
  EXPECT_THAT(takeEvents(), ElementsAre(blurred()));
}

TEST_F(SafariDriverTest, WhenSafariQuitsEveryOwnedWindowIsClosedAndTheFileDeleted) {
  make();
  openPage("A", "https://a.example/");
  openPage("B", "https://b.example/");
  takeEvents();
  safari.quit();
  loop.advance(1);
  // Events come in the order of the keys. No blur is added when Safari as a whole is gone.
  EXPECT_THAT(takeEvents(), ElementsAre(closed("A"), closed("B")));
  EXPECT_THAT(driver->windows(), IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(file()));
  // The windows were forgotten with the first report, so three more polls find nothing left to
  // close.
  loop.advance(3);
  EXPECT_THAT(takeEvents(), IsEmpty());
}

TEST_F(SafariDriverTest, ANewSafariProcessSeenByThePollForgetsTheOldWindows) {
  make();
  openPage("A", "https://a.example/");
  takeEvents();
  // Quitting and starting between two polls means the driver never sees Safari absent. The changed
  // process id alone tells it that the old window ids mean nothing now.
  safari.quit();
  safari.start();
  loop.advance(1);
  EXPECT_THAT(takeEvents(), ElementsAre(closed("A")));
  EXPECT_THAT(driver->windows(), IsEmpty());
}

// --- Taking over what the user opened. ---------------------------------------------

TEST_F(SafariDriverTest, AWindowTheUserOpensWithOneWebPageIsTakenOver) {
  make();
  // Without this wait the window would be seen within the first six seconds and left to the user.
  settle();
  safari.titles["https://news.example/"] = "News";
  const auto id = safari.userOpens({Tab{"https://news.example/", "News"}});
  loop.advance(1);
  // A window taken over gives a single adopted event, with no live or focused before it, because
  // the driver did not open it. Its key is the first generated id.
  EXPECT_THAT(takeEvents(), ElementsAre(adopted(nthId(1), "https://news.example/", "News")));
  EXPECT_THAT(logs, ElementsAre("Safari: took over a new window you opened"));
  EXPECT_THAT(driver->windows(), ElementsAre(Pair(nthId(1), id)));
  EXPECT_NE(testsupport::contentOf(file()).find(nthId(1)), std::string::npos);
  loop.advance(1);
  EXPECT_THAT(takeEvents(), IsEmpty()) << "what was taken over counts as already reported";
}

TEST_F(SafariDriverTest, WindowsFoundWhileANewSafariSettlesStayTheUsersForever) {
  make();
  loop.advance(1);
  // Opened at second one and first seen by the poll at second two, well inside the six seconds.
  // That first sight decides: later polls pass it by even when the time is over.
  safari.userOpens({Tab{"https://restored.example/", "Restored"}});
  loop.advance(4);  // five seconds into the process
  safari.frontmost = true;
  loop.advance(20);
  EXPECT_THAT(takeEvents(), IsEmpty());
  EXPECT_THAT(driver->windows(), IsEmpty());
}

TEST_F(SafariDriverTest, AWindowOpenedWhilePausedIsNeverTakenOverEvenAfterResuming) {
  make();
  settle();
  driver->paused = true;
  // The polls go on during the pause and remember the window as the user's, so resuming doesn't
  // make it look new.
  safari.userOpens({Tab{"https://a.example/", "A"}});
  loop.advance(2);
  driver->paused = false;
  loop.advance(5);
  EXPECT_THAT(takeEvents(), IsEmpty());
  EXPECT_THAT(driver->windows(), IsEmpty());
}

TEST_F(SafariDriverTest, AnEmptyTabIsProbedEverySecondUntilItShowsAWebPage) {
  make();
  settle();
  const auto id = safari.userOpens({Tab{std::nullopt, "Start Page"}});
  // The beginning of the script that examines one window. Counting scripts with this beginning
  // tells how often the window was looked at.
  const std::string probe =
      "tell application \"Safari\"\n  set w to window id " + std::to_string(id);
  const auto probes = [&] {
    return std::count_if(safari.scripts.begin(), safari.scripts.end(),
                         [&](const std::string& s) { return s.starts_with(probe); });
  };
  // Each poll looks again, because an empty tab says nothing yet about what the user will open.
  // The scripts are not taken in between, so the count runs on: 3, then 4.
  loop.advance(3);
  EXPECT_EQ(probes(), 3);
  safari.window(id)->tabs[0] = Tab{"about:blank", ""};
  loop.advance(1);
  EXPECT_EQ(probes(), 4);
  EXPECT_THAT(events, IsEmpty());
  safari.window(id)->tabs[0] = Tab{"https://a.example/", "A"};
  loop.advance(1);
  EXPECT_THAT(takeEvents(), ElementsAre(adopted(nthId(1), "https://a.example/", "A")));
}

TEST_F(SafariDriverTest, WindowsWithTwoTabsOrHiddenAreExaminedOnceAndLeftAlone) {
  make();
  settle();
  const auto two =
      safari.userOpens({Tab{"https://a.example/", "A"}, Tab{"https://b.example/", "B"}});
  // The second argument makes the window invisible; it is otherwise one that would be taken over.
  const auto hidden = safari.userOpens({Tab{"https://c.example/", "C"}}, false);
  loop.advance(1);
  const auto probesOf = [&](FakeSafari::WindowID id) {
    // The line break ends the number, so that a probe of window 1001 does not count for window
    // 100.
    const std::string probe =
        "tell application \"Safari\"\n  set w to window id " + std::to_string(id) + "\n";
    return std::count_if(safari.scripts.begin(), safari.scripts.end(),
                         [&](const std::string& s) { return s.starts_with(probe); });
  };
  EXPECT_EQ(probesOf(two), 1);
  EXPECT_EQ(probesOf(hidden), 1);
  // Later changes do not matter: the windows were examined.
  safari.window(two)->tabs.pop_back();
  // Both windows now have one web page and are visible, just what the driver takes over, yet five
  // more polls leave the counts at 1.
  safari.window(hidden)->visible = true;
  loop.advance(5);
  EXPECT_EQ(probesOf(two), 1);
  EXPECT_EQ(probesOf(hidden), 1);
  EXPECT_THAT(events, IsEmpty());
}

TEST_F(SafariDriverTest, ProbeFailuresMarkTheWindowKnownWithoutAMessage) {
  make();
  settle();
  safari.userOpens({Tab{"https://a.example/", "A"}});
  safari.intercept = [&](std::string_view script) -> std::optional<Outcome> {
    // Fails the probe alone. The window list is still answered, so the driver does find the window
    // before it fails to examine it.
    if (script.find("visible of w") != std::string_view::npos)
      return Outcome::failed("Safari got an error");
    return std::nullopt;
  };
  loop.advance(1);
  safari.intercept = nullptr;
  // The fake answers normally again, and the window would now qualify. That no event comes shows
  // the failed probe was not repeated.
  loop.advance(3);
  EXPECT_THAT(events, IsEmpty());
  EXPECT_THAT(logs, IsEmpty());
}

TEST_F(SafariDriverTest, WebTabsAddedToAnOwnedWindowMoveIntoWindowsOfTheirOwnInTabOrder) {
  make();
  const auto a = openPage("A", "https://a.example/");
  loop.advance(1);
  takeEvents();
  // Each address opens again in a window of its own, and the fake takes that window's title from
  // here.
  safari.titles = {{"https://one.example/", "One"}, {"http://two.example/", "Two"}};
  safari.window(a)->tabs.push_back(Tab{"https://one.example/", "One"});
  safari.window(a)->tabs.push_back(Tab{"file:///tmp/notes.txt", "notes.txt"});
  safari.window(a)->tabs.push_back(Tab{"http://two.example/", "Two"});
  loop.advance(1);

  const std::string one = nthId(1);
  const std::string two = nthId(2);
  // Moving a tab opens a new window, so live and focused come first and adopted follows with the
  // address and title. The first tab is finished before the second begins.
  EXPECT_THAT(takeEvents(),
              ElementsAre(live(one), focused(one), adopted(one, "https://one.example/", "One"),
                          live(two), focused(two), adopted(two, "http://two.example/", "Two")));
  // What remains is the page of A itself and the file tab; both web tabs were removed from the
  // window.
  ASSERT_EQ(safari.window(a)->tabs.size(), 2u);
  EXPECT_EQ(safari.window(a)->tabs[1].url, "file:///tmp/notes.txt")
      << "a tab of another scheme stays";
  EXPECT_EQ(safari.window(driver->windows().at(one))->tabs[0].url, "https://one.example/");
  EXPECT_EQ(safari.window(driver->windows().at(two))->tabs[0].url, "http://two.example/");
  EXPECT_EQ(driver->windows().size(), 3u);
  loop.advance(1);
  // Unlike a window taken over whole, a moved page is reported once more by the next poll. A has
  // not changed and gives no event.
  EXPECT_THAT(takeEvents(), ElementsAre(updated(one, "https://one.example/", "One"),
                                        updated(two, "http://two.example/", "Two")))
      << "the last window opened stays the focused one";
}

TEST_F(SafariDriverTest, ExtraTabsStayWhileTheDriverIsPaused) {
  make();
  const auto a = openPage("A", "https://a.example/");
  takeEvents();
  driver->paused = true;
  safari.window(a)->tabs.push_back(Tab{"https://one.example/", "One"});
  // The polls still run, but two of them neither move the tab nor open a window for it.
  loop.advance(2);
  EXPECT_EQ(safari.window(a)->tabs.size(), 2u);
  EXPECT_EQ(driver->windows().size(), 1u);
}

// --- Commands. ---------------------------------------------------------------------

TEST_F(SafariDriverTest, OpeningANewKeyOpensAPlacedWindowAndReportsItLiveAndFocused) {
  make();
  driver->handle(openCommand("A", "https://a.example/", base::Rect(10.9, 20.2, 300.5, 400.9)));
  ASSERT_EQ(safari.scripts.size(), 1u);
  // Safari takes edges, not sizes. The right edge is 10.9 + 300.5 = 311.4, cut to 311, and the
  // bottom 20.2 + 400.9 = 421.1, cut to 421. Cutting before adding would give 310 and 420.
  EXPECT_NE(safari.scripts[0].find("  set bounds of window id w to {10, 20, 311, 421}\n"),
            std::string::npos);
  const auto id = driver->windows().at("A");
  EXPECT_EQ(safari.window(id)->bounds, (std::array<std::int64_t, 4>{10, 20, 311, 421}));
  EXPECT_EQ(safari.window(id)->tabs[0].url, "https://a.example/");
  EXPECT_THAT(takeEvents(), ElementsAre(live("A"), focused("A")));
  safari.frontmost = true;
  loop.advance(1);
  EXPECT_THAT(takeEvents(), ElementsAre(updated("A", "https://a.example/", "https://a.example/")))
      << "the focus was reported with the opening";
}

TEST_F(SafariDriverTest, OpeningAnOwnedKeyRaisesAndPlacesTheWindowWithoutLoadingTheAddress) {
  make();
  const auto a = openPage("A", "https://a.example/");
  openPage("B", "https://b.example/");
  takeScripts();
  driver->handle(openCommand("A", "https://elsewhere.example/", base::Rect(1, 2, 3, 4)));
  // One script does it all: it places the window, brings it to the front of Safari's windows, then
  // brings Safari itself forward. Left 1 and width 3 give the right edge 4, top 2 and height 4 the
  // bottom 6.
  EXPECT_THAT(takeScripts(), ElementsAre("tell application \"Safari\"\n"
                                         "  set bounds of window id " +
                                         std::to_string(a) +
                                         " to {1, 2, 4, 6}\n"
                                         "  set index of window id " +
                                         std::to_string(a) +
                                         " to 1\n"
                                         "  activate\n"
                                         "end tell"));
  EXPECT_EQ(safari.windows.front().id, a);
  EXPECT_EQ(safari.window(a)->tabs[0].url, "https://a.example/");
}

TEST_F(SafariDriverTest, CommandsRunTheirScriptsOnTheOwnedWindow) {
  make();
  const auto a = openPage("A", "https://a.example/");
  takeScripts();
  const std::string w = std::to_string(a);

  driver->handle(navigateCommand("A", NavAction::reload));
  driver->handle(goCommand("A", "https://a.example/two"));
  driver->handle(placeCommand("A", base::Rect(261, 25, 800.7, 600)));
  // A reload sets the tab's address to the one it already has. In the last script the right edge
  // is 261 + 800.7 = 1061.7, cut to 1061.
  EXPECT_THAT(takeScripts(),
              ElementsAre("tell application \"Safari\" to tell tab 1 of window id " + w +
                              " to set URL to (get URL)",
                          "tell application \"Safari\" to set URL of tab 1 of window id " + w +
                              " to \"https://a.example/two\"",
                          "tell application \"Safari\" to set bounds of window id " + w +
                              " to {261, 25, 1061, 625}"));
  EXPECT_EQ(safari.window(a)->reloads, 1);
  EXPECT_EQ(safari.window(a)->tabs[0].url, "https://a.example/two");
  EXPECT_EQ(safari.window(a)->bounds, (std::array<std::int64_t, 4>{261, 25, 1061, 625}));
  EXPECT_THAT(logs, IsEmpty());
}

TEST_F(SafariDriverTest, ClosingForgetsTheKeySilentlyAndSafariClosesOnlyASingleTabWindow) {
  make();
  const auto a = openPage("A", "https://a.example/");
  const auto b = openPage("B", "https://b.example/");
  // The second tab makes B a window that holds something of the user's, which a close command must
  // not take away.
  safari.window(b)->tabs.push_back(Tab{"file:///x", "x"});
  takeEvents();

  driver->handle(closeCommand("A"));
  driver->handle(closeCommand("B"));
  EXPECT_EQ(safari.window(a), nullptr);
  EXPECT_NE(safari.window(b), nullptr) << "a window the user added tabs to stays open";
  EXPECT_THAT(driver->windows(), IsEmpty());
  // Whoever sends the close knows of it, so no closed event answers it; that event is kept for
  // windows that vanish by themselves.
  EXPECT_THAT(takeEvents(), IsEmpty());

  takeScripts();
  driver->handle(closeCommand("never-owned"));
  EXPECT_THAT(takeScripts(), IsEmpty());
  // B's window is still open with its page, and a driver that still owned it would report the
  // address here.
  loop.advance(1);
  EXPECT_THAT(takeEvents(), IsEmpty()) << "a window let go is not polled";
}

TEST_F(SafariDriverTest, BackAndForwardOnlyExplainThatTheyAreNotAvailable) {
  make();
  openPage("A", "https://a.example/");
  takeScripts();
  driver->handle(navigateCommand("A", NavAction::back));
  driver->handle(navigateCommand("A", NavAction::forward));
  EXPECT_THAT(takeScripts(), IsEmpty());
  const std::string notice =
      "Safari: back/forward from the sidebar isn't available yet; use Ctrl+[ / Ctrl+] in the page";
  // One message for each attempt, and no script for either.
  EXPECT_THAT(logs, ElementsAre(notice, notice));
}

TEST_F(SafariDriverTest, CommandsForKeysWithoutAWindowAndTheIgnoredCommandsDoNothing) {
  make();
  // X has no window, so the first three have nothing to act on. The last four are commands this
  // driver does not act on, whatever they carry.
  const BridgeCommand commands[] = {
      goCommand("X", "https://x.example/"),
      placeCommand("X", base::Rect(0, 0, 10, 10)),
      navigateCommand("X", NavAction::reload),
      {BridgeCommand::Pause{{"X"}}},
      {BridgeCommand::Resume{{}, std::nullopt}},
      {BridgeCommand::Fit{base::Rect(0, 0, 10, 10)}},
      {BridgeCommand::Ping{}},
  };
  for (const BridgeCommand& command : commands) driver->handle(command);
  EXPECT_THAT(safari.scripts, IsEmpty());
  EXPECT_THAT(events, IsEmpty());
  EXPECT_THAT(logs, IsEmpty());
}

TEST_F(SafariDriverTest, AddressesThatAreNotWebAddressesNeverReachAScript) {
  make();
  openPage("A", "https://a.example/");
  takeScripts();
  takeEvents();
  // Other schemes, and near misses of the right one: no scheme, a missing colon, a leading space,
  // the bare word http.
  const char* addresses[] = {
      "file:///etc/passwd",
      "about:blank",
      "javascript:alert(1)",
      "FILE:///x",
      "ftp://a.example/",
      "",
      "a.example",
      "https//a.example",
      " https://a.example/",
      "http",
      "data:text/html,<b>x</b>",
  };
  for (const char* address : addresses) {
    EXPECT_FALSE(SafariDriver::safe(address)) << address;
    // Each address is tried on both ways into a script: opening a new key and sending an owned
    // window elsewhere. Both are refused without a message.
    driver->handle(openCommand("new", address));
    driver->handle(goCommand("A", address));
  }
  EXPECT_THAT(safari.scripts, IsEmpty());
  EXPECT_THAT(events, IsEmpty());
  EXPECT_THAT(logs, IsEmpty());

  // Capital letters in the scheme are accepted, and the rest of the address is not judged: spaces,
  // quotes, letters beyond ASCII and a broken percent escape all pass.
  for (const char* address : {"http://a.example", "HTTPS://A.EXAMPLE/", "https://a.example/ü?q=a b",
                              "https://a.example/say\"hi\"", "https://a.example/%zz"}) {
    EXPECT_TRUE(SafariDriver::safe(address)) << address;
  }
}

TEST_F(SafariDriverTest, QuotesAndBackslashesInAddressesReachSafariIntact) {
  make();
  struct Case {
    const char* address;
    const char* literal;
  };
  // In an AppleScript literal a quote and a backslash each need a backslash before them. The two
  // characters \" thus become the four \\\". The last address would end the literal early and go
  // on as script text if its quotes went in bare.
  const Case cases[] = {
      {"https://a.example/say\"hi\"", "\"https://a.example/say\\\"hi\\\"\""},
      {"https://a.example/a\\b", "\"https://a.example/a\\\\b\""},
      {"https://a.example/\\\"", "\"https://a.example/\\\\\\\"\""},
      {"https://a.example/\\n", "\"https://a.example/\\\\n\""},
      {"https://a.example/\"} & (do shell script \"touch /tmp/x\") & {\"",
       "\"https://a.example/\\\"} & (do shell script \\\"touch /tmp/x\\\") & {\\\"\""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const std::string key = "K" + std::to_string(++n);
    // Empties the list, so that the one script found after the open is the open itself.
    takeScripts();
    driver->handle(openCommand(key, c.address));
    ASSERT_EQ(safari.scripts.size(), 1u);
    EXPECT_NE(safari.scripts[0].find(std::string("{URL:") + c.literal + "}"), std::string::npos);
    ASSERT_TRUE(driver->windows().contains(key)) << logs.back();
    // The fake has read the literal back, so equality shows that the escaping neither lost nor
    // added a character.
    EXPECT_EQ(safari.window(driver->windows().at(key))->tabs[0].url, c.address);

    // Go builds a script of its own, so the same address has to survive there as well. The "#2"
    // tells the new address from the one already loaded.
    driver->handle(goCommand(key, std::string(c.address) + "#2"));
    EXPECT_EQ(safari.window(driver->windows().at(key))->tabs[0].url, std::string(c.address) + "#2");
  }
  EXPECT_THAT(logs, IsEmpty());
}

TEST_F(SafariDriverTest, AnOpenThatCannotSingleOutTheNewWindowLeavesItAlone) {
  make();
  // The driver claims a window only when exactly one new window can be told apart. None leaves
  // nothing to claim, and with two it can't know which is its own.
  for (int made : {0, 2}) {
    safari.windowsPerDocument = made;
    driver->handle(openCommand("A", "https://a.example/"));
  }
  safari.windowsPerDocument = 1;
  safari.intercept = [](std::string_view) -> std::optional<Outcome> {
    return Outcome::failed("Safari got an error: Not allowed.");
  };
  driver->handle(openCommand("A", "https://a.example/"));
  safari.intercept = [](std::string_view) -> std::optional<Outcome> {
    // A text where an integer id is expected: "17" is not converted, and no window is claimed.
    return Outcome::done(app::ScriptValue::text("17"));
  };
  driver->handle(openCommand("A", "https://a.example/"));

  const std::string unidentified = "Safari: couldn't identify the new window, so it was left alone";
  // Four opens give five lines, because the failed script is logged with Safari's own words before
  // the usual message.
  EXPECT_THAT(logs,
              ElementsAre(unidentified, unidentified,
                          std::string(scriptErrorPrefix) + "Safari got an error: Not allowed.",
                          unidentified, unidentified));
  EXPECT_THAT(driver->windows(), IsEmpty());
  EXPECT_THAT(events, IsEmpty());
  // Both come from the round that made two windows. The round with none added nothing, and the
  // intercepted scripts never reached the fake's windows.
  EXPECT_EQ(safari.windows.size(), 2u) << "the windows Safari opened stay the user's";
}

TEST_F(SafariDriverTest, AFailedRaiseReloadGoOrPlaceMeansTheWindowIsGone) {
  const BridgeCommand commands[] = {
      openCommand("A", "https://a.example/"),
      navigateCommand("A", NavAction::reload),
      goCommand("A", "https://a.example/2"),
      placeCommand("A", base::Rect(0, 0, 100, 100)),
  };
  make();
  for (const BridgeCommand& command : commands) {
    // Each round loses its window, so A has to be opened anew for the next command.
    const auto a = openPage("A", "https://a.example/");
    takeEvents();
    logs.clear();
    // No time passes between this and the command, so the command's own failing script, not a
    // poll, discovers the loss.
    std::erase_if(safari.windows, [&](const FakeSafari::Window& w) { return w.id == a; });
    driver->handle(command);
    // The open behaves like the other three here: the failed raise reports A closed, and no new
    // window is opened in its place.
    EXPECT_THAT(takeEvents(), ElementsAre(closed("A")));
    EXPECT_THAT(logs, ElementsAre(std::string(scriptErrorPrefix) +
                                  "Safari got an error: Can\u2019t get window id " +
                                  std::to_string(a) + "."));
    EXPECT_THAT(driver->windows(), IsEmpty());
    EXPECT_EQ(testsupport::contentOf(file()),
              "{\"pid\":" + std::to_string(safari.pid()) + ",\"windows\":{}}");
  }
}

// --- Safari not running. --------------------------------------------------------

TEST_F(SafariDriverTest, CommandsSentWhileSafariIsNotRunningLaunchItOnceAndRunInOrderLater) {
  safari.quit();
  make();
  driver->handle(openCommand("A", "https://a.example/"));
  driver->handle(openCommand("B", "https://b.example/"));
  driver->handle(goCommand("A", "https://a.example/2"));
  // Three commands, one launch: the first asks for it, and the others join the queue.
  EXPECT_EQ(safari.launches, 1);
  EXPECT_TRUE(safari.running());
  // The fake runs as soon as it is launched, but the commands still wait until 2.5 seconds have
  // passed.
  loop.advance(2.4);
  EXPECT_THAT(events, IsEmpty()) << "held until the flush";
  EXPECT_THAT(driver->windows(), IsEmpty());

  loop.advance(0.1);
  // Order matters: the go for A would do nothing if it ran before the open that makes the window.
  EXPECT_THAT(takeEvents(), ElementsAre(live("A"), focused("A"), live("B"), focused("B")));
  EXPECT_EQ(safari.window(driver->windows().at("A"))->tabs[0].url, "https://a.example/2");
  EXPECT_EQ(safari.launches, 1);
}

TEST_F(SafariDriverTest, WhenSafariDoesNotStartTheHeldCommandsAreDroppedWithOneMessage) {
  safari.quit();
  safari.startsWhenLaunched = false;
  make();
  driver->handle(openCommand("A", "https://a.example/"));
  driver->handle(openCommand("B", "https://b.example/"));
  driver->handle(placeCommand("A", base::Rect(0, 0, 1, 1)));
  loop.advance(2.5);
  // One message stands for all three dropped commands.
  EXPECT_THAT(logs, ElementsAre("Safari didn't start"));
  EXPECT_EQ(safari.launches, 1);

  // Safari comes up later: nothing held is replayed, and a new command launches again.
  safari.start();
  // Had anything been kept, these five seconds with Safari running would have opened it.
  loop.advance(5);
  EXPECT_THAT(driver->windows(), IsEmpty());
  safari.quit();
  driver->handle(openCommand("C", "https://c.example/"));
  // The failed start left no waiting state behind, so a new command asks for a launch at once.
  EXPECT_EQ(safari.launches, 2);
}

TEST_F(SafariDriverTest, TheFirstCommandAfterARestartReportsTheOldWindowsClosedFirst) {
  make(SafariDriver::Mode{true, false});  // no poll in between
  openPage("A", "https://a.example/");
  openPage("B", "https://b.example/");
  takeEvents();
  safari.quit();
  safari.start();
  // Without polling, the command itself has to notice the new process id before it runs its
  // script.
  driver->handle(openCommand("C", "https://c.example/"));
  // The old windows are reported closed before C is live, so the receiver never sees pages of two
  // Safari processes side by side.
  EXPECT_THAT(takeEvents(), ElementsAre(closed("A"), closed("B"), live("C"), focused("C")));
  EXPECT_THAT(driver->windows(), ElementsAre(Pair("C", ::testing::_)));
  EXPECT_EQ(testsupport::contentOf(file()).find("\"A\""), std::string::npos);
}

TEST_F(SafariDriverTest, AnEventHandlerMaySendCommandsWhileTheDriverReports) {
  make(SafariDriver::Mode{true, false});
  openPage("A", "https://a.example/");
  takeEvents();
  // The controller reopens a page elsewhere as soon as its old window is reported closed.
  driver->onEvent = [this](const BridgeEvent& e) {
    events.push_back(e);
    // Answers only closed events. The live and focused events of the nested open come back through
    // this same handler, and reacting to them as well would not end.
    if (e.as<BridgeEvent::Closed>())
      driver->handle(
          openCommand("again-" + e.as<BridgeEvent::Closed>()->key.text(), "https://b.example/"));
  };
  safari.quit();
  safari.start();
  driver->handle(openCommand("C", "https://c.example/"));
  // The nested open runs to its end inside the report about A; only then does the command for C,
  // which set it all off, get its turn.
  EXPECT_THAT(takeEvents(), ElementsAre(closed("A"), live("again-A"), focused("again-A"), live("C"),
                                        focused("C")));
  // Keys are ordered by character code, and capitals come before small letters, so C stands before
  // again-A although it was opened later.
  EXPECT_THAT(driver->windows(),
              ElementsAre(Pair("C", ::testing::_), Pair("again-A", ::testing::_)));
}

// --- Bad answers. -------------------------------------------------------------------

TEST_F(SafariDriverTest, AFailedPollChangesNothingAndSaysNothing) {
  make();
  openPage("A", "https://a.example/");
  loop.advance(1);
  takeEvents();
  safari.intercept = [](std::string_view) -> std::optional<Outcome> {
    return Outcome::failed("Safari got an error: AppleEvent timed out.");
  };
  // A change the driver would normally report as a blur. With each script failing, it draws no
  // conclusion from what it can still see.
  safari.frontmost = false;
  loop.advance(3);
  EXPECT_THAT(events, IsEmpty());
  EXPECT_THAT(logs, IsEmpty());
  EXPECT_EQ(driver->windows().size(), 1u);
}

TEST_F(SafariDriverTest, AMalformedPollAnswerIsLoggedAndChangesNothing) {
  using app::ScriptValue;
  make();
  const auto a = openPage("A", "https://a.example/");
  takeEvents();
  // One window as the poll script describes it: id, address, title and a list of further
  // addresses. A whole answer is a list of such entries followed by the id of the front window.
  const auto entry = [&](ScriptValue urls) {
    return ScriptValue::list({ScriptValue::integer(a), ScriptValue::text("https://x/"),
                              ScriptValue::text("X"), std::move(urls)});
  };
  // Wrong in turn: no list, an empty list, no front window, a text for the entries, a text for the
  // further addresses, an entry with only its id, and a text for the front window.
  const ScriptValue answers[] = {
      ScriptValue::text("nonsense"),
      ScriptValue::list({}),
      ScriptValue::list(
          {ScriptValue::list({entry(ScriptValue::list({}))})}),  // no front window item
      ScriptValue::list({ScriptValue::text("res"), ScriptValue::integer(a)}),
      ScriptValue::list(
          {ScriptValue::list({entry(ScriptValue::text("https://x/"))}), ScriptValue::integer(a)}),
      ScriptValue::list({ScriptValue::list({ScriptValue::list({ScriptValue::integer(a)})}),
                         ScriptValue::integer(a)}),
      ScriptValue::list(
          {ScriptValue::list({entry(ScriptValue::list({}))}), ScriptValue::text("front")}),
  };
  for (const ScriptValue& answer : answers) {
    safari.intercept = [&](std::string_view script) -> std::optional<Outcome> {
      // Replaces the poll's answer alone; other scripts, such as the window list, still reach the
      // fake.
      if (script.find("return {res, fr}") == std::string_view::npos) return std::nullopt;
      return Outcome::done(answer);
    };
    logs.clear();
    loop.advance(1);
    EXPECT_THAT(logs, ElementsAre("Safari: unexpected script result: poll"));
  }
  // The page's address was never reported, because no usable poll has come through since the
  // opening. A is still owned all the same.
  EXPECT_THAT(events, IsEmpty());
  EXPECT_EQ(driver->windows().size(), 1u);
}

TEST_F(SafariDriverTest, AMalformedWindowListOrExtraTabsAnswerIsLoggedAndChangesNothing) {
  using app::ScriptValue;
  make();
  settle();
  safari.userOpens({Tab{"https://a.example/", "A"}});
  safari.intercept = [](std::string_view script) -> std::optional<Outcome> {
    // A single number where a list of ids is expected. The user's new window is therefore not
    // found, though it would otherwise be taken over.
    if (script.ends_with("get id of every window")) return Outcome::done(ScriptValue::integer(3));
    return std::nullopt;
  };
  loop.advance(1);
  EXPECT_THAT(logs, ElementsAre("Safari: unexpected script result: window list"));
  EXPECT_THAT(events, IsEmpty());

  safari.intercept = nullptr;
  const auto a = openPage("B", "https://b.example/");
  takeEvents();
  logs.clear();
  safari.window(a)->tabs.push_back(Tab{"https://c.example/", "C"});
  safari.intercept = [](std::string_view script) -> std::optional<Outcome> {
    if (script.find("set out to {}") != std::string_view::npos)
      return Outcome::done(ScriptValue::text("?"));
    // The user's window from the first half has still not been examined. This answer keeps it from
    // being taken over, which would add an event and a window to the checks below.
    if (script.find("visible of w") != std::string_view::npos) return Outcome::done(ScriptValue());
    return std::nullopt;
  };
  loop.advance(1);
  EXPECT_THAT(logs, ElementsAre("Safari: unexpected script result: extra tabs"));
  // The poll's own answer was good, so B's address is still reported; only the moving of its
  // second tab is given up.
  EXPECT_THAT(takeEvents(), ElementsAre(updated("B", "https://b.example/", "https://b.example/")));
  EXPECT_EQ(driver->windows().size(), 1u);
}

}  // namespace

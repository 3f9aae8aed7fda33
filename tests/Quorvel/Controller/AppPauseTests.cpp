// Pausing and resuming the whole sidebar: the debounce of the toggle, the
// saved "paused", and what a pause does to every window.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Quorvel/Controller/ConnectionLog.hpp"
#include "Quorvel/AppSupport.hpp"

namespace {

using app::AppDelegate;
using testsupport::AppHarness;
using testsupport::stateWithSpaces;
using testsupport::contextOf;

// Checks pausing through the three ways in: the toggle with its debounce, setPaused(), and the
// switch in the settings. Each test launches on a saved state of one Space and two tabs, changes
// the pause state, and reads the result from the window, the Library, the defaults or the
// connection log. Time is the harness loop's own, so gaps between presses are exact and no test
// really waits. The harness outlives a quit, which lets one test start the application a second
// time on the same data.
std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  // A file that cannot be opened gives an empty string and no exception.
  text << in.rdbuf();
  return text.str();
}

class AppPauseTest : public ::testing::Test {
 protected:
  AppDelegate& launch() {
    harness.writeSaved(stateWithSpaces({{"Work", "Default"}}, {"T1", "T2"}));
    return harness.launch();
  }
  // Flushes first, so that lines still waiting to be written are in the file when it is read.
  std::string connectionLog() const {
    app::ConnectionLog::flush();
    return contentOf(harness.data() / "connections.log");
  }

  AppHarness harness;
};

struct DebounceCase {
  const char* name;
  double gap;  // seconds between two presses
  bool pausedAfter;
};

class PauseDebounceTest : public AppPauseTest, public ::testing::WithParamInterface<DebounceCase> {};

// After the first press the state is paused. A second press after 0.3 or 0.4 seconds is dropped
// and it stays paused, so the limit itself still counts as too soon; after 0.5 seconds it resumes.
TEST_P(PauseDebounceTest, TwoPressesCountOnceWhenTheyComeWithinFourTenthsOfASecond) {
  AppDelegate& app = launch();
  app.togglePause();  // the first toggle after launch always counts
  ASSERT_TRUE(app.paused());
  harness.loop.advance(GetParam().gap);
  app.togglePause();
  EXPECT_EQ(app.paused(), GetParam().pausedAfter);
}

INSTANTIATE_TEST_SUITE_P(Gaps, PauseDebounceTest,
                         ::testing::Values(DebounceCase{"ThreeTenths", 0.3, true},
                                           DebounceCase{"FourTenths", 0.4, true},
                                           DebounceCase{"FiveTenths", 0.5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppPauseTest, PausingHidesEveryPanelAndResumingBringsThemBack) {
  AppDelegate& app = launch();
  app::SidebarWindow& window = *app.windows().at(0);
  harness.loop.advance(1);
  ASSERT_TRUE(window.panel().isVisible());

  app.setPaused(true);
  harness.loop.advance(1);
  EXPECT_TRUE(window.visibility.paused);
  EXPECT_FALSE(window.panel().isVisible());
  EXPECT_TRUE(app.safari().paused);

  app.setPaused(false);
  harness.loop.advance(1);
  EXPECT_FALSE(window.visibility.paused);
  EXPECT_TRUE(window.panel().isVisible());
  EXPECT_FALSE(app.safari().paused);
  const std::string log = connectionLog();
  ASSERT_NE(log.find(" pause "), std::string::npos) << log;
  EXPECT_GT(log.find(" resume "), log.find(" pause ")) << log;
}

// The stored value must be absent, not false: asking for the state already in force writes nothing
// to the defaults.
TEST_F(AppPauseTest, SettingTheCurrentStateLogsNothingAndChangesNothing) {
  AppDelegate& app = launch();
  const std::string before = connectionLog();
  app.setPaused(false);
  EXPECT_EQ(connectionLog(), before);
  EXPECT_FALSE(harness.defaults().boolValue("paused").has_value());
}

TEST_F(AppPauseTest, PausingClosesTheLibraryAndResumingLeavesItClosed) {
  AppDelegate& app = launch();
  sidebar::SidebarState& state = *app.windows().at(0)->state;
  app.showLibrary(state, app::LibraryRequest::open);
  ASSERT_TRUE(app.library().isVisible());
  // Gives the pause a split in progress to clear, besides the open Library.
  state.setSplitAnchor("T1");

  app.setPaused(true);
  EXPECT_FALSE(state.libraryOpen());
  EXPECT_FALSE(app.library().isVisible());
  EXPECT_FALSE(state.splitAnchor().has_value());
  app.setPaused(false);
  EXPECT_FALSE(state.libraryOpen());
}

TEST_F(AppPauseTest, PausingAndResumingBothEndAnEdgeRevealInProgress) {
  AppDelegate& app = launch();
  app::SidebarWindow& window = *app.windows().at(0);
  // The first round really pauses and the second really resumes. The reveal is built up again in
  // each round, since the one before has ended it.
  for (bool pause : {true, false}) {
    window.edge.update(0, 0, 10);
    window.edge.update(0, 0, 11);
    ASSERT_TRUE(window.edge.revealed());
    app.setPaused(pause);
    EXPECT_FALSE(window.edge.revealed()) << "pause " << pause;
  }
}

TEST_F(AppPauseTest, APausedSidebarStartsPausedAfterARestart) {
  AppDelegate& first = launch();
  first.togglePause();
  EXPECT_EQ(harness.defaults().boolValue("paused"), true);
  harness.quit();

  // Launches through the harness, not the fixture's launch(), which would write the saved state
  // again. The reference to the first application is not used after the quit.
  AppDelegate& second = harness.launch();
  EXPECT_TRUE(second.paused());
  EXPECT_TRUE(second.windows().at(0)->visibility.paused);
  // Reopening the application resumes it.
  second.shouldHandleReopen();
  EXPECT_FALSE(second.paused());
  EXPECT_EQ(harness.defaults().boolValue("paused"), false);
}

// A request for the current state is ignored and does not count as a press: the pause right after
// the first resume still takes effect.
TEST_F(AppPauseTest, TheSettingsPauseSwitchTogglesOnlyWhenItAsksForTheOtherState) {
  AppDelegate& app = launch();
  const auto setPaused = contextOf(app).actions.settings.setPaused;
  setPaused(app::PauseRequest::resume);
  EXPECT_FALSE(app.paused());
  setPaused(app::PauseRequest::pause);
  EXPECT_TRUE(app.paused());
  // Passes the debounce of 0.4 seconds, so the last resume counts. The repeated pause in between
  // changes nothing and does not start a new wait.
  harness.loop.advance(0.5);
  setPaused(app::PauseRequest::pause);
  EXPECT_TRUE(app.paused());
  setPaused(app::PauseRequest::resume);
  EXPECT_FALSE(app.paused());
}

}  // namespace

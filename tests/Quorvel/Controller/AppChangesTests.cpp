// Carrying out the window model's changes on panels, settling after moves,
// and refitting after the screens change.

#include <gtest/gtest.h>

#include "Quorvel/AppSupport.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace {

using app::AppDelegate;
using base::Rect;
using sidebar::Node;
using Change = sidebar::SidebarWindows::Change;
using testsupport::AppHarness;
using testsupport::LogLines;
using testsupport::stateWithSpaces;

// The id doubles as the title and as the end of the address, so a test can follow a tab by its id
// alone.
Node tab(const std::string& id) { return Node{.id = id, .kind = Node::Kind::tab, .title = id, .url = "https://e.x/" + id}; }

// The model works out what should change and returns it as a Change; apply() carries that out on
// panels and states. The tests take a change from the model or build one by hand, apply it, and
// then compare both sides.
class AppChangesTest : public ::testing::Test {
 protected:
  // The state must be saved before harness.launch(), which reads it. Spaces 0 and 1 share the
  // profile "Default" and Space 2 alone has "chrome-b"; P1 is pinned in Space 0, and F1 is a
  // favorite of "Default".
  AppDelegate& launch() {
    auto state = stateWithSpaces({{"Work", "Default"}, {"Play", "Default"}, {"Elsewhere", "chrome-b"}}, {"T1", "T2"});
    state.layout.spaces[0].pinned = {tab("P1")};
    state.layout.favoritesByProfile["Default"] = {tab("F1")};
    harness.writeSaved(state);
    return harness.launch();
  }
  // The loop's virtual time, which the model is given with each page report; it stands still
  // unless a test advances the loop.
  double now() const { return harness.loop.clock().monotonic(); }

  AppHarness harness;
};

TEST_F(AppChangesTest, AnEmptyListDoesNothingAtAll) {
  AppDelegate& app = launch();
  // With the stored arrangement gone, a write made by apply() itself would show up as a new value.
  harness.defaults().remove("sidebarWindows");
  app.apply({});
  EXPECT_FALSE(harness.defaults().dataValue("sidebarWindows"));
}

TEST_F(AppChangesTest, AnOpenedWindowStartsOnItsProfilesLastWindowsSpaceAndIsShown) {
  AppDelegate& app = launch();
  // Moves the existing window off index 0, so that the new window's index 1 below can't be
  // mistaken for a default.
  app.windows()[0]->state->selectSpaceAt(1);
  app.apply({app.model().open("Default", Rect(500, 100, 800, 600))});

  ASSERT_EQ(app.windows().size(), 2u);
  const auto& made = *app.windows()[1];
  EXPECT_EQ(made.state->spaceIndex(), 1);
  // The addresses are compared: both windows work on one shared data object, while each has its
  // own selected Space.
  EXPECT_EQ(&made.state->data(), &app.firstState()->data());
  // The panel stands left of the page: 500 - 257 (its width) - 4 (the gap) = 239, with the page's
  // y and height.
  EXPECT_EQ(made.panel().frame(), Rect(239, 100, 257, 600));
  EXPECT_TRUE(made.panel().isVisible());
  EXPECT_EQ(app.activeWindow(), &made);
  EXPECT_EQ(app.current().count(), 2);

  // A profile without a window starts at index 0 and goes to its own Space.
  app.apply({app.model().open("chrome-b", Rect(500, 100, 800, 600))});
  // Index 2 is "Elsewhere", the one saved Space whose profile is "chrome-b".
  EXPECT_EQ(app.windows()[2]->state->spaceIndex(), 2);
}

TEST_F(AppChangesTest, AnOpenedWindowWhilePausedIsPositionedButNotShown) {
  // Set before the launch, because the delegate takes up the paused setting when it starts.
  harness.defaults().set("paused", true);
  AppDelegate& app = launch();
  app.apply({app.model().open("Default", Rect(500, 100, 800, 600))});
  const auto& made = *app.windows().back();
  EXPECT_EQ(made.panel().frame(), Rect(239, 100, 257, 600));
  EXPECT_FALSE(made.panel().isVisible());
  EXPECT_TRUE(made.visibility.paused);
}

TEST_F(AppChangesTest, AFollowedWindowsPanelMovesBesideItsPage) {
  AppDelegate& app = launch();
  auto& window = *app.windows()[0];
  app.model().show("T1", window.id);
  // The model takes the new frame and returns the change, but the panel stays where it was until
  // apply() gets it. x then becomes 400 - 261 = 139.
  auto followed = app.model().pageFrame("T1", Rect(400, 50, 900, 700), now());
  ASSERT_TRUE(followed);
  app.apply({*followed});
  EXPECT_EQ(window.panel().frame(), Rect(139, 50, 257, 700));
}

TEST_F(AppChangesTest, AFittedWindowMovesItsPanelAndPlacesItsPages) {
  AppDelegate& app = launch();
  auto& window = *app.windows()[0];
  app.model().show("T1", window.id);
  app.firstState()->data().setLive({"T1"});
  // refit() goes the other way from pageFrame(): the frame comes from the application, so the page
  // has to be moved as well as the panel. The panel's x is 300 - 261 = 39.
  auto fitted = app.model().refit(window.id, Rect(300, 0, 1000, 875));
  ASSERT_TRUE(fitted);
  app.apply({*fitted});
  EXPECT_EQ(window.panel().frame(), Rect(39, 0, 257, 875));
  // The page was placed there: the browser's report of it is an echo.
  EXPECT_FALSE(app.model().pageFrame("T1", Rect(300, 0, 1000, 875), now()));
}

TEST_F(AppChangesTest, AJoinedPageMovesToItsWindowAndTheOtherFallsBackToItsOwnRecentPage) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  auto& first = *app.windows()[0];
  auto& second = *app.windows()[1];
  // The order matters: T2 is selected before T1, which makes T2 the first window's most recent
  // page once T1 leaves it.
  app.model().show("T2", first.id);
  app.model().show("T1", first.id);
  first.state->setSelectedTab("T2");
  first.state->setSelectedTab("T1");

  // The model hands T1 to the second window first; the Joined change then brings the selections of
  // both windows into line with it.
  app.model().show("T1", second.id);
  app.apply({Change::Joined{"T1", second.id}});
  EXPECT_EQ(second.state->selectedTab(), "T1");
  EXPECT_EQ(first.state->selectedTab(), "T2");

  app.model().show("T2", second.id);
  app.apply({Change::Joined{"T2", second.id}});
  // Both of its pages have now gone to the second window, so there is nothing to fall back to and
  // the selection is empty.
  EXPECT_EQ(first.state->selectedTab(), std::nullopt);
  EXPECT_EQ(second.state->selectedTab(), "T2");
}

TEST_F(AppChangesTest, AClosedWindowHandsItsPagesOnOrClosesTheLiveTabsNoWindowOwns) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  app.newSidebarWindow();
  // Copies of the pointers, not indices: windows() shrinks when a change closes a window, and the
  // closed one's panel is still read afterwards.
  auto second = app.windows()[1];
  auto third = app.windows()[2];
  app.model().show("T1", second->id);
  app.firstState()->data().setLive({"T1", "T2", "P1", "F1"});

  // With a receiver: its pages go over and are placed in its area.
  auto closed = app.model().close(second->id);
  ASSERT_TRUE(closed);
  app.apply({*closed});
  ASSERT_EQ(app.windows().size(), 2u);
  EXPECT_FALSE(second->panel().isVisible());
  // The receiver was picked by the model and travels in the change as "into"; T1 must now belong
  // to exactly that window.
  EXPECT_EQ(app.model().owner().at("T1"), closed->as<Change::Closed>()->into);

  // Without: the live pinned and today tabs of its profile that no window
  // owns are unloaded; a live favorite stays open.
  std::vector<std::string> closedPages;
  // The hook is set on the closing window's own state, since that is where the unloading is
  // reported.
  third->state->onCloseLive = [&](const std::string& key) { closedPages.push_back(key); };
  // Built by hand with no receiver. Of the live T1, T2, P1 and F1, T1 has an owner and F1 is a
  // favorite, which leaves P1 and T2 to be closed.
  app.apply({Change::Closed{third->id, std::nullopt}});
  // Sorted because the order in which the pages are closed is not part of what is checked.
  std::ranges::sort(closedPages);
  EXPECT_EQ(closedPages, (std::vector<std::string>{"P1", "T2"}));
  EXPECT_EQ(app.firstState()->live(), (std::set<std::string>{"F1", "T1"}));
}

TEST_F(AppChangesTest, AWindowClosedByTheProgramIsLoggedOnceInTestMode) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  // Created after the launch and the new window, so the comparison with a single line covers the
  // closing alone.
  LogLines log;
  app.apply({Change::Closed{app.windows()[1]->id, std::nullopt}});
  EXPECT_EQ(log.lines, std::vector<std::string>{"Sidebar test: window closing: '' (30.0, 0.0, 257.0, 875.0)"});
}

TEST_F(AppChangesTest, ChangesForWindowsThatAreGoneAreIgnored) {
  // No window has the id 42. One list carries four kinds of change, so each has to look its window
  // up and pass over a missing one without stopping the rest.
  AppDelegate& app = launch();
  app.apply({Change::Followed{42, Rect(1, 2, 3, 4)}, Change::Fitted{42, Rect(1, 2, 3, 4)},
             Change::Joined{"T1", 42}, Change::Closed{42, 1}});
  EXPECT_EQ(app.windows().size(), 1u);
}

TEST_F(AppChangesTest, MovesSettleOnce035SecondsAfterTheLastMove) {
  AppDelegate& app = launch();
  auto& window = *app.windows()[0];
  app.model().show("T1", window.id);
  // Moved partly off the screen, so that settling fits it back.
  (void)app.model().pageFrame("T1", Rect(900, 0, 1000, 875), now());
  app.scheduleSettle();
  harness.loop.advance(0.2);
  (void)app.model().pageFrame("T1", Rect(1000, 0, 1000, 875), now());
  // Restarts the wait. The first call was due at 0.35 s; this one, made at 0.2 s, is due at 0.55
  // s.
  app.scheduleSettle();
  harness.loop.advance(0.34);
  // At 0.54 s the first deadline has passed without effect, and the page still reaches x = 2000 on
  // a screen 1440 wide.
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(1000, 0, 1000, 875));
  harness.loop.advance(0.01);
  Rect settled = app.model().window(window.id)->frame;
  EXPECT_TRUE(Rect(0, 0, 1440, 875).contains(settled)) << settled;
  EXPECT_EQ(window.panel().frame(), sidebar::SidebarWindows::sidebarFrame(settled));
}

TEST_F(AppChangesTest, MovesWithinFiveSecondsOfAScreenChangeAreDropped) {
  AppDelegate& app = launch();
  auto& window = *app.windows()[0];
  app.model().show("T1", window.id);
  // The same screen again still counts as a screen change and starts the five seconds.
  harness.system.setScreens({platform::FakeWindowSystem::defaultScreen()});
  // Two seconds lie beyond the refit that follows a screen change after 1.5 s, and still inside
  // the five seconds. The move made next therefore can't be put right by that refit.
  harness.loop.advance(2);
  (void)app.model().pageFrame("T1", Rect(1000, 0, 1000, 875), now());
  app.scheduleSettle();
  harness.loop.advance(0.35);
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(1000, 0, 1000, 875));
  // Forgotten for good: a later settle has nothing to act on.
  harness.loop.advance(5);
  // Now 7.35 s after the screen change, so the five seconds no longer hold anything back; the
  // frame stays because the earlier move was discarded, not postponed.
  app.scheduleSettle();
  harness.loop.advance(0.35);
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(1000, 0, 1000, 875));
}

class AppScreensTest : public ::testing::Test {
 protected:
  // Declared before the harness, whose initializer uses it: members are initialized in the order
  // of their declaration. The screen adjoins the first one's right edge at x = 1440.
  const Rect second{1440, 0, 1920, 1080};
  AppHarness harness{{.systemScreens = {platform::FakeWindowSystem::defaultScreen(),
                                        platform::Screen{2, second, Rect(1440, 0, 1920, 1055)}}}};
};

TEST_F(AppScreensTest, AWindowOnARemovedScreenIsRefittedOntoTheFirstOne) {
  // A stored arrangement, [[x, y], [width, height]], must be in place before the launch restores
  // it. The page fills the second screen beside its sidebar: 1440 + 261 = 1701 and 1920 - 261 =
  // 1659.
  harness.defaults().setData("sidebarWindows",
                             R"({"windows":[{"profile":"Default","frame":[[1701,0],[1659,1055]],"pages":[]}]})");
  AppDelegate& app = harness.launch();
  auto& window = *app.windows()[0];
  ASSERT_EQ(app.model().window(window.id)->frame, Rect(1701, 0, 1659, 1055));

  harness.system.setScreens({platform::FakeWindowSystem::defaultScreen()});
  harness.loop.advance(1.49);
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(1701, 0, 1659, 1055));
  harness.loop.advance(0.01);
  // The page now fills the remaining screen in the same way: x = 261, width 1440 - 261 = 1179, and
  // the visible height of 875.
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(261, 0, 1179, 875));
  EXPECT_EQ(window.panel().frame(), Rect(0, 0, 257, 875));
}

TEST_F(AppScreensTest, ABurstOfScreenChangesRefitsOnce15SecondsAfterTheLast) {
  harness.defaults().setData("sidebarWindows",
                             R"({"windows":[{"profile":"Default","frame":[[1701,0],[1659,1055]],"pages":[]}]})");
  AppDelegate& app = harness.launch();
  auto& window = *app.windows()[0];
  // Changes at 0, 0.5 and 1.0 s; the loop ends at 1.5 s, when a wait counted from the first change
  // would already have run out.
  for (int i = 0; i < 3; ++i) {
    harness.system.setScreens({platform::FakeWindowSystem::defaultScreen()});
    harness.loop.advance(0.5);
  }
  harness.loop.advance(0.99);
  // At 2.49 s, 1.49 s after the last change, the window is still on the removed screen.
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(1701, 0, 1659, 1055));
  harness.loop.advance(0.01);
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(261, 0, 1179, 875));
}

TEST_F(AppChangesTest, ARefitOfTwoPointsOrLessLeavesTheModelButSetsThePanel) {
  AppDelegate& app = launch();
  // One point off the frame a refit would give, (261, 0, 1179, 875), and so within the two points
  // that the model lets pass.
  app.apply({app.model().open("Default", Rect(260, 0, 1180, 875))});
  auto& window = *app.windows().back();
  // Puts the panel where it doesn't belong, so that the refit's effect on it can be seen although
  // the model's frame stays the same.
  window.panel().setFrame(Rect(5, 5, 257, 100));
  harness.system.setScreens({platform::FakeWindowSystem::defaultScreen()});
  harness.loop.advance(1.5);
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(260, 0, 1180, 875));
  // Worked out from the unchanged model frame: 260 - 261 = -1.
  EXPECT_EQ(window.panel().frame(), Rect(-1, 0, 257, 875));
}

}  // namespace

// Each window's command bar as the controller connects it: opened by the
// sidebar's hooks (making that window the active one) and by the
// shortcuts' entry point, centred over the window's page, and carrying a
// chosen tab to the browser; the plus menu's split waits in it for its
// second tab.

#include <gtest/gtest.h>

#include "Quorvel/AppSupport.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace {

using app::AppDelegate;
using app::CommandBar;
using sidebar::BridgeCommand;
using testsupport::AppHarness;
using testsupport::stateWithSpaces;
using testsupport::contextOf;
using Handoff = testsupport::RecordingLink::Handoff;

// A test opens a bar through a sidebar hook or showCommandBar(), types into it with press(), and
// then looks at the window's state or at what the recording link was handed.
class AppCommandBarTest : public ::testing::Test {
 protected:
  // One Space "Work" with the Today tabs T1...T3.
  AppDelegate& launch() {
    harness.writeSaved(stateWithSpaces({{"Work", "Default"}}, {"T1", "T2", "T3"}));
    return harness.launch();
  }
  app::SidebarWindow& windowAt(std::size_t index) { return *harness.app->windows().at(index); }
  // Work run by the loop may queue more work, so several turns are taken. Advancing by 0 lets
  // timers that are already due fire without moving the virtual time.
  void settle() {
    for (int turn = 0; turn < 4; ++turn) {
      harness.loop.runPending();
      harness.loop.advance(0);
    }
  }
  // The bar must have been opened before, as its panel is null until then. Typed characters go in
  // as Key::unknown with their text, special keys without text.
  void press(CommandBar& bar, platform::Key key, std::string text = {}) {
    harness.system.send(bar.panel()->window(), platform::KeyEvent{.key = key, .text = std::move(text)});
    settle();
  }

  AppHarness harness;
};

TEST_F(AppCommandBarTest, EveryWindowGetsABarThatTheSidebarOpensOverThatWindowsPage) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  settle();
  ASSERT_EQ(app.windows().size(), 2u);
  // The new window became active when it was made; going back to the first one lets the hook's own
  // switch to the second be seen.
  app.setActive(&windowAt(0));
  for (std::size_t i = 0; i < 2; ++i) ASSERT_NE(windowAt(i).commandBar, nullptr);

  contextOf(app).actions.sidebar.openCommandBar(*windowAt(1).state, app::CommandBarTarget::newTab);
  EXPECT_EQ(app.activeWindow(), &windowAt(1));
  CommandBar& bar = *windowAt(1).commandBar;
  ASSERT_NE(bar.panel(), nullptr);
  EXPECT_TRUE(bar.panel()->isVisible());
  EXPECT_TRUE(bar.panel()->isKey());
  EXPECT_EQ(windowAt(0).commandBar->panel(), nullptr);  // the other window's bar was never opened

  const base::Rect page = app.model().window(windowAt(1).id)->frame;
  // 20 points stay free on either side, up to a width of 670: a page 700 wide gives 660, and from
  // 710 on it is 670.
  const double width = std::min(page.width() - 40, 670.0);
  // y grows upwards, so the bar's top lies 18% of the height below the page's upper edge: for a
  // page of height 875 at y = 0, 875 - 157.5 = 717.5, and the panel's origin is 66 lower at 651.5.
  EXPECT_EQ(bar.top(), page.maxY() - 0.18 * page.height());
  EXPECT_EQ(bar.panel()->frame(), (base::Rect{page.midX() - width / 2, bar.top() - 66, width, 66}));

  // Escape gives the keyboard to the sidebar the bar was opened from.
  settle();
  press(bar, platform::Key::escape);
  EXPECT_FALSE(bar.panel()->isVisible());
  EXPECT_TRUE(windowAt(1).panel().isKey());
}

TEST_F(AppCommandBarTest, AChosenTabIsOpenedInTheBrowser) {
  AppDelegate& app = launch();
  contextOf(app).actions.sidebar.openCommandBar(*windowAt(0).state, app::CommandBarTarget::newTab);
  settle();
  // Empties the link of what the launch and the opening sent, so that the first handoff read below
  // comes from the choice.
  harness.link->take();
  CommandBar& bar = *windowAt(0).commandBar;
  press(bar, platform::Key::unknown, "T");
  press(bar, platform::Key::unknown, "2");
  press(bar, platform::Key::returnKey);
  EXPECT_FALSE(bar.panel()->isVisible());
  std::vector<Handoff> out = harness.link->take();
  ASSERT_FALSE(out.empty());
  // get_if gives null when the first handoff holds another command, which the assertion catches
  // before the key is read.
  const auto* open = std::get_if<BridgeCommand::Open>(&out.front().command->command);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->key, "T2");
  EXPECT_EQ(windowAt(0).state->selectedTab(), "T2");
  (void)app;
}

TEST_F(AppCommandBarTest, ANewSplitWaitsInTheBarForItsSecondTabOnlyWhenATabIsSelected) {
  AppDelegate& app = launch();
  sidebar::SidebarState& state = *windowAt(0).state;
  CommandBar& bar = *windowAt(0).commandBar;
  // The hook is taken once and called twice, so the two outcomes differ by the selection alone.
  const auto addSplit = contextOf(app).actions.sidebar.addSplit;
  addSplit(state);
  EXPECT_EQ(bar.panel(), nullptr);  // nothing selected: nothing happens
  EXPECT_EQ(state.splitAnchor(), std::nullopt);

  state.activate("T1");
  addSplit(state);
  // T1 is held as the anchor while the bar is open; the tab chosen there becomes the second half.
  EXPECT_EQ(state.splitAnchor(), "T1");
  ASSERT_NE(bar.panel(), nullptr);
  EXPECT_TRUE(bar.panel()->isVisible());
  // The bar opens in its new-tab mode, so choosing T3 doesn't replace the page in T1.
  EXPECT_FALSE(bar.model().inCurrentTab());
  settle();
  press(bar, platform::Key::unknown, "T");
  press(bar, platform::Key::unknown, "3");
  press(bar, platform::Key::returnKey);
  ASSERT_TRUE(state.splitPeers("T3").has_value());
  // T3 and the anchor T1.
  EXPECT_EQ(state.splitPeers("T3")->size(), 2u);
}

TEST_F(AppCommandBarTest, TheShortcutsOpenTheActiveWindowsBarForTheCurrentTabOrANewOne) {
  AppDelegate& app = launch();
  // Gives the window a current tab, whose address the bar is filled with for editing.
  windowAt(0).state->activate("T1");
  app.showCommandBar(app::CommandBarTarget::currentTab);
  CommandBar& bar = *windowAt(0).commandBar;
  ASSERT_NE(bar.panel(), nullptr);
  EXPECT_TRUE(bar.panel()->isVisible());
  EXPECT_TRUE(bar.model().inCurrentTab());
  EXPECT_EQ(bar.model().text(), "https://example.com/T1");
  // The bar is still open from the first call; asking for a new tab switches it over and must
  // clear the address left in it.
  app.showCommandBar(app::CommandBarTarget::newTab);
  EXPECT_FALSE(bar.model().inCurrentTab());
  EXPECT_EQ(bar.model().text(), "");
}
}  // namespace

// A window's hooks as the controller connects them: what a click on a tab
// opens and where, closing live tabs, going and navigating, saving on
// changes, and the panel's undo, click, and close.
//
// Commands are seen through a recording browser link before it carries them
// out.

#include <gtest/gtest.h>

#include "Quorvel/AppSupport.hpp"
#include "Support/BrowserInput.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace {

using app::AppDelegate;
using base::Rect;
using sidebar::BridgeCommand;
using sidebar::BridgeEvent;
using sidebar::Node;
using testsupport::AppHarness;
using testsupport::pageKey;
using testsupport::profileIdentity;
using testsupport::stateWithSpaces;
using testsupport::eventsOf;
using testsupport::contextOf;
using Handoff = testsupport::RecordingLink::Handoff;

const std::string work = "0b6f7c1e-2a3d-4e5f-8a9b-0c1d2e3f4a5b";
const std::string play = "7d8e9f0a-1b2c-4d3e-9f4a-5b6c7d8e9f0a";

// The page area of the only window on the default screen, top left.
const Rect pageBounds{261, 25, 1179, 875};

Node tab(const std::string& id) {
  return Node{.id = id, .kind = Node::Kind::tab, .title = id, .url = "https://example.com/" + id};
}

class AppHooksTest : public ::testing::Test {
 protected:
  // "Work" of "Default" (bound to `work`, folder "Profile 1") with T1...T3;
  // "Games" of "chrome-play" (bound to `play`, no folder) with G1.
  AppDelegate& launch() {
    auto state = stateWithSpaces({{"Work", "Default"}, {"Games", "chrome-play"}}, {"T1", "T2", "T3"});
    state.layout.profiles = std::vector<sidebar::Profile>{
        {.key = "Default", .name = "Chrome", .browser = "chrome", .extensionID = work, .chromeFolder = "Profile 1"},
        {.key = "chrome-play", .name = "Chrome 2", .browser = "chrome", .extensionID = play},
    };
    state.layout.spaces[1].today = {tab("G1")};
    harness.writeSaved(state);
    AppDelegate& app = harness.launch();
    return app;
  }
  app::SidebarWindow& windowAt(std::size_t index) { return *harness.app->windows().at(index); }
  void receive(BridgeEvent::Case value) {
    eventsOf(*harness.app).receive(BridgeEvent{std::move(value)}, sidebar::BrowserKind::chrome, profileIdentity(work));
    // A reading of the browsers' profiles the event started is taken on the
    // next turn, where the event waits.
    if (eventsOf(*harness.app).reading()) harness.loop.runPending();
  }
  std::vector<Handoff> take() { return harness.link->take(); }

  AppHarness harness;
};

TEST_F(AppHooksTest, AClickOnATabOpensItsPageBesideThePanelAndStartsChromeWhenNoBrowserTakesIt) {
  AppDelegate& app = launch();
  app::SidebarWindow& window = windowAt(0);
  window.state->activate("T1");

  EXPECT_EQ(app.model().owner().at("T1"), window.id);
  EXPECT_EQ(app.activeWindow(), &window);
  BridgeCommand open{BridgeCommand::Open{.key = "T1", .url = "https://example.com/T1", .bounds = pageBounds}};
  std::vector<Handoff> out = take();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].to, Handoff::To::send);
  EXPECT_EQ(out[0].command, open);
  // No connection took it (none is open here): Chrome starts in the tab's
  // profile, which gets the command when it connects.
  EXPECT_EQ(out[1].to, Handoff::To::launch);
  EXPECT_EQ(out[1].command, open);
  EXPECT_EQ(out[1].profile, work);
  EXPECT_EQ(out[1].folder, "Profile 1");

  // The browser reporting the page where it was sent is no move.
  receive(BridgeEvent::Moved{pageKey("T1"), pageBounds});
  EXPECT_EQ(app.model().window(window.id)->frame, Rect(261, 0, 1179, 875));
}

TEST_F(AppHooksTest, AClickOnATabThatABrowserTakesStartsNoChromeAndKeepsNoCommand) {
  launch();
  harness.link->answer = true;
  windowAt(0).state->activate("T1");
  std::vector<Handoff> out = take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].to, Handoff::To::send);
  EXPECT_FALSE(harness.link->pending());
}

TEST_F(AppHooksTest, ATabOfAChromeProfileWithoutAKnownFolderStartsChromeWithoutOne) {
  launch();
  windowAt(0).state->activate("G1");
  std::vector<Handoff> out = take();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].to, Handoff::To::launch);
  EXPECT_EQ(out[1].profile, play);
  EXPECT_EQ(out[1].folder, std::nullopt);
}

TEST_F(AppHooksTest, ARowWithoutAnAddressOpensNothing) {
  AppDelegate& app = launch();
  windowAt(0).state->onActivate(Node{.id = "F", .kind = Node::Kind::folder, .title = "F"});
  windowAt(0).state->onActivate(Node{.id = "S", .kind = Node::Kind::split, .title = "S"});
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(app.model().owner().empty());
}

TEST_F(AppHooksTest, ClickingAPageAnotherWindowShowedMovesItAndThatWindowFallsBackToItsOwn) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  app::SidebarWindow& first = windowAt(0);
  app::SidebarWindow& second = windowAt(1);
  first.state->activate("T2");
  first.state->activate("T1");
  ASSERT_EQ(app.model().owner().at("T1"), first.id);
  take();

  second.state->activate("T1");
  EXPECT_EQ(app.model().owner().at("T1"), second.id);
  EXPECT_EQ(second.state->selectedTab(), "T1");
  EXPECT_EQ(first.state->selectedTab(), "T2");
  EXPECT_EQ(app.activeWindow(), &second);
  // Opened in the second window's page area.
  std::vector<Handoff> out = take();
  auto opened = std::ranges::find_if(out, [](const Handoff& h) {
    return h.to == Handoff::To::send && h.command->as<BridgeCommand::Open>() &&
           h.command->as<BridgeCommand::Open>()->key == "T1";
  });
  ASSERT_NE(opened, out.end());
  EXPECT_EQ(opened->command->as<BridgeCommand::Open>()->bounds, app.browserFrame(&second));
}

TEST_F(AppHooksTest, ClosingALiveTabClosesItsPageAndAWindowLeftWithoutPages) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  app::SidebarWindow& second = windowAt(1);
  receive(BridgeEvent::Live{pageKey("T2")});  // the second window is active: it owns T2
  receive(BridgeEvent::Live{pageKey("T1")});
  app.model().show("T1", windowAt(0).id);
  take();

  second.state->close("T2");
  std::vector<Handoff> out = take();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].to, Handoff::To::send);
  EXPECT_EQ(out[0].command, BridgeCommand{BridgeCommand::Close{"T2"}});
  EXPECT_FALSE(app.model().owner().contains("T2"));
  EXPECT_EQ(app.windows().size(), 1u);
}

TEST_F(AppHooksTest, GoingAndNavigatingAreSentToTheBrowser) {
  launch();
  auto& state = *windowAt(0).state;
  state.onGo("T1", "https://example.org/");
  state.onNavigate("T1", sidebar::NavAction::back);
  std::vector<Handoff> out = take();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].command, (BridgeCommand{BridgeCommand::Go{"T1", "https://example.org/"}}));
  EXPECT_EQ(out[1].command, (BridgeCommand{BridgeCommand::Navigate{"T1", sidebar::NavAction::back}}));
}

TEST_F(AppHooksTest, AChangeOfTheWindowsSelectionWritesTheArrangementAndSavesHalfASecondLater) {
  launch();
  harness.defaults().remove("sidebarWindows");
  std::string before = harness.stateBytes();
  windowAt(0).state->setSelectedTab("T3");
  harness.loop.advance(0.4);
  EXPECT_EQ(harness.stateBytes(), before);
  EXPECT_FALSE(harness.defaults().dataValue("sidebarWindows")) << "written with the state, not at every change";
  harness.loop.advance(0.1);
  auto stored = harness.defaults().dataValue("sidebarWindows");
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->find("\"tab\":\"T3\""), std::string::npos) << *stored;
  EXPECT_NE(harness.stateBytes(), before);
  EXPECT_EQ(harness.saved()->selectedTab, "T3");
}

TEST_F(AppHooksTest, RetilingPlacesTheLivePagesOfThatWindow) {
  AppDelegate& app = launch();
  receive(BridgeEvent::Live{pageKey("T1")});
  take();
  windowAt(0).state->onRetile();
  std::vector<Handoff> out = take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].command, (BridgeCommand{BridgeCommand::Place{"T1", pageBounds}}));
  (void)app;
}

TEST_F(AppHooksTest, DraggingFromASidebarMakesItTheActiveOne) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  app.setActive(&windowAt(0));
  windowAt(1).state->beginDrag("T1");
  EXPECT_EQ(app.activeWindow(), &windowAt(1));
}

// --- The panel --------------------------------------------------------------------

TEST_F(AppHooksTest, UndoInThePanelReopensTheTabJustClosed) {
  launch();
  auto& state = *windowAt(0).state;
  state.close("T3");
  ASSERT_FALSE(state.find("T3"));
  harness.system.send(windowAt(0).panel().window(),
                      platform::KeyEvent{.key = platform::Key::z, .modifiers = platform::Modifiers::control()});
  EXPECT_TRUE(state.find("T3"));
}

TEST_F(AppHooksTest, TheSidebarsButtonAndTheMinimiseKeyHideTheSidebarAndShowItAgain) {
  AppDelegate& app = launch();
  auto& window = windowAt(0);
  contextOf(app).actions.sidebar.hideSidebar(*window.state);
  EXPECT_TRUE(window.visibility.manuallyHidden);
  // The toggle's debounce is between different sources only.
  harness.system.send(window.panel().window(),
                      platform::KeyEvent{.key = platform::Key::m, .modifiers = platform::Modifiers::control()});
  EXPECT_FALSE(window.visibility.manuallyHidden) << "the minimise key shows it again";
  EXPECT_EQ(app.windows().size(), 1u) << "the panel itself is never minimised";
}

TEST_F(AppHooksTest, AClickIntoAPanelChoosesItsSidebarOverTheFocusedBrowserPage) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  app::SidebarWindow& first = windowAt(0);
  app::SidebarWindow& second = windowAt(1);
  app.setActive(&first);
  receive(BridgeEvent::Live{pageKey("T1")});
  receive(BridgeEvent::Focused{pageKey("T1")});
  ASSERT_EQ(app.keyboardWindow(), &first);

  // A right click does not make the panel key, and changes nothing.
  platform::PointerEvent press{.kind = platform::PointerEvent::Kind::down, .button = platform::MouseButton::right};
  harness.system.send(second.panel().window(), press);
  EXPECT_EQ(app.keyboardWindow(), &first);

  press.button = platform::MouseButton::left;
  harness.system.send(second.panel().window(), press);
  EXPECT_TRUE(second.panel().isKey());
  EXPECT_EQ(app.activeWindow(), &second);
  EXPECT_EQ(app.keyboardWindow(), &second);

  // The panel becoming key by other means is no choice of the user's.
  app.setActive(&first);
  receive(BridgeEvent::Focused{pageKey("T1")});
  first.panel().makeKey();
  EXPECT_EQ(app.keyboardWindow(), &first);
  EXPECT_EQ(app.activeWindow(), &first);
}

TEST_F(AppHooksTest, ClosingAPanelRemovesItsWindowOrHidesTheLastOne) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  auto second = app.windows()[1];
  receive(BridgeEvent::Live{pageKey("T2")});  // owned by the second, the active one
  harness.system.requestClose(second->panel().window());
  ASSERT_EQ(app.windows().size(), 1u);
  EXPECT_EQ(app.model().owner().at("T2"), windowAt(0).id);
  EXPECT_FALSE(second->panel().isVisible());

  harness.system.requestClose(windowAt(0).panel().window());
  ASSERT_EQ(app.windows().size(), 1u);
  EXPECT_TRUE(windowAt(0).visibility.closed);
}

TEST_F(AppHooksTest, AWindowClosedByTheProgramIsNotClosedASecondTime) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  app.newSidebarWindow();
  // Closing the second through the model closes its panel: that close must
  // not reach the other windows or close anything more.
  app.closeSidebarWindow(&windowAt(1));
  EXPECT_EQ(app.windows().size(), 2u);
  for (const auto& window : app.windows()) EXPECT_FALSE(window->visibility.closed);
}

}  // namespace

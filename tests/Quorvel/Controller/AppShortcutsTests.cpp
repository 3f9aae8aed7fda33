// The sidebar's global shortcuts: the table and its labels, registration
// that survives keys other programs hold, what each key does, and the set
// going away while neither the browser nor a panel is in front.

#include <gtest/gtest.h>

#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Controller/HotKeys.hpp"
#include "Quorvel/Onboarding/OnboardingWindow.hpp"
#include "Support/BrowserInput.hpp"
#include "UI/Presenter.hpp"

namespace {

using app::AppDelegate;
using app::HotKeys;
using base::Key;
using base::KeyChord;
using base::Modifiers;
using testsupport::AppHarness;
using testsupport::LogLines;
using testsupport::stateWithSpaces;
using testsupport::welcomeOf;
using testsupport::eventsOf;
using testsupport::pauseKeyOf;
using testsupport::takenShortcutsOf;
namespace shortcuts = app::shortcuts;

TEST(ShortcutTableTest, EveryRowHasItsChordInRegistrationOrder) {
  AppHarness harness;
  AppDelegate& app = harness.launch();
  std::vector<std::string> labels;
  for (const HotKeys::Key& key : app.shortcuts(app.windows().at(0)->state)) labels.push_back(HotKeys::label(key.chord));
  const std::vector<std::string> expected{
      "Ctrl+S",         "Ctrl+D",       "Ctrl+T",       "Ctrl+N",       "Ctrl+L",           "Ctrl+Shift+T",
      "Super+Z",        "Ctrl+Shift+L", "Ctrl+W",       "Super+Shift+=", "Super+Shift+-",   "Ctrl+Alt+→",
      "Ctrl+Alt+←",     "Ctrl+Alt+↓",   "Ctrl+Alt+↑",   "Ctrl+Shift+K", "Ctrl+Shift+C",     "Ctrl+Alt+Shift+C",
      "Ctrl+Shift+J",   "Ctrl+1",       "Super+1",      "Ctrl+2",       "Super+2",          "Ctrl+3",
      "Super+3",        "Ctrl+4",       "Super+4",      "Ctrl+5",       "Super+5",          "Ctrl+6",
      "Super+6",        "Ctrl+7",       "Super+7",      "Ctrl+8",       "Super+8",          "Ctrl+9",
      "Super+9",
  };
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(HotKeys::label(AppDelegate::pauseChord()), "Ctrl+Alt+Super+S");
}

TEST(HotKeysTest, KeysThatCannotBeRegisteredAreSkippedAndTheOthersKeepTheirIds) {
  platform::FakeWindowSystem system;
  HotKeys keys(system, 100);
  const KeyChord held{Key::e, Modifiers::control()};
  system.holdHotKeyElsewhere(held);
  std::vector<std::string> pressed;
  auto key = [&](KeyChord chord) { return HotKeys::Key{chord, [&pressed, chord] { pressed.push_back(HotKeys::label(chord)); }}; };

  LogLines log;
  keys.enable({key({Key::a, Modifiers::control()}),
               key({Key::b, Modifiers::control()}),
               key({Key::unknown, Modifiers::control()}),  // no such key: logged
               key({Key::d, Modifiers::none()}),           // no modifier: logged
               key(held),                                  // another program's: silent
               key({Key::f, Modifiers::control()})});

  std::map<std::uint32_t, std::string> expected{{101, "Ctrl+A"}, {102, "Ctrl+B"}, {106, "Ctrl+F"}};
  EXPECT_EQ(keys.names(), expected);
  EXPECT_TRUE(keys.active());
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.count("Sidebar: hot key 103 skipped"), 1);
  EXPECT_EQ(log.count("Sidebar: hot key 104 skipped"), 1);

  // Enabling the same list again registers the same ids.
  keys.enable({key({Key::a, Modifiers::control()}), key({Key::b, Modifiers::control()})});
  expected = {{101, "Ctrl+A"}, {102, "Ctrl+B"}};
  EXPECT_EQ(keys.names(), expected);
  EXPECT_EQ(system.registeredHotKeys().size(), 2u);

  std::vector<std::string> told;
  keys.onPress = [&told](const std::string& label) { told.push_back(label); };
  EXPECT_TRUE(system.pressKey({Key::b, Modifiers::control()}));
  EXPECT_EQ(pressed, std::vector<std::string>{"Ctrl+B"});
  EXPECT_EQ(told, std::vector<std::string>{"Ctrl+B"});

  keys.disable();
  EXPECT_FALSE(keys.active());
  EXPECT_TRUE(system.registeredHotKeys().empty());
  EXPECT_FALSE(system.pressKey({Key::b, Modifiers::control()}));
}

class AppShortcutsTest : public ::testing::Test {
 protected:
  AppDelegate& launch() {
    auto saved = stateWithSpaces({{"Work", "Default"}, {"Home", "Default"}}, {"T1", "T2", "T3"});
    saved.layout.favoritesByProfile["Default"] = {
        sidebar::Node{.id = "F1", .kind = sidebar::Node::Kind::tab, .title = "Mail", .url = "https://mail.example/"},
    };
    harness.writeSaved(saved);
    // A finished onboarding: a first run's welcome window would take the keyboard.
    harness.defaults().set("onboarding.done", true);
    AppDelegate& app = harness.launch();
    harness.loop.advance(1);
    return app;
  }
  sidebar::SidebarState& state() { return *harness.app->windows().at(0)->state; }
  bool press(KeyChord chord) { return harness.system.pressKey(chord); }

  AppHarness harness{AppHarness::Options{.headless = false}};
};

TEST_F(AppShortcutsTest, WhileAPanelIsKeyTheWholeTableIsRegisteredBesideThePauseKey) {
  launch();
  ASSERT_TRUE(harness.app->windows().at(0)->panel().isKey());
  EXPECT_EQ(harness.system.registeredHotKeys().size(), 38u);
  EXPECT_EQ(pauseKeyOf(*harness.app).names().begin()->first, 1001u);

  // Another program in front: only the pause key stays.
  harness.system.setFrontApplication(platform::Application{77, "org.example.Editor"});
  EXPECT_EQ(harness.system.registeredHotKeys(), std::vector<KeyChord>{shortcuts::pause});
  // The pause key works whatever is in front.
  EXPECT_TRUE(press(shortcuts::pause));
  EXPECT_TRUE(harness.app->paused());
}

TEST_F(AppShortcutsTest, KeysAnotherProgramHoldsAreMarkedTakenAndToldOnceEver) {
  // As a window manager binds them to switching desktops.
  harness.system.holdHotKeyElsewhere(shortcuts::nextTab);
  harness.system.holdHotKeyElsewhere(shortcuts::previousTab);
  LogLines log;
  launch();
  const std::set<std::string> taken{HotKeys::label(shortcuts::nextTab), HotKeys::label(shortcuts::previousTab)};
  EXPECT_EQ(takenShortcutsOf(*harness.app), taken);
  EXPECT_EQ(log.count("Sidebar: another program holds"), 1);
  ui::Presenter& presenter = harness.app->windows().at(0)->panel().host().host().presenter();
  ASSERT_NE(presenter.modal(), nullptr);

  // Registered again (another program in front, then ours): nothing more is told.
  harness.system.setFrontApplication(platform::Application{77, "org.example.Editor"});
  harness.app->windows().at(0)->panel().makeKey();
  harness.loop.runPending();
  EXPECT_EQ(takenShortcutsOf(*harness.app), taken);
  EXPECT_EQ(log.count("Sidebar: another program holds"), 1);

  // Nor in the next run, which finds them held still.
  harness.quit();
  harness.launch();
  harness.loop.advance(1);
  EXPECT_EQ(takenShortcutsOf(*harness.app), taken);
  EXPECT_EQ(log.count("Sidebar: another program holds"), 1);
  EXPECT_EQ(harness.app->windows().at(0)->panel().host().host().presenter().modal(), nullptr);
}

// A first run opens the welcome flow: keys found held meanwhile are told
// once it is over, in this run, not at the next start.
TEST_F(AppShortcutsTest, OnAFirstRunKeysAnotherProgramHoldsAreToldOnceTheWelcomeFlowIsOver) {
  harness.system.holdHotKeyElsewhere(shortcuts::pause);
  LogLines log;
  AppDelegate& app = harness.launch();
  harness.loop.advance(1);
  ASSERT_TRUE(welcomeOf(app).window().showsWelcome());
  EXPECT_EQ(takenShortcutsOf(app), std::set<std::string>{HotKeys::label(shortcuts::pause)});
  ui::Presenter& presenter = app.windows().at(0)->panel().host().host().presenter();
  EXPECT_EQ(log.count("Sidebar: another program holds"), 0) << "not over the welcome window";
  EXPECT_EQ(presenter.modal(), nullptr);

  harness.system.requestClose(welcomeOf(app).window().host()->window());
  harness.loop.runPending();
  EXPECT_EQ(log.count("Sidebar: another program holds"), 1);
  EXPECT_NE(presenter.modal(), nullptr);

  harness.quit();
  harness.launch();
  harness.loop.advance(1);
  EXPECT_EQ(log.count("Sidebar: another program holds"), 1) << "told once ever";
}

TEST_F(AppShortcutsTest, EachKeyActsOnTheKeyboardSidebar) {
  launch();
  sidebar::SidebarState& s = state();

  // Keys that need a selected tab do nothing without one.
  s.setSelectedTab(std::nullopt);
  for (KeyChord chord : {shortcuts::togglePin, shortcuts::closeTab, shortcuts::separateSplit, shortcuts::copyURL}) {
    EXPECT_TRUE(press(chord)) << chord;
  }
  EXPECT_EQ(s.layout().spaces[0].today.size(), 3u);
  EXPECT_FALSE(harness.system.clipboard().has_value());

  s.setSelectedTab("T2");
  press(shortcuts::copyURL);
  EXPECT_EQ(harness.system.clipboard(), "https://example.com/T2");
  press(shortcuts::copyMarkdownURL);
  EXPECT_EQ(harness.system.clipboard(), "[T2](https://example.com/T2)");

  press(shortcuts::nextTab);
  EXPECT_EQ(s.selectedTab(), "T3");

  press(shortcuts::togglePin);
  EXPECT_EQ(s.layout().spaces[0].pinned.size(), 1u);

  press(shortcuts::downloads);
  EXPECT_EQ(harness.defaults().stringValue("librarySection"), "Downloads");
  EXPECT_TRUE(s.libraryOpen());
  // The Library has the keyboard now: the sidebar's global keys give way to
  // its own (the menu's key equivalents still reach it), and come back once
  // the sidebar has the keyboard again.
  EXPECT_FALSE(press(shortcuts::nextSpace));
  harness.app->showLibrary(s, app::LibraryRequest::close);
  harness.app->windows().at(0)->panel().window().makeKey();
  harness.loop.advance(0.1);
  press(shortcuts::library);
  EXPECT_TRUE(s.libraryOpen());
  harness.app->showLibrary(s, app::LibraryRequest::close);
  harness.app->windows().at(0)->panel().window().makeKey();
  harness.loop.advance(0.1);

  press(shortcuts::space(2));
  EXPECT_EQ(s.spaceIndex(), 1);
  press(shortcuts::space(9));  // no ninth Space: nothing
  EXPECT_EQ(s.spaceIndex(), 1);
  press(shortcuts::previousSpace);
  EXPECT_EQ(s.spaceIndex(), 0);

  press(shortcuts::favorite(1));
  EXPECT_EQ(s.selectedTab(), "F1");
}

}  // namespace

namespace {

// Ctrl+W on the page in front closes it; the keyboard stays with the
// sidebar, also when the window manager hands it to the browser's own
// window as the page's window goes, so the next Ctrl+Shift+T is ours. A
// page of ours the window manager chooses keeps it.
TEST_F(AppShortcutsTest, AfterCtrlWOnThePageInFrontTheKeyboardStaysWithTheSidebar) {
  AppDelegate& app = launch();
  sidebar::SidebarState& s = state();
  app::SidebarWindow& window = *app.windows().at(0);
  const platform::Application chromium{4242, "com.google.Chrome"};
  const base::Rect area = app.model().window(window.id)->frame;
  const platform::WindowId page = harness.system.addForeignWindow(
      {.pid = chromium.pid, .application = chromium.identity, .frame = area});
  const platform::WindowId other = harness.system.addForeignWindow(
      {.pid = chromium.pid, .application = chromium.identity, .frame = area});
  // The browser's own window, moved aside by the user.
  const platform::WindowId own = harness.system.addForeignWindow(
      {.pid = chromium.pid, .application = chromium.identity, .frame = base::Rect{0, 0, 600, 500}});
  // The browser's window takes the keyboard from whatever had it.
  auto inFront = [&](platform::WindowId id) {
    harness.system.setFrontApplication(platform::Application{77, "org.example.Editor"});
    harness.system.setFrontApplication(chromium);
    harness.system.setActiveWindow(id);
    harness.loop.runPending();
  };
  auto keyRequests = [&] {
    std::size_t n = 0;
    for (const auto& request : harness.system.requests(platform::FakeWindowSystem::Request::Kind::makeKey)) {
      if (request.window == window.panel().window().id()) ++n;
    }
    return n;
  };
  eventsOf(app).receive(sidebar::BridgeEvent{sidebar::BridgeEvent::Live{testsupport::pageKey("T2")}},
                        sidebar::BrowserKind::chrome, std::nullopt);
  eventsOf(app).receive(sidebar::BridgeEvent{sidebar::BridgeEvent::Live{testsupport::pageKey("T3")}},
                        sidebar::BrowserKind::chrome, std::nullopt);
  s.setSelectedTab("T2");

  struct Round {
    const char* what;
    platform::WindowId next;  // where the window manager puts the keyboard
    bool panelTakesItBack;
  };
  for (const Round& round : {Round{"to the browser's own window", own, true}, Round{"to another page", other, false}}) {
    SCOPED_TRACE(round.what);
    inFront(page);
    ASSERT_FALSE(window.panel().isKey());
    ASSERT_TRUE(press(shortcuts::closeTab));
    EXPECT_EQ(s.selectedTab(), std::nullopt);
    EXPECT_TRUE(window.panel().isKey()) << "the panel took the keyboard";
    harness.system.clearRequests();
    inFront(round.next);
    EXPECT_EQ(keyRequests(), round.panelTakesItBack ? 1u : 0u);
    EXPECT_TRUE(press(shortcuts::reopenClosedTab)) << "Ctrl+Shift+T is ours";
    s.setSelectedTab("T2");
    eventsOf(app).receive(sidebar::BridgeEvent{sidebar::BridgeEvent::Live{testsupport::pageKey("T2")}},
                          sidebar::BrowserKind::chrome, std::nullopt);
  }

  // Long after, the browser's own window may have the keyboard.
  inFront(page);
  ASSERT_TRUE(press(shortcuts::closeTab));
  harness.loop.advance(AppDelegate::keyboardKeptAfterClose + 0.1);
  harness.system.clearRequests();
  inFront(own);
  EXPECT_EQ(keyRequests(), 0u);
}

}  // namespace

// The settings window as the application opens it: from a panel's Ctrl+,,
// from the sidebar's profile menus and from the menu bar, one window for the
// whole run that acts on the state that opened it last.

#include <gtest/gtest.h>

#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Settings/SettingsSupport.hpp"
#include "Quorvel/Settings/SettingsWindow.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "UI/PangoTextEngine.hpp"

namespace {

using app::AppDelegate;
using app::SettingsWindow;
using Tab = app::SettingsWindow::Tab;
using testsupport::AppHarness;
using testsupport::settingsWindowOf;
using testsupport::contextOf;

// 684 × 560 in the middle of the default screen's visible frame (1440 × 875).
const base::Rect centred{378, 157, 684, 560};

// GoogleTest builds a new fixture object for each test, so an application, its windows and its
// settings window are not carried from one test to the next.
class SettingsWindowTest : public ::testing::Test {
 protected:
  // Writes a saved state with two Spaces first and only then starts the application on it. Call
  // this before windowAt() or pressSettingsKey(), which both reach through harness.app.
  AppDelegate& launch() {
    harness.writeSaved(testsupport::stateWithSpaces({{"Work", "Default"}, {"Games", "chrome-play"}}));
    return harness.launch();
  }
  // Counts from 0. After launch() the tests use index 0; index 1 needs newSidebarWindow() first.
  app::SidebarWindow& windowAt(std::size_t index) { return *harness.app->windows().at(index); }
  // Sends Ctrl+comma to the panel through the fake window system, so the test covers the key's
  // whole way to the settings window instead of calling showSettings() directly. The event's kind
  // stays at its default.
  void pressSettingsKey(app::SidebarWindow& window) {
    harness.system.send(window.panel().window(),
                        platform::KeyEvent{.key = platform::Key::comma, .modifiers = platform::Modifiers::control()});
  }

  AppHarness harness;
};

TEST_F(SettingsWindowTest, CtrlCommaInAPanelOpensTheWindowOnGeneralCentredAndInFront) {
  AppDelegate& app = launch();
  EXPECT_EQ(settingsWindowOf(app), nullptr) << "made on first use only";
  pressSettingsKey(windowAt(0));
  // Runs the queued work before the window's state and the page's texts are read.
  harness.loop.runPending();

  // ASSERT, not EXPECT, because the lines below dereference this pointer and the host.
  ASSERT_NE(settingsWindowOf(app), nullptr);
  app::WindowHost* host = settingsWindowOf(app)->host();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->window().kind(), platform::WindowKind::window);
  // Read from the fake system's own record of the window, so it checks what the platform was asked
  // for.
  EXPECT_EQ(harness.system.window(host->window().id())->resizable(), platform::Resizable::no)
      << "the pages are laid out for one size";
  // Left is (1440 − 684) / 2 = 378. Bottom or top room is (875 − 560) / 2 = 157.5, which the
  // expected frame holds as the whole number 157.
  EXPECT_EQ(host->frame(), centred);
  EXPECT_TRUE(host->window().isVisible());
  EXPECT_TRUE(host->window().isKey());
  EXPECT_EQ(settingsWindowOf(app)->model().tab(), Tab::general);
  EXPECT_EQ(host->title(), "Settings");
  // Compares addresses: the model must work on the very state object of the window that got the
  // key, so that a change made in settings reaches that sidebar.
  EXPECT_EQ(settingsWindowOf(app)->model().state(), windowAt(0).state.get());
  EXPECT_NE(settingstest::findText(host->host().layout(), "Open the sidebar when I log in"), nullptr);
}

TEST_F(SettingsWindowTest, ALaterShowWithATabSwitchesTheSameWindowAndNoTabKeepsIt) {
  AppDelegate& app = launch();
  app.showSettings(std::nullopt);
  // Kept as a pointer so that the checks after the next show can tell the same host from a newly
  // made one.
  app::WindowHost* first = settingsWindowOf(app)->host();

  app.showSettings(Tab::shortcuts);
  EXPECT_EQ(settingsWindowOf(app)->host(), first);
  EXPECT_EQ(settingsWindowOf(app)->model().tab(), Tab::shortcuts);

  // The first show without a tab lands on General, as the test above checks; a later one must
  // leave Shortcuts standing instead of going back there.
  pressSettingsKey(windowAt(0));
  EXPECT_EQ(settingsWindowOf(app)->model().tab(), Tab::shortcuts) << "the settings key passes no tab";
}

TEST_F(SettingsWindowTest, ClosingHidesTheWindowAndTheNextShowBringsItBackAsItWas) {
  AppDelegate& app = launch();
  app.showSettings(Tab::advanced);
  // This reference and the host pointer are used across the close below, so the test depends on
  // both objects outliving it.
  SettingsWindow& settings = *settingsWindowOf(app);
  app::WindowHost* host = settings.host();
  // A trace of page state with no link to the tab or frame. If closing rebuilt the model, this
  // text would be gone at the end.
  settings.model().setImported("Added 2 Spaces.");
  host->setFrame({10, 10, 684, 560});  // moved by the user

  // Closes by way of the window system, the route of a user's close request, and not by a call on
  // the settings object.
  harness.system.requestClose(host->window());
  EXPECT_FALSE(host->window().isVisible());

  app.showSettings(std::nullopt);
  EXPECT_EQ(settings.host(), host);
  EXPECT_TRUE(host->window().isVisible());
  EXPECT_EQ(host->frame(), centred) << "centred again on every show";
  EXPECT_EQ(settings.model().tab(), Tab::advanced);
  // The layout is read after the queued work has run, so the text found belongs to the reopened
  // page.
  harness.loop.runPending();
  EXPECT_NE(settingstest::findText(host->host().layout(), "Added 2 Spaces."), nullptr);
}

TEST_F(SettingsWindowTest, AShowFromASecondWindowActsOnThatWindowsState) {
  AppDelegate& app = launch();
  app.newSidebarWindow();
  // windowAt(1) below needs the second window, so the test stops here if it was not made.
  ASSERT_EQ(app.windows().size(), 2u);
  // The first window's state is the model's starting point; the second key press has to replace
  // it.
  pressSettingsKey(windowAt(0));
  app::WindowHost* host = settingsWindowOf(app)->host();

  pressSettingsKey(windowAt(1));
  EXPECT_EQ(settingsWindowOf(app)->host(), host) << "one window for every sidebar";
  // The host stays and the state changes: a reused window that kept its first state would edit the
  // wrong sidebar.
  EXPECT_EQ(settingsWindowOf(app)->model().state(), windowAt(1).state.get());
}

TEST_F(SettingsWindowTest, TheSidebarsProfileSettingsOpenTheProfilesTab) {
  AppDelegate& app = launch();
  // Calls the action held in the application's context, which is what the profile menus are given,
  // without opening a menu. No settings window exists yet, so this also covers a first show that
  // names both a tab and a state.
  contextOf(app).actions.sidebar.spaceMenu.showProfileSettings(*windowAt(0).state);
  ASSERT_NE(settingsWindowOf(app), nullptr);
  EXPECT_EQ(settingsWindowOf(app)->model().tab(), Tab::profiles);
  EXPECT_EQ(settingsWindowOf(app)->model().state(), windowAt(0).state.get());
  EXPECT_TRUE(settingsWindowOf(app)->host()->window().isVisible());
}

TEST_F(SettingsWindowTest, TheToolbarSwitchesTabsUnderOneTitle) {
  AppDelegate& app = launch();
  app.showSettings(std::nullopt);
  app::WindowHost* host = settingsWindowOf(app)->host();
  // The toolbar's buttons are looked up in the layout below, so the pending work runs first.
  harness.loop.runPending();
  for (const SettingsWindow::TabInfo& info : SettingsWindow::tabs) {
    // Looked up again on each pass, in the layout of the page now showing. The button is found by
    // its label, "tab: " followed by the name in the table.
    const base::Rect button = settingstest::findLabel(host->host().layout(), "tab: " + std::string(info.label))->frame();
    // A click is a press and a release at the same point, both sent through the window system.
    harness.system.send(host->window(), platform::PointerEvent{.kind = platform::PointerEvent::Kind::down,
                                                               .location = button.center(),
                                                               .button = platform::MouseButton::left});
    harness.system.send(host->window(), platform::PointerEvent{.kind = platform::PointerEvent::Kind::up,
                                                               .location = button.center(),
                                                               .button = platform::MouseButton::left});
    harness.loop.runPending();
    EXPECT_EQ(settingsWindowOf(app)->model().tab(), info.tab) << info.label;
    EXPECT_EQ(host->title(), "Settings") << "the toolbar names the tab, not the title";
  }
}

// Escape is sent to the same window throughout; what it closes depends on whether the rule editor
// is showing.
TEST_F(SettingsWindowTest, EscapeClosesTheWindowButFirstTheRuleEditorOverIt) {
  AppDelegate& app = launch();
  app.showSettings(Tab::links);
  SettingsWindow& settings = *settingsWindowOf(app);
  app::WindowHost* host = settings.host();
  harness.loop.runPending();
  // The kind is left out, so this is the default one, a press; the release further down names its
  // kind.
  const platform::KeyEvent escape{.key = platform::Key::escape};

  settings.model().setShowATC(true);
  // Lets the page take in the new flag, so the editor is up before the key arrives.
  harness.loop.runPending();
  harness.system.send(host->window(), escape);
  harness.loop.runPending();
  EXPECT_FALSE(settings.model().showATC()) << "the editor closes first";
  EXPECT_TRUE(host->window().isVisible());

  // The release of the key that just closed the editor. If it counted too, one tap of Escape would
  // close the editor and then the window.
  harness.system.send(host->window(), platform::KeyEvent{.kind = platform::KeyEvent::Kind::up, .key = platform::Key::escape});
  EXPECT_TRUE(host->window().isVisible()) << "only a press closes";
  harness.system.send(host->window(), escape);
  harness.loop.runPending();
  EXPECT_FALSE(host->window().isVisible());

  // Passes no tab, so the Links page found below was kept through the close.
  app.showSettings(std::nullopt);
  EXPECT_TRUE(host->window().isVisible()) << "kept, and shown again";
  EXPECT_EQ(settings.model().tab(), Tab::links);
}

// PNGs of every page, for a person to look at, with the system font.
TEST(SettingsWindowPictures, EveryPage) {
  // Three differing rows for the profiles page: a Chrome profile with an extension ID and a
  // folder, one with neither, and a Safari profile.
  std::vector<sidebar::Profile> profiles{
      {.key = "Default", .name = "Personal", .browser = "chrome", .extensionID = "abc", .chromeFolder = "Default"},
      {.key = "Profile 1", .name = "Work", .browser = "chrome"},
      {.key = "Safari", .name = "Safari", .browser = "safari"},
  };
  settingstest::Fixture f(viewsupport::stateWith({viewsupport::space("H", "Home"), viewsupport::space("W", "Work", "Profile 1")},
                                                 profiles),
                          {{"Default", "Person 1"}, {"Profile 1", "Work"}});
  // The first rule names Space W; the second asks for a Space without naming one, so the links
  // page is drawn with both kinds.
  f.state->setRules({{.hosts = {"github.com", "gitlab.com"}, .toSpace = true, .spaceID = "W", .exact = true},
                     {.hosts = {"news.example"}, .toSpace = true}});
  // Matches the extensionID of the first profile alone, so connected and unconnected profiles
  // appear side by side.
  f.recorded->connected = {"abc"};
  // Real glyphs instead of the fixed engine's boxes. The hosts take its address, so it is declared
  // before them.
  ui::PangoTextEngine text;
  for (const SettingsWindow::TabInfo& info : SettingsWindow::tabs) {
    // Set before the host is built, so its first layout is already the wanted page.
    f.model->setTab(info.tab);
    ui::TestHost host(f.controller->around(SettingsWindow::Content{f.model.get()}),
                      {SettingsWindow::width, SettingsWindow::height}, {.text = &text});
    EXPECT_TRUE(host.writePng(viewsupport::pngPath("settings-" + std::string(info.label) + ".png")).ok());
  }
  // The editor lies over the Links page, so the tab is set along with the flag.
  f.model->setTab(Tab::links);
  f.model->setShowATC(true);
  ui::TestHost sheet(f.controller->around(SettingsWindow::Content{f.model.get()}),
                     {SettingsWindow::width, SettingsWindow::height}, {.text = &text});
  // Makes sure the editor is really in the picture before it is written.
  EXPECT_NE(sheet.findText("New Route"), nullptr);
  EXPECT_TRUE(sheet.writePng(viewsupport::pngPath("settings-Links-editor.png")).ok());
}

}  // namespace

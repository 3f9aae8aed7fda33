// Each kind of window as the running application builds it, its views
// driven with the pointer: every button and menu item that asks something
// of the application reaches it, with nothing the test set itself.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Files/Thumbnailer.hpp"
#include "Quorvel/Library/LibrarySection.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Support/BridgePeer.hpp"
#include "Support/TempFolder.hpp"
#include "UI/Handlers.hpp"
#include "UI/MenuSession.hpp"
#include "UI/Presenter.hpp"
#include "UI/TestHost.hpp"

namespace {

namespace fs = std::filesystem;
using app::AppDelegate;
using app::WindowHost;
using platform::MouseButton;
using platform::PointerEvent;
using testsupport::AppHarness;
using testsupport::welcomeOf;
using testsupport::settingsWindowOf;
using testsupport::contextOf;

// The home folder the recent stack lists Downloads from, made once for the
// whole program: the folders are looked up once per run.
const fs::path& home() {
  static testsupport::TempFolder folder;
  // The lambda runs on the first call alone and its bool exists only to give the static something
  // to initialise. Both variables are set inside it, so home() has to run before the first launch
  // looks a folder up.
  static const bool made = [] {
    fs::create_directories(folder.path() / "Downloads");
    // One card of each kind a test may meet: a document, a launcher and a picture. The launcher
    // has to show in the file manager instead of opening, and the picture is the one whose
    // thumbnail is asked for.
    std::ofstream(folder.path() / "Downloads" / "report.pdf") << "%PDF-1.4\n";
    std::ofstream(folder.path() / "Downloads" / "Tool.desktop") << "[Desktop Entry]\nExec=true\n";
    viewsupport::writeSolidPng(folder.path() / "Downloads" / "shot.png", ui::Color::rgb255(200, 40, 40), 64, 48);
    ::setenv("HOME", folder.path().c_str(), 1);
    // No user-dirs file: Downloads is the home's.
    ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    return true;
  }();
  (void)made;
  return folder.path();
}

// The fixture holds one application and a record of the files it asks the desktop to open or show.
// A test calls launch() first: window(), panel() and the checks built on them go through
// harness.app and its first window.
class AppViewActionsTest : public ::testing::Test {
 protected:
  AppDelegate& launch() {
    (void)home();
    // The state is written before the launch that reads it. Both Spaces are bound to the one
    // profile "Default", and T1 and T2 are the tabs the tests activate by name.
    harness.writeSaved(testsupport::stateWithSpaces({{"Work", "Default"}, {"Play", "Default"}}, {"T1", "T2"}));
    // A section other than Spaces, so that a switch to it shows.
    harness.defaults().set("librarySection", "Downloads");
    AppDelegate& app = harness.launch();
    // From here opening or revealing a file adds to the lists in `asked` and starts no desktop
    // program. It can only be set once the application exists, so it follows the launch.
    app.desktopFiles.setCalls(asked.calls());
    settle();
    return app;
  }
  // Four rounds of running what is due and moving the clock on by 0.3, so 1.2 in all, let work
  // that queues more work finish. The last run takes up what the fourth advance made due.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      harness.loop.runPending();
      harness.loop.advance(0.3);
    }
    harness.loop.runPending();
  }

  app::SidebarWindow& window() { return *harness.app->windows().at(0); }
  WindowHost& panel() { return window().panel().host(); }

  // The first node, depth first, that `match` takes.
  static const ui::Node* find(const ui::Node& root, const std::function<bool(const ui::Node&)>& match) {
    // A parent is tried before its children, so where both match the outer node is returned. The
    // result points into the tree that was searched and is not owned by the caller.
    if (match(root)) return &root;
    for (const auto& child : root.children()) {
      if (const ui::Node* found = find(*child, match)) return found;
    }
    return nullptr;
  }
  static base::Point centreOf(WindowHost& host, const std::function<bool(const ui::Node&)>& match,
                              std::string_view what) {
    const ui::Node* node = find(host.host().layout(), match);
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value. A missing
    // node therefore marks the test failed but gives the origin, and the caller goes on to click
    // there.
    EXPECT_NE(node, nullptr) << what;
    return node ? node->frame().center() : base::Point{};
  }
  static base::Point centreOf(WindowHost& host, std::string_view label) {
    return centreOf(host, [label](const ui::Node& n) { return n.accessibilityLabel() == label; }, label);
  }
  // A Space's header, by the title it shows.
  static base::Point headerOf(WindowHost& host, std::string_view title) {
    // The kind is compared as well as the text, so that a node of another kind carrying the same
    // title is not taken for the header.
    return centreOf(host, [title](const ui::Node& n) { return n.kind() == "text" && n.text() == title; }, title);
  }
  // A Space's item in the strip, by its help text.
  static base::Point stripItemOf(WindowHost& host, std::string_view title) {
    return centreOf(host, [title](const ui::Node& n) { return n.help() == title; }, title);
  }
  void send(WindowHost& host, PointerEvent::Kind kind, base::Point at, MouseButton button = MouseButton::left) {
    harness.system.send(host.window(), PointerEvent{.kind = kind, .location = at, .button = button});
  }
  void click(WindowHost& host, base::Point at, MouseButton button = MouseButton::left) {
    // The pointer arrives before it presses, as a real one does, so the view below has had its
    // hover event first. The press and the release carry the same button, and the settling after
    // them lets the effects show before the caller checks.
    send(host, PointerEvent::Kind::move, at);
    send(host, PointerEvent::Kind::down, at, button);
    send(host, PointerEvent::Kind::up, at, button);
    settle();
  }
  void click(WindowHost& host, std::string_view label) { click(host, centreOf(host, label)); }

  // Opens the context menu at `at` with a right click and chooses the item
  // at `path` in it, submenus opened on the way as the pointer opens them.
  // Fails when an item of the path is missing or disabled.
  void chooseInMenu(WindowHost& host, base::Point at, const std::vector<std::string>& path) {
    // The ASSERTs below leave this helper only, not the test that called it. After such a failure
    // the caller still runs its own checks, which then fail as well.
    click(host, at, MouseButton::right);
    // A copy of the shared pointer, not a reference to the presenter's, so the session stays alive
    // here while choosing an item closes the menu.
    const std::shared_ptr<ui::MenuSession> session = host.host().presenter().menu();
    ASSERT_TRUE(session && session->isOpen());
    for (std::size_t level = 0; level < path.size(); ++level) {
      const std::vector<ui::MenuItem>& items = session->items(static_cast<int>(level));
      std::optional<std::size_t> found;
      for (std::size_t i = 0; i < items.size(); ++i) {
        // The search does not stop at a match, so of two items with the same title the last one is
        // used.
        if (items[i].title == path[level]) found = i;
      }
      ASSERT_TRUE(found) << path[level];
      ASSERT_TRUE(items[*found].enabled) << path[level];
      // With the path {"Set Profile", "Profile Settings…"}, level 0 gives 1 < 2 and hovers, which
      // opens the submenu whose items are read at level 1. There 2 < 2 is false, so the item is
      // chosen.
      if (level + 1 < path.size()) {
        session->hover(static_cast<int>(level), *found);
      } else {
        session->choose(static_cast<int>(level), *found);
      }
    }
    settle();
  }

  std::optional<std::string> section() { return harness.defaults().stringValue("librarySection"); }
  bool settingsOn(app::SettingsWindow::Tab tab) {
    app::SettingsWindow* settings = settingsWindowOf(*harness.app);
    // Each test guards the next: there may be no settings window yet, or one without a host. A
    // window that was closed but still remembers the tab counts as not shown.
    return settings && settings->host() && settings->host()->window().isVisible() && settings->model().tab() == tab;
  }
  bool libraryShown() {
    const app::LibraryWindow& library = harness.app->library();
    // Being visible is not enough: the Library must also be bound to the state of this sidebar
    // window.
    return library.isVisible() && library.state() == window().state;
  }
  // The argument is the mode the open bar must be in, not whether it is open. barOpen(false) is
  // true for a visible bar that opens a new tab, and a closed bar gives false for either argument.
  bool barOpen(bool inCurrentTab) {
    app::CommandBar& bar = *window().commandBar;
    return bar.panel() && bar.panel()->isVisible() && bar.model().inCurrentTab() == inCurrentTab;
  }

  AppHarness harness;
  viewsupport::RecordedFiles asked;
};

TEST_F(AppViewActionsTest, TheSidebarsButtonsReachTheApplication) {
  AppDelegate& app = launch();
  sidebar::SidebarState& state = *window().state;

  click(panel(), "Hide sidebar");
  EXPECT_TRUE(window().visibility.manuallyHidden);
  // The sidebar is brought back by the application's own toggle, since the remaining steps press
  // buttons in the panel.
  app.toggleSidebar(&window(), app::ToggleSource::key);
  ASSERT_FALSE(window().visibility.manuallyHidden);

  // The address pill: the command bar over this window's page, on its tab.
  state.activate("T1");
  // The tab is made active and laid out first: the pill acts on the active tab, and the split
  // further down takes the same tab as its anchor.
  settle();
  click(panel(), base::Point{128, 7 + 32 + 4});  // the pill, and the space above it
  EXPECT_TRUE(barOpen(true));
  window().commandBar->dismiss();

  // The plus menu's New Tab and New Split.
  click(panel(), "New");
  // Exactly one popup must be open, so that front() is surely the plus menu and not one left over
  // from an earlier step.
  ASSERT_EQ(panel().popupWindows().size(), 1u);
  WindowHost& plus = *panel().popupWindows().front();
  click(plus, centreOf(plus, "New Tab"));
  EXPECT_TRUE(barOpen(false));
  window().commandBar->dismiss();
  click(panel(), "New");
  ASSERT_EQ(panel().popupWindows().size(), 1u);
  WindowHost& again = *panel().popupWindows().front();
  click(again, centreOf(again, "New Split"));
  // The split remembers T1, the tab active when it was asked for, and the bar opens in its new-tab
  // mode to pick the other side.
  EXPECT_EQ(state.splitAnchor(), "T1");
  EXPECT_TRUE(barOpen(false));
  window().commandBar->dismiss();

  click(panel(), "Library");
  EXPECT_TRUE(libraryShown());
}

// Every place that opens or closes the Library reaches the one controller
// operation: the window follows the state's fact, whichever asked.
TEST_F(AppViewActionsTest, TheLibraryOpensAndClosesFromEveryPlaceThatAsksForIt) {
  AppDelegate& app = launch();
  sidebar::SidebarState& state = *window().state;
  // The lambda is called on the spot, so libraryKey is the shortcut's action and not a lookup. If
  // no key has the chord, the failure is recorded and an action that does nothing is returned, so
  // the calls below do not throw on an empty function.
  const auto libraryKey = [&] {
    for (const app::HotKeys::Key& key : app.shortcuts(window().state)) {
      if (key.chord == app::shortcuts::library) return key.action;
    }
    ADD_FAILURE() << "no Library shortcut";
    return std::function<void()>([] {});
  }();
  const auto menuItem = [&](std::string_view menuTitle, std::string_view itemTitle) {
    // The menu is built anew at each call, so its items reflect the present state. It is kept in a
    // local because `item` points into it.
    const ui::Menu menu = app.menuBar().menu();
    const ui::MenuItem* item = menu.find({menuTitle, itemTitle});
    EXPECT_TRUE(item && item->isActionable()) << itemTitle;
    if (item && item->action) item->action();
    settle();
  };
  const auto shown = [&] { return libraryShown() && state.libraryOpen(); };
  // This is not the negation of `shown`: both the window and the state's fact must be off. If only
  // one of them changed, `shown` and `closed` are both false and either check fails.
  const auto closed = [&] { return !app.library().isVisible() && !state.libraryOpen(); };

  click(panel(), "Library");
  EXPECT_TRUE(shown()) << "the button opens it";
  // The reference is used again for Escape below, after the Library has been closed and reopened,
  // so it relies on the same panel being kept across those steps.
  WindowHost& library = app.library().panel()->host();
  click(library, "Exit Library");
  EXPECT_TRUE(closed()) << "the way back closes it";

  libraryKey();
  settle();
  EXPECT_TRUE(shown()) << "the shortcut opens it";
  libraryKey();
  settle();
  EXPECT_TRUE(closed()) << "and closes it";

  menuItem("Window", "View Library");
  EXPECT_TRUE(shown()) << "the menu opens it";
  harness.system.send(library.window(), platform::KeyEvent{.key = platform::Key::escape});
  settle();
  EXPECT_TRUE(closed()) << "Escape closes it";

  menuItem("Spaces", "Manage Spaces\u2026");
  EXPECT_TRUE(shown()) << "Manage Spaces opens it";
  // launch() stored "Downloads", so "Spaces" here can only come from the menu item.
  EXPECT_EQ(section(), "Spaces");
  menuItem("Window", "View Library");
  EXPECT_TRUE(closed()) << "the menu closes it";

  menuItem("Window", "View Media\u2026");
  EXPECT_TRUE(shown());
  EXPECT_EQ(section(), "Media");
  // The Library is open at this point, and one press must bring it back afterwards. That holds
  // only if pausing clears the state's fact together with the window.
  app.setPaused(true);
  settle();
  EXPECT_TRUE(closed()) << "pausing closes it";
  app.setPaused(false);
  settle();
  click(panel(), "Library");
  EXPECT_TRUE(shown()) << "and the button opens it again at the first press";
}

// The command bar as the sidebar opens it: a typed address opens in the
// browser and the bar closes; Escape closes it, the keyboard going back to
// the sidebar.
TEST_F(AppViewActionsTest, TheCommandBarOpensAnAddressAndEscapeClosesIt) {
  launch();
  window().state->activate("T1");
  settle();
  click(panel(), "New");
  ASSERT_EQ(panel().popupWindows().size(), 1u);
  WindowHost& plus = *panel().popupWindows().front();
  click(plus, centreOf(plus, "New Tab"));
  ASSERT_TRUE(barOpen(false));
  app::CommandBar& bar = *window().commandBar;
  // Typed characters are sent as an unknown key that carries text, while Return and Escape are
  // sent as named keys without any. All go to the bar's own window, not to the sidebar's.
  const auto key = [&](platform::Key key, std::string text = {}) {
    harness.system.send(bar.panel()->window(), platform::KeyEvent{.key = key, .text = std::move(text)});
    settle();
  };
  // Takes away what the launch and the activation already sent, so the loop below sees only what
  // Return caused.
  harness.link->take();
  for (char c : std::string("example.org")) key(platform::Key::unknown, std::string(1, c));
  key(platform::Key::returnKey);
  EXPECT_FALSE(bar.panel()->isVisible());
  bool opened = false;
  for (const auto& sent : harness.link->take()) {
    const auto* open = sent.command ? std::get_if<sidebar::BridgeCommand::Open>(&sent.command->command) : nullptr;
    // The typed text has no scheme, so "example.org" must have become an https address. Comparing
    // only the beginning also accepts a trailing slash.
    if (open && open->url.starts_with("https://example.org")) opened = true;
  }
  EXPECT_TRUE(opened) << "the address went to the browser";

  click(panel(), "New");
  ASSERT_EQ(panel().popupWindows().size(), 1u);
  WindowHost& again = *panel().popupWindows().front();
  click(again, centreOf(again, "New Tab"));
  ASSERT_TRUE(barOpen(false));
  key(platform::Key::escape);
  EXPECT_FALSE(bar.panel()->isVisible());
  EXPECT_TRUE(window().panel().isKey());
}

TEST_F(AppViewActionsTest, ARecentCardOpensItsFileAndAsksTheSharedThumbnailerForItsPicture) {
  AppDelegate& app = launch();
  // The pointer only rests on the button, without a press: hovering is what brings up the stack of
  // recent files, and a click would open the Library.
  send(panel(), PointerEvent::Kind::move, centreOf(panel(), "Library"));
  settle();
  const std::string shot = (home() / "Downloads" / "shot.png").string();
  // The folders are listed on a thread of their own.
  const ui::Node* card = nullptr;
  // The loop has to be run between tries, because the listing made on the other thread reaches the
  // view through it. The wait can end without a card, hence the assert that follows.
  testsupport::waitUntil([&] { return (card = viewsupport::labelled(panel().host().layout(), "shot.png")) != nullptr; },
                         [&] { harness.loop.runPending(); });
  ASSERT_NE(card, nullptr) << "the stack shows the Downloads";
  harness.loop.runPending();  // the card's task, started by the build that made it
  // Asked of the application's one thumbnailer, which the Library shares.
  app::Thumbnailer* thumbnails = contextOf(app).actions.thumbnails;
  ASSERT_NE(thumbnails, nullptr);
  // Either answer is right: the picture may still be in the making or may already be done,
  // depending on how fast the thumbnailer was.
  EXPECT_TRUE(thumbnails->pending() > 0 || thumbnails->cached(shot));

  const base::Point at = card->frame().center();
  send(panel(), PointerEvent::Kind::move, at);
  send(panel(), PointerEvent::Kind::down, at);
  send(panel(), PointerEvent::Kind::up, at);
  settle();
  EXPECT_EQ(asked.opened, std::vector<std::string>{shot});
  EXPECT_TRUE(asked.revealed.empty());
}

TEST_F(AppViewActionsTest, ARecentCardOfALauncherShowsItInTheFileManagerAndNeverOpensIt) {
  launch();
  send(panel(), PointerEvent::Kind::move, centreOf(panel(), "Library"));
  settle();
  const std::string launcher = (home() / "Downloads" / "Tool.desktop").string();
  const ui::Node* card = nullptr;
  testsupport::waitUntil(
      [&] { return (card = viewsupport::labelled(panel().host().layout(), "Tool.desktop")) != nullptr; },
      [&] { harness.loop.runPending(); });
  ASSERT_NE(card, nullptr) << "the stack shows the launcher";
  const base::Point at = card->frame().center();
  send(panel(), PointerEvent::Kind::move, at);
  send(panel(), PointerEvent::Kind::down, at);
  send(panel(), PointerEvent::Kind::up, at);
  settle();
  EXPECT_TRUE(asked.opened.empty());
  EXPECT_EQ(asked.revealed, std::vector<std::string>{launcher});
  // A reveal that succeeds says nothing, so the alert counted further down can only come from the
  // failing one.
  EXPECT_TRUE(panel().host().presenter().popups().empty());

  // Without a file manager the card says so, where the file is and how to
  // get one, rather than do nothing; it still runs nothing.
  harness.app->desktopFiles.setCalls(
      {.open = asked.calls().open,
       .reveal = [](const fs::path&) { return base::Status::failure("no file manager is installed"); }});
  send(panel(), PointerEvent::Kind::move, at);
  send(panel(), PointerEvent::Kind::down, at);
  send(panel(), PointerEvent::Kind::up, at);
  settle();
  EXPECT_TRUE(asked.opened.empty());
  const std::vector<ui::Popup>& popups = panel().host().presenter().popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].kind, ui::Popup::Kind::alert);
  // The alert's content is laid out in a small host of its own, so its texts can be searched
  // without the sidebar's getting in the way.
  ui::TestHost alert(popups[0].content, {300, 300});
  EXPECT_TRUE(alert.findText("Can't show \u201cTool.desktop\u201d"));
  auto says = [&](const std::string& part) {
    return !alert.findAll([&](const ui::Node& n) { return n.text().find(part) != std::string::npos; }).empty();
  };
  // The semicolon right after the folder makes sure the text names the folder itself and not the
  // file's whole path.
  EXPECT_TRUE(says("It is in " + (home() / "Downloads").string() + ";")) << "names the folder";
  EXPECT_TRUE(says("apt install nautilus")) << "says how to get one";
  EXPECT_TRUE(says("never run")) << "says why it was not opened";
}

TEST_F(AppViewActionsTest, ManageSpacesInTheSpaceHeadersMenuOpensTheLibraryOnSpaces) {
  launch();
  ASSERT_EQ(section(), "Downloads");
  chooseInMenu(panel(), headerOf(panel(), "Work"), {"Manage Spaces\u2026"});
  EXPECT_EQ(section(), "Spaces");
  EXPECT_TRUE(libraryShown());
}

TEST_F(AppViewActionsTest, ProfileSettingsInEveryProfileMenuOpensTheSettingsOnProfiles) {
  launch();
  for (const bool strip : {false, true}) {
    // Without this the second pass would find the settings still open on Profiles from the first,
    // and would succeed even if the strip's menu did nothing.
    if (app::SettingsWindow* settings = settingsWindowOf(*harness.app)) settings->host()->close();
    const base::Point at = strip ? stripItemOf(panel(), "Play") : headerOf(panel(), "Work");
    chooseInMenu(panel(), at, {"Set Profile", "Profile Settings\u2026"});
    EXPECT_TRUE(settingsOn(app::SettingsWindow::Tab::profiles)) << (strip ? "the strip's menu" : "the header's menu");
  }
}

TEST_F(AppViewActionsTest, TheLibrarysRailAndColumnMenuReachTheApplication) {
  AppDelegate& app = launch();
  // Written after launch(), which stores "Downloads", and before the Library opens, so that it
  // opens on the section whose column has the Space menu.
  harness.defaults().set("librarySection", "Spaces");
  click(panel(), "Library");
  ASSERT_TRUE(libraryShown());
  WindowHost& library = app.library().panel()->host();

  const ui::Node* menuButton = viewsupport::labelled(library.host().layout(), "Space menu");
  ASSERT_TRUE(menuButton && menuButton->handlers() && menuButton->handlers()->pullDownMenu);
  // The button's handler is asked for its menu directly, with no popup opened. The menu stays in a
  // local because `profiles` points into it.
  const ui::Menu menu = menuButton->handlers()->pullDownMenu();
  const ui::MenuItem* profiles = menu.find({"Set Profile", "Profile Settings\u2026"});
  ASSERT_TRUE(profiles && profiles->isActionable());
  profiles->action();
  settle();
  EXPECT_TRUE(settingsOn(app::SettingsWindow::Tab::profiles));

  click(panel(), "Library");  // the settings took the front: the Library again
  // The button also closes a Library that is still open, so the first press may have hidden it. A
  // second press is made only in that case.
  if (!libraryShown()) click(panel(), "Library");
  ASSERT_TRUE(libraryShown());
  click(library, "Settings");
  EXPECT_TRUE(settingsOn(app::SettingsWindow::Tab::profiles)) << "the tab shown last";
  EXPECT_FALSE(app.library().isVisible()) << "the rail leaves the Library first";

  click(panel(), "Library");
  ASSERT_TRUE(libraryShown());
  click(library, "Welcome");
  EXPECT_TRUE(welcomeOf(app).window().showsWelcome());
}

TEST_F(AppViewActionsTest, TheGeneralSettingsPageReachesTheApplication) {
  AppDelegate& app = launch();
  app.showSettings(window().state, app::SettingsWindow::Tab::general);
  settle();
  WindowHost& settings = *settingsWindowOf(app)->host();
  // The same control is pressed twice and keeps its label: the first press pauses, the second
  // resumes.
  click(settings, "Pause Quorvel");
  EXPECT_TRUE(app.paused());
  click(settings, "Pause Quorvel");
  EXPECT_FALSE(app.paused());
  click(settings, "Show");
  EXPECT_TRUE(welcomeOf(app).window().showsWelcome());
}

// The welcome window and the What's New card as the welcome flow opens them,
// their actions a recording controller's: every button that asks something
// of the application reaches it, naming the page it was pressed on.
TEST_F(AppViewActionsTest, TheWelcomeWindowsAndTheCardsButtonsReachTheirActions) {
  const fs::path arcFixture = fs::path(QUORVEL_SOURCE_DIR) / "tests/SidebarCore/fixtures/arc/full";
  fs::create_directories(harness.arc());
  for (const auto& entry : fs::directory_iterator(arcFixture)) {
    fs::copy_file(entry.path(), harness.arc() / entry.path().filename());
  }
  AppDelegate& app = launch();
  app::WelcomeFlow::Chrome& chrome = welcomeOf(app).chrome;
  chrome.installed = [] { return true; };
  chrome.running = [] { return true; };
  // A single profile gives the button its singular title, "Use this profile", and its folder is
  // the "Default" that the addExtension calls record.
  chrome.profiles = [] { return std::vector<app::ChromeProfiles::Info>{{.folder = "Default", .name = "Ann"}}; };
  chrome.folders = [] { return std::map<std::string, std::string>{}; };
  actionsupport::RecordingController recorder;
  // Only the welcome actions are replaced; the rest of the application's actions stay real. It is
  // done before any of these windows opens.
  contextOf(app).actions.welcome = recorder.actions().welcome;
  app::OnboardingWindow& onboarding = welcomeOf(app).window();
  // Looked up at each use, because the card and the welcome window are shown one after the other
  // by the same object.
  const auto host = [&]() -> WindowHost& { return *onboarding.host(); };
  const auto press = [&](std::string_view text) {
    click(host(), centreOf(host(), [text](const ui::Node& n) { return n.text() == text; }, text));
  };
  const auto key = [&](platform::Key key) {
    harness.system.send(host().window(), platform::KeyEvent{.key = key});
    settle();
  };

  // The card: its two buttons and their keys.
  onboarding.showWhatsNew();
  settle();
  press("Take the tour");
  press("Got it");
  key(platform::Key::returnKey);
  key(platform::Key::escape);
  // The recorder only notes the calls and closes nothing, which is why one card can take both
  // buttons and then both keys. Return repeats the tour button and Escape the dismissing one.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"whatsNew tour", "whatsNew dismiss", "whatsNew tour",
                                                      "whatsNew dismiss"}));
  recorder.calls.clear();

  // The welcome window, page by page.
  welcomeOf(app).open(sidebar::OnboardingPage::welcome);
  settle();
  ASSERT_TRUE(onboarding.showsWelcome());
  std::shared_ptr<app::OnboardingModel> model = onboarding.model();
  ASSERT_TRUE(model && model->plan()) << "Arc's Spaces were found";
  // The finish is only recorded, so the window stays on its first page and the next press still
  // finds "Get started".
  press("Skip setup");
  press("Get started");
  press("Back");
  press("Get started");
  press("Continue");
  ASSERT_EQ(model->flow().page, sidebar::OnboardingPage::chrome);
  model->setStoreLive(true);  // the day the extension is in the store
  settle();
  press("Add extension");
  // After the first press the button's title has changed, but it asks for the same thing, so the
  // record holds "addExtension Default" twice.
  press("Open again");
  press("Use this profile");
  ASSERT_EQ(model->flow().page, sidebar::OnboardingPage::arc);
  press("Skip this step");
  press("Back");
  // The title is asked of the model instead of written here. The press records the import first
  // and then the move to tourSidebar.
  press(model->primaryTitle());
  // The dot jumps over the pages between. Page 10 is the preferences, so Back leads to tourPause,
  // page 9; "Skip tour" returns to the preferences and Continue reaches page 11, done.
  click(host(), "Page 10 of 11");  // the preferences' dot
  press("Back");
  press("Skip tour");
  press("Continue");
  ASSERT_EQ(model->flow().page, sidebar::OnboardingPage::done);
  press("Open Settings");
  press("Start using Quorvel");
  harness.system.requestClose(host().window());
  settle();
  // The number is taken from the plan, so it follows the fixture: three selected Spaces would give
  // "importArc arc 3".
  const std::string imported = "importArc arc " + std::to_string(model->plan()->selected().size());
  // The whole list is compared, so an extra, missing or misplaced call fails. A pageChanged names
  // the page arrived at, while a finish ends with the page it was pressed on.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                "finish toSidebar welcome",
                                "pageChanged browsers",
                                "pageChanged welcome",
                                "pageChanged browsers",
                                "pageChanged chrome",
                                "addExtension Default",
                                "addExtension Default",
                                "applyChrome chrome",
                                "pageChanged arc",
                                "pageChanged tourSidebar",
                                "pageChanged arc",
                                imported,
                                "pageChanged tourSidebar",
                                "pageChanged preferences",
                                "pageChanged tourPause",
                                "pageChanged preferences",
                                "pageChanged done",
                                "finish toSettings done",
                                "finish toSidebar done",
                                "closed done",
                            }));
}

}  // namespace

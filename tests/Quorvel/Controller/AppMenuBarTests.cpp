// The menu bar: every item, whether it shows, its key equivalent and what it
// does, as a table; the menu without a sidebar; F10 and the keyboard; the
// archive alert.

#include <gtest/gtest.h>

#include "Quorvel/AppSupport.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Controller/SpaceCommands.hpp"
#include "UI/MenuSession.hpp"
#include "UI/Presenter.hpp"

namespace {

using app::AppDelegate;
using app::SpaceCommands;
using base::Key;
using base::KeyChord;
using base::Modifiers;
using sidebar::SidebarState;
using testsupport::AppHarness;
using testsupport::stateWithSpaces;
using testsupport::welcomeOf;
using testsupport::quitting;
namespace shortcuts = app::shortcuts;

// Checks the menu bar through a launched application: what the menu holds, and what happens when
// an item is chosen by its key equivalent, its action, the keyboard or a right click. The
// fixture's launch() writes a saved state before it starts the application, so the expected values
// in the tests come from that state. Events are sent to the panel's window and the run loop is
// then run, after which a test reads the sidebar state, the defaults, the clipboard or the
// presenter. Tests that need other start conditions, such as a run that is not headless, build a
// harness of their own. Two tables drive the parameterised tests, one of menu items and one of
// places to click.
class AppMenuBarTest : public ::testing::Test {
 protected:
  // Call it once, before window(), state() or key(), which all reach into the running application.
  // With spaces = 3 the list is "Work", "Space 2" and "Space 3", all on the "Default" profile.
  // Tests count on T1 being selected, on the three tabs and on the favorite "Mail", so a change
  // here shifts many expected values.
  AppDelegate& launch(int spaces = 2) {
    std::vector<std::pair<std::string, std::string>> list;
    for (int i = 1; i <= spaces; ++i) list.emplace_back(i == 1 ? "Work" : "Space " + std::to_string(i), "Default");
    auto saved = stateWithSpaces(list, {"T1", "T2", "T3"});
    saved.layout.favoritesByProfile["Default"] = {
        sidebar::Node{.id = "F1", .kind = sidebar::Node::Kind::tab, .title = "Mail", .url = "https://mail.example/"},
    };
    saved.selectedTab = "T1";
    harness.writeSaved(saved);
    AppDelegate& app = harness.launch();
    // Lets the work that start-up leaves on the loop run before a test looks at the windows.
    harness.loop.advance(1);
    return app;
  }
  // Takes the first window; at(0) throws if there is none, so a failed launch shows up here.
  app::SidebarWindow& window() { return *harness.app->windows().at(0); }
  SidebarState& state() { return *window().state; }
  // Sends the chord the way the platform would and then drains the loop, so a caller can check the
  // effect on its next line.
  void key(KeyChord chord) {
    harness.system.send(window().panel().window(), platform::KeyEvent{.key = chord.key, .modifiers = chord.modifiers});
    harness.loop.runPending();
  }

  AppHarness harness;
};

// One row of the item table. The effect is evaluated after the item has run and has to hold only
// because it did, given the state that launch() sets up.
struct ItemCase {
  const char* name;
  std::vector<std::string> path;       // menu, item
  // nullopt is an expectation too: the item must then have no key equivalent.
  std::optional<KeyChord> shortcut;    // the item's key equivalent
  std::function<bool(AppHarness&, SidebarState&)> effect;
};

class MenuItemTest : public AppMenuBarTest, public ::testing::WithParamInterface<ItemCase> {};

// Looks the item up by menu and title, compares its key, runs it once and asks the row's effect. A
// row with a shortcut never calls the action directly, so the key has to be bound in the panel as
// well as shown in the menu.
TEST_P(MenuItemTest, TheItemShowsEnabledWithItsKeyAndDoesItsWork) {
  const ItemCase& c = GetParam();
  AppDelegate& app = launch();
  // A local menu keeps the item that the pointer refers to in place while its action runs.
  ui::Menu menu = app.menuBar().menu();
  const ui::MenuItem* item = menu.find({c.path[0], c.path[1]});
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->enabled);
  EXPECT_EQ(item->shortcut, c.shortcut);

  // By its key equivalent in the panel where it has one, else chosen.
  if (c.shortcut) {
    key(*c.shortcut);
  } else {
    item->action();
  }
  // key() has drained the loop already; the action branch has not, and what it posted must run
  // before the effect is read.
  harness.loop.runPending();
  EXPECT_TRUE(c.effect(harness, state()));
}

// The command bar of the first window is open, for the current tab or a new one.
bool barOpen(AppHarness& h, bool inCurrentTab) {
  app::CommandBar& bar = *h.app->windows().at(0)->commandBar;
  return bar.panel() && bar.panel()->isVisible() && bar.model().inCurrentTab() == inCurrentTab;
}
// The Library section last stored in the defaults, or an empty string when none is stored, so a
// comparison with a real section name fails plainly.
std::string section(AppHarness& h) { return h.defaults().stringValue("librarySection").value_or(""); }
// Counts the first Space only, which is the one that holds T1 to T3 after launch().
std::size_t today(SidebarState& s) { return s.layout().spaces[0].today.size(); }

// Each row runs on a fresh launch with two Spaces and T1 selected. That is why Next Space and
// Space 2 both end at index 1, Next Tab ends on T2, and the copied link is that of T1. The row's
// name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuItemTest,
    ::testing::Values(
        ItemCase{"Pause", {"Quorvel", "Pause Quorvel"}, shortcuts::pause,
                 [](AppHarness& h, SidebarState&) { return h.app->paused(); }},
        ItemCase{"NewTab", {"File", "New Tab…"}, shortcuts::newTab,
                 [](AppHarness& h, SidebarState&) { return barOpen(h, false); }},
        ItemCase{"RestoreLastClosed", {"File", "Restore Last Closed Tab"}, shortcuts::reopenClosedTab,
                 [](AppHarness&, SidebarState& s) { return today(s) == 3; }},
        ItemCase{"CommandBar", {"File", "Open Command Bar"}, shortcuts::commandBarOnTab,
                 [](AppHarness& h, SidebarState&) { return barOpen(h, true); }},
        ItemCase{"CopyURL", {"Edit", "Copy URL"}, shortcuts::copyURL,
                 [](AppHarness& h, SidebarState&) { return h.system.clipboard() == "https://example.com/T1"; }},
        ItemCase{"CopyMarkdown", {"Edit", "Copy URL as Markdown"}, shortcuts::copyMarkdownURL,
                 [](AppHarness& h, SidebarState&) { return h.system.clipboard() == "[T1](https://example.com/T1)"; }},
        ItemCase{"HideSidebar", {"View", "Hide Sidebar"}, shortcuts::toggleSidebar,
                 [](AppHarness& h, SidebarState&) { return h.app->windows().at(0)->visibility.manuallyHidden; }},
        ItemCase{"AddSplit", {"View", "Add Split View"}, shortcuts::newSplit,
                 [](AppHarness& h, SidebarState& s) { return s.splitAnchor() == "T1" && barOpen(h, false); }},
        ItemCase{"NewSpace", {"Spaces", "New Space…"}, std::nullopt,
                 [](AppHarness&, SidebarState& s) { return s.drafting(); }},
        ItemCase{"EditTheme", {"Spaces", "Edit Theme…"}, std::nullopt,
                 [](AppHarness&, SidebarState& s) { return s.editingTheme(); }},
        ItemCase{"RenameSpace", {"Spaces", "Rename Space"}, std::nullopt,
                 [](AppHarness&, SidebarState& s) { return s.renaming() == "space"; }},
        ItemCase{"NextSpace", {"Spaces", "Next Space"}, shortcuts::nextSpace,
                 [](AppHarness&, SidebarState& s) { return s.spaceIndex() == 1; }},
        ItemCase{"SecondSpace", {"Spaces", "Space 2"}, shortcuts::space(2),
                 [](AppHarness&, SidebarState& s) { return s.spaceIndex() == 1; }},
        ItemCase{"ManageSpaces", {"Spaces", "Manage Spaces…"}, std::nullopt,
                 [](AppHarness& h, SidebarState& s) { return section(h) == "Spaces" && s.libraryOpen(); }},
        ItemCase{"Pin", {"Tabs", "Pin/Unpin Tab"}, shortcuts::togglePin,
                 [](AppHarness&, SidebarState& s) { return s.layout().spaces[0].pinned.size() == 1; }},
        ItemCase{"NewFolder", {"Tabs", "New Folder…"}, std::nullopt,
                 [](AppHarness&, SidebarState& s) {
                   // renaming() holds the word "space" while a Space is renamed, as the Rename
                   // Space row shows, and otherwise a node's id. The id must therefore lead to a
                   // node, and that node must be a folder, before this counts as a new folder
                   // being named.
                   auto renaming = s.renaming();
                   return renaming && s.find(*renaming) && s.find(*renaming)->kind == sidebar::Node::Kind::folder;
                 }},
        ItemCase{"NextTab", {"Tabs", "Next Tab"}, shortcuts::nextTab,
                 [](AppHarness&, SidebarState& s) { return s.selectedTab() == "T2"; }},
        ItemCase{"ClearToday", {"Tabs", "Clear Today"}, shortcuts::clearToday,
                 [](AppHarness&, SidebarState& s) { return today(s) < 3; }},
        ItemCase{"Favorite", {"Tabs", "Mail"}, shortcuts::favorite(1),
                 [](AppHarness&, SidebarState& s) { return s.selectedTab() == "F1"; }},
        ItemCase{"ViewArchive", {"Archive", "View Archive…"}, std::nullopt,
                 [](AppHarness& h, SidebarState& s) { return section(h) == "Archived Tabs" && s.libraryOpen(); }},
        ItemCase{"ViewLibrary", {"Window", "View Library"}, shortcuts::library,
                 [](AppHarness&, SidebarState& s) { return s.libraryOpen(); }},
        ItemCase{"Downloads", {"Window", "View Downloads…"}, shortcuts::downloads,
                 [](AppHarness& h, SidebarState& s) { return section(h) == "Downloads" && s.libraryOpen(); }},
        ItemCase{"Media", {"Window", "View Media…"}, std::nullopt,
                 [](AppHarness& h, SidebarState& s) { return section(h) == "Media" && s.libraryOpen(); }},
        ItemCase{"Welcome", {"Help", "Welcome & Tour"}, std::nullopt,
                 [](AppHarness& h, SidebarState&) { return welcomeOf(*h.app).window().showsWelcome(); }},
        ItemCase{"Record", {"Help", "Record Test Session"}, std::nullopt,
                 [](AppHarness& h, SidebarState&) { return h.defaults().boolValue("recordTestSession") == true; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Closes a tab first, so the count goes from 3 to 2 and back to 3 and the return can only come
// from the key.
TEST_F(AppMenuBarTest, RestoreLastClosedTabBringsBackWhatWasClosed) {
  launch();
  state().close("T2");
  ASSERT_EQ(today(state()), 2u);
  key(shortcuts::reopenClosedTab);
  EXPECT_EQ(today(state()), 3u);
}

// Uses a SpaceCommands on its own, with no application and no sidebar behind it. The menu must
// still be built, without the entries that depend on a sidebar, and its items must be harmless to
// run.
TEST(SpaceCommandsTest, WithoutASidebarTheItemsDoNothingAndTheListsAreEmpty) {
  SpaceCommands commands;
  ui::Menu menu = commands.menu();
  const ui::MenuItem* spaces = menu.find({"Spaces"});
  const ui::MenuItem* tabs = menu.find({"Tabs"});
  // The loops below go through both pointers, so the test stops here if either menu is missing.
  ASSERT_TRUE(spaces && tabs);
  for (const ui::MenuItem& item : spaces->children) {
    EXPECT_NE(item.kind, ui::MenuItem::Kind::submenu) << "no Switch to Profile without a sidebar";
    // Numbered Spaces are recognised by a key whose only modifier is super; a chord with further
    // modifiers does not match and is allowed.
    EXPECT_FALSE(item.shortcut && item.shortcut->modifiers == Modifiers::super()) << item.title;
  }
  for (const ui::MenuItem& item : tabs->children) {
    // Compares the key alone, whatever its modifiers: with no sidebar there are no favorites to
    // list under digit 1.
    EXPECT_FALSE(item.shortcut && item.shortcut->key == Key::digit1) << item.title;
  }
  // Every command runs and does nothing.
  for (const ui::MenuItem& top : menu.items) {
    for (const ui::MenuItem& item : top.children) {
      // The items stay enabled even though they have nothing to act on.
      EXPECT_TRUE(item.enabled) << item.title;
      // Items that carry no action are passed over.
      if (item.action) item.action();
    }
  }
}

// Twelve Spaces are saved, "Work" and "Space 2" to "Space 12". Nine get an entry, so "Space 9" is
// the last title found and "Space 10" is absent.
TEST_F(AppMenuBarTest, OnlyTheFirstNineVisibleSpacesAreListed) {
  AppDelegate& app = launch(12);
  ui::Menu menu = app.menuBar().menu();
  int numbered = 0;
  for (const ui::MenuItem& item : menu.find({"Spaces"})->children) {
    // Counts every item in the Spaces menu whose only modifier is super. Giving another command in
    // this menu such a key would raise the count to 10 and fail the test.
    if (item.shortcut && item.shortcut->modifiers == Modifiers::super()) ++numbered;
  }
  EXPECT_EQ(numbered, 9);
  EXPECT_NE(menu.find({"Spaces", "Space 9"}), nullptr);
  EXPECT_EQ(menu.find({"Spaces", "Space 10"}), nullptr);
}

// Asks the menu bar for its menu again after the toggle, because a menu copied earlier would still
// hold the old title.
TEST_F(AppMenuBarTest, ThePauseItemsTitleFollowsThePauseState) {
  AppDelegate& app = launch();
  EXPECT_NE(app.menuBar().menu().find({"Quorvel", "Pause Quorvel"}), nullptr);
  app.togglePause();
  EXPECT_NE(app.menuBar().menu().find({"Quorvel", "Resume Quorvel"}), nullptr);
}

// Runs the alert's buttons directly, Cancel first and then Clear Archive, and only afterwards goes
// through the menu item. The order matters: Cancel has to be tried while there is still a closed
// tab to lose.
TEST_F(AppMenuBarTest, ClearArchiveAsksFirstAndCancelKeepsTheArchive) {
  launch();
  state().close("T2");
  ASSERT_EQ(state().archive().size(), 1u);
  std::shared_ptr<SidebarState> held = window().state;
  ui::Alert alert = SpaceCommands::clearArchiveAlert(held);
  EXPECT_EQ(alert.title, "Clear the Archive?");
  // The default button is the first one, which clears; Cancel comes second.
  EXPECT_EQ(alert.defaultIndex(), 0u);
  ASSERT_EQ(alert.buttons.size(), 2u);
  EXPECT_EQ(alert.buttons[0].title, "Clear Archive");
  EXPECT_EQ(alert.buttons[1].title, "Cancel");
  // Cancel may have no action at all; with or without one, the closed tab must still be there
  // afterwards.
  if (alert.buttons[1].action) alert.buttons[1].action();
  EXPECT_EQ(state().archive().size(), 1u);
  alert.buttons[0].action();
  EXPECT_TRUE(state().archive().empty());

  // Through the menu it is presented over the active sidebar.
  harness.app->menuBar().menu().find({"Archive", "Clear Archive…"})->action();
  harness.loop.runPending();
  // The archive was emptied just above, so this also shows that the item asks even when there is
  // nothing left to clear.
  EXPECT_NE(window().panel().host().host().presenter().modal(), nullptr);
}

// Relies on Pause Quorvel being the first item of the first menu: Down, Right and Return land on
// it, and paused() proves that it ran. Putting another item ahead of it breaks this test and the
// right-click test, which uses the same keys.
TEST_F(AppMenuBarTest, FTenOpensTheMenuAndTheKeyboardRunsAnItem) {
  AppDelegate& app = launch();
  key(shortcuts::menuBar);
  const std::shared_ptr<ui::MenuSession>& session = window().panel().host().host().presenter().menu();
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->isOpen());
  // Onto the first menu, into it (its first item lit), and choose that.
  for (Key k : {Key::down, Key::right, Key::returnKey}) key({k, Modifiers::none()});
  EXPECT_TRUE(app.paused());
}

// A key another program holds does nothing in the sidebar: the menus say so
// beside the item, and its key equivalent is the same.
TEST(AppMenuBarMarksTest, TheMenusMarkAnItemWhoseKeyAnotherProgramHolds) {
  AppHarness harness{AppHarness::Options{.headless = false}};
  // The key is taken before launch, so the application finds it held when it starts.
  harness.system.holdHotKeyElsewhere(shortcuts::nextSpace);
  harness.writeSaved(stateWithSpaces({{"Work", "Default"}, {"Home", "Default"}}, {"T1"}));
  harness.defaults().set("onboarding.done", true);
  AppDelegate& app = harness.launch();
  harness.loop.advance(1);
  app::SidebarWindow& window = *app.windows().at(0);
  // The keys below are meant for the panel, so it must be the key window first.
  ASSERT_TRUE(window.panel().isKey());
  // The news that the key is taken comes first; Return takes it away.
  ASSERT_NE(window.panel().host().host().presenter().modal(), nullptr);
  harness.system.send(window.panel().window(), platform::KeyEvent{.key = Key::returnKey});
  harness.loop.runPending();
  // This is a plain TEST without the fixture, so the chord is sent by hand, as key() would do it.
  harness.system.send(window.panel().window(),
                      platform::KeyEvent{.key = shortcuts::menuBar.key, .modifiers = shortcuts::menuBar.modifiers});
  harness.loop.runPending();
  const std::shared_ptr<ui::MenuSession>& session = window.panel().host().host().presenter().menu();
  ASSERT_NE(session, nullptr);
  const ui::Menu& menu = session->menu();
  std::vector<std::string> marked;
  // A std::function, since a lambda stored with auto could not call itself. It visits an item
  // before its children, so titles are gathered in menu order at every depth.
  std::function<void(const std::vector<ui::MenuItem>&)> walk = [&](const std::vector<ui::MenuItem>& items) {
    for (const ui::MenuItem& item : items) {
      if (item.keyTaken) marked.push_back(item.title);
      walk(item.children);
    }
  };
  walk(menu.items);
  // Compares the whole list: the held item must be marked and no other item may be.
  EXPECT_EQ(marked, std::vector<std::string>{"Next Space"});
  // The item can still be looked up by the chord, so the mark does not cost it its key equivalent.
  EXPECT_EQ(app.menuBar().menu().itemFor(shortcuts::nextSpace)->title, "Next Space");
}

// The frame of the first node that shows `text`, in its window's coordinates.
std::optional<base::Rect> frameOfText(const ui::Node& node, std::string_view text) {
  if (node.text() == text) return node.frame();
  for (const auto& child : node.children()) {
    if (auto found = frameOfText(*child, text)) return found;
  }
  return std::nullopt;
}

// Titles of one level only, in order; submenus are not entered.
std::vector<std::string> titles(const std::vector<ui::MenuItem>& items) {
  std::vector<std::string> list;
  for (const ui::MenuItem& item : items) list.push_back(item.title);
  return list;
}

// A place is given as a function of the layout, because the frames are known only once the
// application has launched and laid itself out.
struct RightClickCase {
  const char* name;
  // Where in the panel (top left, y down), given its layout.
  std::function<base::Point(const ui::Node& layout)> at;
  bool menuBar;  // the menu bar's menus open, else the place's own menu
};

class RightClickTest : public AppMenuBarTest, public ::testing::WithParamInterface<RightClickCase> {};

// Presses and releases the right button at one point, then compares the titles of the menu that
// opened with those of the menu bar.
TEST_P(RightClickTest, TheSidebarOffersTheMenuBarWhereNothingHasAMenuOfItsOwn) {
  const RightClickCase& c = GetParam();
  AppDelegate& app = launch();
  app::WindowHost& panel = window().panel().host();
  const base::Point at = c.at(panel.host().layout());
  harness.system.send(panel.window(), platform::PointerEvent{.kind = platform::PointerEvent::Kind::down,
                                                             .location = at,
                                                             .button = platform::MouseButton::right});
  harness.system.send(panel.window(), platform::PointerEvent{.kind = platform::PointerEvent::Kind::up,
                                                             .location = at,
                                                             .button = platform::MouseButton::right});
  harness.loop.runPending();
  const std::shared_ptr<ui::MenuSession>& session = panel.host().presenter().menu();
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->isOpen());
  const std::vector<std::string> bar = titles(app.menuBar().menu().items);
  // Compares the outcome of a comparison with the flag. For true the titles must be the same and
  // in the same order; for false they must differ, so a tab that opened the menu bar's menus would
  // fail.
  EXPECT_EQ(titles(session->items(0)) == bar, c.menuBar) << ::testing::PrintToString(titles(session->items(0)));
  // A place with its own menu is done here; the keys below would choose something else in it.
  if (!c.menuBar) return;
  // Its items work as on F10: onto the first menu, into it, and choose.
  for (Key k : {Key::down, Key::right, Key::returnKey}) key({k, Modifiers::none()});
  EXPECT_TRUE(app.paused());
}

// The background point depends on T3 being the last row. If that row ended at y 300, the click
// would land at y 420, centred on the row's width.
INSTANTIATE_TEST_SUITE_P(
    Places, RightClickTest,
    ::testing::Values(
        // The empty part of the Space's list, below its last row.
        RightClickCase{"ListBackground",
                       [](const ui::Node& layout) {
                         const base::Rect last = frameOfText(layout, "T3").value_or(base::Rect{});
                         return base::Point{last.midX(), last.maxY() + 120};
                       },
                       true},
        RightClickCase{"Tab", [](const ui::Node& layout) { return frameOfText(layout, "T2").value_or(base::Rect{}).center(); },
                       false},
        RightClickCase{"SpaceHeader",
                       [](const ui::Node& layout) { return frameOfText(layout, "Work").value_or(base::Rect{}).center(); },
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

// Hovers over each top menu and each submenu inside it, once headless and once on screen, and
// checks that the session and the popups stay in step.
TEST(AppMenuBarSubmenusTest, EverySubmenuOpensWithSeveralSpacesAndProfiles) {
  for (bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "on screen");
    AppHarness harness({.headless = headless});
    // Spaces of two profiles: the Spaces menu holds the profile switcher too.
    auto saved = stateWithSpaces(
        {{"Work", "Default"}, {"Home", "Default"}, {"Games", "chrome-play"}, {"Reading", "Default"}}, {"T1", "T2"});
    // The keys match the second part of the Spaces' pairs, which ties "Games" to the second
    // profile.
    saved.layout.profiles = std::vector<sidebar::Profile>{
        {.key = "Default", .name = "Chrome", .browser = "chrome"},
        {.key = "chrome-play", .name = "Chrome 2", .browser = "chrome"},
    };
    saved.selectedTab = "T1";
    harness.writeSaved(saved);
    harness.defaults().set("onboarding.done", true);
    AppDelegate& app = harness.launch();
    harness.loop.advance(1);
    app::SidebarWindow& window = *app.windows().at(0);
    // Collects log lines from here on, so that only the work on the menus is judged.
    testsupport::LogLines log;

    harness.system.send(window.panel().window(),
                        platform::KeyEvent{.key = shortcuts::menuBar.key, .modifiers = shortcuts::menuBar.modifiers});
    harness.loop.runPending();
    ui::Presenter& presenter = window.panel().host().host().presenter();
    const std::shared_ptr<ui::MenuSession> session = presenter.menu();
    ASSERT_NE(session, nullptr);
    int opened = 0;
    // A copy, so that the list being walked stays the same while hovering opens and closes levels.
    const std::vector<ui::MenuItem> bar = session->items(0);
    for (std::size_t i = 0; i < bar.size(); ++i) {
      SCOPED_TRACE(bar[i].title);
      session->hover(0, i);
      harness.loop.runPending();
      // Must also hold after a submenu was open at depth 3: moving to the next top menu closes the
      // deeper levels instead of adding to them. It stops the test because items(1) is read next.
      ASSERT_EQ(session->depth(), 2);
      EXPECT_EQ(presenter.popups().size(), 2u);
      ++opened;
      // And the submenus inside it.
      const std::vector<ui::MenuItem> items = session->items(1);
      for (std::size_t j = 0; j < items.size(); ++j) {
        if (items[j].kind != ui::MenuItem::Kind::submenu) continue;
        SCOPED_TRACE(items[j].title);
        session->hover(1, j);
        harness.loop.runPending();
        EXPECT_EQ(session->depth(), 3);
        EXPECT_EQ(presenter.popups().size(), 3u);
        ++opened;
      }
    }
    // Top menus and nested submenus are counted together. It is a lower bound, so a new menu does
    // not break it.
    EXPECT_GE(opened, 8) << "every menu, and the profile switcher";
    // A callback that fails on the loop is reported in the log, which is why the lines are counted
    // here.
    EXPECT_EQ(log.count("Sidebar: run loop callback failed"), 0) << ::testing::PrintToString(log.lines);
  }
}

TEST_F(AppMenuBarTest, QuitEndsTheApplicationAsATerminationSignalDoes) {
  AppDelegate& app = launch();
  app.menuBar().menu().find({"Quorvel", "Quit Quorvel"})->action();
  EXPECT_FALSE(quitting(app)) << "not inside the menu's own work";
  // Choosing Quit only leaves work for the loop; the application starts to quit when that work
  // runs.
  harness.loop.runPending();
  EXPECT_TRUE(quitting(app));
}

}  // namespace

// Menus as data, a menu session's logic without windows, and a context menu
// opened, browsed and chosen from with pointer events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/MenuPanel.hpp"
#include "UI/MenuSession.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;
using base::Point;
using base::Rect;

namespace {

struct Log {
  std::vector<std::string> lines;
  // The returned function captures this, so the Log must stay in place and outlive every menu or
  // view that holds one of its notes. The line is copied into the function.
  std::function<void()> note(std::string line) {
    return [this, line] { lines.push_back(line); };
  }
};

// The tests address rows by their place in this list: 0 is Copy Link, 2 the disabled item, 3
// Rename…, 4 Move to; inside the submenu 1 is Work and 3 is Deeper. Moving an item means changing
// those numbers too. The doubled divider and the one at the end are there for the tidying test.
Menu tabMenu(Log& log) {
  return Menu{{
      MenuItem::command("Copy Link", log.note("copy")).withShortcut({Key::c, Modifiers::control()}),
      MenuItem::divider(),
      MenuItem::command("Change Icon…").disabled(),
      MenuItem::command("Rename…", log.note("rename")),
      MenuItem::submenu("Move to",
                        {
                            MenuItem::command("✓ Home").disabled(),
                            MenuItem::command("Work", log.note("move to Work")).withSymbol("briefcase.fill"),
                            MenuItem::divider(),
                            MenuItem::submenu("Deeper", {MenuItem::command("Deepest", log.note("deepest"))}),
                        }),
      MenuItem::divider(),
      MenuItem::divider(),
      MenuItem::command("Archive Tab", log.note("archive")).destructive(),
      MenuItem::divider(),
  }};
}

// Dividers become "---" so that a whole menu, separators included, can be compared as a list of
// strings.
std::vector<std::string> titles(const std::vector<MenuItem>& items) {
  std::vector<std::string> out;
  for (const MenuItem& item : items) out.push_back(item.kind == MenuItem::Kind::divider ? "---" : item.title);
  return out;
}

}  // namespace

TEST(Menu, IsPlainDataThatCanBeSearchedAndTidied) {
  Log log;
  const Menu menu = tabMenu(log);
  // A path names one title per level, so the last entry may sit several submenus deep. A path that
  // breaks off at any level gives null.
  ASSERT_NE(menu.find({"Move to", "Deeper", "Deepest"}), nullptr);
  EXPECT_EQ(menu.find({"Move to", "Nowhere"}), nullptr);
  EXPECT_FALSE(menu.find({"Change Icon…"})->isActionable());
  EXPECT_FALSE(menu.find({"Move to", "✓ Home"})->isActionable());
  EXPECT_EQ(menu.find({"Archive Tab"})->role, MenuItem::Role::destructive);

  ASSERT_NE(menu.itemFor({Key::c, Modifiers::control()}), nullptr);
  EXPECT_EQ(menu.itemFor({Key::c, Modifiers::control()})->title, "Copy Link");
  // The modifiers must match as well as the key: C without Control finds nothing, though Control+C
  // is in the menu.
  EXPECT_EQ(menu.itemFor({Key::c, Modifiers::none()}), nullptr);

  // The two dividers before Archive Tab become one and the one at the end goes, so nine entries
  // become seven. The disabled item stays, since tidying concerns dividers alone.
  EXPECT_EQ(titles(menu.normalized().items),
            (std::vector<std::string>{"Copy Link", "---", "Change Icon…", "Rename…", "Move to", "---", "Archive Tab"}));
  // A menu holding nothing but dividers counts as empty even though its item list is not.
  EXPECT_TRUE((Menu{{MenuItem::divider(), MenuItem::divider()}}.empty()));
}

TEST(MenuSession, KeysMoveAmongChoosableItemsAndIntoSubmenus) {
  Log log;
  MenuSession session(tabMenu(log));
  bool closed = false;
  base::Subscription s = session.closed().connect([&] { closed = true; });

  session.key({.key = Key::down});
  EXPECT_EQ(session.highlighted(0), 0u);  // Copy Link
  session.key({.key = Key::down});
  EXPECT_EQ(session.highlighted(0), 3u);  // over the divider and the disabled item
  // This third press lights Move to at index 4. Right then opens its submenu and moves the
  // highlight into it, past the disabled first row.
  session.key({.key = Key::down});
  session.key({.key = Key::right});
  EXPECT_EQ(session.depth(), 2);
  EXPECT_EQ(session.highlighted(1), 1u);  // the first choosable item, "Work"
  session.key({.key = Key::left});
  EXPECT_EQ(session.depth(), 1);
  EXPECT_EQ(session.highlighted(0), 4u);
  // Left returned the highlight to Move to, so one step up lands on Rename… at index 3, and Return
  // runs that command and closes the session.
  session.key({.key = Key::up});
  session.key({.key = Key::returnKey});
  EXPECT_TRUE(closed);
  EXPECT_FALSE(session.isOpen());
  EXPECT_EQ(log.lines, std::vector<std::string>{"rename"});
}

TEST(MenuSession, HoverOpensSubmenusAndLeavingTowardThemKeepsThemOpen) {
  Log log;
  MenuSession session(tabMenu(log));
  // Depth counts the open levels, the top one included, so hovering a submenu's row takes it from
  // 1 to 2. The first argument of hover is the level and the second the row in it.
  session.hover(0, 4);  // Move to
  ASSERT_EQ(session.depth(), 2);
  // No row at all is treated differently from a disabled row: here the highlight and the submenu
  // stay, so the pointer can cross the gap, while the disabled item further down clears both.
  session.hover(0, std::nullopt);  // off the rows, toward the submenu
  EXPECT_EQ(session.depth(), 2);
  EXPECT_EQ(session.highlighted(0), 4u);
  session.hover(1, 3);  // Deeper
  EXPECT_EQ(session.depth(), 3);
  session.hover(0, 4);  // back on Move to: Deeper closes
  EXPECT_EQ(session.depth(), 2);
  session.hover(0, 2);  // a disabled item: nothing lit, the submenu closes
  EXPECT_EQ(session.depth(), 1);
  EXPECT_EQ(session.highlighted(0), std::nullopt);
  // Choosing a disabled item must neither run anything nor close the menu.
  session.choose(0, 2);
  EXPECT_TRUE(session.isOpen());
  EXPECT_TRUE(log.lines.empty());
}

namespace {

// Both pointers are borrowed from the test, which has to declare the log and the counter before
// the host so that they outlive it.
struct TabRow {
  Log* log;
  int* builds;
  View body(Ctx&) const {
    // The menu builder runs later, when the menu opens, so it captures copies of the pointers and
    // not this, which would tie it to the life of this row value.
    Log* l = log;
    int* b = builds;
    return Text("Tab")
        .frame({.maxWidth = infinity, .minHeight = 40})
        .contentShape(Shape::rectangle())
        .onTap(l->note("activate"))
        .contextMenu([l, b] {
          // Counts how often the menu is built, which lets the tests tell a menu built on opening
          // from one built along with the row.
          ++*b;
          return tabMenu(*l);
        });
  }
};

}  // namespace

TEST(ContextMenu, OpensWhereTheRightClickWasWithASubmenuAndADisabledItem) {
  Log log;
  int builds = 0;
  TestHost host(VStack(0, {TabRow{&log, &builds}, Spacer()}), {257, 200});
  EXPECT_EQ(builds, 0);  // built only when it opens

  host.rightClick({100, 20});
  EXPECT_EQ(builds, 1);
  ASSERT_EQ(host.popups().size(), 1u);
  EXPECT_EQ(host.popups()[0].kind, Popup::Kind::menu);
  // The anchor of a context menu is an empty rectangle at the pointer, unlike a pull-down menu,
  // which is anchored to its button's whole frame.
  EXPECT_EQ(host.popups()[0].anchor, Rect(100, 20, 0, 0));
  EXPECT_TRUE(log.lines.empty());  // the right click does not activate the row

  // A popup is driven through a test host of its own, and positions given to it are in the panel's
  // coordinates. The submenu's anchor below equals the row's frame in that same panel.
  TestHost& panel = host.popup(0);
  const Rect moveTo = panel.frameOfLabel("Move to");
  panel.moveTo(moveTo.center());
  ASSERT_EQ(host.popups().size(), 2u);
  const Popup& submenu = host.popups()[1];
  EXPECT_EQ(submenu.parent, host.popups()[0].id);
  EXPECT_EQ(submenu.edge, Edge::trailing);
  EXPECT_EQ(submenu.anchor, moveTo);  // beside its row

  panel.click(panel.frameOfLabel("Change Icon…").center());  // disabled: nothing, and the menu stays
  EXPECT_EQ(host.popups().size(), 1u);  // hovering it closed the submenu
  // Hovering the row again opens the submenu anew, so its host is fetched only after this move.
  panel.moveTo(moveTo.center());
  TestHost& sub = host.popup(1);
  sub.click(sub.frameOfLabel("✓ Home").center());
  EXPECT_TRUE(log.lines.empty());
  // Choosing in the submenu closes the whole chain, the parent menu as well, and runs the command
  // once.
  sub.click(sub.frameOfLabel("Work").center());
  EXPECT_EQ(log.lines, std::vector<std::string>{"move to Work"});
  EXPECT_TRUE(host.popups().empty());
}

TEST(ContextMenu, APressInTheWindowOnlyClosesTheMenuAndKeysGoToTheMenu) {
  Log log;
  int builds = 0;
  TestHost host(VStack(0, {TabRow{&log, &builds}, Spacer()}), {257, 200});
  host.rightClick({100, 20});
  ASSERT_FALSE(host.popups().empty());
  // The click lands on the row, which would log "activate" if it got through. The empty log shows
  // that the press was used up by closing the menu.
  host.click({100, 20});
  EXPECT_TRUE(host.popups().empty());
  EXPECT_TRUE(log.lines.empty());

  host.rightClick({100, 20});
  // The keys are sent to the window's host, not to the panel, and still reach the open menu: Down
  // lights Copy Link and Return chooses it.
  EXPECT_TRUE(host.key(Key::down));
  EXPECT_TRUE(host.key(Key::returnKey));
  EXPECT_EQ(log.lines, std::vector<std::string>{"copy"});
  EXPECT_TRUE(host.popups().empty());
  // The row is 40 tall at the top of the column, so y 150 falls in the spacer below it.
  host.rightClick({100, 150});  // no view with a menu there
  EXPECT_TRUE(host.popups().empty());
}

TEST(ContextMenu, WhileItIsOpenTheWindowBehindItDoesNotScroll) {
  Log log;
  int builds = 0;
  std::vector<View> rows;
  // Twenty rows of at least 40 make 800 or more in a window 200 high, so there is plenty of room
  // to scroll and a still offset cannot come from having reached the end.
  for (int i = 0; i < 20; ++i) rows.push_back(TabRow{&log, &builds});
  TestHost host(ScrollView(VStack(0, rows)), {257, 200});
  // The offset is measured from the frames: how far the content's top lies above the top of the
  // scroll view. Zero means unscrolled, and it grows as the content moves up.
  const auto offset = [&] {
    const Node* scroll = host.findAll([](const Node& n) { return n.kind() == "scroll"; }).front();
    return scroll->frame().y() - scroll->children().front()->frame().y();
  };
  host.rightClick({100, 20});
  ASSERT_EQ(host.popups().size(), 1u);
  // The scroll is reported as handled although nothing moves: the open menu takes it. The same
  // event after Escape moves the content by 50, which shows that the menu alone held it back.
  EXPECT_TRUE(host.scroll({100, 100}, 0, -50, true, ScrollEvent::Phase::began));
  EXPECT_TRUE(host.scroll({100, 100}, 0, -1, false));
  EXPECT_EQ(offset(), 0);  // the menu still hangs from the row it was opened on
  EXPECT_EQ(host.popups().size(), 1u);
  host.key(Key::escape);
  EXPECT_TRUE(host.popups().empty());
  EXPECT_TRUE(host.scroll({100, 100}, 0, -50, true, ScrollEvent::Phase::began));
  EXPECT_EQ(offset(), 50);
}

TEST(MenuPanel, DrawsTheLitRowInTheAccentColourAndDisabledRowsGreyed) {
  Log log;
  TestHost host(Text("window"), {300, 300});
  host.host().showMenu(tabMenu(log), Rect(10, 10, 0, 0));
  host.key(Key::down);  // lights "Copy Link"
  TestHost& panel = host.popup(0);
  const Bitmap image = panel.render(Color::clear());
  const Rect lit = panel.frameOfLabel("Copy Link");
  // Sampled near the left edge at the row's middle height, to read the row's background and not
  // its title. The same x on an unlit row gives the panel's background.
  const Color accent = image.pixel(7, static_cast<int>(lit.midY()));
  EXPECT_NEAR(accent.red, 0.2, 0.01);
  EXPECT_NEAR(accent.blue, 0.95, 0.01);
  const Rect plain = panel.frameOfLabel("Rename…");
  EXPECT_NEAR(image.pixel(7, static_cast<int>(plain.midY())).blue, 0.97, 0.01);  // the panel's own background
  // The disabled item's text is drawn fainter than an enabled one's.
  auto darkest = [&](const Rect& r) {
    // Starts from 1, the brightest value, and keeps the lowest red found along the row's middle
    // line, from 30 to 60 points in, where the title's strokes are crossed. Fainter text leaves a
    // higher minimum, and the check asks for a clear gap of 0.3.
    double least = 1;
    for (int x = static_cast<int>(r.x()) + 30; x < static_cast<int>(r.x()) + 60; ++x) {
      least = std::min(least, image.pixel(x, static_cast<int>(r.midY())).red);
    }
    return least;
  };
  EXPECT_GT(darkest(panel.frameOfLabel("Change Icon…")), darkest(plain) + 0.3);
}

TEST(MenuPanel, PutsCheckMarksAndSymbolsBeforeTitlesAndKeyEquivalentsAfterThem) {
  Log log;
  TestHost host(Text("window"), {300, 300});
  host.host().showMenu(Menu{{MenuItem::command("Home", log.note("home")).withChecked(),
                             MenuItem::command("Work", log.note("work")).withSymbol("briefcase.fill"),
                             MenuItem::command("Copy Link", log.note("copy")).withShortcut({Key::c, Modifiers::control()})}},
                       Rect(10, 10, 0, 0));
  TestHost& panel = host.popup(0);
  const Rect home = panel.frameOfText("Home");
  const Rect check = panel.findSymbol("checkmark")->frame();
  EXPECT_EQ(check.midY(), home.midY());
  EXPECT_LT(check.maxX(), home.minX());
  const Rect work = panel.frameOfText("Work");
  const Rect briefcase = panel.findSymbol("briefcase.fill")->frame();
  EXPECT_EQ(briefcase.midY(), work.midY());
  // Check marks and symbols start at the same x, and so do the titles after them, so a menu mixing
  // the two still lines up.
  EXPECT_EQ(briefcase.minX(), check.minX());  // one column for both
  EXPECT_EQ(work.minX(), home.minX());
  const Rect copy = panel.frameOfText("Copy Link");
  // The panel is searched for the text that describe gives for the chord, so the test does not
  // depend on how a chord is spelled.
  const Rect chord = panel.frameOfText(describe(KeyChord{Key::c, Modifiers::control()}));
  EXPECT_EQ(chord.midY(), copy.midY());
  EXPECT_GT(chord.minX(), copy.maxX());
  // The other two rows are not checked and must not carry a mark of their own.
  EXPECT_EQ(panel.findAll([](const Node& n) { return n.symbolName() == "checkmark"; }).size(), 1u);
}

// Whether the row showing `title` in `panel` has the room to show it whole.
bool shownWhole(TestHost& panel, const std::string& title) {
  // A title that is not in the panel counts as not shown whole, so a missing row fails the test.
  // Otherwise the title is measured again on one line, in the menu's font and at the width its
  // node was given; truncation means the row was too narrow.
  const Node* node = panel.findText(title);
  if (!node) return false;
  FixedTextEngine text;
  return !text.measure(TextRequest{title, Font::system(MenuMetrics::kFontSize), node->frame().width(), 1}).truncated;
}

TEST(MenuPanel, ShowsEveryTitleWholeWithOrWithoutMarksKeyEquivalentsAndSubmenus) {
  Log log;
  const std::vector<std::pair<const char*, Menu>> cases = {
      {"plain titles, the longest setting the width",
       Menu{{MenuItem::command("DuckDuckGo"), MenuItem::command("Essential Keyboard Shortcuts")}}},
      {"a checked item", Menu{{MenuItem::command("\u2713 Work Stuff").withChecked(), MenuItem::command("New Space\u2026")}}},
      {"a symbol", Menu{{MenuItem::command("Your Chrome Profile").withSymbol("person.crop.circle")}}},
      {"a key equivalent on a shorter row",
       Menu{{MenuItem::command("Archive Tabs Below"),
             MenuItem::command("Copy", log.note("copy")).withShortcut({Key::c, Modifiers::control() | Modifiers::shift()})}}},
      {"a key equivalent on the longest row",
       Menu{{MenuItem::command("Open in Split View").withShortcut({Key::backslash, Modifiers::control()})}}},
      {"a submenu", Menu{{MenuItem::submenu("Profile Settings and More", {MenuItem::command("Inner")})}}},
  };
  // A new window for each menu, so no popup is left over from the case before.
  for (const auto& [what, menu] : cases) {
    TestHost host(Text("window"), {300, 300});
    host.host().showMenu(menu, Rect(10, 10, 0, 0));
    TestHost& panel = host.popup(0);
    for (const MenuItem& item : menu.items) EXPECT_TRUE(shownWhole(panel, item.title)) << what << ": " << item.title;
    // Looks at the last item alone, so a case that tests a key equivalent has to put it on its
    // last row.
    if (menu.items.back().shortcut) {
      const std::string chord = describe(*menu.items.back().shortcut);
      EXPECT_TRUE(shownWhole(panel, chord)) << what;
      // Having enough width of its own does not prove the chord is visible, since its frame could
      // still run past the panel's edge.
      EXPECT_LE(panel.frameOfText(chord).maxX(), panel.host().size().width) << what;
    }
  }
}

TEST(MenuPanel, NarrowerThanItsWidestRowItCutsTheMiddleOfLongTitlesAndKeepsTheirEnds) {
  const std::string name = "Quarterly planning with the whole design team";
  auto session = std::make_shared<MenuSession>(Menu{{MenuItem::command(name), MenuItem::command("Rename\u2026")}});
  FixedTextEngine text;
  // The size the panel would choose for itself, taken from the top level's items. The host below
  // is 80 narrower, so the long title cannot fit.
  const base::Size wanted = MenuMetrics::size(session->items(0), text);
  // Held to less than it wants, as a popup is on a narrow screen.
  TestHost panel(MenuPanel{session, 0, wanted}, {wanted.width - 80, wanted.height});
  // The node is found by its full title even though the row is too narrow to draw it: the cut
  // belongs to drawing, not to the node's text.
  const Node* row = panel.findText(name);
  ASSERT_NE(row, nullptr);
  EXPECT_LE(row->frame().maxX(), wanted.width - 80);
  // Lays the title out again at the width the row really got, with the cut in the middle: both
  // ends must survive with an ellipsis between them.
  const auto lines =
      text.lines(TextRequest{name, Font::system(MenuMetrics::kFontSize), row->frame().width(), 1, Truncation::middle});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with(U"Quarterly"));
  EXPECT_TRUE(lines[0].ends_with(U"team"));
  EXPECT_NE(lines[0].find(U'\u2026'), std::u32string::npos);
  EXPECT_TRUE(shownWhole(panel, "Rename\u2026"));
}

TEST(MenuButton, APressOpensItsMenuBelowItAndAPressWhileOpenOnlyClosesIt) {
  Log log;
  int builds = 0;
  // The menu builder runs after this function has returned. It may refer to the log and the
  // counter, which live as long as the test, but not to the disabled parameter, which is gone by
  // then.
  auto column = [&](bool disabled) {
    View button = Symbol("ellipsis")
                      .frame(30, 30)
                      .contentShape(Shape::rectangle())
                      .pullDownMenu([&] {
                        ++builds;
                        return tabMenu(log);
                      })
                      .disabled(disabled)
                      .accessibilityLabel("More");
    // The column has a tap action over its whole area, so any press the button lets through would
    // show up in the log as "column".
    return VStack(0, {HStack(0, {Text("Home"), Spacer(), button}), Spacer()})
        .contentShape(Shape::rectangle())
        .onTap(log.note("column"));
  };
  TestHost host(column(false), {257, 200});
  EXPECT_EQ(builds, 0);
  const Rect button = host.frameOfLabel("More");
  host.click(button.center());
  EXPECT_EQ(builds, 1);
  ASSERT_EQ(host.popups().size(), 1u);
  EXPECT_EQ(host.popups()[0].kind, Popup::Kind::menu);
  EXPECT_EQ(host.popups()[0].anchor, button);
  EXPECT_EQ(host.popups()[0].edge, Edge::bottom);
  EXPECT_TRUE(log.lines.empty());  // the column around it took no click

  TestHost& panel = host.popup(0);
  panel.click(panel.frameOfLabel("Rename…").center());
  EXPECT_EQ(log.lines, std::vector<std::string>{"rename"});
  EXPECT_TRUE(host.popups().empty());

  host.click(button.center());
  ASSERT_EQ(host.popups().size(), 1u);
  // The press lands on the button itself, which would open the menu again if the press went on to
  // it. The count of 2 below covers the two openings so far and no third.
  host.click(button.center());  // closes it, and opens nothing anew
  EXPECT_TRUE(host.popups().empty());
  EXPECT_EQ(builds, 2);

  host.click(host.frameOfText("Home").center());  // the rest of the column is the column's
  EXPECT_EQ(log.lines, (std::vector<std::string>{"rename", "column"}));

  TestHost disabled(column(true), {257, 200});
  // A disabled button still takes its press: no menu is built, and the column behind it hears
  // nothing, so the log stays at two lines.
  disabled.click(disabled.frameOfLabel("More").center());
  EXPECT_TRUE(disabled.popups().empty());
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(log.lines.size(), 2u);  // nor did the column take it
}

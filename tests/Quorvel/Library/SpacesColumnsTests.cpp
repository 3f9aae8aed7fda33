// The Library's Spaces section: a column per Space of the current profile,
// reordering Spaces by their handles, moving tabs onto columns, the profile
// picker, the Space menu's deletion, and undo of what it changed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/Library/SpacesColumns.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Support/Frames.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/Handlers.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ActionsSupport.hpp"

namespace {

using app::SpaceColumn;
using app::SpacesColumns;
using sidebar::Node;
using sidebar::NodeList;
using sidebar::Space;

// The id gives both the title and the URL: "T2" becomes "T2 page", the text by which a test finds
// the row to drag.
Node tab(const std::string& id) {
  return Node{.id = id, .kind = Node::Kind::tab, .title = id + " page", .url = "https://example.com/" + id};
}

// The id also serves as the title, so the same word names a Space in the layout, in its column's
// label and in the deletion alert.
Space spaceOf(const std::string& id, const std::string& profile, NodeList pinned, NodeList today) {
  Space space = viewsupport::space(id, id, profile);
  space.pinned = std::move(pinned);
  space.today = std::move(today);
  return space;
}

std::vector<std::string> order(const sidebar::SidebarState& state) {
  std::vector<std::string> ids;
  for (const Space& space : state.layout().spaces) ids.push_back(space.id);
  return ids;
}

// `index` counts the Spaces of all profiles, as the layout does: "Work" is 2 although its column
// is the second one shown. It must name an existing Space, because the result is dereferenced at
// once.
std::vector<std::string> todayOf(const sidebar::SidebarState& state, int index) {
  std::vector<std::string> ids;
  for (const Node& node : state.spaceAt(index)->today) ids.push_back(node.id);
  return ids;
}

// "Home", "Work" and "Read" of the default profile, with a Space of
// another profile between the first two.
std::unique_ptr<sidebar::SidebarState> fixture() {
    // The split stands in Today beside ordinary tabs, so the drop cases can show that it stays
    // where it is while tabs move around it.
    Node split{.id = "SPLIT", .kind = Node::Kind::split, .title = "", .children = {tab("L"), tab("R")}};
    return viewsupport::stateWith(
        {
            spaceOf("Home", "Default", {tab("P1")}, {tab("T1"), tab("T2"), split}),
            spaceOf("Other", "chrome-2", {}, {tab("O1")}),
            spaceOf("Work", "Default", {}, {tab("W1")}),
            spaceOf("Read", "Default", {tab("R1")}, {}),
        },
        std::vector<sidebar::Profile>{{.key = "Default", .name = "Personal", .browser = "chrome"},
                                      {.key = "chrome-2", .name = "Job", .browser = "chrome"}});
}

class SpacesColumnsTest : public ::testing::Test {
 protected:

  // Builds the host that column(), chooseFromMenu() and lowerPart() read, so a test has to call
  // this first. Pending work on the loop runs before the host is handed out.
  ui::TestHost& show(ui::TextEngine* text = nullptr) {
    host = std::make_unique<ui::TestHost>(
        controller.around(
            ui::View(SpacesColumns{state.get()}).foreground(ui::Color::white()).colorScheme(ui::ColorScheme::dark)),
        base::Size{1000, 600}, ui::TestHost::Options{.text = text, .loop = &loop});
    loop.runPending();
    return *host;
  }
  // The frame is looked up on each call, so after a reorder it gives the new place of the column.
  base::Rect column(const std::string& id) { return host->frameOfLabel("Column " + id); }
  // Clicks the Space menu's button at the foot of a column, then `item` in
  // the menu that opens.
  void chooseFromMenu(const std::string& id, const std::string& item) {
    const base::Rect frame = column(id);
    // The button's centre lies 8 + 15 in from the right edge and 20 above the foot; the handle for
    // dragging the Space mirrors it at the left edge. A change to the layout of the column's foot
    // has to be followed here.
    host->click({frame.maxX() - 8 - 15, frame.maxY() - 20});
    testsupport::nextFrame(loop);
    // A failed ASSERT returns from this helper only; the calling test goes on with its next
    // statement.
    ASSERT_EQ(host->popups().size(), 1U);
    ui::TestHost& menu = host->popup(0);
    menu.click(menu.frameOfText(item).center());
    // The chosen action and whatever it opens, such as an alert or the icon picker, are looked at
    // by the tests after this frame.
    testsupport::nextFrame(loop);
  }
  // A point in the empty lower part of a column.
  base::Point lowerPart(const std::string& id) {
    // 80 above the bottom is clear of the handle and the menu button, whose centres are 20 above
    // it.
    const base::Rect frame = column(id);
    return {frame.midX(), frame.maxY() - 80};
  }

  // Members are destroyed in reverse order, so the host goes before the controller, the state and
  // the loop that it was given. Keep `host` last.
  base::ManualRunLoop loop;
  std::unique_ptr<sidebar::SidebarState> state = fixture();
  actionsupport::RecordingController controller;
  std::unique_ptr<ui::TestHost> host;
};

TEST_F(SpacesColumnsTest, ShowsOneColumnPerSpaceOfTheCurrentProfileInLayoutOrder) {
  ui::TestHost& view = show();
  EXPECT_LT(column("Home").minX(), column("Work").minX());
  EXPECT_LT(column("Work").minX(), column("Read").minX());
  EXPECT_EQ(column("Home").width(), SpaceColumn::width);
  // "Other" belongs to the profile "chrome-2", which is not the current one, so it gets no column
  // although it stands between two Spaces that do.
  EXPECT_EQ(view.findLabel("Column Other"), nullptr);
  // A divider only above Today tabs.
  const auto dividers = view.findAll([](const ui::Node& n) { return n.accessibilityLabel() == "Today divider"; });
  // "Home" and "Work" have Today tabs; "Read" has only a pinned one, hence two dividers for three
  // columns.
  EXPECT_EQ(dividers.size(), 2U);
}

TEST_F(SpacesColumnsTest, DroppingAHandleOnAColumnMovesThatSpaceToItsPlaceInTheLayout) {
  ui::TestHost& view = show();
  const base::Rect read = column("Read");
  // The centre of the handle at the left of the column's foot: 8 + 15 in from the edge and 20 up.
  const base::Point handle{read.minX() + 8 + 15, read.maxY() - 20};
  view.drag(handle, lowerPart("Home"));
  loop.runPending();
  // "Read" ends at the index of "Home", another profile's Space in between.
  EXPECT_EQ(order(*state), (std::vector<std::string>{"Read", "Home", "Other", "Work"}));
  // The layout and the columns drawn from it have both changed, without a second call of show().
  EXPECT_LT(column("Read").minX(), column("Home").minX());
}

TEST_F(SpacesColumnsTest, DroppedItemsMoveSpacesAndTabsAndIgnoreWhatNamesNothing) {
  // `items` is what was dropped, with "space:" before the id of a Space and a bare id for a tab.
  // `onto` is an index into the whole layout. Where `undoable` is false, undo is simply not tried.
  struct Case {
    std::vector<std::string> items;
    int onto;
    std::vector<std::string> spaces;
    std::vector<std::string> homeToday;
    bool undoable;
  };
  const std::vector<std::string> unchanged{"Home", "Other", "Work", "Read"};
  const std::vector<std::string> homeToday{"T1", "T2", "SPLIT"};
  // A dropped Space ends at the index it was dropped on: "Home" goes from 0 to 3, and the three
  // others each move up by one. A dropped tab goes to the top of Today, whether it comes from
  // another Space (W1), from the same list (T2) or from the pinned tabs (P1).
  const Case cases[] = {
      {{"space:Work"}, 0, {"Work", "Home", "Other", "Read"}, homeToday, false},
      {{"space:Home"}, 3, {"Other", "Work", "Read", "Home"}, homeToday, false},
      {{"space:Home"}, 0, unchanged, homeToday, false},
      {{"space:Nowhere"}, 0, unchanged, homeToday, false},
      {{"W1"}, 0, unchanged, {"W1", "T1", "T2", "SPLIT"}, true},
      {{"T2"}, 0, unchanged, {"T2", "T1", "SPLIT"}, true},
      {{"P1"}, 0, unchanged, {"P1", "T1", "T2", "SPLIT"}, true},
      // A split does not move; an unknown id is no tab.
      {{"SPLIT"}, 2, unchanged, homeToday, false},
      {{"nothing"}, 0, unchanged, homeToday, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh state, so no move carries over into the next. drop() is called
    // directly, without a host.
    auto fresh = fixture();
    sidebar::SidebarState& s = *fresh;
    const sidebar::ArcLayout before = s.layout();
    SpaceColumn::drop(s, c.onto, c.items);
    EXPECT_EQ(order(s), c.spaces) << c.items.front();
    const std::vector<std::string> now = order(s);
    // "Home" may itself have moved, so its index is looked up by id: 1 after "Work" is dropped on
    // it, 3 after it is dropped on the last place.
    const int home = static_cast<int>(std::ranges::find(now, "Home") - now.begin());
    EXPECT_EQ(todayOf(s, home), c.homeToday) << c.items.front();
    if (c.undoable) {
      s.undo();
      // The whole layout is compared, so P1 has to return to the pinned tabs as well as leave
      // Today.
      EXPECT_EQ(s.layout(), before) << c.items.front();
    }
  }
}

TEST_F(SpacesColumnsTest, ATabRowDroppedOnAnotherColumnGoesToTheTopOfItsTodayAndUndoPutsItBack) {
  ui::TestHost& view = show();
  // The same move as in the table of drops, but made with a real drag from the row's text to the
  // column.
  view.drag(view.frameOfText("T2 page").center(), lowerPart("Work"));
  loop.runPending();
  EXPECT_EQ(todayOf(*state, 2), (std::vector<std::string>{"T2", "W1"}));
  EXPECT_EQ(todayOf(*state, 0), (std::vector<std::string>{"T1", "SPLIT"}));
  state->undo();
  // T2 came from the middle of the list, so undo has to restore its position and not just its
  // Space.
  EXPECT_EQ(todayOf(*state, 0), (std::vector<std::string>{"T1", "T2", "SPLIT"}));
  EXPECT_EQ(todayOf(*state, 2), (std::vector<std::string>{"W1"}));
}

TEST_F(SpacesColumnsTest, ThePickerShowsWithTwoProfilesAndSwitchesTheColumns) {
  ui::TestHost& view = show();
  ASSERT_NE(view.findLabel("Profile Job"), nullptr);
  view.click(view.frameOfLabel("Profile Job").center());
  loop.runPending();
  EXPECT_NE(view.findLabel("Column Other"), nullptr);
  EXPECT_EQ(view.findLabel("Column Home"), nullptr);

  // With a single Space and the default profiles there is nothing to switch between. Finding its
  // column shows that the view was drawn, so the missing picker is not just an empty host.
  auto single = viewsupport::stateWith({spaceOf("Only", "Default", {}, {})});
  ui::TestHost one(controller.around(SpacesColumns{single.get()}), {800, 400});
  EXPECT_EQ(one.findLabel("Profile Default"), nullptr);
  EXPECT_NE(one.findLabel("Column Only"), nullptr);
}

TEST_F(SpacesColumnsTest, TheColumnsMenuManagesSpacesAndOpensProfileSettingsForItsState) {
  ui::TestHost& view = show();
  const ui::Node* button = view.findLabel("Space menu");
  ASSERT_TRUE(button && button->handlers() && button->handlers()->pullDownMenu);
  // The menu is built by calling the button's handler, with no popup opened. `menu` has to stay
  // alive through the loop, since find() gives pointers to items.
  const ui::Menu menu = button->handlers()->pullDownMenu();
  for (const ui::MenuItem* item : {menu.find({"Manage Spaces\u2026"}), menu.find({"Set Profile", "Profile Settings\u2026"})}) {
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isActionable()) << item->title;
    item->action();
  }
  // The recorded calls follow the order of the loop above and carry the name of the column's
  // Space.
  EXPECT_EQ(controller.calls, (std::vector<std::string>{"manageSpaces Home", "showProfileSettings Home"}));
}

TEST_F(SpacesColumnsTest, DeletingFromTheColumnsMenuAsksFirstAndArchivesTheTodayTabs) {
  ui::TestHost& view = show();
  chooseFromMenu("Work", "Delete Space");
  // The menu itself has closed by now, so the alert is the only popup.
  ASSERT_EQ(view.popups().size(), 1U);
  EXPECT_EQ(view.popups()[0].kind, ui::Popup::Kind::alert);
  {
    // The block ends this reference together with the alert it names; the second deletion opens a
    // new one.
    ui::TestHost& alert = view.popup(0);
    EXPECT_TRUE(alert.findText("Delete \u201cWork\u201d?"));
    alert.click(alert.frameOfText("Cancel").center());
    testsupport::nextFrame(loop);
  }
  // Cancel leaves all four Spaces, the one of the other profile included.
  EXPECT_EQ(order(*state).size(), 4U);

  chooseFromMenu("Work", "Delete Space");
  ui::TestHost& alert = view.popup(0);
  alert.click(alert.frameOfText("Delete Space").center());
  testsupport::nextFrame(loop);
  EXPECT_EQ(order(*state), (std::vector<std::string>{"Home", "Other", "Read"}));
  ASSERT_FALSE(state->archive().empty());
  // W1 was the only Today tab of "Work", so it is the newest entry in the archive.
  EXPECT_EQ(state->archive().back().tab.id, "W1");
}

TEST_F(SpacesColumnsTest, TheColumnsMenuChangesTheIconOfItsSpaceThroughThePicker) {
  ui::TestHost& view = show();
  chooseFromMenu("Work", "Change Space Icon\u2026");
  ASSERT_EQ(view.popups().size(), 1U);
  EXPECT_EQ(view.popups()[0].kind, ui::Popup::Kind::popover);
  EXPECT_EQ(view.popups()[0].edge, ui::Edge::bottom);
  // "Work" starts without an icon, so one is set while the picker is open; otherwise "Remove icon"
  // would have nothing to change and the check for no icon would pass anyway.
  state->setSpaceIcon(2, "star.fill");
  testsupport::nextFrame(loop);
  ui::TestHost& picker = view.popup(0);
  picker.click(picker.frameOfLabel("Remove icon").center());
  testsupport::nextFrame(loop);
  EXPECT_EQ(state->layout().spaces[2].icon, std::nullopt);
  EXPECT_TRUE(view.popups().empty()) << "a pick closes the picker";
}

// Draws with Pango and writes a picture to look at. The test itself fails only if the file cannot
// be written.
TEST_F(SpacesColumnsTest, LooksRight) {
  ui::PangoTextEngine text;
  ui::TestHost& view = show(&text);
  ASSERT_TRUE(view.writePng(viewsupport::pngPath("library-spaces.png"), ui::Color::rgb255(30, 32, 40)).ok());
}

}  // namespace

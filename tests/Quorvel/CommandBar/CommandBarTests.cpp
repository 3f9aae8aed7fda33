// The command bar in its panel on the in-memory window system: where it
// opens over the page, how it grows with its rows, what it prefills, and how
// it closes (a row, Escape, the keyboard going elsewhere), abandoning a
// pending split each time.

#include <algorithm>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/CommandBar/CommandBar.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/WindowContext.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/FixedTextEngine.hpp"
#include "Quorvel/ActionsSupport.hpp"

using app::CommandBar;
using sidebar::Node;
using sidebar::NodeList;
using OpenIn = sidebar::SidebarState::OpenIn;
using platform::Key;

namespace {

Node tab(std::string id, std::string title, std::string url) {
  return Node{.id = std::move(id), .title = std::move(title), .url = std::move(url)};
}

// One Space with three Today tabs ("garden" selected), or an empty one.
std::shared_ptr<sidebar::SidebarState> sampleState(bool withTabs = true) {
  sidebar::Space home = viewsupport::space("H", "Home");
  if (withTabs) {
    home.today = {tab("garden", "Garden", "https://garden.example/"), tab("sugar", "Sugar", "https://sugar.example/"),
                  tab("notes", "Notes", "https://notes.example/")};
  }
  std::shared_ptr<sidebar::SidebarState> state = viewsupport::stateWith({home});
  if (withTabs) state->setSelectedTab("garden");
  return state;
}

struct Fixture {
  explicit Fixture(std::shared_ptr<sidebar::SidebarState> given = sampleState(),
                   std::vector<platform::Screen> screens = {platform::FakeWindowSystem::defaultScreen()})
      : system(std::move(screens)), state(std::move(given)) {
    state->onActivate = [this](const Node& node) { activated.push_back(node); };
    // The controller's part: a row runs on the state, then the bar closes
    // as Escape closes it.
    context.actions.commandBar = app::CommandBarActions{
        .run =
            [this](sidebar::SidebarState& s, const sidebar::CommandResult& result, app::CommandBarTarget target) {
              s.run(result, target == app::CommandBarTarget::currentTab ? OpenIn::currentTab : OpenIn::newTab);
              bar->finish();
            },
        .dismiss = [this](sidebar::SidebarState&) { bar->finish(); },
    };
    bar = std::make_unique<CommandBar>(context, state, [this] { return area; });
  }

  void settle() {
    for (int turn = 0; turn < 4; ++turn) {
      loop.runPending();
      loop.advance(0);
    }
  }
  void show(OpenIn where) {
    bar->show(where);
    settle();
  }
  void press(Key key, std::string text = {}) {
    system.send(bar->panel()->window(), platform::KeyEvent{.key = key, .text = std::move(text)});
    settle();
  }
  void type(std::string_view text) {
    for (char c : text) press(Key::unknown, std::string(1, c));
  }
  base::Rect frame() const { return bar->panel()->frame(); }

  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context{system, loop, text};
  actionsupport::RecordingController controller{context};
  std::shared_ptr<sidebar::SidebarState> state;
  std::optional<base::Rect> area = base::Rect{0, 0, 1000, 1000};
  std::unique_ptr<CommandBar> bar;
  NodeList activated;
};

// A search that finds the summary out of date mends it with what changed (a
// title, a Space's list), at once, and finds the new title. After a change
// it cannot mend (a Space renamed: a change of the whole layout) it does not
// wait: it reads every tab, so a title changed with it is still found, and
// the loop makes the summary again after. Without a loop the search makes
// it first.
TEST(CommandRows, ASearchAfterAChangeFindsTheNewTitleWithTheSummaryMendedOrMadeAgain) {
  sidebar::Space home = viewsupport::space("H", "Home");
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    home.today.push_back(tab("home" + n, "Note " + n, "https://n" + n + ".example/"));
  }
  home.today.push_back(tab("shed", "Shed", "https://shed.example/"));
  home.today.push_back(tab("barn", "Barn", "https://barn.example/"));
  const sidebar::CommandSearch::Preferences preferences = [](std::string_view) { return std::nullopt; };
  for (const bool withLoop : {true, false}) {
    const auto state = viewsupport::stateWith({home});
    base::ManualRunLoop loop;
    app::CommandRows rows;
    rows.open(*state, withLoop ? &loop : nullptr);
    EXPECT_EQ(rows.summaries(), 1);
    rows.rows("e", *state, preferences);
    EXPECT_EQ(rows.summaries(), 1);
    state->rename("shed", "Eel");
    auto found = rows.rows("e", *state, preferences);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().id(), "tab:shed");
    EXPECT_EQ(rows.summaries(), 1);
    EXPECT_EQ(rows.mends(), 1);

    state->renameSpace(0, "Farm");
    state->rename("barn", "Ebb");
    found = rows.rows("e", *state, preferences);
    EXPECT_TRUE(std::ranges::any_of(found, [](const auto& row) { return row.id() == "tab:barn"; }));
    EXPECT_EQ(rows.summaries(), withLoop ? 1 : 2);
    EXPECT_EQ(rows.mends(), 1);
    loop.advance(1);
    EXPECT_EQ(rows.summaries(), 2);
    rows.close();
  }
}

}  // namespace

TEST(CommandBar, OpensCentredOverThePageAndGrowsDownwardsWithItsRows) {
  struct Case {
    const char* name;
    base::Rect area;
    bool tabs;
    double width;
    double height;  // as the view tells it
  };
  const Case cases[] = {
      {"a page 600 wide, three rows", {0, 0, 600, 1000}, true, 560, 215},
      {"a page 1,000 wide, three rows", {0, 0, 1000, 1000}, true, 670, 215},
      {"a page 1,000 wide, no rows", {0, 0, 1000, 1000}, false, 670, 62},
      {"a page off the origin", {200, 100, 1000, 500}, true, 670, 215},
  };
  for (const Case& c : cases) {
    Fixture f(sampleState(c.tabs));
    f.area = c.area;
    f.bar->show(OpenIn::newTab);
    const double top = c.area.maxY() - 0.18 * c.area.height();
    EXPECT_EQ(f.bar->top(), top) << c.name;
    EXPECT_EQ(f.frame(), (base::Rect{c.area.midX() - c.width / 2, top - 66, c.width, 66})) << c.name;
    EXPECT_TRUE(f.bar->panel()->isVisible()) << c.name;
    EXPECT_TRUE(f.bar->panel()->isKey()) << c.name;
    f.settle();
    EXPECT_EQ(f.frame(), (base::Rect{c.area.midX() - c.width / 2, top - c.height, c.width, c.height})) << c.name;
  }
}

TEST(CommandBar, AnAreaFromZeroToAThousandPutsTheTopEdgeAt820) {
  Fixture f;
  f.bar->show(OpenIn::newTab);
  EXPECT_EQ(f.bar->top(), 820);
  EXPECT_EQ(f.frame().y(), 754);
  EXPECT_EQ(f.frame().height(), 66);
}

TEST(CommandBar, AReopeningWithTheSameNumberOfRowsStillTakesItsHeight) {
  Fixture f;
  f.show(OpenIn::newTab);
  EXPECT_EQ(f.frame().height(), 215);
  f.press(Key::escape);
  EXPECT_FALSE(f.bar->panel()->isVisible());
  f.bar->show(OpenIn::newTab);
  EXPECT_EQ(f.frame().height(), 66);
  f.settle();
  EXPECT_EQ(f.frame(), (base::Rect{165, 820 - 215, 670, 215}));
}

TEST(CommandBar, WithoutAnAreaItStandsInTheMainScreenAndWithoutScreensItStaysHidden) {
  Fixture f;
  f.area.reset();
  f.bar->show(OpenIn::newTab);
  const base::Rect visible = f.system.screens().front().visibleFrame;
  EXPECT_EQ(f.bar->top(), visible.maxY() - 0.18 * visible.height());
  EXPECT_EQ(f.frame().width(), 670);
  EXPECT_TRUE(f.bar->panel()->isVisible());

  Fixture none(sampleState(), {});
  none.area.reset();
  none.bar->show(OpenIn::newTab);
  ASSERT_NE(none.bar->panel(), nullptr);  // made, not shown
  EXPECT_FALSE(none.bar->panel()->isVisible());
}

TEST(CommandBar, ForTheCurrentTabItPrefillsTheReportedAddressAllSelectedSoTypingReplacesIt) {
  struct Case {
    const char* name;
    OpenIn where;
    std::optional<std::string> reported;
    std::string prefilled;
  };
  const Case cases[] = {
      {"the address the browser reported", OpenIn::currentTab, "https://garden.example/reported",
       "https://garden.example/reported"},
      {"the tab's own address when none was reported", OpenIn::currentTab, std::nullopt, "https://garden.example/"},
      {"nothing for a new tab", OpenIn::newTab, "https://garden.example/reported", ""},
  };
  for (const Case& c : cases) {
    Fixture f;
    if (c.reported) {
      f.state->data().setLive({"garden"});
      f.state->editLiveInfo([&](auto& info) { info["garden"].url = c.reported; });
    }
    f.show(c.where);
    EXPECT_EQ(f.bar->model().text(), c.prefilled) << c.name;
    f.type("x");
    EXPECT_EQ(f.bar->model().text(), "x") << c.name;
  }
}

TEST(CommandBar, EveryOpeningSelectsTheWholeTextAgain) {
  Fixture f;
  f.show(OpenIn::currentTab);
  f.press(Key::right);  // the caret at the end, nothing selected
  f.press(Key::escape);
  f.show(OpenIn::currentTab);
  f.type("y");
  EXPECT_EQ(f.bar->model().text(), "y");
}

TEST(CommandBar, EscapeAndTheKeyboardGoingElsewhereCloseTheBarAndAbandonThePendingSplit) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> close;
  };
  const Case cases[] = {
      {"Escape", [](Fixture& f) { f.press(Key::escape); }},
      {"another program in front",
       [](Fixture& f) { f.system.setFrontApplication(platform::Application{.pid = 4242, .identity = "other"}); }},
      {"a click into another of our windows",
       [](Fixture& f) {
         app::WindowHost other(f.context, platform::WindowOptions{}, ui::View());
         other.window().orderFront();
         other.window().makeKey();
       }},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.state->setSplitAnchor("garden");
    f.show(OpenIn::newTab);
    c.close(f);
    f.settle();
    EXPECT_FALSE(f.bar->panel()->isVisible()) << c.name;
    EXPECT_EQ(f.state->splitAnchor(), std::nullopt) << c.name;
    // The tab chosen at the next opening is not put into a split.
    f.show(OpenIn::newTab);
    f.press(Key::down);
    f.press(Key::returnKey);
    ASSERT_FALSE(f.activated.empty()) << c.name;
    EXPECT_EQ(f.activated.back().id, "sugar") << c.name;
    EXPECT_EQ(f.state->splitPeers("sugar"), std::nullopt) << c.name;
  }
}

TEST(CommandBar, ATabChosenWhileASplitIsPendingJoinsTheAnchorsSplit) {
  Fixture f;
  f.state->setSplitAnchor("garden");
  f.show(OpenIn::newTab);
  f.press(Key::down);
  f.press(Key::returnKey);
  EXPECT_FALSE(f.bar->panel()->isVisible());
  ASSERT_TRUE(f.state->splitPeers("sugar").has_value());
  EXPECT_EQ(f.state->splitPeers("sugar")->size(), 2u);
  EXPECT_EQ(f.state->splitAnchor(), std::nullopt);
}

TEST(CommandBar, ClosingByKeyOrByARowGivesTheKeyboardBackToTheWindowThatHadIt) {
  for (Key closing : {Key::escape, Key::returnKey}) {
    Fixture f;
    app::WindowHost sidebar(f.context, platform::WindowOptions{}, ui::View());
    sidebar.window().orderFront();
    sidebar.window().makeKey();
    f.show(OpenIn::newTab);
    EXPECT_TRUE(f.bar->panel()->isKey());
    f.press(closing);
    EXPECT_FALSE(f.bar->panel()->isVisible());
    EXPECT_TRUE(sidebar.window().isKey());
  }
}

TEST(CommandBar, KeysTypedTheMomentItOpensReachTheField) {
  Fixture f;
  f.bar->show(OpenIn::currentTab);  // no turn of the loop before the keys
  f.type("re");
  EXPECT_EQ(f.bar->model().text(), "re");
}

TEST(CommandBar, OpenedFromASidebarItGivesTheKeyboardToThatSidebarEvenWhenItWasNotKeyYet) {
  Fixture f;
  app::WindowHost sidebar(f.context, platform::WindowOptions{}, ui::View());
  sidebar.window().orderFront();  // shown, not key (its click is still on its way)
  f.bar->show(OpenIn::newTab, &sidebar.window());
  f.settle();
  f.press(Key::escape);
  EXPECT_TRUE(sidebar.window().isKey());
}

// While the bar is open its searches share a summary of the tabs, made as
// it opens, so that the first keystroke finds it; after a change of a title
// it is mended by the next search that reads text, or on the loop a few
// frames later when none does. A title changed meanwhile is found by the
// next search (a stale summary would pass over it), and closing the bar
// frees the summary.
TEST(CommandBar, ATitleChangedWhileTheBarIsOpenIsFoundAndClosingFreesWhatTheSearchKept) {
  sidebar::Space home = viewsupport::space("H", "Home");
  sidebar::Space work = viewsupport::space("W", "Work");
  // Titles that only contain "e" fill the ranks that a beginning beats, in
  // both Spaces, so later titles are judged by their beginnings alone.
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    home.today.push_back(tab("home" + n, "Note " + n, "https://n" + n + ".example/"));
    work.today.push_back(tab("work" + n, "Note " + n, "https://w" + n + ".example/"));
  }
  home.today.push_back(tab("shed", "Shed", "https://shed.example/"));
  Fixture f(viewsupport::stateWith({home, work}));
  EXPECT_EQ(f.bar->rows().summaryBytes(), 0u);  // nothing kept while the bar is shut
  f.show(OpenIn::newTab);
  EXPECT_EQ(f.bar->rows().summaries(), 1);  // for the first keystroke
  EXPECT_GT(f.bar->rows().summaryBytes(), 0u);
  f.state->rename("home9", "Notes 9");
  f.loop.advance(0.1);
  EXPECT_EQ(f.bar->rows().mends(), 1);  // mended after a change
  f.type("e");
  EXPECT_EQ(f.bar->rows().mends(), 1);
  f.state->rename("shed", "Eel");
  f.settle();
  f.loop.advance(0.1);
  EXPECT_EQ(f.bar->rows().mends(), 2);
  EXPECT_EQ(f.bar->rows().summaries(), 1);
  f.press(Key::returnKey);  // the first row: a title that begins with the text
  ASSERT_EQ(f.activated.size(), 1u);
  EXPECT_EQ(f.activated.front().id, "shed");
  EXPECT_FALSE(f.bar->panel()->isVisible());
  EXPECT_EQ(f.bar->rows().summaryBytes(), 0u);
  f.loop.advance(1);
  EXPECT_EQ(f.bar->rows().summaries(), 1);  // nothing made once the bar is shut
  EXPECT_EQ(f.bar->rows().mends(), 2);
}

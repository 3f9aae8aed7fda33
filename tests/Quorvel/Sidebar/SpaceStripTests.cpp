// The Space strip of the sidebar's bottom bar: slots and overflow, icons and
// dots, colours, clicks, its context menu, drops, and keeping the current
// Space's item in the middle while it scrolls.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Defaults.hpp"
#include "Base/RunLoop.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/SpaceStrip.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Animation.hpp"
#include "UI/Handlers.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ActionsSupport.hpp"

using app::SpaceStrip;
using base::Point;
using base::Rect;
using sidebar::Node;

namespace {

std::string spaceId(int i) { return "S" + std::to_string(i); }

// `count` Spaces of the default profile, S0 ... (each with the icon "star"
// and a tab "t<i>" in Today), then a Space "E" of another profile; the one
// at `current` is current.
std::unique_ptr<sidebar::SidebarState> stateWith(int count, int current = 0) {
  std::vector<sidebar::Space> spaces;
  for (int i = 0; i < count; ++i) {
    sidebar::Space s = viewsupport::space(spaceId(i), "Space " + std::to_string(i));
    s.icon = "star";
    s.today = {Node{"t" + std::to_string(i), Node::Kind::tab, "Tab", "https://example.org/", {}}};
    spaces.push_back(std::move(s));
  }
  sidebar::Space other = viewsupport::space("E", "Elsewhere", "Other");
  other.today = {Node{"e1", Node::Kind::tab, "Tab", "https://example.org/", {}}};
  spaces.push_back(std::move(other));
  auto state = viewsupport::stateWith(std::move(spaces));
  state->setSpaceIndex(current);
  return state;
}

// The strip at the top of a window `width` wide, with a draggable tab row
// below it (the row of tab "t0").
struct Strip {
  explicit Strip(int count, double width = 200, int current = 0) : state(stateWith(count, current)) {
    sidebar::SidebarState* s = state.get();
    const SpaceStrip strip{
        s, theme, {[this] { return confirmDelete; }, [this](std::optional<int> v) { confirmDelete = v; }},
        {[this] { return pickIcon; }, [this](std::optional<int> v) { pickIcon = v; }}};
    host = std::make_unique<ui::TestHost>(
        controller.around(
            ui::VStack(0, {ui::View(strip), viewsupport::draggableRow(s, "t0", ui::Color::gray(0.5)), ui::Spacer()})),
        base::Size{width, 100}, ui::TestHost::Options{.loop = &loop});
    settle();
  }

  // Lays out, redraws what that changed, lets the reveal run and its
  // animation end.
  void settle() {
    host->root();
    loop.runPending();
    loop.advance(0.5);
    loop.runPending();
  }
  // How far the strip's content is scrolled.
  double offset() {
    const ui::Node* scroll = host->findAll([](const ui::Node& n) { return n.kind() == "scroll"; }).front();
    return -scroll->children().front()->frame().x();
  }
  // What the items draw: "symbol" for icons, "shape" for dots.
  std::vector<const ui::Node*> drawn(std::string_view kind) {
    std::vector<const ui::Node*> out;
    std::function<void(const ui::Node&)> walk = [&](const ui::Node& n) {
      if (n.kind() == kind) out.push_back(&n);
      for (const ui::NodePtr& child : n.children()) walk(*child);
    };
    for (const ui::Node* item : host->findAll([](const ui::Node& n) { return n.explicitId().starts_with("S"); })) {
      walk(*item);
    }
    return out;
  }
  // Hands the ids straight to the drop handler of the Space's item.
  bool drop(const std::string& id, std::vector<std::string> ids) {
    const Rect item = host->frameOfId(id);
    for (const ui::Node* n : host->findAll([](const ui::Node& n) { return n.handlers() && n.handlers()->drop; })) {
      if (n->frame() == item) return n->handlers()->drop->perform({{5, 5}, std::move(ids)});
    }
    ADD_FAILURE() << "no drop target for " << id;
    return false;
  }
  std::vector<std::string> today(int index) const {
    std::vector<std::string> out;
    for (const Node& n : state->spaceAt(index)->today) out.push_back(n.id);
    return out;
  }

  app::Theme theme = app::Theme::light();
  base::ManualRunLoop loop;
  actionsupport::RecordingController controller;
  std::unique_ptr<sidebar::SidebarState> state;
  std::optional<int> confirmDelete;
  std::optional<int> pickIcon;
  std::unique_ptr<ui::TestHost> host;
};

TEST(SpaceStrip, DividesItsWidthIntoWholeSlotsShowingIconsFrom26PointsAndScrollsWhenTheyOverflow) {
  struct Case {
    int count;
    double width;
    double slot;
    bool icons;
    bool overflow;
  };
  const std::vector<Case> cases = {
      {1, 200, 34, true, false},    // as wide as it may be, centred
      {10, 200, 20, false, false},  // 200 exactly: no overflow
      {7, 182, 26, true, false},    // the icon threshold is inclusive
      {20, 200, 14, false, true},   // 10 raised to 14: 280 > 200
      {0, 200, 34, false, false},   // nothing to show
      // The strip's width in the sidebar's bottom bar.
      {5, 169, 33, true, false},
      {6, 169, 28, true, false},
      {7, 169, 24, false, false},
      {12, 169, 14, false, false},  // 168 still fits
      {13, 169, 14, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " Spaces in " << c.width);
    EXPECT_EQ(SpaceStrip::slotWidth(c.count, c.width), c.slot);
    EXPECT_EQ(SpaceStrip::overflows(c.count, c.width), c.overflow);

    Strip s(c.count, c.width, c.count == 0 ? 99 : 0);  // none: no current Space either
    double left = 0;
    for (int i = 0; i < c.count; ++i) {
      const Rect item = s.host->frameOfId(spaceId(i));
      EXPECT_EQ(item.width(), c.slot) << i;
      EXPECT_EQ(item.height(), SpaceStrip::height) << i;
      if (i == 0) left = item.minX();
      EXPECT_EQ(item.minX(), left + i * c.slot) << "no spacing between items";
    }
    if (!c.overflow && c.count > 0) {
      EXPECT_EQ(left, std::round((c.width - c.count * c.slot) / 2)) << "the items stand in the middle";
    }
    EXPECT_EQ(s.drawn("symbol").size(), c.icons ? static_cast<std::size_t>(c.count) : 0u);
    EXPECT_EQ(s.drawn("shape").size(), c.icons ? 0u : static_cast<std::size_t>(c.count));
    EXPECT_EQ(s.host->scroll({c.width / 2, 17}, -30, 0), c.overflow) << "scrolls only when it overflows";
    EXPECT_EQ(SpaceStrip::fadeMask(c.overflow).stops.front().color.alpha, c.overflow ? 0 : 1);
  }
}

TEST(SpaceStrip, FadesOutOverTheFirstAndLast8PercentOnlyWhenItOverflows) {
  const ui::LinearGradient fading = SpaceStrip::fadeMask(true);
  ASSERT_EQ(fading.stops.size(), 4u);
  EXPECT_EQ(fading.start, ui::UnitPoint::leading());
  EXPECT_EQ(fading.end, ui::UnitPoint::trailing());
  const std::vector<std::pair<double, double>> expected = {{0, 0}, {0.08, 1}, {0.92, 1}, {1, 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(fading.stops[i].location, expected[i].first) << i;
    EXPECT_EQ(fading.stops[i].color.alpha, expected[i].second) << i;
  }
  for (const ui::GradientStop& stop : SpaceStrip::fadeMask(false).stops) EXPECT_EQ(stop.color.alpha, 1);
}

TEST(SpaceStrip, DrawsTheCurrentSpaceInTheTextColourAndTheOthersMutedWithALargerDotForTheCurrentOne) {
  Strip s(10, 200, 3);
  const ui::Color background = s.theme.bottom;
  const ui::Bitmap image = s.host->render(background);
  const ui::Color muted = viewsupport::composite(s.theme.muted, SpaceStrip::otherOpacity,
                                                 background);
  for (int i = 0; i < 10; ++i) {
    const Rect item = s.host->frameOfId(spaceId(i));
    const ui::Color expected = i == 3 ? s.theme.text : muted;
    EXPECT_COLOR_NEAR(image.pixel(static_cast<int>(item.midX()), static_cast<int>(item.midY())), expected,
                      spaceId(i));
  }
  std::vector<double> dots;
  for (const ui::Node* n : s.drawn("shape")) dots.push_back(n->frame().width());
  ASSERT_EQ(dots.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(dots[static_cast<std::size_t>(i)], i == 3 ? 7 : 5) << i;
}

TEST(SpaceStrip, AClickSelectsTheSpaceAndTheTooltipIsItsTitle) {
  Strip s(5, 169);
  s.host->click(s.host->frameOfId("S3").center());
  s.settle();
  EXPECT_EQ(s.state->spaceIndex(), 3);
  // The whole slot takes the click, not only the icon.
  const Rect item = s.host->frameOfId("S1");
  s.host->click({item.minX() + 1, item.minY() + 1});
  s.settle();
  EXPECT_EQ(s.state->spaceIndex(), 1);
  EXPECT_EQ(s.host->findId("S4")->help(), "Space 4");
}

TEST(SpaceStrip, ARightClickOpensTheSpaceMenuOfThatSpace) {
  Strip s(3);
  s.host->rightClick(s.host->frameOfId("S2").center());
  s.loop.runPending();
  ASSERT_EQ(s.host->popups().size(), 1u);
  ui::TestHost& menu = s.host->popup(0);
  EXPECT_NE(menu.findText("Export \"Space 2\" into Folder"), nullptr);
  menu.click(menu.frameOfText("Delete Space").center());
  s.loop.runPending();
  EXPECT_EQ(s.confirmDelete, 2);
  EXPECT_EQ(s.state->spaceIndex(), 0);

  // The window's actions reach the menu through the strip.
  s.host->rightClick(s.host->frameOfId("S1").center());
  s.loop.runPending();
  ui::TestHost& again = s.host->popup(0);
  again.click(again.frameOfText("Manage Spaces\u2026").center());
  s.loop.runPending();
  EXPECT_EQ(s.controller.calls, std::vector<std::string>{"manageSpaces Space 0"});
}

TEST(SpaceStrip, IdsDroppedOnAnItemGoToTheTopOfItsTodayAsOneUndoStep) {
  struct Case {
    const char* what;
    std::vector<std::string> ids;
    std::vector<std::string> today;  // Space 1's Today list after the drop
    bool recorded;
  };
  const std::vector<Case> cases = {
      {"several tabs, in the order received", {"t0", "t2"}, {"t2", "t0", "t1"}, true},
      {"one of them names nothing", {"t0", "nothing"}, {"t0", "t1"}, true},
      {"all name nothing", {"nothing", "gone"}, {"t1"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Strip s(3);
    EXPECT_TRUE(s.drop("S1", c.ids)) << "a drop is always taken";
    s.settle();
    EXPECT_EQ(s.today(1), c.today);
    EXPECT_EQ(s.state->data().layoutUndo().size(), c.recorded ? 1u : 0u);
    s.state->undo();
    EXPECT_EQ(s.today(0), std::vector<std::string>{"t0"});
    EXPECT_EQ(s.today(1), std::vector<std::string>{"t1"});
    EXPECT_EQ(s.today(2), std::vector<std::string>{"t2"});
  }
}

TEST(SpaceStrip, ATabDraggedFromARowOntoAnItemMovesThere) {
  Strip s(3);
  const Rect row = s.host->frameOfId("t0");
  s.host->drag(row.center(), s.host->frameOfId("S2").center());
  s.settle();
  EXPECT_EQ(s.today(2), (std::vector<std::string>{"t0", "t2"}));
  EXPECT_TRUE(s.today(0).empty());
  EXPECT_EQ(s.state->dragging(), std::nullopt);
}

TEST(SpaceStrip, KeepsTheCurrentSpacesItemInTheMiddleAfterAChangeOfSpaceOrOfTheNumberOfSpaces) {
  Strip s(20, 200);
  EXPECT_EQ(s.offset(), 0);  // S0 is current: centring it is held at the start

  // A change of Space: on the next turn an ease-out scroll of 0.2 s begins.
  s.state->selectSpaceAt(10);
  s.host->root();
  s.loop.runPending();
  const double target = 10 * 14 + 7 - 100;
  s.loop.advance(0.1);
  EXPECT_GT(s.offset(), 0);
  EXPECT_LT(s.offset(), target);
  s.loop.advance(0.05);
  EXPECT_LT(s.offset(), target) << "still moving after 0.15 s";
  s.loop.advance(0.1);
  EXPECT_EQ(s.offset(), target);
  EXPECT_EQ(s.host->frameOfId("S10").midX(), 100);

  // Scrolled away by hand, then a Space is added at the end: back to S10.
  s.host->scroll({100, 17}, -20, 0);
  s.loop.runPending();
  EXPECT_EQ(s.offset(), target + 20);
  sidebar::ArcLayout layout = s.state->layout();
  layout.spaces.push_back(viewsupport::space("S20", "Space 20"));
  s.state->setLayout(layout);
  s.settle();
  EXPECT_EQ(s.host->frameOfId("S10").midX(), 100);

  // A Space of the current profile taken away moves the current item along.
  layout = s.state->layout();
  layout.spaces.erase(layout.spaces.begin());
  s.state->setLayout(layout);
  s.state->setSpaceIndex(9);  // S10 is now at index 9
  s.settle();
  EXPECT_EQ(s.host->frameOfId("S10").midX(), 100);
}

TEST(SpaceStrip, ShowsOnlyTheCurrentProfilesSpaces) {
  Strip s(3);
  EXPECT_EQ(s.host->findId("E"), nullptr);
  EXPECT_NE(s.host->findId("S2"), nullptr);

  s.state->selectSpaceAt(3);  // the other profile's Space
  s.settle();
  EXPECT_NE(s.host->findId("E"), nullptr);
  EXPECT_EQ(s.host->findId("S0"), nullptr);
  EXPECT_EQ(s.host->frameOfId("E").width(), 34);

  s.state->setSpaceIndex(9);  // no current Space: the default profile's Spaces
  s.settle();
  EXPECT_EQ(s.host->findId("E"), nullptr);
  EXPECT_NE(s.host->findId("S0"), nullptr);
}

TEST(SpaceStrip, DrawsAnOverflowingStripFadedAtBothEnds) {
  // Twenty Spaces in the sidebar's 169 points: 14-point slots, S10 current
  // and centred, so S4 and S16 stand at the very ends.
  Strip s(20, SpaceStrip::initialWidth, 10);
  const ui::Color background = ui::Color::white();
  ASSERT_TRUE(s.host->writePng(viewsupport::pngPath("space-strip-overflow.png"), background).ok());
  const ui::Bitmap image = s.host->render(background);
  auto at = [&](Point p) { return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y)); };
  const double middle = SpaceStrip::initialWidth / 2;
  ASSERT_EQ(s.host->frameOfId("S10").midX(), middle);
  ASSERT_EQ(s.host->frameOfId("S4").midX(), 0.5);
  ASSERT_EQ(s.host->frameOfId("S16").midX(), SpaceStrip::initialWidth - 0.5);
  const ui::Color muted = viewsupport::composite(s.theme.muted, SpaceStrip::otherOpacity,
                                                 background);
  // A muted dot under the mask, `distance` points (a pixel's centre) from
  // the strip's end, where the mask rises from clear to opaque over 8 %.
  auto faded = [&](double distance) {
    const double mask = distance / (SpaceStrip::fadeLength * SpaceStrip::initialWidth);
    return viewsupport::composite(s.theme.muted, SpaceStrip::otherOpacity * mask, background);
  };
  struct Point_ {
    const char* what;
    Point at;
    ui::Color expected;
  };
  const std::vector<Point_> points = {
      {"the current Space's dot, in the middle", {middle, 17}, s.theme.text},
      {"its neighbour", {middle - 14, 17}, muted},
      {"S5, just inside the opaque part", {14.5, 17}, muted},
      {"S15, just inside the opaque part", {154.5, 17}, muted},
      {"above the dots", {middle, 4}, background},
      {"S4's dot, faded out at the leading end", {1, 17}, faded(1.5)},
      {"S16's dot, faded out at the trailing end", {168, 17}, faded(0.5)},
  };
  for (const Point_& p : points) EXPECT_COLOR_NEAR(at(p.at), p.expected, p.what);
}

}  // namespace

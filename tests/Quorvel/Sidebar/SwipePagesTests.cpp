// The pager of Space pages during a swipe: where the current page, its
// neighbour and the edge pages stand, the tint of the neighbour's colours,
// which page takes the pointer, and that a page keeps its view state when it
// turns from neighbour into current.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/SwipePages.hpp"
#include "Quorvel/Sidebar/SwipeTint.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "UI/TestHost.hpp"

using base::Point;
using ui::Color;

namespace {

// Two Spaces of the default profile, the second dark, and one of another
// profile after them.
std::unique_ptr<sidebar::SidebarState> pagerState() {
  sidebar::Space night = viewsupport::space("B", "Night");
  night.color = sidebar::RGB{0.2, 0.25, 0.4};
  night.dark = true;
  return viewsupport::stateWith({viewsupport::space("A", "Day"), night, viewsupport::space("W", "Work", "Work")});
}

const Color pageColors[] = {Color::rgb(1, 0, 0), Color::rgb(0, 0, 1), Color::rgb(0, 1, 0)};

// A page that fills what it is offered, shows its Space's title, notes its
// clicks, and labels itself with the number of the page instance its view
// state was first made for.
struct Page {
  std::string title;
  Color color;
  int* made;
  std::vector<std::string>* taps;
  ui::View body(ui::Ctx& ctx) const {
    const ui::State<int> serial = ctx.state<int>("serial", *made + 1);
    if (serial.get() > *made) *made = serial.get();
    return ui::View(color)
        .overlay(ui::Text(title))
        .contentShape(ui::Shape::rectangle())
        .onTap([taps = taps, title = title] { taps->push_back(title); })
        .accessibilityLabel(title + " #" + std::to_string(serial.get()))
        .id("page " + title);
  }
};

struct Pager {
  Pager() : state(pagerState()) {
    sidebar::SidebarState* s = state.get();
    auto build = [s, this](int index) {
      return ui::View(Page{s->spaceAt(index)->title, pageColors[index], &made, &taps});
    };
    host = std::make_unique<ui::TestHost>(app::SwipePages{s, build}, base::Size{257, 400});
    tint = std::make_unique<ui::TestHost>(app::SwipeTint{s}, base::Size{257, 400});
  }

  void show(int current, double offset, bool leaving = false) {
    state->setSpaceIndex(current);
    state->setSwipeOffset(offset);
    state->setSwipeLeaving(leaving);
  }
  std::optional<double> pageX(const std::string& title) {
    const ui::Node* page = host->findId("page " + title);
    if (!page) return std::nullopt;
    return page->frame().minX();
  }
  // The opacity the tint is drawn with; none when it draws nothing.
  std::optional<double> tintOpacity() {
    const auto found = tint->findAll([](const ui::Node& n) { return n.kind() == "opacity"; });
    if (found.empty()) return std::nullopt;
    return found.front()->opacity();
  }
  Color pixel(Point p) { return host->render().pixel(static_cast<int>(p.x), static_cast<int>(p.y)); }

  std::unique_ptr<sidebar::SidebarState> state;
  int made = 0;
  std::vector<std::string> taps;
  std::unique_ptr<ui::TestHost> host;
  std::unique_ptr<ui::TestHost> tint;
};

}  // namespace

TEST(SwipePages, PagesEdgePagesAndTintFollowTheSwipe) {
  const double darkTint = 0.8 * 100 / 257;
  const double lightTint = 0.88 * 100 / 257;
  struct Case {
    const char* what;
    int current;
    double offset;
    std::vector<std::pair<std::string, double>> pages;  // title, left edge
    std::optional<std::pair<std::string, double>> edge;  // text, left edge of the page
    std::optional<double> tint;
  } cases[] = {
      {"no swipe", 0, 0, {{"Day", 0}}, std::nullopt, std::nullopt},
      {"towards a dark next Space", 0, -100, {{"Day", -100}, {"Night", 157}}, std::nullopt, darkTint},
      {"towards a light previous Space", 1, 100, {{"Night", 100}, {"Day", -157}}, std::nullopt, lightTint},
      // The Space after "Night" belongs to another profile: the edge comes in.
      {"past the last Space", 1, -100, {{"Night", -100}}, std::pair<std::string, double>{"New Space", 157},
       std::nullopt},
      {"a whole page before the first Space", 0, 257, {{"Day", 257}}, std::pair<std::string, double>{"Library", 0},
       std::nullopt},
      {"a current index naming no Space", 7, 0, {}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Pager p;
    p.show(c.current, c.offset);
    for (const std::string title : {"Day", "Night", "Work"}) {
      std::optional<double> expected;
      for (const auto& [shown, x] : c.pages) {
        if (shown == title) expected = x;
      }
      EXPECT_EQ(p.pageX(title), expected) << c.what << ": " << title;
    }
    for (const char* text : {"New Space", "Library"}) {
      const ui::Node* found = p.host->findText(text);
      if (c.edge && c.edge->first == text) {
        ASSERT_NE(found, nullptr) << c.what;
        // The edge page's content is centred on its 257 points.
        EXPECT_NEAR(found->frame().midX(), c.edge->second + 257 / 2.0, 1) << c.what;
      } else {
        EXPECT_EQ(found, nullptr) << c.what << ": " << text;
      }
    }
    const std::optional<double> tint = p.tintOpacity();
    ASSERT_EQ(tint.has_value(), c.tint.has_value()) << c.what;
    if (tint) {
      EXPECT_NEAR(*tint, *c.tint, 1e-9) << c.what;
    }
  }
}

TEST(SwipePages, APagerWithoutPagesStillTakesItsRoom) {
  Pager p;
  p.show(7, 0);
  const auto clips = p.host->findAll([](const ui::Node& n) { return n.kind() == "clip"; });
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips.front()->frame(), (base::Rect{0, 0, 257, 400}));
}

TEST(SwipePages, TheTintPaintsTheNeighboursGradient) {
  Pager p;
  p.show(0, -100);
  const app::Theme night = app::Theme::of(p.state->spaceAt(1));
  const ui::Bitmap image = p.tint->render(Color::white());
  const double f = 0.8 * 100 / 257;
  EXPECT_COLOR_NEAR(image.pixel(128, 0), viewsupport::composite(night.top, f, Color::white()), "top edge");
  EXPECT_COLOR_NEAR(image.pixel(128, 399), viewsupport::composite(night.bottom, f, Color::white()), "bottom edge");
}

TEST(SwipePages, OnlyTheCurrentVisiblePageTakesThePointer) {
  struct Case {
    const char* what;
    int current;
    double offset;
    bool leaving;
    Point at;
    std::vector<std::string> taps;
    Color shown;  // the colour there
  } cases[] = {
      {"the current page", 0, -100, false, {20, 300}, {"Day"}, pageColors[0]},
      {"the next page coming in", 0, -100, false, {200, 300}, {}, pageColors[1]},
      {"the next page covering the sidebar", 0, -257, false, {128, 300}, {}, pageColors[1]},
      {"the current page while the swipe leaves it", 0, -100, true, {20, 300}, {}, Color::white()},
      {"the edge page", 1, -100, false, {200, 300}, {}, Color::white()},
  };
  for (const Case& c : cases) {
    Pager p;
    p.show(c.current, c.offset, c.leaving);
    p.host->click(c.at);
    EXPECT_EQ(p.taps, c.taps) << c.what;
    EXPECT_COLOR_NEAR(p.pixel(c.at), c.shown, c.what);
  }
}

TEST(SwipePages, ANeighbourKeepsItsViewStateWhenItBecomesCurrent) {
  Pager p;
  p.show(0, -100);
  const ui::Node* night = p.host->findId("page Night");
  ASSERT_NE(night, nullptr);
  const std::string label = night->accessibilityLabel();
  const std::string dayLabel = p.host->findId("page Day")->accessibilityLabel();

  // The swipe commits: the neighbour becomes current, then the offset goes.
  p.show(1, -257, true);
  p.show(1, 0, false);
  ASSERT_NE(p.host->findId("page Night"), nullptr);
  EXPECT_EQ(p.host->findId("page Night")->accessibilityLabel(), label);
  EXPECT_EQ(p.host->findId("page Day"), nullptr);

  // Swiping back shows "Day" again as a page made afresh.
  p.show(1, 100);
  ASSERT_NE(p.host->findId("page Day"), nullptr);
  EXPECT_NE(p.host->findId("page Day")->accessibilityLabel(), dayLabel);
}

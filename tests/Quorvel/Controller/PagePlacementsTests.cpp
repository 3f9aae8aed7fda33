// Our placements of browser pages and their echoes: which reports the window
// model takes as where our own placement came to rest (so the sidebar does
// not follow them), and how a split pane the user moved moves its whole
// arrangement. Each report is followed by the window model's own reading of
// it, as the browser events do. Time is virtual.

#include "Quorvel/Controller/PagePlacements.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Base/Clock.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace {

using app::PagePlacements;
using base::Rect;
using sidebar::SidebarWindows;

class PagePlacementsTest : public ::testing::Test {
 protected:
  PagePlacementsTest() {
    const SidebarWindows::Change opened = model.open("Default", area);
    id = opened.as<SidebarWindows::Change::Opened>()->id;
    model.show("T1", id);
  }

  // The browser reports where the page stands; whether the window model
  // took it as a move of the user's (its window follows).
  bool report(const std::string& key, const Rect& frame) {
    placements.reported(key, frame);
    return model.pageFrame(key, frame, clock.monotonic()).has_value();
  }

  const Rect area{261, 0, 1179, 875};
  base::ManualClock clock;
  SidebarWindows model;
  SidebarWindows::WindowID id = 0;
  PagePlacements placements{model, clock};
};

TEST_F(PagePlacementsTest, AReportNearARecentPlacementIsItsEcho) {
  const Rect placed{300, 40, 1000, 800};
  struct Case {
    const char* what;
    double after;  // seconds after the placement
    Rect reported;
    bool followed;
  };
  const std::vector<Case> cases{
      {"exactly where it was put", 0.1, placed, false},
      {"moved by its frame, as a window manager does", 0.5, Rect(299, 35, 1002, 805), false},
      {"at the slack on every side", 1.0,
       Rect(placed.x() + PagePlacements::echoSlack, placed.y() - PagePlacements::echoSlack,
            placed.width() + PagePlacements::echoSlack, placed.height() - PagePlacements::echoSlack),
       false},
      {"just beyond the slack", 0.5, Rect(placed.x() + PagePlacements::echoSlack + 1, 40, 1000, 800), true},
      {"near but resized by far more", 0.5, Rect(300, 40, 700, 800), true},
      {"near but after the echo time", PagePlacements::echoTime + 0.1, Rect(299, 35, 1002, 805), true},
  };
  for (const Case& c : cases) {
    base::ManualClock time;
    SidebarWindows windows;
    windows.show("T1", windows.open("Default", area).as<SidebarWindows::Change::Opened>()->id);
    PagePlacements own(windows, time);
    own.placed("T1", placed);
    time.advance(c.after);
    own.reported("T1", c.reported);
    EXPECT_EQ(windows.pageFrame("T1", c.reported, time.monotonic()).has_value(), c.followed) << c.what;
  }
}

TEST_F(PagePlacementsTest, APlacementForgottenOrExpiredEchoesNoMore) {
  const Rect placed{300, 40, 1000, 800};
  const Rect rested{299, 35, 1002, 805};
  placements.placed("T1", placed);
  placements.forget("T1");
  EXPECT_TRUE(report("T1", rested)) << "the page closed: nothing of ours is on the way";

  placements.placed("T1", placed);
  clock.advance(PagePlacements::echoTime + 0.1);
  EXPECT_TRUE(report("T1", Rect(310, 40, 1000, 800))) << "too late to be the echo";
  // The expired placement is gone: a report near it later is the user's too.
  EXPECT_TRUE(report("T1", rested));
}

// A browser that connects has all its pages placed at once, thousands of
// them within the echo time: each placement costs about the same however
// many are waiting (the clock is read once for each, not once for every
// waiting one), and those that expired are still forgotten as more come.
TEST_F(PagePlacementsTest, PlacingThousandsOfPagesAtOnceCostsTheSameForEachAndExpiredOnesAreForgotten) {
  struct CountingClock final : base::Clock {
    base::ManualClock inner;
    mutable long reads = 0;
    double monotonic() const override {
      ++reads;
      return inner.monotonic();
    }
    base::Date now() const override { return inner.now(); }
  } counting;
  PagePlacements many{model, counting};
  constexpr int pages = 5000;
  for (int i = 0; i < pages; ++i) many.placed("first-" + std::to_string(i), Rect(300, 40, 1000, 800));
  EXPECT_LE(counting.reads, 2L * pages);
  EXPECT_EQ(many.waiting(), static_cast<std::size_t>(pages)) << "all recent: none forgotten";

  counting.inner.advance(PagePlacements::echoTime + 0.1);
  for (int i = 0; i < pages; ++i) many.placed("second-" + std::to_string(i), Rect(300, 40, 1000, 800));
  EXPECT_LE(counting.reads, 4L * pages);
  EXPECT_EQ(many.waiting(), static_cast<std::size_t>(pages)) << "the first ones expired and were let go";
}

TEST_F(PagePlacementsTest, AReportWithoutAPlacementIsTheUsers) {
  EXPECT_TRUE(report("T1", Rect(320, 60, 1000, 800)));
  EXPECT_FALSE(report("T2", Rect(320, 60, 1000, 800))) << "a page no window owns moves nothing";
}

// A page area split in two columns, each a pane of the same window.
class SplitPlacementsTest : public PagePlacementsTest {
 protected:
  SplitPlacementsTest() {
    model.show("P1", id);
    model.show("P2", id);
    placements.pane = [this](const std::string& key) -> std::optional<PagePlacements::Pane> {
      if (key != "P1" && key != "P2") return std::nullopt;
      const double left = key == "P1" ? arrangement.x() : arrangement.x() + 590;
      return PagePlacements::Pane{.column = Rect(left, arrangement.y(), 589, 875), .area = arrangement};
    };
    placements.moveArrangement = [this](const std::string& key, const Rect& to) {
      moves.push_back(key);
      arrangement = to;
    };
  }

  Rect arrangement{261, 0, 1179, 875};
  std::vector<std::string> moves;
};

TEST_F(SplitPlacementsTest, APaneTheUserMovesTakesItsArrangementAlong) {
  const Rect moved{arrangement.x() + 40, arrangement.y() + 30, 589, 875};
  EXPECT_FALSE(report("P1", moved)) << "the window is not shrunk to the pane";
  EXPECT_EQ(arrangement, Rect(301, 30, 1179, 875));
  EXPECT_EQ(model.window(id)->frame, Rect(261, 0, 1179, 875));

  // The same report again, and a resize where it stands: nothing moves.
  EXPECT_FALSE(report("P1", moved));
  EXPECT_FALSE(report("P1", Rect(moved.x(), moved.y(), 500, 700)));
  // A further move goes as far as the pane went from where it last stood.
  report("P1", Rect(moved.x() - 100, moved.y(), 500, 700));
  EXPECT_EQ(arrangement, Rect(201, 30, 1179, 875));
  EXPECT_EQ(moves, (std::vector<std::string>{"P1", "P1"}));
}

TEST_F(SplitPlacementsTest, OurOwnPlacementOfAPaneMovesNothing) {
  const Rect column{arrangement.x() + 590, arrangement.y(), 589, 875};
  placements.placed("P2", column);
  EXPECT_FALSE(report("P2", Rect(column.x() - 1, column.y() - 5, column.width() + 2, column.height() + 5)));
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(arrangement, Rect(261, 0, 1179, 875));
}

TEST_F(SplitPlacementsTest, APageThatLeftItsSplitNoLongerMovesAnArrangement) {
  report("P1", Rect(arrangement.x() + 40, arrangement.y(), 589, 875));
  ASSERT_EQ(moves.size(), 1u);
  placements.pane = [](const std::string&) { return std::nullopt; };
  report("P1", Rect(arrangement.x() + 400, arrangement.y(), 589, 875));
  EXPECT_EQ(moves.size(), 1u);
}

}  // namespace

// The split-drop overlay's view: where the slot stands for the panes a page
// shows, which half a drag is over, what it reports as the drag enters,
// crosses, leaves and drops, and that it paints only the slot.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvel/SplitView/DropView.hpp"
#include "UI/TestHost.hpp"

namespace {

using app::DropView;
using base::Rect;
using Side = DropView::Side;

const base::Size page{1000, 800};

// A view over the page that records what it reports.
struct Probe {
  // The callbacks capture this probe's address, so a probe has to stay where it was built; a
  // copy's view would still write into the first one's lists.
  explicit Probe(int panes = 1) : view(page, panes, "Quarterly report", nullptr) {
    view.onSide = [this](Side side) { sides.push_back(side); };
    view.onDrop = [this](const std::string& id, bool leading) { drops.emplace_back(id, leading); };
  }
  DropView view;
  // True stands for the leading half, false for the trailing half and nullopt for a drag that has
  // left.
  std::vector<Side> sides;
  std::vector<std::pair<std::string, bool>> drops;
};

TEST(DropViewTest, TheSlotIsOneColumnOfTheSplitToComeInsetOnEverySide) {
  struct Case {
    int panes;
    double column;
  };
  // The split to come has one column more than the panes shown: one pane gives 1000 / 2 = 500,
  // three give 1000 / 4 = 250. With 4 points off each side, the first slot is 492 wide and 792
  // high.
  for (const Case c : {Case{1, 500}, Case{2, 1000.0 / 3}, Case{3, 250}}) {
    Probe probe(c.panes);
    probe.view.update(100);
    EXPECT_EQ(probe.view.slotFrame(), Rect(4, 4, c.column - 8, 792)) << c.panes << " panes, leading";
    probe.view.update(900);
    // The trailing slot is measured from the page's right edge: with one pane it starts at 1000 -
    // 500 + 4 = 504 and ends at 996.
    EXPECT_EQ(probe.view.slotFrame(), Rect(1000 - c.column + 4, 4, c.column - 8, 792)) << c.panes << " panes, trailing";
  }
}

TEST(DropViewTest, TheMiddleLineBelongsToTheTrailingHalf) {
  struct Case {
    double x;
    bool leading;
  };
  // The middle of the 1000-point page is 500; 499.5 shows that the position is compared as it is,
  // not rounded up to the line.
  for (const Case c : {Case{0, true}, Case{499.5, true}, Case{500, false}, Case{999, false}}) {
    Probe probe;
    probe.view.update(c.x);
    EXPECT_EQ(probe.view.side(), c.leading) << c.x;
  }
}

TEST(DropViewTest, EnteringShowsTheSlotAndReportsOnceUntilTheDragCrossesTheMiddle) {
  Probe probe;
  EXPECT_FALSE(probe.view.slotShown());
  probe.view.update(100);
  EXPECT_TRUE(probe.view.slotShown());
  probe.view.update(300);
  probe.view.update(499);
  EXPECT_EQ(probe.sides, (std::vector<Side>{true})) << "moving within one half reports nothing more";
  probe.view.update(700);
  probe.view.update(800);
  EXPECT_EQ(probe.sides, (std::vector<Side>{true, false}));
  EXPECT_EQ(probe.view.slotFrame().x(), 504);
}

TEST(DropViewTest, LeavingHidesTheSlotAndComingBackShowsItAgain) {
  Probe probe;
  probe.view.update(700);
  probe.view.exited();
  EXPECT_FALSE(probe.view.slotShown());
  EXPECT_EQ(probe.view.side(), std::nullopt);
  probe.view.update(100);
  EXPECT_TRUE(probe.view.slotShown());
  EXPECT_EQ(probe.sides, (std::vector<Side>{false, std::nullopt, true}));
  EXPECT_EQ(probe.view.slotFrame().x(), 4) << "it comes back at the side entered";
}

TEST(DropViewTest, ADropReportsTheIdAndSideOnceAndOnlyWhileASideIsShown) {
  Probe probe;
  EXPECT_FALSE(probe.view.perform("TAB")) << "no side shown";
  probe.view.update(100);
  // A refused empty id must leave the side in place, since the next call, with no update in
  // between, has to succeed.
  EXPECT_FALSE(probe.view.perform("")) << "nothing dragged";
  EXPECT_TRUE(probe.view.perform("TAB"));
  EXPECT_FALSE(probe.view.perform("TAB")) << "the side went with the drop";
  EXPECT_EQ(probe.drops, (std::vector<std::pair<std::string, bool>>{{"TAB", true}}));
}

TEST(DropViewTest, OnlyTheSlotIsPaintedSoThePageShowsThroughTheRest) {
  Probe probe;
  ui::TestHost host(probe.view.view(), page);
  // Rendering onto a clear background makes alpha tell painted pixels from untouched ones. It
  // renders anew on each call, so a check sees the view as it stands after the latest update.
  auto opaque = [&](double x, double y) { return host.render(ui::Color::clear()).pixel(static_cast<int>(x), static_cast<int>(y)).alpha >= 0.5; };
  EXPECT_FALSE(opaque(100, 400)) << "nothing shows before a drag comes over";
  probe.view.update(900);
  host.root();
  const Rect slot = probe.view.slotFrame();
  // With the drag at 900 the slot spans 504 to 996 across and 4 to 796 down, so this point is
  // (524, 776), near a corner and clear of the card.
  EXPECT_TRUE(opaque(slot.minX() + 20, slot.maxY() - 20));
  EXPECT_TRUE(opaque(slot.midX(), slot.midY() - 60)) << "the card";
  EXPECT_FALSE(opaque(100, 400));
  EXPECT_FALSE(opaque(slot.minX() - 2, 400)) << "beside the slot";
  ASSERT_NE(host.findText("Quarterly report"), nullptr);
  const Rect title = host.findText("Quarterly report")->frame();
  // The rectangle is centred on the slot's middle, x = 750, and runs from y = 230 to 450. The card
  // pixel tested above, (750, 340), is its centre.
  EXPECT_TRUE(Rect(slot.midX() - 72.5, slot.midY() - 170, 145, 220).contains(title.center())) << "the title rides in the card";
}

}  // namespace

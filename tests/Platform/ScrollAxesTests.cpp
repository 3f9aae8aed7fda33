// Smooth-scroll deltas from absolute axis positions (Xvfb's pointer has no
// scroll valuators, so this is where they are tested).

#include "Platform/ScrollAxes.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr int touchpad = 11;
constexpr int mouse = 12;
constexpr int vertical = 3;
constexpr int horizontal = 2;

class ScrollAxesTest : public ::testing::Test {
 protected:
  ScrollAxes axes;
  void SetUp() override {
    axes.describe(touchpad, {{.number = horizontal, .horizontal = true, .increment = 15},
                             {.number = vertical, .increment = 15}});
  }
};

TEST_F(ScrollAxesTest, TheFirstPositionsStartAndLaterOnesMoveTheContentTheOtherWay) {
  EXPECT_FALSE(axes.moved(touchpad, {{vertical, 1500}, {horizontal, -300}}).any());
  struct Case {
    std::vector<std::pair<int, double>> positions;
    double dx;
    double dy;
  };
  const Case cases[] = {
      {{{vertical, 1515}}, 0, -10},                     // one click's worth down
      {{{vertical, 1507.5}}, 0, 5},                     // half of it back up
      {{{horizontal, -270}}, -20, 0},                   // two clicks' worth right
      {{{horizontal, -285}, {vertical, 1522.5}}, 10, -10},  // both at once
  };
  for (const auto& c : cases) {
    auto movement = axes.moved(touchpad, c.positions);
    EXPECT_DOUBLE_EQ(movement.dx, c.dx);
    EXPECT_DOUBLE_EQ(movement.dy, c.dy);
  }
}

TEST_F(ScrollAxesTest, AfterARestartTheAxesStartAgainWhereverTheyStand) {
  axes.moved(touchpad, {{vertical, 0}});
  axes.restart();
  // Scrolled elsewhere meanwhile: the jump is not this window's scrolling.
  EXPECT_FALSE(axes.moved(touchpad, {{vertical, 9000}}).any());
  EXPECT_DOUBLE_EQ(axes.moved(touchpad, {{vertical, 9015}}).dy, -10);
}

TEST_F(ScrollAxesTest, PointerAxesAndDevicesWithoutScrollAxesNeverScroll) {
  axes.describe(mouse, {});
  EXPECT_TRUE(axes.knows(mouse));
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(axes.moved(mouse, {{0, 10.0 * i}, {1, 20.0 * i}}).any());
    EXPECT_FALSE(axes.moved(touchpad, {{0, 10.0 * i}, {1, 20.0 * i}}).any());
  }
  // An axis without an increment cannot be measured in clicks.
  axes.describe(mouse, {{.number = vertical, .increment = 0}});
  axes.moved(mouse, {{vertical, 0}});
  EXPECT_FALSE(axes.moved(mouse, {{vertical, 100}}).any());
  EXPECT_FALSE(axes.moved(99, {{vertical, 1}}).any()) << "an unknown device";
}

TEST_F(ScrollAxesTest, EachDeviceKeepsItsOwnPositionsAndAChangedOneIsDescribedAgain) {
  axes.describe(mouse, {{.number = vertical, .increment = 1}});
  axes.moved(touchpad, {{vertical, 100}});
  axes.moved(mouse, {{vertical, 7}});
  EXPECT_DOUBLE_EQ(axes.moved(mouse, {{vertical, 8}}).dy, -10);
  EXPECT_DOUBLE_EQ(axes.moved(touchpad, {{vertical, 115}}).dy, -10);

  axes.forget(mouse);
  EXPECT_FALSE(axes.knows(mouse));
  EXPECT_TRUE(axes.knows(touchpad));
  axes.describe(mouse, {{.number = vertical, .increment = 1}});
  EXPECT_FALSE(axes.moved(mouse, {{vertical, 50}}).any()) << "its positions start again";
  EXPECT_DOUBLE_EQ(axes.moved(touchpad, {{vertical, 130}}).dy, -10);
}

}  // namespace
}  // namespace platform

// The running application's sidebar as a person sees and uses it: the built
// application on a real display (the Xvfb and openbox of scripts/with-x11)
// in test mode over a saved state of two Spaces, its panel read back from
// the screen and compared with the sidebar view painted by a TestHost over
// the same state, and the real pointer (xdotool) clicking a tab row and a
// Space strip item. A stand-in host on the bridge socket hears what the
// click asks of the browser. Every wait polls with a bound; the application
// is ended by its process id.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Quorvel/ViewSupport.hpp"
#include "SidebarCore/SavedState.hpp"
#include "Support/AppOnDisplay.hpp"
#include "Support/SidebarPicture.hpp"

namespace {

using nlohmann::json;
using testsupport::SidebarGeometry;

// Two Spaces: "Work" (current) with a pinned tab and two Today tabs,
// "Weekend" with two Today tabs.
using testsupport::sample::calendar;
using testsupport::sample::report;
using testsupport::sample::review;
using testsupport::sample::trails;
using testsupport::sample::workAndWeekend;

class SidebarOnDisplayTest : public testsupport::AppOnDisplayTest {
 protected:
  // The preferences say nothing of the welcome flow.
  SidebarOnDisplayTest() { welcome = Welcome::unsaid; }

  // Starts the application over the saved state; the sidebar's geometry
  // takes the panel's height.
  void startOverSaved() {
    start(saved);
    geometry.height = panelFrame.height;
  }

  ui::Bitmap panelPixels() const { return look.screenshot(0, 0, 257, static_cast<int>(geometry.height)); }

  // Waits (bounded) until the screen shows, in every region, what the view
  // paints over `expected` (a few pixels of smoothing aside); the last
  // screenshot is kept in the build folder as `name`.png.
  ::testing::AssertionResult showsInPanel(const sidebar::SavedState& expected, const std::vector<base::Rect>& regions,
                                          const std::string& name) {
    testsupport::SidebarPicture picture(expected, {257, geometry.height});
    const ui::Bitmap reference = picture.render();
    (void)reference.writePng(viewsupport::pngPath(name + "-expected.png"));
    std::optional<ui::Bitmap> shot;
    std::string differences;
    bool same = testsupport::pollUntil(
        [&] {
          shot = panelPixels();
          differences.clear();
          for (const base::Rect& region : regions) {
            int differing = testsupport::differingPixels(*shot, reference, region);
            if (differing > allowance) {
              differences += " " + std::to_string(differing) + " pixels at y " + std::to_string(region.y());
            }
          }
          return differences.empty();
        },
        patience);
    (void)shot->writePng(viewsupport::pngPath(name + ".png"));
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the panel differs from the view:" << differences << " (see "
                                         << viewsupport::pngPath(name + ".png") << ")";
  }


  // The panel and the test paint with the same code and fonts; a few pixels
  // of smoothing may still differ. A row with another title, a highlight
  // or a dot in another place differs by dozens or hundreds.
  static constexpr int allowance = 8;

  sidebar::SavedState saved = workAndWeekend();
  SidebarGeometry geometry;
};


TEST_F(SidebarOnDisplayTest, ThePanelShowsTheCurrentSpacesTitleAndTabsWhereTheFramePutsThem) {
  startOverSaved();
  if (HasFatalFailure()) return;

  // The view over the saved state puts each title in its place of the frame.
  testsupport::SidebarPicture picture(saved, {257, geometry.height});
  struct Placed {
    const char* text;
    base::Rect band;
  };
  const std::vector<Placed> places{
      {"Work", geometry.header()},
      {calendar.title, geometry.pinnedRow(0)},
      {report.title, geometry.todayRow(1, 0)},
      {review.title, geometry.todayRow(1, 1)},
  };
  const ui::Bitmap reference = picture.render();
  std::vector<base::Rect> regions;
  for (const Placed& place : places) {
    const ui::Node* text = picture.host().findText(place.text);
    ASSERT_NE(text, nullptr) << place.text << " is not shown";
    const base::Rect frame = text->frame();
    EXPECT_TRUE(frame.minY() >= place.band.minY() && frame.maxY() <= place.band.maxY())
        << place.text << " stands at " << frame.y() << "..." << frame.maxY() << ", outside its band "
        << place.band.y() << "..." << place.band.maxY();
    EXPECT_GT(testsupport::inkPixels(reference, place.band), 20) << place.text << " draws nothing";
    regions.push_back(place.band);
  }
  EXPECT_EQ(picture.host().findText(trails.title), nullptr) << "a tab of the other Space is shown";

  // The screen shows the same: the header and the rows, and the strip.
  regions.push_back(geometry.bottomBar());
  EXPECT_TRUE(showsInPanel(saved, regions, "SidebarOnDisplay-panel"));
}

TEST_F(SidebarOnDisplayTest, AClickOnATabRowMakesTheApplicationOpenThatTabInTheConnectedBrowser) {
  startOverSaved();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(showsInPanel(saved, {geometry.todayRow(1, 0)}, "SidebarOnDisplay-before-click"));

  // The answer to the hello ends with the pause state: the connection is
  // bound to the sidebar's profile from then on.
  ASSERT_EQ(helloFromBrowser(), "resume") << logText();

  ASSERT_TRUE(click(geometry.todayRow(1, 0).center())) << xdotoolLog();

  std::optional<json> open = commandOfType("open");
  ASSERT_TRUE(open) << "no open command\n" << logText();
  EXPECT_EQ(open->value("key", ""), report.id) << *open;
  EXPECT_EQ(open->value("url", ""), report.url) << *open;
}

TEST_F(SidebarOnDisplayTest, AClickOnTheSecondSpacesStripItemShowsThatSpace) {
  startOverSaved();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(showsInPanel(saved, {geometry.header()}, "SidebarOnDisplay-first-space"));

  ASSERT_TRUE(click(geometry.stripItem(1, 2).center())) << xdotoolLog();

  // The header and the list now show "Weekend" with its own tabs...
  sidebar::SavedState switched = saved;
  switched.spaceIndex = 1;
  {
    testsupport::SidebarPicture picture(switched, {257, geometry.height});
    ASSERT_NE(picture.host().findText("Weekend"), nullptr);
    ASSERT_NE(picture.host().findText(trails.title), nullptr);
  }
  EXPECT_TRUE(showsInPanel(switched, {geometry.header(), geometry.todayRow(0, 0), geometry.todayRow(0, 1)},
                           "SidebarOnDisplay-second-space"));

  // ...and the application keeps it as the current Space.
  bool kept = testsupport::pollUntil(
      [&] {
        std::optional<sidebar::SavedState> now = savedNow();
        return now && now->spaceIndex == 1;
      },
      patience);
  EXPECT_TRUE(kept) << logText();
}

}  // namespace

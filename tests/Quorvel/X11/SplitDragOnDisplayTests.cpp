// A tab row dragged from the running application's sidebar onto the browser
// page beside it, with the real pointer (xdotool through XTEST) on a real
// display (the Xvfb and openbox of scripts/with-x11): the overlay shows its
// slot over the left half of the page and nothing over the rest, and the
// drop makes the split, which the application saves. A stand-in host on the
// bridge socket reports the selected tab open in a browser. Every wait polls
// with a bound; the application is ended by its process id.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SidebarCore/SavedState.hpp"
#include "Support/AppOnDisplay.hpp"
#include "Support/SidebarPicture.hpp"

namespace {

using nlohmann::json;

const std::string report = testsupport::sample::report.id;
const std::string review = testsupport::sample::review.id;

// One Space with two Today tabs; the first is selected.
sidebar::SavedState oneSpace() {
  sidebar::SavedState saved = testsupport::sample::work({testsupport::sample::report, testsupport::sample::review});
  saved.selectedTab = report;
  return saved;
}

class SplitDragOnDisplayTest : public testsupport::AppOnDisplayTest {
 protected:
  // Starts the application over one Space; the sidebar's geometry takes the
  // panel's height.
  void startOverOneSpace() {
    start(oneSpace());
    geometry.height = panelFrame.height;
  }

  // The stand-in host says hello and reports the selected tab open.
  void connectBrowser() {
    ASSERT_EQ(helloFromBrowser(), "resume") << logText();
    ASSERT_TRUE(host->send(json{{"type", "live"}, {"key", report}}.dump()));
  }

  void pointer(const std::vector<std::string>& arguments) { ASSERT_TRUE(xdotool(arguments)) << xdotoolLog(); }
  static std::string number(double value) { return std::to_string(static_cast<int>(value)); }

  // The application's windows on screen other than its panel.
  std::vector<testsupport::WindowGeometry> others() const {
    std::vector<testsupport::WindowGeometry> found;
    for (Window window : look.shownBy(app->pid())) {
      testsupport::WindowGeometry seen = look.geometry(window);
      if (!(seen.x == 0 && seen.y == 0 && seen.width == panelWidth)) found.push_back(seen);
    }
    return found;
  }

  // Whether the screen shows the slot's colour at a root point.
  bool slotAt(int x, int y) const {
    const ui::Color seen = look.screenshot(x, y, 1, 1).pixel(0, 0);
    auto near = [](double a, double b) { return std::abs(a - b) < 0.03; };
    return near(seen.red, 0.12) && near(seen.green, 0.13) && near(seen.blue, 0.24);
  }

  testsupport::SidebarGeometry geometry;
};

TEST_F(SplitDragOnDisplayTest, ARowDroppedOnTheLeftOfThePageBecomesTheFirstPaneOfASplit) {
  startOverOneSpace();
  if (HasFatalFailure()) return;
  connectBrowser();
  if (HasFatalFailure()) return;

  const base::Point row = geometry.todayRow(0, 1).center();
  pointer({"mousemove", "--sync", number(row.x), number(row.y)});
  pointer({"mousedown", "1"});
  pointer({"mousemove", "--sync", number(row.x + 20), number(row.y)});
  // The drag began: the overlay stands over the page beside the panel.
  std::optional<testsupport::WindowGeometry> overlay;
  bool opened = testsupport::pollUntil(
      [&] {
        std::vector<testsupport::WindowGeometry> found = others();
        for (const auto& seen : found) {
          if (seen.x > 257 && seen.width > 600) overlay = seen;
        }
        return overlay.has_value();
      },
      patience);
  ASSERT_TRUE(opened) << "no overlay over the page\n" << logText();

  const int leftX = overlay->x + 100;
  const int middleY = overlay->y + static_cast<int>(overlay->height / 2);
  pointer({"mousemove", "--sync", number(leftX - 40), number(middleY)});
  pointer({"mousemove", "--sync", number(leftX), number(middleY)});
  // The slot shows at the left edge of the page, and the rest of the page
  // stays uncovered.
  EXPECT_TRUE(testsupport::pollUntil([&] { return slotAt(overlay->x + 30, overlay->y + 30); }, patience))
      << "no slot at the left of the page";
  EXPECT_FALSE(slotAt(overlay->x + static_cast<int>(overlay->width) - 30, overlay->y + 30));
  pointer({"mouseup", "1"});

  bool split = testsupport::pollUntil(
      [&] {
        std::optional<sidebar::SavedState> now = savedNow();
        if (!now || now->layout.spaces.empty() || now->layout.spaces[0].today.empty()) return false;
        const sidebar::Node& first = now->layout.spaces[0].today[0];
        return first.kind == sidebar::Node::Kind::split && first.children.size() == 2 &&
               first.children[0].id == review && first.children[1].id == report && now->selectedTab == review;
      },
      patience);
  EXPECT_TRUE(split) << logText();
  EXPECT_TRUE(testsupport::pollUntil([&] { return others().empty(); }, patience)) << "the overlay closed";
}

}  // namespace

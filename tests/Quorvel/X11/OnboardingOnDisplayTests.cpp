// The welcome flow of the running application on a real display (the Xvfb
// and openbox of scripts/with-x11), started in test mode as a new user: a
// first start opens the welcome window and gives it the keyboard; the real
// keyboard (xdotool) walks it page by page to the end and finishes it; a
// window closed by the window manager finishes the flow too, so the next
// start shows no welcome window. Every wait polls with a bound; the
// application is ended by its process id.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Base/Defaults.hpp"
#include "Quorvel/Onboarding/OnboardingWindow.hpp"
#include "SidebarCore/OnboardingPage.hpp"
#include "Support/AppOnDisplay.hpp"

namespace {

using sidebar::OnboardingPage;

// The application's windows come and go while the test reads them: a window
// gone between the listing and the reading of its properties reads as
// nothing instead of ending the test.
int ignoreGoneWindows(Display*, XErrorEvent*) { return 0; }

class OnboardingOnDisplayTest : public testsupport::AppOnDisplayTest {
 protected:
  OnboardingOnDisplayTest() { welcome = Welcome::unsaid; }

  void SetUp() override {
    AppOnDisplayTest::SetUp();
    XSetErrorHandler(ignoreGoneWindows);
  }

  // What the application saved, read afresh from its file.
  base::Defaults preferences() const { return base::Defaults("dev.drennick.quorvel", config); }
  std::optional<std::int64_t> savedPage() const { return preferences().intValue("onboarding.page"); }
  bool finished() const { return preferences().boolValue("onboarding.done") == true; }

  // The application's shown windows of the welcome window's size.
  std::vector<Window> welcomeWindows() const {
    std::vector<Window> found;
    for (Window window : look.shownBy(app->pid())) {
      const testsupport::WindowGeometry seen = look.geometry(window);
      if (seen.viewable && seen.width == app::OnboardingWindow::welcomeSize.width &&
          seen.height == app::OnboardingWindow::welcomeSize.height) {
        found.push_back(window);
      }
    }
    return found;
  }

  // The welcome window once it is shown and has the keyboard (bounded).
  std::optional<Window> shownWelcome() {
    std::optional<Window> shown;
    testsupport::pollUntil(
        [&] {
          if (!app->running()) return true;
          const std::vector<Window> windows = welcomeWindows();
          if (windows.size() != 1 || look.activeWindow() != windows[0]) return false;
          shown = windows[0];
          return true;
        },
        patience);
    return shown;
  }

  bool press(const std::string& key) const { return xdotool({"key", "--clearmodifiers", key}); }
};

TEST_F(OnboardingOnDisplayTest, AFirstStartShowsTheWelcomeWindowWhoseKeysWalkItToTheEndAndFinish) {
  launch();
  if (HasFatalFailure()) return;
  const std::optional<Window> shown = shownWelcome();
  ASSERT_TRUE(app->running()) << logText();
  ASSERT_TRUE(shown) << "no welcome window with the keyboard\n" << logText();
  EXPECT_EQ(look.title(*shown), app::OnboardingWindow::title);
  ASSERT_TRUE(testsupport::pollUntil([&] { return savedPage() == 0; }, patience)) << "saved page " << savedPage().value_or(-1);

  // Return on the first page and on the tour's pages (which have nothing to
  // apply), the right arrow on the others; each step waits for the page the
  // application saves to move on. Twelve pages at most.
  std::int64_t page = 0;
  for (int step = 0; step < 12 && page != sidebar::rawValue(OnboardingPage::done); ++step) {
    const std::optional<OnboardingPage> now = sidebar::onboardingPage(static_cast<int>(page));
    ASSERT_TRUE(now);
    const std::string key = *now == OnboardingPage::welcome || sidebar::isTour(*now) ? "Return" : "Right";
    ASSERT_TRUE(press(key)) << xdotoolLog();
    const std::int64_t before = page;
    ASSERT_TRUE(testsupport::pollUntil(
        [&] {
          page = savedPage().value_or(before);
          return page > before;
        },
        patience))
        << key << " on page " << before << " did not move on\n"
        << logText();
  }
  ASSERT_EQ(page, sidebar::rawValue(OnboardingPage::done));
  ASSERT_EQ(welcomeWindows().size(), 1u);

  // Return on the last page finishes: the window goes.
  ASSERT_TRUE(press("Return"));
  const bool gone = testsupport::pollUntil([&] { return !app->running() || welcomeWindows().empty(); }, patience);
  ASSERT_TRUE(app->running()) << logText();
  EXPECT_TRUE(gone) << "the welcome window stays";
  EXPECT_TRUE(testsupport::pollUntil([&] { return finished(); }, patience));
}

TEST_F(OnboardingOnDisplayTest, AWelcomeWindowClosedByTheWindowManagerFinishesTheFlowSoTheNextStartShowsNone) {
  launch();
  if (HasFatalFailure()) return;
  const std::optional<Window> shown = shownWelcome();
  ASSERT_TRUE(shown) << logText();

  look.closeByWindowManager(*shown);
  ASSERT_TRUE(testsupport::pollUntil([&] { return finished(); }, patience)) << logText();
  ASSERT_TRUE(terminate()) << logText();

  // Once a host's hello is answered the launch, its welcome step included,
  // is over.
  launch();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(helloFromBrowser()) << logText();
  EXPECT_TRUE(welcomeWindows().empty());
  EXPECT_TRUE(app->running());
}

}  // namespace

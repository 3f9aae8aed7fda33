// Pausing on a real display, with a stand-in for a browser's host on the
// socket: the pause key pressed on the keyboard (xdotool) pauses once, the
// host is told "pause" and "resume", the sidebar's own shortcuts are given
// back to other programs while paused, F10 opens the menu bar and Return
// runs its item, and a paused application starts paused again.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Support/AppOnDisplay.hpp"

namespace {

using namespace std::chrono_literals;

// Longer than the pause toggle's debounce.
constexpr auto quiet = 700ms;

class PauseOnDisplayTest : public testsupport::AppOnDisplayTest {
 protected:
  void press(const std::string& keys) {
    std::vector<std::string> arguments{"key", "--delay", "30"};
    std::stringstream words(keys);
    for (std::string word; words >> word;) arguments.push_back(word);
    ASSERT_TRUE(xdotool(arguments)) << xdotoolLog();
  }

  // Polls (bounded) until the sidebar's own shortcuts are or are not ours:
  // whether another client holds Ctrl+S (the sidebar's hide key) on the
  // root.
  bool shortcutsHeld(bool held) {
    return testsupport::pollUntil([&] { return look.keyGrabbedElsewhere(XK_s, ControlMask) == held; }, patience);
  }
};

TEST_F(PauseOnDisplayTest, ThePauseKeyAndTheMenuPauseOnceTellTheHostAndAPausedSidebarStartsPaused) {
  launch();
  if (HasFatalFailure()) return;
  ASSERT_EQ(helloFromBrowser(), "resume") << logText();
  // The panel has the keyboard: the sidebar's shortcuts are ours.
  ASSERT_TRUE(shortcutsHeld(true)) << logText();

  // F10, into the first menu (its first item is highlighted), and Return:
  // "Pause Quorvel".
  press("F10 Down Right Return");
  ASSERT_EQ(nextFromBrowser(), "pause") << logText();
  EXPECT_TRUE(shortcutsHeld(false)) << "paused, the sidebar gives its keys back";
  EXPECT_EQ(nextFromBrowser(quiet), std::nullopt);

  // The pause key, pressed once, resumes once.
  press("ctrl+alt+super+s");
  EXPECT_EQ(nextFromBrowser(), "resume") << logText();
  EXPECT_EQ(nextFromBrowser(quiet), std::nullopt);
  press("ctrl+alt+super+s");
  EXPECT_EQ(nextFromBrowser(), "pause") << logText();

  ASSERT_TRUE(terminate()) << logText();
  host.reset();

  launch();
  if (HasFatalFailure()) return;
  EXPECT_EQ(helloFromBrowser(), "pause") << logText();
  EXPECT_TRUE(terminate());
}

}  // namespace

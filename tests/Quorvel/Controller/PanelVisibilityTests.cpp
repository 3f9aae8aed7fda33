// The panels' visibility pass, on its own: which shortcut set the facts of
// the moment call for. The pass as the running application drives it (fades,
// the edge reveal, pause, registration) is tested through the controller in
// AppVisibilityTests.

#include "Quorvel/Controller/PanelVisibility.hpp"

#include <gtest/gtest.h>

#include <string>

#include "Quorvel/Browsers/SafariApp.hpp"

namespace {

using app::PanelVisibility;
using HotKeySet = PanelVisibility::HotKeySet;
using Facts = PanelVisibility::HotKeyFacts;

// Pausing clears the sidebar set in each paused row that would otherwise get it, but Safari in
// front keeps newTab even then. Safari gives way to sidebar once our own window has focus.
TEST(PanelVisibility, TheShortcutSetFollowsPauseFocusAndTheApplicationInFront) {
  struct Case {
    const char* name;
    // Fields a row leaves out keep their defaults, so a row names just the facts that decide it.
    Facts facts;
    HotKeySet set;
  };
  const std::string chrome = "com.google.Chrome";
  // Taken from SafariApp, so the Safari rows follow if that identifier changes; Chrome's is
  // spelled out here.
  const std::string safari(app::SafariApp::bundleIdentifier);
  // An unset pageActive must stay distinct from false: Chrome in front with browserWindowFocused
  // gives sidebar, adding pageActive = false gives none, and pageActive = true without
  // browserWindowFocused gives sidebar again. Focus alone is not enough either, since with
  // org.example.Editor in front it gives none, while the headless row needs no front application.
  const Case cases[] = {
      {"a panel is key", {.panelIsKey = true}, HotKeySet::sidebar},
      {"a panel is key while paused", {.paused = true, .panelIsKey = true}, HotKeySet::none},
      {"our browser window has focus in Chrome", {.front = chrome, .browserWindowFocused = true}, HotKeySet::sidebar},
      {"Chrome in front, another window of it focused", {.front = chrome}, HotKeySet::none},
      {"our window focused, another program in front",
       {.front = "org.example.Editor", .browserWindowFocused = true},
       HotKeySet::none},
      {"headless, our window focused", {.headless = true, .browserWindowFocused = true}, HotKeySet::sidebar},
      {"Safari in front", {.front = safari}, HotKeySet::newTab},
      {"Safari in front while paused", {.paused = true, .front = safari}, HotKeySet::newTab},
      {"Safari with our window focused", {.front = safari, .browserWindowFocused = true}, HotKeySet::sidebar},
      {"our window focused in Chrome while paused",
       {.paused = true, .front = chrome, .browserWindowFocused = true},
       HotKeySet::none},
      {"nothing in front", {}, HotKeySet::none},
      {"a page window active, the browser's report of it not come yet",
       {.front = chrome, .pageActive = true},
       HotKeySet::sidebar},
      {"another window of Chrome active, a stale report of ours focused",
       {.front = chrome, .browserWindowFocused = true, .pageActive = false},
       HotKeySet::none},
      {"a page window active while paused", {.paused = true, .front = chrome, .pageActive = true}, HotKeySet::none},
      {"the command bar had the keyboard, no window active since", {.commandBarHadKeyboard = true},
       HotKeySet::sidebar},
      {"the command bar had the keyboard, then paused", {.paused = true, .commandBarHadKeyboard = true},
       HotKeySet::none},
  };
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name tells
    // which row failed.
    EXPECT_EQ(PanelVisibility::chooseHotKeys(c.facts), c.set) << c.name;
  }
}

}  // namespace

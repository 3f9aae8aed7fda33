/*
 * Checks how the sidebar's flags combine into three answers: docked, shown and page at full width.
 * A table sets flags on a default value and compares all three answers for each row. Two further
 * tests follow the calls that change flags, toggle, close and reopen, and look at which flags each
 * one clears or keeps. The last one converts modes to text and back.
 */
#include "SidebarCore/Visibility.hpp"

#include <gtest/gtest.h>

using sidebar::Visibility;
using sidebar::VisibilityMode;

namespace {

// Starts from the defaults, so a row states only what differs from them. The lambdas capture
// nothing and therefore convert to this plain function pointer.
Visibility with(void (*set)(Visibility&)) {
  Visibility v;
  set(v);
  return v;
}

}  // namespace

TEST(Visibility, DockedShownAndFullWidthFollowTheFlags) {
  struct Case {
    const char* name;
    Visibility flags;
    bool docked, shown, pageFullWidth;
  };
  const Case cases[] = {
      {"fresh", Visibility{}, true, true, false},
      {"browser not in front", with([](Visibility& v) { v.browserInFront = false; }), false,
       false, false},
      {"browser not in front, mode always",
       with([](Visibility& v) {
         v.browserInFront = false;
         v.mode = VisibilityMode::always;
       }),
       true, true, false},
      {"browser not in front, revealed at the edge",
       with([](Visibility& v) {
         // An edge reveal makes the sidebar shown without docking it, and leaves the page width as
         // it was: false here, true when hidden by hand.
         v.browserInFront = false;
         v.edgeReveal = true;
       }),
       false, true, false},
      {"hidden by hand", with([](Visibility& v) { v.manuallyHidden = true; }), false, false, true},
      {"hidden by hand, revealed at the edge",
       with([](Visibility& v) {
         v.manuallyHidden = true;
         v.edgeReveal = true;
       }),
       false, true, true},
      {"closed, revealed at the edge",
       with([](Visibility& v) {
         v.closed = true;
         v.edgeReveal = true;
       }),
       false, false, true},
      {"paused, revealed at the edge",
       with([](Visibility& v) {
         // A pause outranks both the edge reveal here and mode always in the last row.
         v.paused = true;
         v.edgeReveal = true;
       }),
       false, false, true},
      {"page minimized", with([](Visibility& v) { v.pageMinimized = true; }), false, false, false},
      {"page minimized, revealed at the edge",
       with([](Visibility& v) {
         v.pageMinimized = true;
         v.edgeReveal = true;
       }),
       false, true, false},
      {"pages on another desktop, in mode always, revealed at the edge",
       with([](Visibility& v) {
         // Another desktop outranks mode and reveal together, yet the page does not go full width.
         v.otherDesktop = true;
         v.mode = VisibilityMode::always;
         v.edgeReveal = true;
       }),
       false, false, false},
      {"paused in mode always",
       with([](Visibility& v) {
         v.paused = true;
         v.mode = VisibilityMode::always;
       }),
       false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.flags.docked(), c.docked) << c.name;
    EXPECT_EQ(c.flags.shown(), c.shown) << c.name;
    EXPECT_EQ(c.flags.pageFullWidth(), c.pageFullWidth) << c.name;
  }
}

TEST(Visibility, ToggleReopensAClosedSidebarBeforeHidingItByHand) {
  Visibility v;
  v.manuallyHidden = true;
  v.close();
  // Set after close(), which clears it, so the check below tests toggle() itself.
  v.edgeReveal = true;
  v.toggle();
  EXPECT_FALSE(v.closed);
  EXPECT_FALSE(v.manuallyHidden);  // cleared, not inverted
  EXPECT_FALSE(v.edgeReveal);
  EXPECT_TRUE(v.shown());
  // With the sidebar open again, toggle() now flips the hidden flag: true here, false on the next
  // call.
  v.toggle();
  EXPECT_TRUE(v.manuallyHidden);
  v.toggle();
  EXPECT_FALSE(v.manuallyHidden);
}

TEST(Visibility, CloseAndReopenKeepTheFlagsTheyDoNotOwn) {
  Visibility v;
  v.mode = VisibilityMode::always;
  v.browserInFront = false;
  v.paused = true;
  v.pageMinimized = true;
  v.manuallyHidden = true;
  v.edgeReveal = true;

  v.close();
  EXPECT_TRUE(v.closed);
  EXPECT_FALSE(v.edgeReveal);
  EXPECT_TRUE(v.manuallyHidden);

  v.edgeReveal = true;
  v.reopen();
  // The flags left at their defaults are those reopen() must clear: closed, manuallyHidden and
  // edgeReveal.
  Visibility expected;
  expected.mode = VisibilityMode::always;
  expected.browserInFront = false;
  expected.paused = true;
  expected.pageMinimized = true;
  EXPECT_EQ(v, expected);
}

TEST(Visibility, ModesReadOnlyTheirOwnValues) {
  for (VisibilityMode mode : {VisibilityMode::withBrowser, VisibilityMode::always}) {
    EXPECT_EQ(sidebar::visibilityMode(sidebar::rawValue(mode)), mode);
  }
  // The round trip alone would still pass if both directions changed spelling together.
  EXPECT_EQ(sidebar::rawValue(VisibilityMode::withBrowser), "withBrowser");
  EXPECT_EQ(sidebar::rawValue(VisibilityMode::always), "always");
  // Case and trailing spaces count: "Always" and "always " give no mode.
  for (const char* other : {"", "Always", "never", "always "}) {
    EXPECT_EQ(sidebar::visibilityMode(other), std::nullopt) << other;
  }
}

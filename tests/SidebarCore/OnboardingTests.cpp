/*
 * Pins down how Onboarding picks its list of pages and moves through it. The constructor takes
 * what the machine has and a requested page, builds the list and settles on a starting page; next,
 * back, go and skipTour then move within that list. The expected lists are put together from a
 * shared tour and a common ending, so a change to the page order shows up in several tables at
 * once. Most cases run on a machine with no optional browser, where absent pages must be stepped
 * over.
 */
#include "SidebarCore/Onboarding.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace sidebar {
namespace {

using P = OnboardingPage;

// Order matters: these are the five pages with raw values 5 to 9, and the expected lists below
// compare element by element.
const std::vector<P> tour{P::tourSidebar, P::tourCommandBar, P::tourPins, P::tourLibrary, P::tourPause};

// The head is taken by value, so appending to it leaves the caller's list alone and the same
// ending can serve several cases.
std::vector<P> join(std::vector<P> head, const std::vector<P>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(OnboardingPage, RawValuesOutsideZeroToElevenNameNoPage) {
  EXPECT_EQ(onboardingPage(12), std::nullopt);
  EXPECT_EQ(onboardingPage(-1), std::nullopt);
  EXPECT_EQ(onboardingPage(0), P::welcome);
  EXPECT_EQ(onboardingPage(11), P::done);
  for (P page : allOnboardingPages) EXPECT_EQ(onboardingPage(rawValue(page)), page);
}

TEST(OnboardingPage, SetupAndTourKinds) {
  for (P page : allOnboardingPages) {
    const int raw = rawValue(page);
    EXPECT_EQ(isSetup(page), raw >= 1 && raw <= 4) << page;
    EXPECT_EQ(isTour(page), raw >= 5 && raw <= 9) << page;
  }
}

TEST(Onboarding, PagesFollowWhatTheMachineHas) {
  struct Case {
    Onboarding::Mac mac;
    std::vector<P> pages;
  };
  // Seven pages close a list whatever browsers exist: five of the tour, then preferences and done.
  const std::vector<P> end = join(tour, {P::preferences, P::done});
  const std::vector<Case> cases{
      // This desktop: no Safari, with or without a Chrome-family browser.
      {{.hasChrome = false, .hasArc = false}, join({P::welcome, P::browsers}, end)},
      {{.hasChrome = true, .hasArc = false}, join({P::welcome, P::browsers, P::chrome}, end)},
      {{.hasChrome = false, .hasArc = true}, join({P::welcome, P::browsers, P::arc}, end)},
      {{.hasChrome = true, .hasArc = true}, join({P::welcome, P::browsers, P::chrome, P::arc}, end)},
      // Where Safari can be driven its page follows the others.
      {{.hasChrome = false, .hasArc = false, .hasSafari = true}, join({P::welcome, P::browsers, P::safari}, end)},
      {{.hasChrome = true, .hasArc = true, .hasSafari = true},
       std::vector<P>(allOnboardingPages.begin(), allOnboardingPages.end())},
  };
  for (const Case& c : cases) {
    Onboarding flow(c.mac, P::welcome);
    EXPECT_EQ(flow.pages, c.pages) << c.mac.hasChrome << c.mac.hasArc << c.mac.hasSafari;
    EXPECT_EQ(flow.mac, c.mac);
    EXPECT_EQ(flow.page, P::welcome);
    EXPECT_EQ(flow.index(), 0u);
  }
}

TEST(Onboarding, ARequestedPageLeftOutResolvesToTheNextThatRemains) {
  struct Case {
    Onboarding::Mac mac;
    P requested;
    P page;
  };
  // A requested page missing from the list gives way to the next one present. Asking for chrome
  // without Chrome or Arc passes over chrome, arc and safari and lands on tourSidebar; with Arc it
  // stops at arc.
  const std::vector<Case> cases{
      {{.hasChrome = false, .hasArc = true}, P::chrome, P::arc},
      {{.hasChrome = false, .hasArc = false}, P::chrome, P::tourSidebar},
      {{.hasChrome = true, .hasArc = false}, P::arc, P::tourSidebar},
      {{.hasChrome = true, .hasArc = true}, P::safari, P::tourSidebar},
      {{.hasChrome = true, .hasArc = false, .hasSafari = true}, P::arc, P::safari},
      {{.hasChrome = true, .hasArc = true}, P::arc, P::arc},
      {{.hasChrome = false, .hasArc = false}, P::done, P::done},
      {{.hasChrome = false, .hasArc = false}, P::tourSidebar, P::tourSidebar},
  };
  for (const Case& c : cases) EXPECT_EQ(Onboarding(c.mac, c.requested).page, c.page) << c.requested;
}

TEST(Onboarding, StartingInsideTheFlowKeepsTheEarlierPages) {
  Onboarding flow({.hasChrome = false, .hasArc = false}, P::tourSidebar);
  // Twelve pages less chrome, arc and safari leave nine, and tourSidebar follows welcome (0) and
  // browsers (1), hence index 2.
  EXPECT_EQ(flow.pages.size(), 9u);
  EXPECT_EQ(flow.index(), 2u);
  flow.back();
  EXPECT_EQ(flow.page, P::browsers);
}

TEST(Onboarding, MovesAtTheEndsAndOnPagesLeftOut) {
  const Onboarding::Mac bare{.hasChrome = false, .hasArc = false};
  struct Case {
    const char* what;
    P from;
    void (*move)(Onboarding&);
    P to;
  };
  const std::vector<Case> cases{
      {"next on done", P::done, [](Onboarding& f) { f.next(); }, P::done},
      {"next on welcome", P::welcome, [](Onboarding& f) { f.next(); }, P::browsers},
      {"next skips absent pages", P::browsers, [](Onboarding& f) { f.next(); }, P::tourSidebar},
      {"back on welcome", P::welcome, [](Onboarding& f) { f.back(); }, P::welcome},
      {"back skips absent pages", P::tourSidebar, [](Onboarding& f) { f.back(); }, P::browsers},
      {"go to an absent page", P::welcome, [](Onboarding& f) { f.go(P::chrome); }, P::welcome},
      {"go to done", P::welcome, [](Onboarding& f) { f.go(P::done); }, P::done},
      {"skip from a tour page", P::tourPins, [](Onboarding& f) { f.skipTour(); }, P::preferences},
      {"skip from the last tour page", P::tourPause, [](Onboarding& f) { f.skipTour(); }, P::preferences},
      {"skip from a setup page", P::browsers, [](Onboarding& f) { f.skipTour(); }, P::browsers},
      {"skip from preferences", P::preferences, [](Onboarding& f) { f.skipTour(); }, P::preferences},
  };
  for (const Case& c : cases) {
    Onboarding flow(bare, c.from);
    // The copy is taken before the move so that a move that should do nothing can be checked on
    // the whole object, not just on its current page.
    const Onboarding before = flow;
    c.move(flow);
    EXPECT_EQ(flow.page, c.to) << c.what;
    EXPECT_EQ(flow.pages, before.pages) << c.what;
    if (c.to == c.from) {
      EXPECT_EQ(flow, before) << c.what;
    }
  }
}

TEST(Onboarding, FirstAndLastComparePagesNotPositions) {
  Onboarding flow({.hasChrome = true, .hasArc = true, .hasSafari = true}, P::welcome);
  EXPECT_TRUE(flow.isFirst());
  EXPECT_FALSE(flow.isLast());
  flow.go(P::done);
  EXPECT_TRUE(flow.isLast());
  // With all three browsers present the list holds twelve pages, so done sits at index 11.
  EXPECT_EQ(flow.index(), 11u);
  // A page outside the list (set by hand) counts as position 0, and moving
  // back from it changes nothing.
  Onboarding bare({.hasChrome = false, .hasArc = false}, P::welcome);
  bare.page = P::chrome;
  EXPECT_EQ(bare.index(), 0u);
  EXPECT_FALSE(bare.isFirst());
  bare.back();
  EXPECT_EQ(bare.page, P::chrome);
  // Moving on from the assumed position 0 gives position 1, which is browsers, so next brings a
  // stray page back into the list.
  bare.next();
  EXPECT_EQ(bare.page, P::browsers);
}

}  // namespace
}  // namespace sidebar

#pragma once

// The onboarding's flow as a plain value: the pages that apply to this
// machine, in order, and the page shown now. It moves forwards, backwards,
// by a jump or past the tour; every move either changes the page or leaves
// the value as it was, and none fails.

#include <cstddef>
#include <vector>

#include "SidebarCore/OnboardingPage.hpp"

namespace sidebar {

struct Onboarding {
  // What this machine has that decides which pages the flow holds.
  struct Mac {
    bool hasChrome = false;  // a Chrome-family browser is installed
    bool hasArc = false;     // the Arc browser's data holds at least one Space
    bool hasSafari = false;  // Safari can be driven here (never on this desktop)
    bool operator==(const Mac&) const = default;
  };

  // Every page, less `chrome` without Chrome, `arc` without Arc data and
  // `safari` without Safari; the current page is the first of them at or
  // after `page` (so a page left out resolves to the next that remains).
  Onboarding(Mac mac, OnboardingPage page);

  // Fixed when the value is made.
  Mac mac;
  std::vector<OnboardingPage> pages;
  OnboardingPage page = OnboardingPage::welcome;

  // The current page's position in `pages`; 0 when it is not there.
  std::size_t index() const;
  bool isFirst() const { return page == OnboardingPage::welcome; }
  bool isLast() const { return page == OnboardingPage::done; }

  // To the following page; on the last page nothing changes.
  void next();
  // To the preceding page; on the first page (or one not in `pages`)
  // nothing changes.
  void back();
  // To `target` when the flow holds it; a page left out is ignored.
  void go(OnboardingPage target);
  // From a tour page to `preferences`; elsewhere nothing changes.
  void skipTour();

  bool operator==(const Onboarding&) const = default;
};

}  // namespace sidebar

/*
 * Filters the fixed page list once by what the machine has, then moves the current page through
 * what remains. No position is stored: the moves look the page up in `pages` each time.
 */
#include "SidebarCore/Onboarding.hpp"

#include <algorithm>

namespace sidebar {

Onboarding::Onboarding(Mac facts, OnboardingPage requested) : mac(facts) {
  for (OnboardingPage candidate : allOnboardingPages) {
    if (candidate == OnboardingPage::chrome && !mac.hasChrome) continue;
    if (candidate == OnboardingPage::arc && !mac.hasArc) continue;
    if (candidate == OnboardingPage::safari && !mac.hasSafari) continue;
    pages.push_back(candidate);
  }
  // Relies on `pages` ascending by raw value. Without Chrome but with Arc, a request for chrome
  // (2) lands on arc (3); without all three browsers, on tourSidebar (5).
  auto at = std::find_if(pages.begin(), pages.end(),
                         [&](OnboardingPage p) { return rawValue(p) >= rawValue(requested); });
  page = at == pages.end() ? OnboardingPage::done : *at;
}

std::size_t Onboarding::index() const {
  auto at = std::find(pages.begin(), pages.end(), page);
  return at == pages.end() ? 0 : static_cast<std::size_t>(at - pages.begin());
}

void Onboarding::next() {
  std::size_t following = index() + 1;
  if (following < pages.size()) page = pages[following];
}

void Onboarding::back() {
  auto at = std::find(pages.begin(), pages.end(), page);
  if (at != pages.end() && at != pages.begin()) page = *(at - 1);
}

void Onboarding::go(OnboardingPage target) {
  if (std::find(pages.begin(), pages.end(), target) != pages.end()) page = target;
}

void Onboarding::skipTour() {
  // No search needed: the constructor never leaves `preferences` out.
  if (isTour(page)) page = OnboardingPage::preferences;
}

}  // namespace sidebar

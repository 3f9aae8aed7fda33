/*
 * Picks what a launch shows through a chain of early returns, where the order of the tests settles
 * which fact wins.
 */
#include "SidebarCore/FirstRun.hpp"

#include <ostream>

namespace sidebar::FirstRun {

Decision decide(const Facts& facts) {
  if (facts.finished && facts.remindExtension) return Decision::onboarding(OnboardingPage::chrome);
  if (facts.finished) return Decision::nothing();
  // Tested before hasSavedState, so an unfinished onboarding resumes even when a sidebar was
  // already saved.
  if (facts.savedPage) return Decision::onboarding(*facts.savedPage);
  if (facts.hasSavedState && !facts.whatsNewSeen) return Decision::whatsNew();
  if (facts.hasSavedState) return Decision::nothing();
  return Decision::onboarding(OnboardingPage::welcome);
}

std::ostream& operator<<(std::ostream& out, const Decision& decision) {
  switch (decision.kind) {
    case Decision::Kind::onboarding:
      return out << "onboarding(" << decision.page << ")";
    case Decision::Kind::whatsNew:
      return out << "whatsNew";
    case Decision::Kind::nothing:
      return out << "nothing";
  }
  // Reached only when kind holds a value outside the enumerators.
  return out;
}

}  // namespace sidebar::FirstRun

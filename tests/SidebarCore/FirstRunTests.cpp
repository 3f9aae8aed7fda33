/*
 * Checks which screen is chosen at launch, an onboarding page, a card with news or nothing, by
 * passing sets of facts to decide() and comparing the decision.
 */
#include "SidebarCore/FirstRun.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace sidebar::FirstRun {
namespace {

using P = OnboardingPage;

TEST(FirstRun, DecidesByTheFirstRuleThatApplies) {
  struct Case {
    const char* what;
    // Rows name only the facts that differ from the defaults. Designated initialisers must follow
    // the order in which Facts declares its fields.
    Facts facts;
    Decision decision;
  };
  // Once finished, only the reminder matters: it gives the chrome page, and without it nothing
  // shows. Before that, a saved page wins, then a saved sidebar gives the card unless it was seen,
  // and what remains is the welcome page.
  const std::vector<Case> cases{
      {"a first run", {}, Decision::onboarding(P::welcome)},
      {"a saved sidebar, card not seen", {.hasSavedState = true}, Decision::whatsNew()},
      {"a saved sidebar, card seen", {.hasSavedState = true, .whatsNewSeen = true}, Decision::nothing()},
      {"a saved page wins over a saved sidebar",
       {.hasSavedState = true, .savedPage = P::tourPins},
       Decision::onboarding(P::tourPins)},
      {"a saved page wins over the card seen",
       {.hasSavedState = true, .savedPage = P::arc, .whatsNewSeen = true},
       Decision::onboarding(P::arc)},
      {"a saved page on a first run", {.savedPage = P::done}, Decision::onboarding(P::done)},
      {"finished", {.finished = true}, Decision::nothing()},
      {"finished overrides a saved page and an unseen card",
       {.hasSavedState = true, .finished = true, .savedPage = P::tourPins},
       Decision::nothing()},
      {"finished with the extension reminder",
       {.finished = true, .remindExtension = true},
       Decision::onboarding(P::chrome)},
      {"the reminder overrides everything else once finished",
       {.hasSavedState = true, .finished = true, .savedPage = P::done, .whatsNewSeen = true, .remindExtension = true},
       Decision::onboarding(P::chrome)},
      {"the reminder alone does nothing before finishing", {.remindExtension = true}, Decision::onboarding(P::welcome)},
  };
  for (const Case& c : cases) EXPECT_EQ(decide(c.facts), c.decision) << c.what;
}

}  // namespace
}  // namespace sidebar::FirstRun

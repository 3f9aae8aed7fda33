#pragma once

// What the launch shows: the onboarding at a page, the What's New card, or
// nothing, from what the preferences and the store say. A pure function of
// its arguments.

#include <iosfwd>
#include <optional>

#include "SidebarCore/OnboardingPage.hpp"

namespace sidebar::FirstRun {

struct Decision {
  enum class Kind { onboarding, whatsNew, nothing };
  Kind kind = Kind::nothing;
  // The page the onboarding opens at, for `onboarding`.
  OnboardingPage page = OnboardingPage::welcome;

  static Decision onboarding(OnboardingPage page) { return {Kind::onboarding, page}; }
  static Decision whatsNew() { return {Kind::whatsNew, OnboardingPage::welcome}; }
  static Decision nothing() { return {Kind::nothing, OnboardingPage::welcome}; }
  bool operator==(const Decision&) const = default;
};

struct Facts {
  // A saved sidebar was loaded at this launch.
  bool hasSavedState = false;
  // "onboarding.done".
  bool finished = false;
  // "onboarding.page", when it names a page.
  std::optional<OnboardingPage> savedPage;
  // "whatsNew.seen".
  bool whatsNewSeen = false;
  // "onboarding.remindExtension".
  bool remindExtension = false;
};

// First rule that applies: finished with the extension reminder, the Chrome
// page; finished, nothing; a saved page, the onboarding there; a saved
// sidebar whose owner has not seen the card, What's New; a saved sidebar,
// nothing; otherwise (a first run) the onboarding from the start.
Decision decide(const Facts& facts);

std::ostream& operator<<(std::ostream& out, const Decision& decision);

}  // namespace sidebar::FirstRun

#pragma once

// The pages of the first-run onboarding, in the order they are shown. Their
// integer raw values are kept in the preferences ("onboarding.page"), so the
// numbering never changes.

#include <array>
#include <iosfwd>
#include <optional>

namespace sidebar {

enum class OnboardingPage : int {
  welcome = 0,
  browsers = 1,
  chrome = 2,
  arc = 3,
  safari = 4,
  tourSidebar = 5,
  tourCommandBar = 6,
  tourPins = 7,
  tourLibrary = 8,
  tourPause = 9,
  preferences = 10,
  done = 11,
};

// Every page in raw-value order.
inline constexpr std::array<OnboardingPage, 12> allOnboardingPages{
    OnboardingPage::welcome,        OnboardingPage::browsers,    OnboardingPage::chrome,
    OnboardingPage::arc,            OnboardingPage::safari,      OnboardingPage::tourSidebar,
    OnboardingPage::tourCommandBar, OnboardingPage::tourPins,    OnboardingPage::tourLibrary,
    OnboardingPage::tourPause,      OnboardingPage::preferences, OnboardingPage::done,
};

constexpr int rawValue(OnboardingPage page) { return static_cast<int>(page); }

// The page with that raw value; none outside 0 ... 11.
constexpr std::optional<OnboardingPage> onboardingPage(long long raw) {
  if (raw < 0 || raw >= static_cast<long long>(allOnboardingPages.size())) return std::nullopt;
  return static_cast<OnboardingPage>(raw);
}

// The pages that set the browsers up: browsers, chrome, arc, safari.
constexpr bool isSetup(OnboardingPage page) { return rawValue(page) >= 1 && rawValue(page) <= 4; }
// The tour's five pages, tourSidebar through tourPause.
constexpr bool isTour(OnboardingPage page) { return rawValue(page) >= 5 && rawValue(page) <= 9; }

std::ostream& operator<<(std::ostream& out, OnboardingPage page);

}  // namespace sidebar

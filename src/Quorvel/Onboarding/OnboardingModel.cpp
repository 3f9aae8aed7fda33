/*
 * Carries the user through the onboarding pages and derives button titles and import targets from
 * what was picked. The two page buttons end in one of two ways: they finish the flow through the
 * actions, or they run the page's work and then move on through one shared step that also
 * announces the new page. Whatever depends on profiles goes through the same filtered list, so
 * titles, targets and names agree on what is picked.
 */
#include "Quorvel/Onboarding/OnboardingModel.hpp"

#include "Base/Text.hpp"
#include "SidebarCore/PreferenceKeys.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace app {

using sidebar::OnboardingPage;

namespace {

std::set<std::string> foldersOf(const std::vector<ChromeProfiles::Info>& profiles) {
  std::set<std::string> folders;
  for (const ChromeProfiles::Info& profile : profiles) folders.insert(profile.folder);
  return folders;
}

// "1 Space", "2 Spaces".
std::string spaces(std::size_t n) { return base::counted(static_cast<long long>(n), "Space"); }

}  // namespace

// Every listed profile starts out picked. The folders are read from chromeProfiles_ because the
// parameter has been moved from by then, so chromeProfiles_ must stay declared before picked_.
// Preferences that aren't set fall back to "Google" and 0.
OnboardingModel::OnboardingModel(sidebar::Onboarding flow, bool hasChrome,
                                 std::vector<ChromeProfiles::Info> chromeProfiles,
                                 std::optional<sidebar::ArcImportPlan> plan, const base::Defaults& defaults)
    : flow_(std::move(flow)),
      hasChrome_(hasChrome),
      chromeProfiles_(std::move(chromeProfiles)),
      picked_(foldersOf(chromeProfiles_.get())),
      plan_(std::move(plan)),
      engine_(defaults.stringValue(sidebar::preference::searchEngine).value_or("Google")),
      archiveAfter_(defaults.intValue(sidebar::preference::archiveAfterHours).value_or(0)) {}

// Keeps the list's order, not the set's, and drops picks that are no longer listed: with C and B
// listed and A and C picked, the result is C alone.
std::vector<ChromeProfiles::Info> OnboardingModel::pickedProfiles() const {
  std::vector<ChromeProfiles::Info> result;
  const std::set<std::string>& chosen = picked();
  for (const ChromeProfiles::Info& profile : chromeProfiles()) {
    if (chosen.contains(profile.folder)) result.push_back(profile);
  }
  return result;
}

// Never empty: the picks come first, then Safari if present. Only when both are missing does the
// first listed profile stand in, and the default profile when none is listed.
std::vector<OnboardingModel::Target> OnboardingModel::targets(const WelcomeActions& actions) const {
  std::vector<Target> result;
  for (const ChromeProfiles::Info& profile : pickedProfiles()) {
    result.push_back({actions.keyForFolder(profile.folder), profile.name});
  }
  if (hasSafari()) {
    result.push_back({std::string(sidebar::SidebarState::safariProfile), "Safari"});
  } else if (result.empty() && !chromeProfiles().empty()) {
    const ChromeProfiles::Info& first = chromeProfiles().front();
    result.push_back({actions.keyForFolder(first.folder), first.name});
  } else if (result.empty()) {
    result.push_back({std::string(sidebar::SidebarState::defaultProfile), "Default"});
  }
  return result;
}

std::vector<std::string> OnboardingModel::planTargets(const WelcomeActions& actions) const {
  std::vector<std::string> keys;
  for (const ChromeProfiles::Info& profile : pickedProfiles()) keys.push_back(actions.keyForFolder(profile.folder));
  // Without picks, targets() holds exactly one entry, so back() is valid and is the fallback
  // itself. With picks, Safari stays out of this list.
  if (keys.empty()) keys.push_back(targets(actions).back().key);
  return keys;
}

// A key that matches no current target, such as that of a profile since unpicked, is returned as
// its own name.
std::string OnboardingModel::nameOf(const WelcomeActions& actions, const std::string& key) const {
  for (const Target& target : targets(actions)) {
    if (target.key == key) return target.name;
  }
  return key;
}

std::string OnboardingModel::primaryTitle() const {
  switch (flow().page) {
    case OnboardingPage::welcome:
      return "Get started";
    case OnboardingPage::chrome: {
      // Counted as the page lists them: a folder picked earlier that the
      // list no longer shows is not among them.
      const std::size_t n = pickedProfiles().size();
      if (n == 0) {
        const std::optional<std::string> browser = ChromeProfiles::soleBrowserName(browsers());
        return browser ? "Continue without " + *browser : "Continue without a profile";
      }
      if (n == 1) return "Use this profile";
      return "Use these " + base::counted(static_cast<long long>(n), "profile");
    }
    case OnboardingPage::arc: {
      const std::optional<sidebar::ArcImportPlan>& current = plan();
      // Tests whether an import ran, not how much it brought: a stored 0 also gives "Continue".
      // primary() uses the same condition to decide whether to import.
      if (imported() || !current) return "Continue";
      switch (arcChoice()) {
        case ArcChoice::everything: {
          const int n = current->newSpaces();
          return n == 0 ? "Continue" : "Import " + spaces(static_cast<std::size_t>(n));
        }
        case ArcChoice::choose: {
          const std::size_t n = current->selected().size();
          return n == 0 ? "Continue without importing" : "Import " + spaces(n);
        }
        case ArcChoice::fresh:
          return "Start fresh";
      }
      return "Continue";
    }
    case OnboardingPage::done:
      return "Start using Quorvel";
    default:
      return "Continue";
  }
}

// Works on its own copy, so the stored plan keeps its selection if the user changes the choice.
// ArcChoice::choose passes the selection through untouched.
sidebar::ArcImportPlan OnboardingModel::prepared(sidebar::ArcImportPlan plan, ArcChoice choice) {
  if (choice == ArcChoice::everything) plan.includeAll(true);
  if (choice == ArcChoice::fresh) plan.includeAll(false);
  return plan;
}

// The move is made on a copy and stored in one go. The old index must be read first, since it
// decides the direction: 2 to 3 is forward, 3 to 2 is back, and staying put counts as forward.
// pageChanged comes last so that it sees the new page and direction.
void OnboardingModel::moveFlow(const WelcomeActions& actions, const std::function<void(sidebar::Onboarding&)>& move) {
  const std::size_t before = flow().index();
  sidebar::Onboarding moved = flow();
  move(moved);
  setFlow(moved);
  setForward(flow().index() >= before);
  actions.pageChanged(*this);
}

void OnboardingModel::primary(const WelcomeActions& actions) {
  const OnboardingPage page = flow().page;
  if (page == OnboardingPage::done) {
    actions.finish(*this, WelcomeExit::toSidebar);
    return;
  }
  // Once a result is stored, coming back to this page and pressing again only moves on, so nothing
  // is imported twice. Starting fresh takes this path too, with everything in the plan excluded.
  if (page == OnboardingPage::arc && plan() && !imported()) {
    imported_.set(actions.importArc(*this, prepared(*plan(), arcChoice())));
  }
  // Applied before the move, so the picks are in effect by the time pageChanged runs.
  if (page == OnboardingPage::chrome) actions.applyChrome(*this);
  moveFlow(actions, [](sidebar::Onboarding& flow) { flow.next(); });
}

// The way past a page without its work: the browser and Arc pages advance with nothing applied or
// imported, and the picks stay as they are. The first and last pages finish instead, and the
// remaining pages skip the tour.
void OnboardingModel::secondary(const WelcomeActions& actions) {
  const OnboardingPage page = flow().page;
  switch (page) {
    case OnboardingPage::welcome:
      actions.finish(*this, WelcomeExit::toSidebar);
      return;
    case OnboardingPage::done:
      actions.finish(*this, WelcomeExit::toSettings);
      return;
    case OnboardingPage::chrome:
    case OnboardingPage::arc:
      moveFlow(actions, [](sidebar::Onboarding& flow) { flow.next(); });
      return;
    default:
      moveFlow(actions, [](sidebar::Onboarding& flow) { flow.skipTour(); });
      return;
  }
}

}  // namespace app

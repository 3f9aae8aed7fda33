#pragma once

// The state behind the welcome window: the flow of pages, what the
// application found out about Chrome and the Arc browser, the picks the user
// makes on the setup and preference pages. The model touches no window,
// file or browser and holds no way to the application: its buttons take the
// window's WelcomeActions, through which every effect goes. One model is
// made each time the onboarding opens. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Base/Defaults.hpp"
#include "Base/Observed.hpp"
#include "Quorvel/Browsers/ChromeProfiles.hpp"
#include "Quorvel/Windows/ViewActions.hpp"
#include "SidebarCore/ArcImportPlan.hpp"
#include "SidebarCore/Onboarding.hpp"

namespace app {

class OnboardingModel {
 public:
  // The Arc page's three options.
  enum class ArcChoice { everything, choose, fresh };
  // The Safari permission as the onboarding shows it.
  enum class SafariPermission { notAsked, asking, allowed, denied };
  // What became of the login pick once the application applied it:
  // `notApplied` until then (and in test mode, which leaves the login item
  // alone); `failed` when opening at login was asked for and did not take.
  enum class LoginResult { notApplied, opens, doesNotOpen, failed };

  struct Target {
    std::string key;
    std::string name;
    bool operator==(const Target&) const = default;
  };

  // Every profile starts picked; the search engine and the archive age are
  // read from `defaults` ("searchEngine", else "Google"; "archiveAfterHours",
  // else 0; a value of another type counts as absent).
  OnboardingModel(sidebar::Onboarding flow, bool hasChrome, std::vector<ChromeProfiles::Info> chromeProfiles,
                  std::optional<sidebar::ArcImportPlan> plan, const base::Defaults& defaults);
  OnboardingModel(const OnboardingModel&) = delete;
  OnboardingModel& operator=(const OnboardingModel&) = delete;

  // --- Observed fields ---------------------------------------------------

  const sidebar::Onboarding& flow() const { return flow_(); }
  void setFlow(sidebar::Onboarding flow) { flow_.set(std::move(flow)); }
  // Whether the last move went to a later page or stayed.
  bool forward() const { return forward_(); }
  void setForward(bool forward) { forward_.set(forward); }
  // The window is key and on screen: demonstrations animate.
  bool visible() const { return visible_(); }
  void setVisible(bool visible) { visible_.set(visible); }
  bool hasChrome() const { return hasChrome_; }
  // The Chrome-family browsers installed here, as found when the onboarding
  // opened (ChromeProfiles::installedBrowsers); empty without one.
  const std::vector<const ChromeProfiles::Browser*>& browsers() const { return browsers_; }
  void setBrowsers(std::vector<const ChromeProfiles::Browser*> browsers) { browsers_ = std::move(browsers); }
  // Whether Safari is here to be set up and imported into (the flow's fact).
  bool hasSafari() const { return flow().mac.hasSafari; }

  const std::vector<ChromeProfiles::Info>& chromeProfiles() const { return chromeProfiles_(); }
  void setChromeProfiles(std::vector<ChromeProfiles::Info> profiles) { chromeProfiles_.set(std::move(profiles)); }
  const std::set<std::string>& picked() const { return picked_(); }
  void setPicked(std::set<std::string> picked) { picked_.set(std::move(picked)); }
  const std::set<std::string>& connected() const { return connected_(); }
  void setConnected(std::set<std::string> connected) { connected_.set(std::move(connected)); }
  const std::set<std::string>& installed() const { return installed_(); }
  void setInstalled(std::set<std::string> installed) { installed_.set(std::move(installed)); }
  bool chromeRunning() const { return chromeRunning_(); }
  void setChromeRunning(bool running) { chromeRunning_.set(running); }
  const std::set<std::string>& requested() const { return requested_(); }
  void setRequested(std::set<std::string> requested) { requested_.set(std::move(requested)); }
  // Whether the extension can be added from the store. The application
  // never changes it; the setter is for the day the listing goes live.
  bool storeLive() const { return storeLive_(); }
  void setStoreLive(bool live) { storeLive_.set(live); }

  const std::optional<sidebar::ArcImportPlan>& plan() const { return plan_(); }
  void setPlan(std::optional<sidebar::ArcImportPlan> plan) { plan_.set(std::move(plan)); }
  // Edits the plan in place (the Arc page's ticks and targets).
  template <class Fn>
  void editPlan(Fn&& edit) {
    plan_.modify([&](std::optional<sidebar::ArcImportPlan>& plan) {
      if (plan) std::forward<Fn>(edit)(*plan);
    });
  }
  ArcChoice arcChoice() const { return arcChoice_(); }
  void setArcChoice(ArcChoice choice) { arcChoice_.set(choice); }
  // The number of Spaces imported; none until an import ran.
  std::optional<int> imported() const { return imported_(); }
  SafariPermission safari() const { return safari_(); }
  void setSafari(SafariPermission safari) { safari_.set(safari); }

  bool openAtLogin() const { return openAtLogin_(); }
  void setOpenAtLogin(bool on) { openAtLogin_.set(on); }
  bool autoUpdate() const { return autoUpdate_(); }
  void setAutoUpdate(bool on) { autoUpdate_.set(on); }
  const std::string& engine() const { return engine_(); }
  void setEngine(std::string engine) { engine_.set(std::move(engine)); }
  std::int64_t archiveAfter() const { return archiveAfter_(); }
  void setArchiveAfter(std::int64_t hours) { archiveAfter_.set(hours); }
  bool sawPreferences() const { return sawPreferences_(); }
  void setSawPreferences(bool saw) { sawPreferences_.set(saw); }
  LoginResult login() const { return login_(); }
  void setLogin(LoginResult login) { login_.set(login); }

  // --- Computed ------------------------------------------------------------

  // The profiles picked, in the order of `chromeProfiles`.
  std::vector<ChromeProfiles::Info> pickedProfiles() const;
  // The profiles an Arc Space can go into: each picked profile by its key,
  // then the Safari profile where there is Safari. Without Safari and with
  // nothing picked, the first Chrome-family profile, else the sidebar's
  // "Default": an Arc Space never goes where no browser can open it.
  // Keys are the sidebar's, through `actions.keyForFolder`.
  std::vector<Target> targets(const WelcomeActions& actions) const;
  // The keys an import plan is made with: the picked profiles', else the
  // one fallback of `targets()`.
  std::vector<std::string> planTargets(const WelcomeActions& actions) const;
  // The name of the target with that key; the key itself when none has it.
  std::string nameOf(const WelcomeActions& actions, const std::string& key) const;
  std::string primaryTitle() const;
  // The plan an import runs with for a choice: every new Space, the Spaces
  // as ticked, or none.
  static sidebar::ArcImportPlan prepared(sidebar::ArcImportPlan plan, ArcChoice choice);

  // The primary and secondary buttons; their effects go through `actions`.
  void primary(const WelcomeActions& actions);
  void secondary(const WelcomeActions& actions);
  // Every change of page: runs `move` on the flow, sets `forward` to whether
  // the new index is at or after the old one, and reports the current page
  // through `actions.pageChanged`, also when the move left it where it was.
  void moveFlow(const WelcomeActions& actions, const std::function<void(sidebar::Onboarding&)>& move);

 private:

  base::Observed<sidebar::Onboarding> flow_;
  base::Observed<bool> forward_{true};
  base::Observed<bool> visible_{true};
  const bool hasChrome_;
  std::vector<const ChromeProfiles::Browser*> browsers_;
  base::Observed<std::vector<ChromeProfiles::Info>> chromeProfiles_;
  base::Observed<std::set<std::string>> picked_;
  base::Observed<std::set<std::string>> connected_;
  base::Observed<std::set<std::string>> installed_;
  base::Observed<bool> chromeRunning_{true};
  base::Observed<std::set<std::string>> requested_;
  base::Observed<bool> storeLive_{false};
  base::Observed<std::optional<sidebar::ArcImportPlan>> plan_;
  base::Observed<ArcChoice> arcChoice_{ArcChoice::everything};
  base::Observed<std::optional<int>> imported_;
  base::Observed<SafariPermission> safari_{SafariPermission::notAsked};
  base::Observed<bool> openAtLogin_{true};
  base::Observed<bool> autoUpdate_{true};
  base::Observed<std::string> engine_;
  base::Observed<std::int64_t> archiveAfter_{0};
  base::Observed<bool> sawPreferences_{false};
  base::Observed<LoginResult> login_{LoginResult::notApplied};
};

}  // namespace app

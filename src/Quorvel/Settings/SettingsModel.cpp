/*
 * Keeps the pages' shared state in observed values and fills it from the services. Preferences are
 * not cached: each read goes to the store and also touches a counter, which is raised on a stored
 * change or a write so that readers redraw. The login state and the browser facts are cached, and
 * change only through the methods here.
 */
#include "Quorvel/Settings/SettingsModel.hpp"

#include "SidebarCore/PreferenceKeys.hpp"

namespace app {

SettingsModel::SettingsModel(SettingsServices services) : services_(std::move(services)) {
  if (base::Defaults* defaults = services_.defaults) {
    // "paused" is written by the controller when it pauses, the other two by
    // the pages and the onboarding: the pages show what is stored now.
    for (std::string_view key : {sidebar::preference::paused.name, sidebar::preference::searchEngine.name,
                                  sidebar::preference::archiveAfterHours.name}) {
      // The callback captures this model, so the subscription is kept as a member and not dropped
      // here.
      watched_.push_back(defaults->observe(key, [this] { preferences_.set(preferences_.get() + 1); }));
    }
  }
}

std::optional<bool> SettingsModel::boolPreference(std::string_view key) const {
  (void)preferences_.get();
  // Without a store the answer is "not set", which leaves the default to the caller.
  return services_.defaults ? services_.defaults->boolValue(key) : std::nullopt;
}

std::optional<std::int64_t> SettingsModel::intPreference(std::string_view key) const {
  (void)preferences_.get();
  return services_.defaults ? services_.defaults->intValue(key) : std::nullopt;
}

std::optional<std::string> SettingsModel::stringPreference(std::string_view key) const {
  (void)preferences_.get();
  return services_.defaults ? services_.defaults->stringValue(key) : std::nullopt;
}

void SettingsModel::setPreference(std::string_view key, nlohmann::json value) {
  if (services_.defaults) services_.defaults->set(key, std::move(value));
  // Redraws also where the store does not report its own writes.
  preferences_.set(preferences_.get() + 1);
}

bool SettingsModel::atLogin() {
  // An empty value means not read yet, so the system is asked once and later calls use the stored
  // answer.
  if (!atLogin_.get()) atLogin_.set(services_.loginEnabled());
  return *atLogin_.get();
}

void SettingsModel::setAtLogin(bool on) {
  if (services_.setLoginEnabled(on).ok()) {
    // A successful change is taken at its word, without asking the system again.
    atLogin_.set(on);
  } else {
    atLogin_.set(services_.loginEnabled());
  }
}

void SettingsModel::readBrowsers() {
  if (services_.browsers) browsers_.set(services_.browsers());
}

std::optional<std::string> SettingsModel::soleBrowser() const {
  const std::vector<std::string>& installed = browsers().installed;
  if (installed.size() != 1) return std::nullopt;
  return installed.front();
}

}  // namespace app

/*
 * Turns the choices made for a new Space into calls on the sidebar state, and works out what the
 * profile menu shows meanwhile. The menu offers the profiles that share the browser of the current
 * Space's profile, with the chosen one ticked. The choice falls back from the picked profile to
 * the current Space's and then to the default, and the label and the tick both go by it.
 */
#include "Quorvel/NewSpaceDraft.hpp"

#include "Base/Text.hpp"

namespace app {

using sidebar::Profile;
using sidebar::SidebarState;

bool NewSpaceDraft::create(SidebarState& state, const Choices& choices) {
  const std::string title = base::trimmedWhitespaceAndNewlines(choices.name);
  if (title.empty()) return false;
  // The name is checked first, so a refused draft leaves the state untouched. The index returned
  // here addresses the new Space in each call below.
  const int index = state.addSpace(title);
  if (choices.profile) state.setSpaceProfile(index, *choices.profile);
  state.setSpaceIcon(index, choices.icon);
  if (choices.swatch) {
    state.setSpaceTheme(index, Swatch::color(*choices.swatch), Swatch::isDark(*choices.swatch, choices.mode));
  }
  return true;
}

bool NewSpaceDraft::canCreate(std::string_view name) { return !base::trimmedWhitespace(name).empty(); }

std::string NewSpaceDraft::chosenProfile(const SidebarState& state, const std::optional<std::string>& picked) {
  if (picked) return *picked;
  if (const sidebar::Space* space = state.space()) return space->profile;
  return std::string(SidebarState::defaultProfile);
}

std::optional<std::string> NewSpaceDraft::menuBrowser(const SidebarState& state) {
  // Goes by the current Space and not the picked profile, so picking one does not change which
  // profiles are offered.
  const std::string key = state.space() ? state.space()->profile : std::string(SidebarState::defaultProfile);
  for (const Profile& profile : state.profiles()) {
    if (profile.key == key) return profile.browser;
  }
  return std::nullopt;
}

std::vector<NewSpaceDraft::ProfileItem> NewSpaceDraft::profileItems(const SidebarState& state,
                                                                    const std::optional<std::string>& picked) {
  std::vector<ProfileItem> items;
  const std::optional<std::string> browser = menuBrowser(state);
  if (!browser) return items;
  const std::string chosen = chosenProfile(state, picked);
  for (const Profile& profile : state.profiles()) {
    if (profile.browser != *browser) continue;
    items.push_back({profile.key, profile.key == chosen ? "\u2713 " + profile.name : profile.name});
  }
  return items;
}

std::string NewSpaceDraft::profileLabel(const SidebarState& state, const std::optional<std::string>& picked) {
  const std::string chosen = chosenProfile(state, picked);
  for (const Profile& profile : state.profiles()) {
    if (profile.key == chosen) return profile.name;
  }
  return std::string(SidebarState::defaultProfile);
}

}  // namespace app

// Stands in for the Spaces and profile operations the sidebar's views call,
// until those operations land with their own definitions; remove this file
// then. Each does the least the views need: the new-Space form's writes and
// the profile list it shows (live tabs of a moved Space are not closed here).

#include <algorithm>

#include "Base/Ids.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

int SidebarState::addSpace(const std::string& title) {
  ArcLayout next = layout();
  next.spaces.push_back(Space{.id = base::newId(), .title = title, .profile = currentProfile()});
  const int index = static_cast<int>(next.spaces.size()) - 1;
  setLayout(std::move(next));
  setSpaceIndex(index);
  return index;
}

void SidebarState::setSpaceTheme(int index, std::optional<RGB> color, bool dark) {
  if (index < 0 || index >= static_cast<int>(layout().spaces.size())) return;
  ArcLayout next = layout();
  next.spaces[static_cast<std::size_t>(index)].color = color;
  next.spaces[static_cast<std::size_t>(index)].dark = dark;
  setLayout(std::move(next));
}

void SidebarState::setSpaceIcon(int index, std::optional<std::string> icon) {
  if (index < 0 || index >= static_cast<int>(layout().spaces.size())) return;
  ArcLayout next = layout();
  next.spaces[static_cast<std::size_t>(index)].icon = std::move(icon);
  setLayout(std::move(next));
}

std::vector<Profile> SidebarState::profiles() const {
  std::vector<std::string> keys;
  auto collect = [&](const std::string& key) {
    if (std::ranges::find(keys, key) == keys.end()) keys.push_back(key);
  };
  for (const Space& space : layout().spaces) collect(space.profile);
  const std::vector<Profile> stored = layout().profiles.value_or(std::vector<Profile>{});
  for (const Profile& profile : stored) collect(profile.key);
  if (std::erase(keys, std::string(safariProfile)) > 0) keys.emplace_back(safariProfile);
  std::vector<Profile> out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto found = std::ranges::find(stored, keys[i], &Profile::key);
    if (found != stored.end()) {
      out.push_back(*found);
    } else if (keys[i] == safariProfile) {
      out.push_back(Profile{.key = keys[i], .name = "Safari", .browser = "safari"});
    } else {
      out.push_back(Profile{.key = keys[i], .name = i == 0 ? "Chrome" : "Chrome " + std::to_string(i + 1),
                            .browser = "chrome"});
    }
  }
  return out;
}

void SidebarState::setSpaceProfile(int index, const std::string& key) {
  if (index < 0 || index >= static_cast<int>(layout().spaces.size())) return;
  if (layout().spaces[static_cast<std::size_t>(index)].profile == key) return;
  ArcLayout next = layout();
  next.spaces[static_cast<std::size_t>(index)].profile = key;
  setLayout(std::move(next));
  setSpaceIndex(index);
}

}  // namespace sidebar

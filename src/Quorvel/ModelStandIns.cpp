/*
 * Moves the selection to the first Space of a given profile; recording folders has no effect.
 */
#include "Quorvel/ModelStandIns.hpp"

namespace app::standin {

void showProfile(sidebar::SidebarState& state, const std::string& profile) {
  // Already there: the current Space stays, even if another comes first.
  if (state.currentProfile() == profile) return;
  const auto& spaces = state.layout().spaces;
  for (std::size_t i = 0; i < spaces.size(); ++i) {
    if (spaces[i].profile == profile) {
      state.selectSpaceAt(static_cast<int>(i));
      return;
    }
  }
}

void recordChromeFolders(sidebar::SidebarState&, const std::map<std::string, std::string>&) {}

}  // namespace app::standin

#include "Quorvel/ModelStandIns.hpp"

namespace app::standin {

void showProfile(sidebar::SidebarState& state, const std::string& profile) {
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

void unload(sidebar::SidebarState& state, const std::string& tabIdArgument) {
  const std::string tabId = tabIdArgument;
  if (!state.live().contains(tabId)) return;
  state.data().editLive([&](std::set<std::string>& ids) { ids.erase(tabId); });
  if (state.liveInfo().contains(tabId)) {
    state.editLiveInfo([&](std::map<std::string, sidebar::LiveInfo>& info) { info.erase(tabId); });
  }
  if (auto hook = state.onCloseLive) hook(tabId);
}

}  // namespace app::standin

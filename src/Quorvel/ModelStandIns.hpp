#pragma once

// STAND-INS for operations of the sidebar state that other issues add to
// SidebarState and that have not landed yet. Each is named for the member it
// stands for and does the least the controller needs; once the member lands,
// its callers switch to it and the stand-in goes.

#include <map>
#include <string>

#include "SidebarCore/SidebarState.hpp"

namespace app::standin {

// SidebarState::showProfile (the Spaces and profiles issue). Stand-in: when
// the current Space belongs to another profile, selects that profile's first
// Space, if it has one (no remembered Space, no new "Home").
void showProfile(sidebar::SidebarState& state, const std::string& profile);

// SidebarState::recordChromeFolders (the Spaces and profiles issue).
// Stand-in: nothing.
void recordChromeFolders(sidebar::SidebarState& state, const std::map<std::string, std::string>& folders);

}  // namespace app::standin

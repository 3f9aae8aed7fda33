/*
 * Reduces a sidebar state to values that tests can compare and print: `snapshot` copies the data
 * and the state's own selection together, and the output operator puts the result on one line,
 * with the layout written by `layoutShape`.
 */
#include "StateSupport.hpp"

#include "ModelSupport.hpp"

namespace sidebar::testing {

std::string layoutShape(const ArcLayout& layout) {
  std::string text;
  // Puts the space only between parts, so an empty layout gives an empty string.
  auto add = [&](const std::string& part) {
    if (!text.empty()) text += " ";
    text += part;
  };
  for (const auto& [profile, favorites] : layout.favoritesByProfile) add(profile + "{" + shape(favorites) + "}");
  for (const auto& space : layout.spaces) add(space.id + "{" + shape(space.pinned) + " | " + shape(space.today) + "}");
  return text;
}

Snapshot snapshot(const SidebarState& state) {
  const SidebarData& data = state.data();
  // Designated initializers must follow the order in which Snapshot declares its fields.
  return Snapshot{
      .layout = data.layout(),
      .archive = data.archive(),
      .collapsed = data.collapsed(),
      .live = data.live(),
      .liveInfo = data.liveInfo(),
      .lastActive = data.lastActive(),
      .layoutUndo = data.layoutUndo(),
      .spaceIndex = state.spaceIndex(),
      .selectedTab = state.selectedTab(),
      .lastSplit = state.lastSplit(),
      .ourWindowFocused = state.ourWindowFocused(),
  };
}

std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
  out << "{layout " << layoutShape(s.layout) << "; archive";
  for (const auto& entry : s.archive) out << " " << entry.tab.id << "@" << entry.spaceIndex;
  out << "; live";
  for (const auto& id : s.live) out << " " << id;
  // These collections print as sizes only, so two snapshots that differ in one entry's content can
  // still print alike.
  out << "; liveInfo " << s.liveInfo.size() << "; lastActive " << s.lastActive.size() << "; undo "
      << s.layoutUndo.size() << "; space " << s.spaceIndex << "; selected " << s.selectedTab.value_or("-")
      << "; lastSplit " << s.lastSplit.value_or("-") << "; focused " << s.ourWindowFocused << "}";
  return out;
}

}  // namespace sidebar::testing

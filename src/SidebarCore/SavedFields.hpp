#pragma once

// The members of each saved record as its two readers name them: the
// document reader's readJson (base::JsonFieldReader) and the start's one walk
// over the text (scanJson in SavedStateScan.cpp, base::JsonScanFields). One
// list per record, so that the two can never read a record differently; each
// reader ends the chain itself (`status()`, `done()`).
//
//   return readSpaceFields(json.fields(), space).status();
//
// Templates, so that each reader's chain compiles as if written out.

#include <cstddef>
#include <optional>

#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/Closed.hpp"
#include "SidebarCore/Node.hpp"
#include "SidebarCore/Profile.hpp"
#include "SidebarCore/RGB.hpp"
#include "SidebarCore/RoutingRule.hpp"
#include "SidebarCore/SavedState.hpp"
#include "SidebarCore/Space.hpp"

namespace sidebar {

template <class Fields>
auto& readNodeFields(Fields&& fields, Node& node) {
  return fields.read("id", node.id)
      .read("kind", node.kind)
      .read("title", node.title)
      .read("url", node.url)
      .read("children", node.children);
}

template <class Fields>
auto& readRGBFields(Fields&& fields, RGB& color) {
  return fields.read("r", color.r).read("g", color.g).read("b", color.b);
}

template <class Fields>
auto& readSpaceFields(Fields&& fields, Space& space) {
  return fields.read("id", space.id)
      .read("title", space.title)
      .read("icon", space.icon)
      .read("color", space.color)
      .read("dark", space.dark)
      .read("profile", space.profile)
      .read("pinned", space.pinned)
      .read("today", space.today);
}

template <class Fields>
auto& readProfileFields(Fields&& fields, Profile& profile) {
  return fields.read("key", profile.key)
      .read("name", profile.name)
      .read("browser", profile.browser)
      .read("extensionID", profile.extensionID)
      .read("chromeFolder", profile.chromeFolder);
}

template <class Fields>
auto& readRoutingRuleFields(Fields&& fields, RoutingRule& rule) {
  return fields.read("hosts", rule.hosts)
      .read("toSpace", rule.toSpace)
      .read("spaceID", rule.spaceID)
      .read("exact", rule.exact);
}

template <class Fields>
auto& readArcLayoutFields(Fields&& fields, ArcLayout& layout) {
  return fields.read("favoritesByProfile", layout.favoritesByProfile)
      .read("spaces", layout.spaces)
      .read("rules", layout.rules)
      .read("profiles", layout.profiles);
}

// An archive entry's members but its place in the Today list: `position`
// where the entry has one; the older whole list ("todayBefore"), which stands
// for a position only where there is none, each reader takes on its own.
template <class Fields>
auto& readClosedFields(Fields&& fields, Closed& entry, std::optional<std::size_t>& position) {
  return fields.read("tab", entry.tab)
      .read("spaceIndex", entry.spaceIndex)
      .read("todayPosition", position)
      .read("closedAt", entry.closedAt);
}

template <class Fields>
auto& readSavedStateFields(Fields&& fields, SavedState& saved) {
  return fields.read("version", saved.version)
      .read("layout", saved.layout)
      .read("archive", saved.archive)
      .read("spaceIndex", saved.spaceIndex)
      .read("collapsed", saved.collapsed)
      .read("selectedTab", saved.selectedTab)
      .read("lastActive", saved.lastActive);
}

}  // namespace sidebar

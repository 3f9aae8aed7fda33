#pragma once

// One Space of the sidebar: a named page of pinned and today items that
// belongs to one browser profile.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Base/JsonFwd.hpp"
#include "Base/Result.hpp"
#include "SidebarCore/Node.hpp"
#include "SidebarCore/RGB.hpp"

namespace sidebar {

struct Space {
  std::string id;
  std::string title;
  // A system symbol name or an emoji; absent when the Space has no icon.
  std::optional<std::string> icon;
  // The theme colour; absent for the default theme.
  std::optional<RGB> color;
  bool dark = false;
  // The key of the browser profile the Space belongs to.
  std::string profile;
  NodeList pinned;
  // New tabs enter at the top; its tabs age into the archive.
  NodeList today;

  bool operator==(const Space&) const = default;
};

// JSON: "id", "title", "icon" (optional), "color" (optional), "dark",
// "profile", "pinned", "today"; every non-optional member is required.
base::Status readJson(const base::JsonValue& json, Space& space);
nlohmann::json writeJson(const Space& space);
void writeJson(base::JsonStream& out, const Space& space);

}  // namespace sidebar

template <>
struct std::hash<sidebar::Space> {
  std::size_t operator()(const sidebar::Space& space) const;
};

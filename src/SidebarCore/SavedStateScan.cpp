// The saved state read in one walk over its text (base::JsonScan), for the
// start: the same fields as each record's readJson, in the same form.

#include "Base/JsonScan.hpp"
#include "SidebarCore/SavedState.hpp"

namespace sidebar {

// Declared first, so that the containers' readers find them all (by the
// types' namespace: they live in no unnamed one).
bool scanJson(base::JsonScan& scan, Node& node);
bool scanJson(base::JsonScan& scan, NodeList& nodes);
bool scanJson(base::JsonScan& scan, Node::Kind& kind);
bool scanJson(base::JsonScan& scan, RGB& color);
bool scanJson(base::JsonScan& scan, Space& space);
bool scanJson(base::JsonScan& scan, Profile& profile);
bool scanJson(base::JsonScan& scan, RoutingRule& rule);
bool scanJson(base::JsonScan& scan, ArcLayout& layout);
bool scanJson(base::JsonScan& scan, Closed& entry);
bool scanJson(base::JsonScan& scan, SavedState& saved);

bool scanJson(base::JsonScan& scan, Node::Kind& kind) {
  std::string_view text;
  if (!scan.readPlain(text)) return false;
  const std::optional<Node::Kind> known = kindFromRawValue(text);
  if (!known) return scan.giveUp();
  kind = *known;
  return true;
}

bool scanJson(base::JsonScan& scan, Node& node) {
  return base::JsonScanFields(scan)
      .read("id", node.id)
      .read("kind", node.kind)
      .read("title", node.title)
      .read("url", node.url)
      .read("children", node.children)
      .done();
}

bool scanJson(base::JsonScan& scan, NodeList& nodes) { return base::scanJsonList(scan, nodes); }

bool scanJson(base::JsonScan& scan, RGB& color) {
  return base::JsonScanFields(scan).read("r", color.r).read("g", color.g).read("b", color.b).done();
}

bool scanJson(base::JsonScan& scan, Space& space) {
  return base::JsonScanFields(scan)
      .read("id", space.id)
      .read("title", space.title)
      .read("icon", space.icon)
      .read("color", space.color)
      .read("dark", space.dark)
      .read("profile", space.profile)
      .read("pinned", space.pinned)
      .read("today", space.today)
      .done();
}

bool scanJson(base::JsonScan& scan, Profile& profile) {
  return base::JsonScanFields(scan)
      .read("key", profile.key)
      .read("name", profile.name)
      .read("browser", profile.browser)
      .read("extensionID", profile.extensionID)
      .read("chromeFolder", profile.chromeFolder)
      .done();
}

bool scanJson(base::JsonScan& scan, RoutingRule& rule) {
  return base::JsonScanFields(scan)
      .read("hosts", rule.hosts)
      .read("toSpace", rule.toSpace)
      .read("spaceID", rule.spaceID)
      .read("exact", rule.exact)
      .done();
}

bool scanJson(base::JsonScan& scan, ArcLayout& layout) {
  return base::JsonScanFields(scan)
      .read("favoritesByProfile", layout.favoritesByProfile)
      .read("spaces", layout.spaces)
      .read("rules", layout.rules)
      .read("profiles", layout.profiles)
      .done();
}

// A position in the Today list, or, in entries older than positions, the
// whole list the tab was closed from, which stands for a position only where
// there is none.
bool scanJson(base::JsonScan& scan, Closed& entry) {
  std::optional<std::size_t> position;
  std::optional<NodeList> wholeList;
  if (!base::JsonScanFields(scan)
           .read("tab", entry.tab)
           .read("spaceIndex", entry.spaceIndex)
           .read("todayPosition", position)
           .read("closedAt", entry.closedAt)
           .read("todayBefore", wholeList)
           .done()) {
    return false;
  }
  entry.todayBefore.reset();
  if (position) {
    entry.todayBefore = TodayBefore{.position = *position};
  } else if (wholeList) {
    entry.todayBefore = TodayBefore::of(*wholeList, entry.tab.id);
  }
  return true;
}

bool scanJson(base::JsonScan& scan, SavedState& saved) {
  return base::JsonScanFields(scan)
      .read("version", saved.version)
      .read("layout", saved.layout)
      .read("archive", saved.archive)
      .read("spaceIndex", saved.spaceIndex)
      .read("collapsed", saved.collapsed)
      .read("selectedTab", saved.selectedTab)
      .read("lastActive", saved.lastActive)
      .done();
}

std::optional<SavedState> scanSavedState(std::string_view text, const base::JsonLimits& limits) {
  base::JsonScan scan(text, limits);
  SavedState saved;
  if (!scanJson(scan, saved) || !scan.finish()) return std::nullopt;
  return saved;
}

}  // namespace sidebar

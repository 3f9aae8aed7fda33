// The saved state read in one walk over its text (base::JsonScan), for the
// start: each record's fields are those its readJson reads (SavedFields.hpp).

#include "Base/JsonScan.hpp"
#include "SidebarCore/SavedFields.hpp"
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
  return readNodeFields(base::JsonScanFields(scan), node).done();
}

bool scanJson(base::JsonScan& scan, NodeList& nodes) { return base::scanJsonList(scan, nodes); }

bool scanJson(base::JsonScan& scan, RGB& color) {
  return readRGBFields(base::JsonScanFields(scan), color).done();
}

bool scanJson(base::JsonScan& scan, Space& space) {
  return readSpaceFields(base::JsonScanFields(scan), space).done();
}

bool scanJson(base::JsonScan& scan, Profile& profile) {
  return readProfileFields(base::JsonScanFields(scan), profile).done();
}

bool scanJson(base::JsonScan& scan, RoutingRule& rule) {
  return readRoutingRuleFields(base::JsonScanFields(scan), rule).done();
}

bool scanJson(base::JsonScan& scan, ArcLayout& layout) {
  return readArcLayoutFields(base::JsonScanFields(scan), layout).done();
}

// A position in the Today list, or, in entries older than positions, the
// whole list the tab was closed from, which stands for a position only where
// there is none.
bool scanJson(base::JsonScan& scan, Closed& entry) {
  std::optional<std::size_t> position;
  std::optional<NodeList> wholeList;
  if (!readClosedFields(base::JsonScanFields(scan), entry, position).read("todayBefore", wholeList).done()) {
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
  return readSavedStateFields(base::JsonScanFields(scan), saved).done();
}

std::optional<SavedState> scanSavedState(std::string_view text, const base::JsonLimits& limits) {
  base::JsonScan scan(text, limits);
  SavedState saved;
  if (!scanJson(scan, saved) || !scan.finish()) return std::nullopt;
  return saved;
}

}  // namespace sidebar

#pragma once

// One item of the sidebar tree: a tab, a folder of items, or a split view of
// tabs shown side by side. A plain value: copying a node copies its subtree.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sidebar {

struct Node {
  enum class Kind { tab, folder, split };

  // Unique in the layout; for a tab also the key under which browsers report it.
  std::string id;
  Kind kind = Kind::tab;
  // The stored title (a live tab's reported title is shown first).
  std::string title;
  // A tab's address; absent for folders and splits and for a tab without one.
  std::optional<std::string> url;
  // A folder's items, or a split's tabs in pane order; empty for a tab.
  std::vector<Node> children;

  bool operator==(const Node&) const = default;

  bool isTab() const { return kind == Kind::tab; }
  bool isFolder() const { return kind == Kind::folder; }
  bool isSplit() const { return kind == Kind::split; }
};

// "tab", "folder", "split": the kinds' fixed string values.
std::string_view rawValue(Node::Kind kind);
// The kind with that string value, compared exactly; absent for any other text.
std::optional<Node::Kind> kindFromRawValue(std::string_view text);

}  // namespace sidebar

template <>
struct std::hash<sidebar::Node> {
  std::size_t operator()(const sidebar::Node& node) const;
};

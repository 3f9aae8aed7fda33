#pragma once

// One item of the sidebar tree: a tab, a folder of items, or a split view of
// tabs shown side by side. A plain value: copying a node copies its subtree.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/JsonFwd.hpp"
#include "Base/Result.hpp"
#include "SidebarCore/FrontVector.hpp"

namespace sidebar {

struct Node;
// Every list of nodes: a folder's items, a split's panes, a Space's pinned and
// Today lists, a favorites list. Contiguous like a vector (spans over it
// work), and a node inserted at the top costs the same at any length.
using NodeList = FrontVector<Node>;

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
  NodeList children;

  bool operator==(const Node&) const = default;

  bool isTab() const { return kind == Kind::tab; }
  bool isFolder() const { return kind == Kind::folder; }
  bool isSplit() const { return kind == Kind::split; }
};

// "tab", "folder", "split": the kinds' fixed string values.
std::string_view rawValue(Node::Kind kind);
// The kind with that string value, compared exactly; absent for any other text.
std::optional<Node::Kind> kindFromRawValue(std::string_view text);

// JSON: an object with "id", "kind" (its string value), "title", "url" (left
// out when absent; missing or null reads as absent) and "children" (always
// written, required when read). Other members are ignored.
base::Status readJson(const base::JsonValue& json, Node::Kind& kind);
nlohmann::json writeJson(Node::Kind kind);
void writeJson(base::JsonStream& out, Node::Kind kind);
base::Status readJson(const base::JsonValue& json, Node& node);
nlohmann::json writeJson(const Node& node);
void writeJson(base::JsonStream& out, const Node& node);
// A list: a JSON array of nodes, as a vector of them reads and writes.
base::Status readJson(const base::JsonValue& json, NodeList& nodes);
nlohmann::json writeJson(const NodeList& nodes);
void writeJson(base::JsonStream& out, const NodeList& nodes);

}  // namespace sidebar

template <>
struct std::hash<sidebar::Node> {
  std::size_t operator()(const sidebar::Node& node) const;
};

#include "SidebarCore/Node.hpp"

#include "SidebarCore/Hashing.hpp"

namespace sidebar {

std::string_view rawValue(Node::Kind kind) {
  switch (kind) {
    case Node::Kind::tab: return "tab";
    case Node::Kind::folder: return "folder";
    case Node::Kind::split: return "split";
  }
  return "tab";
}

std::optional<Node::Kind> kindFromRawValue(std::string_view text) {
  for (auto kind : {Node::Kind::tab, Node::Kind::folder, Node::Kind::split}) {
    if (rawValue(kind) == text) return kind;
  }
  return std::nullopt;
}

}  // namespace sidebar

std::size_t std::hash<sidebar::Node>::operator()(const sidebar::Node& node) const {
  std::size_t seed = 0;
  sidebar::hashing::add(seed, node.id);
  sidebar::hashing::add(seed, node.kind);
  sidebar::hashing::add(seed, node.title);
  sidebar::hashing::add(seed, node.url);
  sidebar::hashing::add(seed, node.children);
  return seed;
}

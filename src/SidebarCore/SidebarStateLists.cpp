// The four list routines that take a node out of, or put one into, one list
// of nodes in place. They carry the rules the shape of splits and folders
// depends on: a split left with one tab, a node never placed inside a split,
// folders entered and splits not.

#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

std::optional<Node> SidebarState::remove(std::string_view id, NodeList& list) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->id == id && it->isTab()) {
      Node tab = std::move(*it);
      list.erase(it);
      return tab;
    }
    if (auto tab = remove(id, it->children)) {
      if (it->isSplit() && it->children.empty()) list.erase(it);
      return tab;
    }
  }
  return std::nullopt;
}

std::optional<Node> SidebarState::removeAny(std::string_view id, NodeList& list) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->id == id) {
      Node node = std::move(*it);
      list.erase(it);
      return node;
    }
    if (auto node = removeAny(id, it->children)) {
      if (it->isSplit() && it->children.size() == 1) {
        Node only = std::move(it->children.front());
        *it = std::move(only);
      } else if (it->isSplit() && it->children.empty()) {
        list.erase(it);
      }
      return node;
    }
  }
  return std::nullopt;
}

namespace {

// The placing walks take the node by reference and move from it only once
// its place is found, so a search copies nothing.

bool appendInto(Node& node, std::string_view folderId, NodeList& list) {
  for (auto& candidate : list) {
    if (candidate.id == folderId && candidate.isFolder()) {
      candidate.children.push_back(std::move(node));
      return true;
    }
    if (appendInto(node, folderId, candidate.children)) return true;
  }
  return false;
}

// The node itself is the target, or it is a split with the target as a
// direct child.
bool holdsTarget(const Node& candidate, std::string_view target) {
  if (candidate.id == target) return true;
  if (!candidate.isSplit()) return false;
  for (const auto& child : candidate.children) {
    if (child.id == target) return true;
  }
  return false;
}

bool insertNear(Node& node, std::string_view target, int offset, NodeList& list) {
  for (std::size_t p = 0; p < list.size(); ++p) {
    if (holdsTarget(list[p], target)) {
      std::size_t at = p + (offset > 0 ? 1 : 0);
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
      return true;
    }
  }
  for (auto& candidate : list) {
    if (candidate.isFolder() && insertNear(node, target, offset, candidate.children)) return true;
  }
  return false;
}

}  // namespace

bool SidebarState::append(Node node, std::string_view folderId, NodeList& list) {
  return appendInto(node, folderId, list);
}

bool SidebarState::insert(Node node, std::string_view target, int offset, NodeList& list) {
  return insertNear(node, target, offset, list);
}

}  // namespace sidebar

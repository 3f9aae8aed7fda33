// Split views: several tabs shown side by side. In the tree a split is a node
// of kind split whose children are its tabs in pane order (the first is the
// leading pane). A split made here holds two to four tabs; other operations
// may leave it with one, and it stays a split until something replaces it.
// Favorites never take part in a split.

#include <algorithm>

#include "Base/Ids.hpp"
#include "SidebarCore/NodeTree.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

namespace {

constexpr std::size_t maxSplitTabs = 4;

// Puts `joining` beside the anchor: into the split that holds the anchor, at
// the given end, or together with the anchor into a new split in its place.
bool join(NodeList& list, const std::string& anchor, Node& joining, SidebarState::JoinAt at) {
  bool atStart = at == SidebarState::JoinAt::start;
  for (auto& node : list) {
    bool holdsAnchor = false;
    if (node.isSplit()) {
      for (const auto& child : node.children) holdsAnchor = holdsAnchor || child.id == anchor;
    }
    if (holdsAnchor) {
      auto place = atStart ? node.children.begin() : node.children.end();
      node.children.insert(place, std::move(joining));
      return true;
    }
    if (node.id == anchor) {
      Node split{.id = base::newId(), .kind = Node::Kind::split, .title = ""};
      Node anchorNode = std::move(node);
      if (atStart) {
        split.children = {std::move(joining), std::move(anchorNode)};
      } else {
        split.children = {std::move(anchorNode), std::move(joining)};
      }
      node = std::move(split);
      return true;
    }
    if (join(node.children, anchor, joining, at)) return true;
  }
  return false;
}

// Takes the tab out of the split that directly holds it and puts it right
// after that split; a split left with one tab becomes that tab.
bool takeOutOfSplit(NodeList& list, const std::string& tabId) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    Node& node = list[i];
    if (node.isSplit()) {
      auto child = std::ranges::find(node.children, tabId, &Node::id);
      if (child != node.children.end()) {
        Node tab = std::move(*child);
        node.children.erase(child);
        if (node.children.size() == 1) {
          Node only = std::move(node.children.front());
          node = std::move(only);
        }
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(tab));
        return true;
      }
    }
    if (takeOutOfSplit(node.children, tabId)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::vector<Node>> SidebarState::splitPeers(std::string_view tabId) const {
  if (const Node* split = data_->index().splitHolding(tabId)) {
    return std::vector<Node>(split->children.begin(), split->children.end());
  }
  return std::nullopt;
}

void SidebarState::makeSplit(const std::string& anchor, const std::string& joining, JoinAt at) {
  auto refused = [&] {
    if (anchor == joining) return true;
    for (const auto& id : {anchor, joining}) {
      auto node = find(id);
      if (!node || !node->isTab() || isFavorite(id, layout())) return true;
    }
    auto peers = splitPeers(anchor);
    if (peers) return peers->size() >= maxSplitTabs;
    // A new split puts the anchor one level deeper.
    if (containersAround(anchor) + 1 > tree::maxFolderDepth) {
      refusedTooDeep();
      return true;
    }
    return false;
  };

  if (!refused()) {
    std::vector<Space> spaces = layout().spaces;
    std::optional<Node> taken;
    for (auto& space : spaces) {
      taken = removeAny(joining, space.pinned);
      if (!taken) taken = removeAny(joining, space.today);
      if (taken) break;
    }
    if (taken) {
      bool joined = false;
      for (auto& space : spaces) {
        joined = join(space.pinned, anchor, *taken, at) || join(space.today, anchor, *taken, at);
        if (joined) break;
      }
      if (!joined) {
        std::size_t index = std::min(spaces.size() - 1, static_cast<std::size_t>(std::max(spaceIndex(), 0)));
        spaces[index].today.insert(spaces[index].today.begin(), std::move(*taken));
      }
      data_->editLayout([&](ArcLayout& layout) { layout.spaces = std::move(spaces); });
    }
  }

  if (splitPeers(joining)) setLastSplit(joining);
}

void SidebarState::separate(const std::string& tabId) {
  std::vector<Node> peers = splitPeers(tabId).value_or(std::vector<Node>{});

  // Each list walked is written, one write each, up to the one that held it.
  for (std::size_t i = 0; i < layout().spaces.size(); ++i) {
    bool done = data_->editLayout(
        [&](ArcLayout& layout) { return takeOutOfSplit(layout.spaces[i].pinned, tabId); });
    if (done || i >= layout().spaces.size()) break;
    done = data_->editLayout(
        [&](ArcLayout& layout) { return takeOutOfSplit(layout.spaces[i].today, tabId); });
    if (done) break;
  }

  for (const auto& peer : peers) {
    if (peer.id != tabId && live().contains(peer.id)) runOnActivate(peer);
  }
  if (live().contains(tabId)) {
    if (auto node = find(tabId)) runOnActivate(*node);
  }
}

}  // namespace sidebar

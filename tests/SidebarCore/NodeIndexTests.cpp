#include "SidebarCore/NodeIndex.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ModelSupport.hpp"
#include "SidebarCore/SidebarData.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

// The searches the index stands in for, written as plain walks.
const Node* walkFind(const std::vector<Node>& nodes, const std::string& id) {
  for (const auto& node : nodes) {
    if (node.id == id) return &node;
    if (const Node* found = walkFind(node.children, id)) return found;
  }
  return nullptr;
}

const Node* walkSplit(const std::vector<Node>& nodes, const std::string& id) {
  for (const auto& node : nodes) {
    if (node.isSplit()) {
      for (const auto& child : node.children) {
        if (child.id == id) return &node;
      }
    }
    if (const Node* found = walkSplit(node.children, id)) return found;
  }
  return nullptr;
}

// Random trees over few ids, so that ids repeat across lists, Spaces and
// depths, as a damaged or hand-edited file may have them.
Node randomNode(std::mt19937& random, int depth) {
  static const Node::Kind kinds[] = {Node::Kind::tab, Node::Kind::folder, Node::Kind::split};
  Node node{.id = "n" + std::to_string(random() % 12), .kind = kinds[random() % 3]};
  node.title = std::to_string(random());  // tells equal ids apart
  if (depth < 3 && node.kind != Node::Kind::tab) {
    for (unsigned i = random() % 4; i > 0; --i) node.children.push_back(randomNode(random, depth + 1));
  }
  return node;
}

std::vector<Node> randomList(std::mt19937& random) {
  std::vector<Node> list;
  for (unsigned i = random() % 4; i > 0; --i) list.push_back(randomNode(random, 0));
  return list;
}

TEST(NodeIndex, GivesTheSameAnswersAsAFullSearchEvenWithRepeatedIds) {
  std::mt19937 random(42);
  for (int round = 0; round < 300; ++round) {
    ArcLayout layout;
    for (const char* profile : {"B", "A"}) layout.favoritesByProfile[profile] = randomList(random);
    for (int s = 0; s < 3; ++s) layout.spaces.push_back(space("S" + std::to_string(s), randomList(random), randomList(random)));
    NodeIndex index(layout);

    for (int n = 0; n < 13; ++n) {
      std::string id = "n" + std::to_string(n);
      const Node* found = nullptr;
      for (const auto& [profile, favorites] : layout.favoritesByProfile) {
        if ((found = walkFind(favorites, id))) break;
      }
      const Node* split = nullptr;
      std::optional<int> spaceIndex;
      for (int s = 0; s < 3; ++s) {
        const Space& sp = layout.spaces[static_cast<std::size_t>(s)];
        const Node* inSpace = walkFind(sp.pinned, id);
        if (!inSpace) inSpace = walkFind(sp.today, id);
        if (inSpace && !found) found = inSpace;
        if (inSpace && !spaceIndex) spaceIndex = s;
        if (!split) split = walkSplit(sp.pinned, id);
        if (!split) split = walkSplit(sp.today, id);
      }
      ASSERT_EQ(index.find(id), found) << "round " << round << " " << id;
      ASSERT_EQ(index.spaceContaining(id), spaceIndex) << "round " << round << " " << id;
      ASSERT_EQ(index.splitHolding(id), split) << "round " << round << " " << id;
    }
  }
}

TEST(NodeIndex, FollowsEveryWriteOfTheLayout) {
  SidebarData data(ArcLayout{.spaces = {space("S", {tab("a")})}});
  EXPECT_NE(data.index().find("a"), nullptr);
  EXPECT_EQ(data.index().find("b"), nullptr);

  data.editLayout([](ArcLayout& layout) { layout.spaces[0].today.push_back(tab("b")); });
  ASSERT_NE(data.index().find("b"), nullptr);
  EXPECT_EQ(data.index().spaceContaining("b"), 0);

  // A look-up half-way through an edit is not kept past it.
  data.editLayout([&](ArcLayout& layout) {
    EXPECT_NE(data.index().find("a"), nullptr);
    layout.spaces[0].pinned.clear();
  });
  EXPECT_EQ(data.index().find("a"), nullptr);

  // Observers hearing of a change already see the new layout.
  const Node* seenByHook = reinterpret_cast<const Node*>(1);
  data.onChange = [&] { seenByHook = data.index().find("c"); };
  data.setLayout(ArcLayout{.spaces = {space("S", {}, {tab("c")})}});
  EXPECT_EQ(seenByHook, &data.layout().spaces[0].today[0]);
}

}  // namespace

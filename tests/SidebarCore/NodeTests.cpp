#include "SidebarCore/Node.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

#include "ModelSupport.hpp"
#include "SidebarCore/ArcLayout.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

TEST(NodeKind, HasTheFixedStringValuesInOrder) {
  EXPECT_EQ(rawValue(Node::Kind::tab), "tab");
  EXPECT_EQ(rawValue(Node::Kind::folder), "folder");
  EXPECT_EQ(rawValue(Node::Kind::split), "split");
  EXPECT_LT(Node::Kind::tab, Node::Kind::folder);
  EXPECT_LT(Node::Kind::folder, Node::Kind::split);
  EXPECT_EQ(kindFromRawValue("folder"), Node::Kind::folder);
  EXPECT_EQ(kindFromRawValue("Folder"), std::nullopt);
  EXPECT_EQ(kindFromRawValue(""), std::nullopt);
}

TEST(NodeComparison, ComparesTheWholeSubtree) {
  Node a = folder("F", {tab("1", "https://a.example/"), split("S", {tab("2"), tab("3")})});
  Node b = a;
  EXPECT_EQ(a, b);
  b.children[1].children[1].title = "changed deep down";
  EXPECT_NE(a, b);
  b = a;
  b.children[0].url.reset();
  EXPECT_NE(a, b);
}

TEST(NodeComparison, AnAbsentURLDiffersFromAnEmptyOne) {
  EXPECT_NE(tab("t"), tab("t", ""));
}

// Records equal by == must land in one bucket of a hashed set, and records
// that differ in any one field must stay apart.
TEST(ValueHashing, AgreesWithComparisonForEveryHashedType) {
  Node node = folder("F", {tab("1", "https://a.example/", "One")});
  Node deeper = node;
  deeper.children[0].title = "Two";
  std::unordered_set<Node> nodes = {node, Node(node), deeper};
  EXPECT_EQ(nodes.size(), 2u);
  EXPECT_EQ(std::hash<Node>{}(node), std::hash<Node>{}(Node(node)));

  RGB zero{0.0, 0.5, 1.0};
  RGB negativeZero{-0.0, 0.5, 1.0};
  ASSERT_EQ(zero, negativeZero);
  EXPECT_EQ(std::hash<RGB>{}(zero), std::hash<RGB>{}(negativeZero));

  Space base = space("S", {tab("p")}, {tab("t")});
  Space colored = base;
  colored.color = RGB{0.1, 0.2, 0.3};
  Space dark = base;
  dark.dark = true;
  std::unordered_set<Space> spaces = {base, Space(base), colored, dark};
  EXPECT_EQ(spaces.size(), 3u);

  RoutingRule rule{.hosts = {"a.example"}, .toSpace = true};
  RoutingRule exact = rule;
  exact.exact = false;  // present-but-false differs from absent
  std::unordered_set<RoutingRule> rules = {rule, RoutingRule(rule), exact};
  EXPECT_EQ(rules.size(), 2u);

  Profile profile{.key = "Default", .name = "Chrome", .browser = "chrome"};
  Profile linked = profile;
  linked.extensionID = "abc";
  std::unordered_set<Profile> profiles = {profile, Profile(profile), linked};
  EXPECT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profile.id(), "Default");

  std::unordered_set<Node::Kind> kinds = {Node::Kind::tab, Node::Kind::tab, Node::Kind::split};
  EXPECT_EQ(kinds.size(), 2u);
}

TEST(ArcLayoutComparison, KeepsAbsentAndEmptyProfilesApart) {
  ArcLayout absent{.spaces = {space("S")}};
  ArcLayout empty = absent;
  empty.profiles = std::vector<Profile>{};
  EXPECT_NE(absent, empty);
  ArcLayout same = absent;
  EXPECT_EQ(absent, same);
  same.favoritesByProfile["Default"] = {};
  EXPECT_NE(absent, same);  // an empty favorites list is still an entry
}

}  // namespace

/*
 * Pins down the value behaviour of the model's records: comparison, hashing, their JSON form and
 * the limit on nesting. The JSON tests compare exact text or decode it again, so a changed member
 * name or a changed treatment of absent values shows up here. The nesting test edits trees in
 * place and compares their compact shape along with the number of nodes reported as moved.
 */
#include "SidebarCore/Node.hpp"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

#include "ModelSupport.hpp"
#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/NodeTree.hpp"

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
  // Reading a kind is case-sensitive, and an unknown text gives no value instead of a default
  // kind.
  EXPECT_EQ(kindFromRawValue("Folder"), std::nullopt);
  EXPECT_EQ(kindFromRawValue(""), std::nullopt);
}

TEST(NodeComparison, ComparesTheWholeSubtree) {
  Node a = folder("F", {tab("1", "https://a.example/"), split("S", {tab("2"), tab("3")})});
  Node b = a;
  EXPECT_EQ(a, b);
  // This is tab "3", two levels below the root, so a comparison that stopped at the direct
  // children would miss it.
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
  // Three nodes go in and two stay: the copy equals the first, while the third differs only in a
  // child's title.
  std::unordered_set<Node> nodes = {node, Node(node), deeper};
  EXPECT_EQ(nodes.size(), 2u);
  EXPECT_EQ(std::hash<Node>{}(node), std::hash<Node>{}(Node(node)));

  RGB zero{0.0, 0.5, 1.0};
  // Negative zero equals zero under == but has other bits, so a hash taken straight from the bits
  // would break the rule that equal values hash alike.
  RGB negativeZero{-0.0, 0.5, 1.0};
  ASSERT_EQ(zero, negativeZero);
  EXPECT_EQ(std::hash<RGB>{}(zero), std::hash<RGB>{}(negativeZero));

  Space base = space("S", {tab("p")}, {tab("t")});
  Space colored = base;
  colored.color = RGB{0.1, 0.2, 0.3};
  Space dark = base;
  dark.dark = true;
  // Color and darkness each set a Space apart from the base, so four entries leave three.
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

TEST(NodeJson, WritesExactlyTheFieldNamesAndLeavesOutAnAbsentURL) {
  // The keys come out sorted, whatever order the members are written in, and an absent URL leaves
  // no "url" member, not even a null.
  EXPECT_EQ(compactJson(tab("a", std::nullopt, "T")), R"({"children":[],"id":"a","kind":"tab","title":"T"})");
  EXPECT_EQ(compactJson(folder("f", {tab("b", "https://b.example/")}, "F")),
            R"({"children":[{"children":[],"id":"b","kind":"tab","title":"","url":"https://b.example/"}],)"
            R"("id":"f","kind":"folder","title":"F"})");
  EXPECT_EQ(compactJson(split("s", {})), R"({"children":[],"id":"s","kind":"split","title":""})");
}

TEST(NodeJson, AMissingOrNullURLReadsAsAbsent) {
  for (const char* text : {R"({"id":"a","kind":"tab","title":"","children":[]})",
                           R"({"id":"a","kind":"tab","title":"","url":null,"children":[]})"}) {
    auto node = base::decodeJson<Node>(text);
    ASSERT_TRUE(node) << node.message();
    EXPECT_EQ(node->url, std::nullopt);
    // A null URL does not survive a round trip: once read it is absent, and writing leaves the
    // member out.
    EXPECT_EQ(compactJson(*node), R"({"children":[],"id":"a","kind":"tab","title":""})");
  }
}

TEST(NodeJson, RoundTripsEveryKindWithItsSubtree) {
  // The tree covers what a round trip could lose: letters outside ASCII, escaped quotes, a tab
  // without a URL ("2") and one with an empty URL ("3").
  Node node = folder("F", {tab("1", "https://a.example/", "Ünïcødé \"q\""), split("S", {tab("2"), tab("3", "")})}, "Folder");
  auto back = base::decodeJson<Node>(compactJson(node));
  ASSERT_TRUE(back) << back.message();
  EXPECT_EQ(*back, node);
}

// A list of nodes is saved exactly as the vector of nodes it replaced, so
// files written before and after read both ways; a list that took nodes at
// its top (and so has room before its first node) writes the same.
TEST(NodeJson, AListReadsAndWritesAsAVectorOfTheSameNodes) {
  const std::vector<Node> nodes = {tab("1", "https://a.example/", "A"), folder("F", {tab("2")}), split("S", {tab("3")})};
  NodeList list = {nodes[1], nodes[2]};
  // Inserting at the front after construction gives the list the same order as the vector, but by
  // another route than filling it at the end.
  list.insert(list.begin(), nodes[0]);
  const std::string asVector = compactJson(nodes);
  EXPECT_EQ(compactJson(list), asVector);
  // The streamed form is compared as well, since compactJson sorts keys and would hide a
  // difference in member order.
  EXPECT_EQ(base::encodeJson(list).value(), base::encodeJson(nodes).value());
  auto asList = base::decodeJson<NodeList>(asVector);
  ASSERT_TRUE(asList) << asList.message();
  EXPECT_EQ(*asList, list);
  auto back = base::decodeJson<std::vector<Node>>(compactJson(list));
  ASSERT_TRUE(back) << back.message();
  EXPECT_EQ(*back, nodes);
}

// A JSON text that must not decode as a Node, and a part of the message that the failure has to
// contain.
struct BadNode {
  const char* text;
  const char* error;
};

TEST(NodeJson, FailsOnAMissingOrWrongTypedRequiredMemberAndNamesIt) {
  // Each text breaks one rule, so the error can be tied to one member. For a nested node the
  // message gives the whole path, as in "children[0].children", which tells the bad child from its
  // parent.
  for (const auto& c : std::vector<BadNode>{
           {R"({"id":"a","kind":"tab","title":""})", "children: required member is missing"},
           {R"({"id":"a","kind":"tab","title":"","children":null})", "children: expected an array"},
           {R"({"kind":"tab","title":"","children":[]})", "id: required member is missing"},
           {R"({"id":"a","kind":"Tab","title":"","children":[]})", "kind: expected one of"},
           {R"({"id":"a","kind":"window","title":"","children":[]})", "kind: expected one of"},
           {R"({"id":"a","kind":3,"title":"","children":[]})", "kind: expected one of"},
           {R"({"id":"a","kind":"tab","children":[]})", "title: required member is missing"},
           {R"({"id":"a","kind":"tab","title":"","url":5,"children":[]})", "url: expected a string"},
           {R"({"id":"a","kind":"folder","title":"","children":[{"id":"b","kind":"tab","title":""}]})",
            "children[0].children: required member is missing"},
           {R"([])", "expected an object"},
       }) {
    auto node = base::decodeJson<Node>(c.text);
    ASSERT_FALSE(node) << c.text;
    EXPECT_NE(node.message().find(c.error), std::string::npos) << c.text << " -> " << node.message();
  }
}

}  // namespace

namespace {

// Levels count the folders and splits around a tab. Those beyond the limit vanish and their tabs
// take their place in order. With one level, A[a, B[C[c], b], d] becomes A[a, c, b, d]; the count
// is 2, for c and b, although c leaves two folders. An empty folder that vanishes adds nothing to
// the count, and a limit of zero leaves the tree as it is.
TEST(NodeTreeNesting, FoldersAndSplitsDeeperThanTheLimitGiveWayToTheirTabs) {
  struct Case {
    const char* what;
    std::size_t levels;
    NodeList nodes;
    std::string kept;
    std::size_t moved;
  };
  const Case cases[] = {
      {"within the limit", 2, {folder("A", {split("S", {tab("a"), tab("b")})}), tab("c")}, "A[S[a, b]], c", 0},
      {"a split counts as a level", 1, {folder("A", {split("S", {tab("a"), tab("b")}), tab("c")})},
       "A[a, b, c]", 2},
      {"deeper folders in order, beside the tabs that stay",
       1,
       {folder("A", {tab("a"), folder("B", {folder("C", {tab("c")}), tab("b")}), tab("d")})},
       "A[a, c, b, d]",
       2},
      {"an empty folder below the limit goes", 1, {folder("A", {folder("B"), tab("a")})}, "A[a]", 0},
      {"no levels at all change nothing", 0, {folder("A", {folder("B", {tab("a")})})}, "A[B[a]]", 0},
  };
  for (const Case& c : cases) {
    // The call edits its argument, and the cases are const, so each works on a copy.
    NodeList nodes = c.nodes;
    EXPECT_EQ(tree::keepWithinNesting(nodes, c.levels), c.moved) << c.what;
    EXPECT_EQ(shape(nodes), c.kept) << c.what;
  }

  // Far below the limit.
  Node inner = tab("deep");
  // Wraps the tab from the inside out, so f0 is innermost and f9999 outermost. Moving the tree
  // into each new folder avoids copying all the levels made so far.
  for (int level = 0; level < 10'000; ++level) {
    Node outer = folder("f" + std::to_string(level));
    outer.children.push_back(std::move(inner));
    inner = std::move(outer);
  }
  NodeList deep{std::move(inner)};
  // Only the tab counts as moved, however many folders vanish: of 10,000 around it, three remain.
  EXPECT_EQ(tree::keepWithinNesting(deep, 3), 1u);
  EXPECT_EQ(tree::containersAround(deep, "deep"), 3u);
}

}  // namespace

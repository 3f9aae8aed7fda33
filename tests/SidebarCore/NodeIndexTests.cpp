#include "SidebarCore/NodeIndex.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ModelSupport.hpp"
#include "SidebarCore/SidebarData.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

// The searches the index stands in for, written as plain walks.
const Node* walkFind(const NodeList& nodes, const std::string& id) {
  for (const auto& node : nodes) {
    if (node.id == id) return &node;
    if (const Node* found = walkFind(node.children, id)) return found;
  }
  return nullptr;
}

const Node* walkSplit(const NodeList& nodes, const std::string& id) {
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

NodeList randomList(std::mt19937& random) {
  NodeList list;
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
      std::optional<int> today;
      for (int s = 0; s < 3; ++s) {
        const Space& sp = layout.spaces[static_cast<std::size_t>(s)];
        const Node* inSpace = walkFind(sp.pinned, id);
        if (!inSpace) inSpace = walkFind(sp.today, id);
        if (inSpace && !found) found = inSpace;
        if (inSpace && !spaceIndex) spaceIndex = s;
        if (walkFind(sp.today, id) && !today) today = s;
        if (!split) split = walkSplit(sp.pinned, id);
        if (!split) split = walkSplit(sp.today, id);
      }
      ASSERT_EQ(index.find(id), found) << "round " << round << " " << id;
      ASSERT_EQ(index.spaceContaining(id), spaceIndex) << "round " << round << " " << id;
      ASSERT_EQ(index.splitHolding(id), split) << "round " << round << " " << id;
      ASSERT_EQ(index.todayHolder(id), today) << "round " << round << " " << id;
    }
  }
}

// One random change of a list in place: a node taken out (at the top or
// inside another), a new or repeated node put in, a node moved, or a split
// made around a node.
void changeList(std::mt19937& random, NodeList& list, int& fresh, bool repeatIds) {
  auto newNode = [&] {
    Node node = randomNode(random, 1);
    if (!repeatIds) {
      node.id = "new" + std::to_string(fresh++);
      node.children.clear();
    }
    return node;
  };
  auto at = [&](std::size_t size) { return static_cast<std::ptrdiff_t>(size == 0 ? 0 : random() % size); };
  switch (random() % 5) {
    case 0:
      if (!list.empty()) list.erase(list.begin() + at(list.size()));
      break;
    case 1: list.insert(list.begin() + at(list.size() + 1), newNode()); break;
    case 2:
      if (list.size() > 1) {
        Node node = std::move(list[static_cast<std::size_t>(at(list.size()))]);
        erase_if(list, [](const Node& n) { return n.id.empty(); });
        list.insert(list.begin() + at(list.size() + 1), std::move(node));
      }
      break;
    case 3:
      if (!list.empty()) {
        auto& holder = list[static_cast<std::size_t>(at(list.size()))].children;
        if (!holder.empty()) holder.erase(holder.begin() + at(holder.size()));
      }
      break;
    default:
      if (!list.empty()) {
        Node& node = list[static_cast<std::size_t>(at(list.size()))];
        Node wrapped = std::move(node);
        node = split("split" + std::to_string(fresh++), {});
        node.children.push_back(std::move(wrapped));
      }
      break;
  }
}

void subtreeIds(const Node& node, std::vector<std::string>& ids) {
  ids.push_back(node.id);
  for (const auto& child : node.children) subtreeIds(child, ids);
}

// Every id of the layout's Spaces, one it does not hold and any `more`,
// answered alike by both.
void expectSameAnswers(const NodeIndex& patched, const ArcLayout& layout, const std::string& when,
                       std::vector<std::string> more = {}) {
  NodeIndex expected(layout);
  std::vector<std::string> ids = std::move(more);
  ids.push_back("zzz");
  for (const auto& sp : layout.spaces) {
    for (const auto* list : {&sp.pinned, &sp.today}) {
      for (const auto& node : *list) subtreeIds(node, ids);
    }
  }
  for (const auto& id : ids) {
    ASSERT_EQ(patched.find(id), expected.find(id)) << when << " " << id;
    ASSERT_EQ(patched.spaceContaining(id), expected.spaceContaining(id)) << when << " " << id;
    ASSERT_EQ(patched.todayHolder(id), expected.todayHolder(id)) << when << " " << id;
    ASSERT_EQ(patched.splitHolding(id), expected.splitHolding(id)) << when << " " << id;
  }
  ASSERT_EQ(patched.unique(), expected.unique()) << when;
}

TEST(NodeIndex, PatchedAfterChangesOfOneListItAnswersAsAFreshIndex) {
  for (bool repeatIds : {false, true}) {
    std::mt19937 random(repeatIds ? 7 : 8);
    int fresh = 0;
    ArcLayout layout;
    layout.favoritesByProfile["A"] = {tab("fav")};
    for (int s = 0; s < 3; ++s) {
      NodeList pinned;
      NodeList today;
      for (int i = 0; i < 6; ++i) {
        pinned.push_back(tab("p" + std::to_string(s) + "-" + std::to_string(i)));
        today.push_back(split("t" + std::to_string(s) + "-" + std::to_string(i), {tab("c" + std::to_string(s * 10 + i))}));
      }
      layout.spaces.push_back(space("S" + std::to_string(s), pinned, today));
    }
    SidebarData data(layout);
    for (int round = 0; round < 400; ++round) {
      (void)data.index();  // built, so that the change patches it
      int s = static_cast<int>(random() % 3);
      auto which = random() % 2 ? NodeIndex::List::today : NodeIndex::List::pinned;
      data.editSpaceList(s, which, [&](NodeList& list) { changeList(random, list, fresh, repeatIds); });

      expectSameAnswers(data.index(), data.layout(), "round " + std::to_string(round), {"fav"});
      if (HasFatalFailure()) return;
    }
  }
}


// One change at one place of the list, reported as the model reports it.
NodeIndex::Place changeAtPlace(std::mt19937& random, NodeList& list, int& fresh) {
  NodeIndex::Place place;
  auto at = [&](std::size_t size) { return size == 0 ? 0 : random() % size; };
  switch (random() % 4) {
    case 0: {  // a new node, sometimes a split of new tabs
      place.at = at(list.size() + 1);
      Node node = tab("new" + std::to_string(fresh++));
      if (random() % 3 == 0) {
        node = split("split" + std::to_string(fresh++), {tab("new" + std::to_string(fresh++))});
        node.children.push_back(tab("new" + std::to_string(fresh++)));
      }
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(place.at), std::move(node));
      break;
    }
    case 1:  // a node with an id the layout holds: the index is dropped, not wrong
      place.at = at(list.size() + 1);
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(place.at), tab("fav"));
      break;
    case 2:  // a whole node out
      if (list.empty()) break;
      place.at = at(list.size());
      subtreeIds(list[place.at], place.gone);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(place.at));
      break;
    default: {  // a tab out of the split there; the split goes when left empty
      if (list.empty()) break;
      place.at = at(list.size());
      Node& node = list[place.at];
      if (!node.isSplit() || node.children.empty()) break;
      std::size_t child = at(node.children.size());
      subtreeIds(node.children[child], place.gone);
      node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(child));
      if (node.children.empty()) {
        place.gone.push_back(node.id);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(place.at));
      }
      break;
    }
  }
  return place;
}

// A favorite "fav" and three Spaces of six pinned tabs and six Today rows,
// every other one a split of two tabs; each id holds `infix`.
ArcLayout threeSpaces(const std::string& infix) {
  ArcLayout layout;
  layout.favoritesByProfile["A"] = {tab("fav")};
  for (int s = 0; s < 3; ++s) {
    NodeList pinned;
    NodeList today;
    for (int i = 0; i < 6; ++i) {
      std::string n = infix + std::to_string(s) + "-" + std::to_string(i);
      pinned.push_back(tab("p" + n));
      today.push_back(i % 2 ? tab("t" + n) : split("s" + n, {tab("a" + n), tab("b" + n)}));
    }
    layout.spaces.push_back(space("S" + std::to_string(s), pinned, today));
  }
  return layout;
}

TEST(NodeIndex, PatchedAtOnePlaceItAnswersAsAFreshIndex) {
  std::mt19937 random(9);
  int fresh = 0;
  ArcLayout layout = threeSpaces("");
  SidebarData data(layout);
  for (int round = 0; round < 600; ++round) {
    (void)data.index();
    int s = static_cast<int>(random() % 3);
    auto which = random() % 2 ? NodeIndex::List::today : NodeIndex::List::pinned;
    data.editSpaceListAt(s, which, [&](NodeList& list) { return changeAtPlace(random, list, fresh); });
    // Keeps the ids unique for the next round.
    if (!data.index().unique()) {
      data.editSpaceList(s, which, [](NodeList& list) {
        erase_if(list, [](const Node& node) { return node.id == "fav"; });
      });
    }

    expectSameAnswers(data.index(), data.layout(), "round " + std::to_string(round), {"fav"});
    if (HasFatalFailure()) return;
  }
}

// A Today list grows at the top and shrinks at either end and in between, as
// browsers open and close pages, long enough that its storage moves while it
// grows. Each change is patched, never rebuilt.
TEST(NodeIndex, PatchedAtEitherEndOfALongListItAnswersAsAFreshIndex) {
  enum class Change { atTop, atBottom, outOfTop, outOfBottom, outOfMiddle, paneOut };
  const struct {
    Change change;
    int times;
  } steps[] = {
      {Change::atTop, 300},      {Change::outOfBottom, 40}, {Change::outOfTop, 40}, {Change::outOfMiddle, 60},
      {Change::paneOut, 30},     {Change::atBottom, 20},    {Change::atTop, 50},    {Change::outOfTop, 10},
      {Change::outOfMiddle, 200}, {Change::atTop, 5},
  };
  ArcLayout layout{.spaces = {space("S", {tab("pinned")}, {tab("first")}), space("T", {}, {tab("other")})}};
  NodeIndex index(layout);
  NodeList& today = layout.spaces[0].today;
  int fresh = 0;
  auto newNode = [&] {
    std::string n = std::to_string(fresh++);
    return fresh % 3 == 0 ? split("split" + n, {tab("a" + n), tab("b" + n)}) : tab("t" + n);
  };
  auto takeOut = [&](std::size_t at) {
    NodeIndex::Place place{.at = at};
    subtreeIds(today[at], place.gone);
    today.erase(today.begin() + static_cast<std::ptrdiff_t>(at));
    return place;
  };
  for (const auto& step : steps) {
    const bool takes = step.change != Change::atTop && step.change != Change::atBottom;
    for (int i = 0; i < step.times && !(takes && today.empty()); ++i) {
      NodeIndex::Place place;
      switch (step.change) {
        case Change::atTop:
          today.insert(today.begin(), newNode());
          break;
        case Change::atBottom:
          place.at = today.size();
          today.push_back(newNode());
          break;
        case Change::outOfTop:
          place = takeOut(0);
          break;
        case Change::outOfBottom:
          place = takeOut(today.size() - 1);
          break;
        case Change::outOfMiddle:
          place = takeOut(today.size() / 3);
          break;
        case Change::paneOut: {
          auto held = std::ranges::find_if(today, [](const Node& node) { return node.isSplit(); });
          if (held == today.end()) break;
          place.at = static_cast<std::size_t>(held - today.begin());
          subtreeIds(held->children.front(), place.gone);
          held->children.erase(held->children.begin());
          if (held->children.empty()) {
            place.gone.push_back(held->id);
            today.erase(held);
          }
          break;
        }
      }
      std::string when = std::to_string(static_cast<int>(step.change)) + "/" + std::to_string(i);
      ASSERT_TRUE(index.patch(0, NodeIndex::List::today, today, place)) << when;
      expectSameAnswers(index, layout, when);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Hashes that make ids meet in the index's table, so that entries are told
// apart by their nodes alone.
std::uint32_t oneHash(std::string_view) { return 7; }
std::uint32_t lastCharHash(std::string_view id) { return id.empty() ? 0 : static_cast<unsigned char>(id.back()); }

// Every kind of change, patched or relisted, with ids that share a hash: the
// index answers as one built afresh, or gives up and is built again, never
// wrong. Ids are long enough to live outside the node, so that an entry left
// pointing at a node gone or moved would be read through freed storage.
TEST(NodeIndex, IdsSharingAHashAreToldApartThroughTheirNodes) {
  for (auto* hash : {oneHash, lastCharHash}) {
    std::mt19937 random(11);
    int fresh = 0;
    ArcLayout layout = threeSpaces("-a-long-identifier-");
    std::optional<NodeIndex> index(std::in_place, layout, hash);
    int kept = 0;
    for (int round = 0; round < 600; ++round) {
      if (!index) index.emplace(layout, hash);
      const int s = static_cast<int>(random() % 3);
      const auto which = random() % 2 ? NodeIndex::List::today : NodeIndex::List::pinned;
      Space& target = layout.spaces[static_cast<std::size_t>(s)];
      NodeList& list = which == NodeIndex::List::today ? target.today : target.pinned;
      bool patched = false;
      if (round % 2) {
        NodeIndex::Place place = changeAtPlace(random, list, fresh);
        patched = index->unique() && index->patch(s, which, list, place);
      } else if (index->beginRelist(list)) {
        changeList(random, list, fresh, false);
        patched = index->endRelist(s, which, list);
      } else {
        changeList(random, list, fresh, false);
      }
      kept += patched ? 1 : 0;
      if (!patched) index.reset();
      // Keeps the ids unique for the next round.
      if (std::ranges::any_of(list, [](const Node& node) { return node.id == "fav"; })) {
        erase_if(list, [](const Node& node) { return node.id == "fav"; });
        index.reset();
      }
      if (!index) index.emplace(layout, hash);
      expectSameAnswers(*index, layout, "round " + std::to_string(round), {"fav"});
      if (HasFatalFailure()) return;
    }
    EXPECT_GT(kept, 100) << "most changes are patched even when every id shares a hash";
  }
}

// Renaming a node, moving it or taking it out leaves no entry behind: the old
// id is not found afterwards, the new one is, whichever hash the ids have.
TEST(NodeIndex, LookUpsFollowRenamedMovedAndRemovedNodes) {
  const std::string longId(40, 'x');
  const struct {
    const char* what;
    void (*change)(NodeList&);
    std::vector<std::string> absent;
    std::vector<std::string> present;
  } cases[] = {
      {"a tab renamed", [](NodeList& list) { list[1].id = "renamed-tab-with-a-long-identifier"; },
       {"b-tab-with-a-long-identifier"}, {"renamed-tab-with-a-long-identifier"}},
      {"a pane renamed", [](NodeList& list) { list[2].children[0].id = "p2"; }, {"pane-1"}, {"p2", "pane-2"}},
      {"a tab moved to the end", [](NodeList& list) {
         Node moved = list[0];
         list.erase(list.begin());
         list.push_back(std::move(moved));
       }, {}, {"a", "b-tab-with-a-long-identifier"}},
      {"a split taken out", [](NodeList& list) { list.erase(list.begin() + 2); },
       {"split", "pane-1", "pane-2"}, {"a"}},
      {"everything taken out", [](NodeList& list) { list.clear(); },
       {"a", "b-tab-with-a-long-identifier", "split", "pane-1", "pane-2"}, {}},
      {"the list's storage moved", [](NodeList& list) {
         for (int i = 0; i < 100; ++i) list.insert(list.begin(), tab("new-" + std::to_string(i) + std::string(30, 'y')));
       }, {}, {"a", "pane-2", "new-99" + std::string(30, 'y')}},
  };
  for (auto* hash : {oneHash, lastCharHash, static_cast<std::uint32_t (*)(std::string_view)>(nullptr)}) {
    for (const auto& c : cases) {
      ArcLayout layout{.spaces = {space("S", {tab(longId)}, {tab("a"), tab("b-tab-with-a-long-identifier"),
                                                             split("split", {tab("pane-1"), tab("pane-2")})})}};
      NodeIndex index(layout, hash);
      NodeList& today = layout.spaces[0].today;
      ASSERT_TRUE(index.beginRelist(today)) << c.what;
      c.change(today);
      ASSERT_TRUE(index.endRelist(0, NodeIndex::List::today, today)) << c.what;
      for (const auto& id : c.absent) EXPECT_EQ(index.find(id), nullptr) << c.what << " " << id;
      for (const auto& id : c.present) {
        const Node* found = index.find(id);
        ASSERT_NE(found, nullptr) << c.what << " " << id;
        EXPECT_EQ(found->id, id) << c.what;
      }
      expectSameAnswers(index, layout, c.what, {longId});
      if (HasFatalFailure()) return;
    }
  }
}

TEST(NodeIndex, ChangingANodesFieldsKeepsTheIndex) {
  SidebarData data(ArcLayout{.spaces = {space("S", {}, {tab("a"), tab("b")})}});
  int writes = 0;
  data.onChange = [&] { ++writes; };
  const Node* before = data.index().find("b");
  EXPECT_TRUE(data.editNodeFields("b", [](Node& node) { node.title = "B"; }));
  EXPECT_EQ(data.index().find("b"), before);
  EXPECT_EQ(data.layout().spaces[0].today[1].title, "B");
  EXPECT_FALSE(data.editNodeFields("zzz", [](Node& node) { node.title = "Z"; }));
  EXPECT_EQ(writes, 1);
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

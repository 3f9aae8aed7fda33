/*
 * Pins down the static list edits of SidebarState, which work on a plain NodeList with no state
 * object around them. The table rows start from a new sample list, make one edit and compare the
 * returned value, then the whole list as text from shape(), so that a wrong change elsewhere in
 * the tree also shows. The two ways of taking out differ in what they accept and in how they treat
 * a split down to one pane; of the two ways of placing, one fills the target and the other puts
 * the node beside it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelSupport.hpp"
#include "SidebarCore/SidebarState.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

// One list used by every case below: a tab, a split of two, a split of one,
// and a folder holding a tab, a split of three and a nested folder.
NodeList sampleList() {
  return {
      tab("a"),
      split("S2", {tab("b"), tab("c")}),
      split("S1", {tab("d")}),
      folder("F", {tab("e"), split("S3", {tab("f"), tab("g"), tab("h")}), folder("G", {tab("i")})}),
  };
}

struct RemoveCase {
  std::string id;
  std::optional<std::string> taken;  // id of the node taken out
  std::string after;                 // the list afterwards
};

// A folder or split named by its id is refused and the list stays whole. An emptied split goes, as
// S1 does with d, while an emptied folder stays as G[].
TEST(SidebarStateRemove, TakesOutTabsOnlyAndKeepsASplitOfOne) {
  for (const auto& c : std::vector<RemoveCase>{
           {"a", "a", "S2[b, c], S1[d], F[e, S3[f, g, h], G[i]]"},
           {"b", "b", "a, S2[c], S1[d], F[e, S3[f, g, h], G[i]]"},
           {"d", "d", "a, S2[b, c], F[e, S3[f, g, h], G[i]]"},
           {"g", "g", "a, S2[b, c], S1[d], F[e, S3[f, h], G[i]]"},
           {"i", "i", "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[]]"},
           {"F", std::nullopt, "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[i]]"},
           {"S2", std::nullopt, "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[i]]"},
           {"zzz", std::nullopt, "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[i]]"},
       }) {
    auto list = sampleList();
    auto taken = SidebarState::remove(c.id, list);
    // Compared as optionals, so a refused removal matches nullopt and is not dereferenced.
    EXPECT_EQ(taken ? std::optional(taken->id) : std::nullopt, c.taken) << c.id;
    EXPECT_EQ(shape(list), c.after) << c.id;
  }
}

// Taking b leaves S2 with c alone, so c moves up into the place of S2; S3 stays a split without g,
// since f and h remain.
TEST(SidebarStateRemoveAny, TakesOutAnyNodeAndDissolvesASplitOfOne) {
  for (const auto& c : std::vector<RemoveCase>{
           {"b", "b", "a, c, S1[d], F[e, S3[f, g, h], G[i]]"},
           {"d", "d", "a, S2[b, c], F[e, S3[f, g, h], G[i]]"},
           {"g", "g", "a, S2[b, c], S1[d], F[e, S3[f, h], G[i]]"},
           {"F", "F", "a, S2[b, c], S1[d]"},
           {"S3", "S3", "a, S2[b, c], S1[d], F[e, G[i]]"},
           {"G", "G", "a, S2[b, c], S1[d], F[e, S3[f, g, h]]"},
           {"zzz", std::nullopt, "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[i]]"},
       }) {
    auto list = sampleList();
    auto taken = SidebarState::removeAny(c.id, list);
    EXPECT_EQ(taken ? std::optional(taken->id) : std::nullopt, c.taken) << c.id;
    EXPECT_EQ(shape(list), c.after) << c.id;
  }
  auto list = sampleList();
  auto folderNode = SidebarState::removeAny("F", list);
  ASSERT_TRUE(folderNode);
  EXPECT_EQ(shape({*folderNode}), "F[e, S3[f, g, h], G[i]]");  // with its whole subtree
}

struct PlaceCase {
  std::string target;
  int offset;
  bool placed;
  std::string after;
};

// The target must be a folder, and the node goes to its end.
TEST(SidebarStateAppend, PlacesOnlyIntoFoldersAtAnyDepth) {
  for (const auto& c : std::vector<PlaceCase>{
           {"F", 0, true, "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[i], n]"},
           {"G", 0, true, "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[i, n]]"},
           {"a", 0, false, "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[i]]"},
           {"S2", 0, false, "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[i]]"},
           {"zzz", 0, false, "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[i]]"},
       }) {
    auto list = sampleList();
    EXPECT_EQ(SidebarState::append(tab("n"), c.target, list), c.placed) << c.target;
    EXPECT_EQ(shape(list), c.after) << c.target;
  }
}

// The offset counts from the target: 0 puts the node before it, 1 after. A target within a split
// stands for the split, so c with 0 lands before S2 and g with 1 after S3, still inside F.
TEST(SidebarStateInsert, PutsTheNodeBesideItsTargetButNeverInsideASplit) {
  for (const auto& c : std::vector<PlaceCase>{
           {"a", 0, true, "n, a, S2[b, c], S1[d], F[e, S3[f, g, h], G[i]]"},
           {"a", 1, true, "a, n, S2[b, c], S1[d], F[e, S3[f, g, h], G[i]]"},
           {"c", 0, true, "a, n, S2[b, c], S1[d], F[e, S3[f, g, h], G[i]]"},
           {"S2", 1, true, "a, S2[b, c], n, S1[d], F[e, S3[f, g, h], G[i]]"},
           {"F", 1, true, "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[i]], n"},
           {"g", 1, true, "a, S2[b, c], S1[d], F[e, S3[f, g, h], n, G[i]]"},
           {"i", 0, true, "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[n, i]]"},
           {"zzz", 1, false, "a, S2[b, c], S1[d], F[e, S3[f, g, h], G[i]]"},
       }) {
    auto list = sampleList();
    EXPECT_EQ(SidebarState::insert(tab("n"), c.target, c.offset, list), c.placed) << c.target;
    EXPECT_EQ(shape(list), c.after) << c.target << " " << c.offset;
  }
}

// A search that went through children without asking for the node's kind would find inner here.
TEST(SidebarStateInsert, DoesNotLookInsideATabsOwnChildren) {
  Node odd = tab("t");
  odd.children = {tab("inner")};
  NodeList list = {odd};
  EXPECT_FALSE(SidebarState::insert(tab("n"), "inner", 0, list));
  EXPECT_EQ(list, NodeList{odd});
}

}  // namespace

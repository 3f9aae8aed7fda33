#include "SidebarCore/CommandSearch.hpp"

#include <gtest/gtest.h>

#include "ModelSupport.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

TEST(CommandSearchFlat, TakesTabsInPreOrderThroughFoldersAndSplits) {
  std::vector<Node> nodes = {
      folder("A", {tab("1"), folder("B", {tab("2")})}),
      split("S", {tab("3"), tab("4")}),
      tab("5"),
  };
  EXPECT_EQ(ids(CommandSearch::flat(nodes)), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(CommandSearchFlat, ReturnsWholeNodesNotJustIds) {
  std::vector<Node> nodes = {folder("A", {tab("1", "https://a.example/", "A page")})};
  auto tabs = CommandSearch::flat(nodes);
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0], tab("1", "https://a.example/", "A page"));
}

TEST(CommandSearchFlat, AnEmptyFolderGivesNothingAndATabWithChildrenGivesOnlyItself) {
  Node odd = tab("t");
  odd.children = {tab("inner")};
  std::vector<Node> nodes = {folder("empty"), odd, split("S", {})};
  auto tabs = CommandSearch::flat(nodes);
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0], odd);  // its children come along inside it, not beside it
  EXPECT_TRUE(CommandSearch::flat({}).empty());
}

}  // namespace

// The store of view state: what a lazy container finds below its path, and
// what a pass keeps and drops.

#include "UI/StateStore.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::StateStore;

// Paths whose names run on past one another ("/0/1", "/0/1.", "/0/10"): in
// the order of the index a sibling can stand between a path and the paths
// below it.
const std::vector<std::string> paths = {
    "/0",     "/0/1",       "/0/1/a",  "/0/1/#x", "/0/1/#x/0", "/0/1/#x/.", "/0/10",
    "/0/10/a", "/0/1.", "/0/1.5/a", "/0/1#",   "/0/2",      "/1/0/1/a",
};

void see(StateStore& store, const std::vector<std::string>& which) {
  for (const std::string& path : which) (void)store.slot(path, "View", "value");
}

StateStore storeOfEveryPath() {
  StateStore store;
  store.beginPass();
  see(store, paths);
  store.endPass();
  return store;
}

TEST(StateStoreTest, FindsTheViewsBelowAPathAndNoOther) {
  StateStore store = storeOfEveryPath();
  ASSERT_EQ(store.viewCount(), paths.size());
  struct Case {
    std::string path;
    std::vector<std::string> below;
  };
  const Case cases[] = {
      {"/0/1", {"/0/1/#x", "/0/1/#x/.", "/0/1/#x/0", "/0/1/a"}},
      {"/0/1/#x", {"/0/1/#x/.", "/0/1/#x/0"}},
      {"/0/10", {"/0/10/a"}},
      {"/0/1.", {}},
      {"/0/1.5", {"/0/1.5/a"}},
      {"/0/1/a", {}},
      {"/0/3", {}},
      {"/1", {"/1/0/1/a"}},
      {"/0",
       {"/0/1", "/0/1#", "/0/1.", "/0/1.5/a", "/0/1/#x", "/0/1/#x/.", "/0/1/#x/0", "/0/1/a", "/0/10", "/0/10/a",
        "/0/2"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.pathsBelow(c.path), c.below) << c.path;
  }
  EXPECT_EQ(store.pathsBelow("").size(), paths.size()) << "the root holds every view";
}

TEST(StateStoreTest, APassKeepsWhatItSawAndWhatALazyContainerRetainsBelowItsPath) {
  StateStore store = storeOfEveryPath();
  const auto kept = store.slot("/0/1/#x/0", "View", "value");
  kept->value = 7;

  store.beginPass();
  see(store, {"/0", "/0/1", "/0/1/a"});
  std::vector<std::string> asked;
  store.retainUnseenBelow("/0/1", [&](std::string_view rest) {
    asked.emplace_back(rest);
    return rest.starts_with("#x");
  });
  store.endPass();

  // Asked only of the views below its path not seen in the pass.
  EXPECT_EQ(asked, (std::vector<std::string>{"#x", "#x/.", "#x/0"}));
  EXPECT_EQ(store.pathsBelow(""), (std::vector<std::string>{"/0", "/0/1", "/0/1/#x", "/0/1/#x/.", "/0/1/#x/0", "/0/1/a"}));
  EXPECT_TRUE(kept->live);
  EXPECT_EQ(std::any_cast<int>(store.slot("/0/1/#x/0", "View", "value")->value), 7);
}

TEST(StateStoreTest, AViewThatLeavesIsDroppedAndComesBackAfresh) {
  StateStore store = storeOfEveryPath();
  const auto before = store.slot("/0/2", "View", "value");
  before->value = 3;

  // Every view seen again: nothing dropped, each keeps its slot.
  store.beginPass();
  see(store, paths);
  store.endPass();
  EXPECT_EQ(store.viewCount(), paths.size());
  EXPECT_EQ(store.slot("/0/2", "View", "value"), before);

  std::vector<std::string> without = paths;
  std::erase(without, "/0/2");
  store.beginPass();
  see(store, without);
  store.endPass();
  EXPECT_FALSE(store.has("/0/2"));
  EXPECT_FALSE(before->live) << "setting a gone view's state redraws nothing";
  EXPECT_EQ(store.viewCount(), paths.size() - 1);
  EXPECT_EQ(store.pathsBelow("/0").size(), 10u);

  store.beginPass();
  const auto after = store.slot("/0/2", "View", "value");
  EXPECT_NE(after, before);
  EXPECT_FALSE(after->value.has_value());
}

}  // namespace

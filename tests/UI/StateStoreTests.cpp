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
  // Each case: one pass that sees `seen`, retains below "/0/1" all but
  // `built` and forgets `forgotten` (at and below); what is left after it.
  struct Case {
    const char* what;
    std::vector<std::string> seen;
    std::vector<std::string_view> built;
    std::vector<std::string> forgotten;
    std::vector<std::string> left;
  };
  const std::vector<std::string> container = {"/0", "/0/1"};
  const Case cases[] = {
      {"nothing built: everything below is kept, and the siblings running on past its name go",
       container,
       {},
       {},
       {"/0", "/0/1", "/0/1/#x", "/0/1/#x/.", "/0/1/#x/0", "/0/1/a"}},
      {"a built item keeps only what it saw",
       {"/0", "/0/1", "/0/1/#x/0"},
       {"#x"},
       {},
       {"/0", "/0/1", "/0/1/#x/0", "/0/1/a"}},
      {"an item named as a prefix of another's leaves the other kept",
       container,
       {"#"},
       {},
       {"/0", "/0/1", "/0/1/#x", "/0/1/#x/.", "/0/1/#x/0", "/0/1/a"}},
      {"an item gone is forgotten, the rest kept",
       container,
       {"a"},
       {"/0/1/#x"},
       {"/0", "/0/1"}},
      {"forgetting spares what was seen",
       {"/0", "/0/1", "/0/1/#x/."},
       {},
       {"/0/1/#x"},
       {"/0", "/0/1", "/0/1/#x/.", "/0/1/a"}},
  };
  for (const Case& c : cases) {
    StateStore store = storeOfEveryPath();
    store.beginPass();
    see(store, c.seen);
    store.retainBelow("/0/1", c.built);
    for (const std::string& path : c.forgotten) store.forget(path, true);
    store.endPass();
    EXPECT_EQ(store.pathsBelow(""), c.left) << c.what;
  }
}

TEST(StateStoreTest, AKeptViewKeepsItsSlotAndIsNotLookedAtAgain) {
  StateStore store;
  store.beginPass();
  see(store, {"/0"});
  for (int i = 0; i < 1000; ++i) see(store, {"/0/" + std::to_string(i), "/0/" + std::to_string(i) + "/."});
  store.retainBelow("/0", {});
  store.endPass();
  const auto kept = store.slot("/0/500/.", "View", "value");
  kept->value = 7;

  // Passes that see only the container and a few of its items.
  const std::size_t before = store.visits();
  for (int pass = 0; pass < 10; ++pass) {
    store.beginPass();
    see(store, {"/0", "/0/3", "/0/3/."});
    store.retainBelow("/0", {"3"});
    store.endPass();
  }
  EXPECT_EQ(store.viewCount(), 2001u);
  EXPECT_LE(store.visits() - before, 10u * 3) << "only the views seen are looked at, not the 2,000 kept";
  EXPECT_TRUE(kept->live);
  EXPECT_EQ(std::any_cast<int>(store.slot("/0/500/.", "View", "value")->value), 7);

  // Outside a pass, retaining keeps nothing: the next pass decides.
  store.retainBelow("/0", {});
  store.beginPass();
  see(store, {"/0"});
  store.endPass();
  EXPECT_EQ(store.viewCount(), 1u);
  EXPECT_FALSE(kept->live);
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

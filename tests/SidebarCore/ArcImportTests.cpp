/*
 * Feeds Arc sidebar and routing JSON to the importer and compares the resulting layout with
 * literal expectations. Input comes either from fixture folders, read through ArcImport::load, or
 * from text assembled in the test, read through ArcImport::parse. Small builders write Arc's
 * records as raw JSON, and two unwrapping helpers turn a result into a plain layout, so most tests
 * go straight from input to comparison. Nested nodes are often compared as a shape string such as
 * "a[b]", which shows ids and nesting but no titles or addresses. The tests share no state except
 * the process environment, which the last one changes and restores.
 */
#include "SidebarCore/ArcImport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ModelSupport.hpp"
#include "SidebarCore/ArcImportPlan.hpp"
#include "SidebarCore/NodeTree.hpp"

namespace sidebar {
namespace {

using testing::folder;
using testing::shape;
using testing::split;
using testing::tab;

// Builds on the source directory compiled in as a macro, so the fixtures are found whatever
// directory the tests run from.
std::filesystem::path fixture(std::string_view name) {
  return std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests/SidebarCore/fixtures/arc" / name;
}

// A failed import is recorded as a non-fatal failure and gives an empty layout, so the calling
// test carries on. Callers therefore assert the number of Spaces before they index into them.
ArcLayout loaded(std::string_view name) {
  base::Result<ArcLayout> layout = ArcImport::load(fixture(name));
  EXPECT_TRUE(layout.ok()) << (layout.ok() ? "" : layout.message());
  return layout.ok() ? layout.value() : ArcLayout{};
}

// The inline counterpart of loaded(), with the same empty layout on failure. Leaving out the
// routing text passes no routing at all, which differs from passing text that does not read.
ArcLayout parsed(std::string_view sidebar, std::optional<std::string_view> routing = {}) {
  base::Result<ArcLayout> layout = ArcImport::parse(sidebar, routing);
  EXPECT_TRUE(layout.ok()) << (layout.ok() ? "" : layout.message());
  return layout.ok() ? layout.value() : ArcLayout{};
}

Node titled(Node node, std::string title) {
  node.title = std::move(title);
  return node;
}

// The items in Arc's flat form: each object preceded by its id.
std::string items(const std::vector<std::string>& records) {
  // The word before each object is the literal "id", the same for all of them, so two records A
  // and B give ["id",A,"id",B]. The real id stands inside the object. A length above 1 means
  // something already follows the bracket and a comma is due; no records give "[]".
  std::string text = "[";
  for (const std::string& record : records) {
    if (text.size() > 1) text += ",";
    text += "\"id\"," + record;
  }
  return text + "]";
}

// The children are spliced in as raw JSON, so the caller passes a whole array, quotes included.
// With the default empty array, the items below the holder are still found through their own
// parentID; several tests rely on that.
std::string holder(std::string_view id, std::string_view children = "[]") {
  return R"({"id":")" + std::string(id) + R"(","childrenIds":)" + std::string(children) +
         R"(,"data":{"itemContainer":{}}})";
}

// Writes no saved address, so the imported tab is expected with std::nullopt as its URL. Nothing
// is escaped here: an id or title with a quote or backslash in it would break the JSON.
std::string tabItem(std::string_view id, std::string_view parent, std::string_view title) {
  return R"({"id":")" + std::string(id) + R"(","parentID":")" + std::string(parent) +
         R"(","title":")" + std::string(title) + R"(","data":{"tab":{}}})";
}

TEST(ArcImport, AFullSidebarAndRoutingPairImportToTheExpectedLayout) {
  const ArcLayout layout = loaded("full");

  // Members left out of a Space or rule here take the defaults of their types, so "space-odd" also
  // checks that no icon, colour, pinned or today items are made up.
  const ArcLayout expected{
      .favoritesByProfile =
          {{"Default",
            {tab("fav-mail", "https://mail.example.com/", "Inbox"),
             tab("fav-cal", "https://calendar.example.com/", "Calendar")}},
           {"Profile 2", {tab("fav-docs", "https://docs.example.com/", "Docs")}}},
      .spaces =
          {Space{.id = "space-home",
                 .title = "Home Base",
                 .icon = "🏠",
                 .color = RGB{1, 0, 0},
                 .dark = true,
                 .profile = "Default",
                 .pinned = {titled(folder("folder-reading",
                                          {split("split-pair",
                                                 {tab("tab-right"),
                                                  tab("tab-left", "https://left.example.com/",
                                                      "https://left.example.com/")}),
                                           tab("tab-article", "https://blog.example.net/post", ""),
                                           folder("folder-untitled", {}, "Folder")}),
                                   "Reading"),
                            tab("tab-news", "https://news.example.com/", "Morning news"),
                            tab("tab-wiki", "https://wiki.example.org/", "Wiki"),
                            tab("tab-and-split", "https://both.example.com/", "Both")},
                 .today = {tab("tab-today2", "https://two.example.com/", "Two"),
                           tab("tab-today1", "https://one.example.com/", "One")}},
           Space{.id = "space-work",
                 .title = "Space",
                 .icon = "briefcase",
                 .color = RGB{0.25, 0.5, 0.75},
                 .dark = false,
                 .profile = "Profile 2",
                 .pinned = {tab("tab-work", "https://tracker.example.com/", "Tracker")}},
           Space{.id = "space-odd", .title = "Odd", .profile = "Profile"}},
      .rules = {RoutingRule{.hosts = {"news.example.com"},
                            .toSpace = true,
                            .spaceID = "space-home"},
                RoutingRule{.hosts = {"docs.example.com"}, .toSpace = true, .exact = true},
                RoutingRule{.hosts = {}, .toSpace = false},
                RoutingRule{.hosts = {}, .toSpace = true}},
  };
  // Compares part by part first, so that a failure names the favorites, the Space or the rules
  // that differ. The size is asserted because the loop indexes both lists with the same i.
  EXPECT_EQ(layout.favoritesByProfile, expected.favoritesByProfile);
  ASSERT_EQ(layout.spaces.size(), expected.spaces.size());
  for (std::size_t i = 0; i < expected.spaces.size(); ++i) {
    EXPECT_EQ(layout.spaces[i], expected.spaces[i]) << "Space " << expected.spaces[i].id << ": "
                                                    << shape(layout.spaces[i].pinned);
  }
  EXPECT_EQ(layout.rules, expected.rules);
  EXPECT_FALSE(layout.profiles.has_value());
  // Comparing whole layouts at the end also covers members that the separate checks above do not
  // name.
  EXPECT_EQ(layout, expected);
}

TEST(ArcImport, TheStateIsFoundInTheSyncStateOrAtTheRoot) {
  const ArcLayout sync = loaded("sync-state");
  ASSERT_EQ(sync.spaces.size(), 1u);
  EXPECT_EQ(sync.spaces[0].title, "Work");
  EXPECT_EQ(shape(sync.spaces[0].pinned), "t1");
  EXPECT_EQ(shape(sync.spaces[0].today), "t2");
  EXPECT_EQ(sync.favoritesByProfile,
            (std::map<std::string, NodeList>{
                {"Default", {tab("f1", "https://fav.example.com/", "Fav")}}}));

  const ArcLayout root = loaded("root-level");
  ASSERT_EQ(root.spaces.size(), 1u);
  EXPECT_EQ(root.spaces[0].profile, "Default");
  EXPECT_EQ(root.spaces[0].pinned,
            NodeList{tab("t1", "https://root.example.com/", "Root tab")});
  EXPECT_EQ(shape(root.favoritesByProfile.at("Default")), "f1");
  EXPECT_TRUE(root.rules.empty());
}

// The choice between the two keys depends on "spaces" being present, not on its being usable. With
// the string "no list" the valid model beside it is ignored and no Space results; without the key
// the same model gives one.
TEST(ArcImport, ASpacesKeyOfAnyTypeWinsOverSpaceModels) {
  const std::string space = R"({"id":"s","title":"Model"})";
  EXPECT_TRUE(parsed(R"({"spaces":"no list","spaceModels":[)" + space + "]}").spaces.empty());
  EXPECT_EQ(parsed(R"({"spaceModels":[)" + space + "]}").spaces.size(), 1u);
}

TEST(ArcImport, FilesThatCannotBeImportedFailWithAReadableError) {
  struct Case {
    // Matched as a part of the error's message, so the importer may add details around it.
    std::string folder;
    std::string message;
  };
  // Three kinds of failure are told apart: JSON that reads but whose root is an array or a string,
  // text that is not JSON, and a sidebar file that is not there. In the last case the message has
  // to name the file.
  const std::vector<Case> cases = {
      {"bad-root-array", ArcImport::error(ArcImport::ImportError::badFormat).message},
      {"bad-root-string", ArcImport::error(ArcImport::ImportError::badFormat).message},
      {"invalid-json", "invalid JSON"},
      {"missing-sidebar", "StorableSidebar.json"},
      {"no-such-folder", "StorableSidebar.json"},
  };
  for (const Case& c : cases) {
    base::Result<ArcLayout> layout = ArcImport::load(fixture(c.folder));
    ASSERT_FALSE(layout.ok()) << c.folder;
    EXPECT_NE(layout.message().find(c.message), std::string::npos)
        << c.folder << ": " << layout.message();
  }
  EXPECT_EQ(ArcImport::parse("[]").error(), ArcImport::error(ArcImport::ImportError::badFormat));
  EXPECT_EQ(ArcImport::parse("null").error(), ArcImport::error(ArcImport::ImportError::badFormat));
}

TEST(ArcImport, ARoutingFileThatDoesNotReadLeavesTheLayoutWithoutRules) {
  const ArcLayout layout = loaded("invalid-routing");
  ASSERT_EQ(layout.spaces.size(), 1u);
  EXPECT_EQ(layout.spaces[0].title, "Kept");
  EXPECT_TRUE(layout.rules.empty());

  const std::string sidebar = R"({"spaces":[{"id":"s"}]})";
  const std::string oneRule = R"({"destination":{"space":{}}})";
  // Rules are taken all or none: in the last entry a valid rule stands beside the number 7, and
  // the valid one is dropped too. The Space is kept in each case, so a bad routing text never
  // fails the import.
  const std::vector<std::string> unreadable = {"[]", "\"rules\"", "{\"rules\":{}}",
                                              "{\"rules\":[" + oneRule + ",7]}"};
  for (const std::string& routing : unreadable) {
    const ArcLayout layout = parsed(sidebar, routing);
    EXPECT_EQ(layout.spaces.size(), 1u) << routing;
    EXPECT_TRUE(layout.rules.empty()) << routing;
  }
  // The counterpart to the last unreadable entry: the same rule without the 7 beside it is read.
  // Its destination names no Space id, so toSpace is set and spaceID stays unset.
  EXPECT_EQ(parsed(sidebar, "{\"rules\":[" + oneRule + "]}").rules,
            std::vector<RoutingRule>{RoutingRule{.toSpace = true}});
}

TEST(ArcImport, ParentCyclesAndItemsUnderThemselvesImportEachItemOnce) {
  const ArcLayout layout = loaded("cycle");
  ASSERT_EQ(layout.spaces.size(), 1u);
  // Each id appears once in the expected shape, in a single chain. An importer that followed
  // parent links without remembering the ids it had taken would repeat items or not end on a
  // cycle.
  EXPECT_EQ(shape(layout.spaces[0].pinned), "a[b[self[t]]]");
  EXPECT_EQ(layout.spaces[0].pinned[0].title, "A");
  EXPECT_EQ(layout.spaces[0].pinned[0].children[0].children[0].title, "Self");
}

TEST(ArcImport, ItemsThatShareIdsAtEveryLevelDoNotMultiply) {
  // Without taking each id once, this 5 KB file gives 2^19 - 2 nodes.
  const ArcLayout layout = loaded("shared-ids");
  ASSERT_EQ(layout.spaces.size(), 1u);
  // Built from the inside out: "L18[]" becomes "L17[L18[]]", and so on up to L1, a single chain of
  // 18 folders. The count mentioned above is 2 + 4 + ... + 2^18 = 524286, the nodes there would be
  // if each of the 18 levels doubled the one before.
  std::string expected = "L18[]";
  for (int level = 17; level >= 1; --level) {
    expected = "L" + std::to_string(level) + "[" + expected + "]";
  }
  EXPECT_EQ(shape(layout.spaces[0].pinned), expected);
}

// An empty list has depth 0 and a list of leaves depth 1; a tab counts as a level just as a folder
// does. It recurses once per level, which is fine here because the importer limits the nesting of
// what it returns.
int depth(const NodeList& nodes) {
  int deepest = 0;
  for (const Node& node : nodes) deepest = std::max(deepest, 1 + depth(node.children));
  return deepest;
}

TEST(ArcImport, FoldersNestNoDeeperThanTheLimitAndTheTabBelowIsKept) {
  // A hundred lists, the tab at the bottom.
  ArcImport::ReadReport report;
  base::Result<ArcLayout> read = ArcImport::load(fixture("deep"), &report);
  ASSERT_TRUE(read.ok()) << read.message();
  const ArcLayout& layout = *read;
  ASSERT_EQ(layout.spaces.size(), 1u);
  const NodeList& pinned = layout.spaces[0].pinned;
  // The extra level is the tab itself, which sits inside the deepest folder allowed.
  EXPECT_EQ(depth(pinned), ArcImport::maxNesting + 1);
  EXPECT_EQ(pinned[0].title, "Level 1");
  EXPECT_EQ(tree::containersAround(pinned, "bottom"), tree::maxFolderDepth);
  // Counts the items kept at a higher place, not the folders left out: many of the hundred lists
  // vanish, but one tab moved.
  EXPECT_EQ(report.movedUp, 1u);

  // A far longer chain finishes as quickly, without deep recursion.
  std::vector<std::string> records = {holder("p", R"(["c1"])")};
  // These lists are linked by parentID alone; apart from the holder's, no record has childrenIds.
  // The chain holds no tab, so the depth expected below is exactly maxNesting, without the extra
  // level.
  const int levels = 10000;
  for (int n = 1; n <= levels; ++n) {
    const std::string parent = n == 1 ? "p" : "c" + std::to_string(n - 1);
    records.push_back(R"({"id":"c)" + std::to_string(n) + R"(","parentID":")" + parent +
                      R"(","data":{"list":{}}})");
  }
  const ArcLayout chain = parsed(R"({"items":)" + items(records) +
                                 R"(,"spaces":[{"id":"s","containerIDs":["pinned","p"]}]})");
  ASSERT_EQ(chain.spaces.size(), 1u);
  EXPECT_EQ(depth(chain.spaces[0].pinned), ArcImport::maxNesting);
}

// Arc lets folders nest deeper than the sidebar does: below the limit
// nothing is lost. Folder k holds tab k, then folder k + 1, 70 levels deep.
TEST(ArcImport, TabsOfFoldersNestedBeyondTheLimitAreKeptInTheDeepestFolderAllowed) {
  const int levels = 70;
  std::vector<std::string> records = {holder("p", R"(["f1"])")};
  for (int n = 1; n <= levels; ++n) {
    const std::string k = std::to_string(n);
    const std::string parent = n == 1 ? "p" : "f" + std::to_string(n - 1);
    // The tab comes first and the next folder second, for example ["t1","f2"]; the last level has
    // just ["t70"]. The search for the deepest folder further down depends on this order, as it
    // looks for the next folder at index 1.
    const std::string children = n == levels ? R"(["t)" + k + R"("])" : R"(["t)" + k + R"(","f)" + std::to_string(n + 1) + R"("])";
    records.push_back(R"({"id":"f)" + k + R"(","parentID":")" + parent + R"(","childrenIds":)" + children +
                      R"(,"title":"Folder )" + k + R"(","data":{"list":{}}})");
    records.push_back(tabItem("t" + k, "f" + k, "Tab " + k));
  }
  ArcImport::ReadReport report;
  base::Result<ArcLayout> read = ArcImport::parse(
      R"({"items":)" + items(records) + R"(,"spaces":[{"id":"s","containerIDs":["pinned","p"]}]})", std::nullopt,
      &report);
  ASSERT_TRUE(read.ok()) << read.message();
  ASSERT_EQ(read->spaces.size(), 1u);
  const NodeList& pinned = read->spaces[0].pinned;

  // All 70 tabs survive while the folders stop at maxNesting, which is 64 as the deepest folder
  // "f64" shows. That leaves 70 - 64 = 6 tabs moved up, t65 to t70.
  EXPECT_EQ(ArcImportPlan::tabs(pinned), levels);
  int folders = 0;
  for (const Node& node : ArcImportPlan::flat(pinned)) folders += node.isFolder() ? 1 : 0;
  EXPECT_EQ(folders, ArcImport::maxNesting);
  EXPECT_EQ(report.movedUp, static_cast<std::size_t>(levels - ArcImport::maxNesting));
  EXPECT_EQ(tree::containersAround(pinned, "t70"), tree::maxFolderDepth);

  // The deepest folder allowed holds its own tab, then the deeper ones in
  // Arc's order.
  const Node* deepest = &pinned[0];
  while (deepest->children.size() > 1 && deepest->children[1].isFolder()) deepest = &deepest->children[1];
  // The walk goes down while the second child is a folder. It stops here because the second child
  // of f64 is t65, a tab that was moved up.
  EXPECT_EQ(deepest->id, "f64");
  EXPECT_EQ(shape(deepest->children), "t64, t65, t66, t67, t68, t69, t70");
}

TEST(ArcImport, AnItemReachedInTwoPlacesStaysWhereItIsReachedFirst) {
  // Favorites are read before the Spaces, pinned before today.
  const std::string sidebar =
      R"({"items":)" +
      items({holder("fav"), holder("p"), holder("u"), tabItem("x", "u", "In today"),
             tabItem("x", "p", "In pinned"), tabItem("x", "fav", "In favorites"),
             tabItem("y", "u", "Today only"), tabItem("y", "p", "Pinned copy")}) +
      R"(,"spaces":[{"id":"s","containerIDs":["unpinned","u","pinned","p"]}],)"
      R"("container":{"value":{"topAppsContainerIDs":[{"default":true},"fav"]}}})";
  // The records for x and y share ids but differ in parent and title, so the title tells which
  // record was taken. Favorites claim x first, then pinned claims y, and nothing is left for
  // today. The Space lists its "unpinned" holder before the "pinned" one, which shows that the
  // reading order does not follow the list.
  const ArcLayout layout = parsed(sidebar);
  EXPECT_EQ(layout.favoritesByProfile.at("Default"),
            NodeList{tab("x", std::nullopt, "In favorites")});
  ASSERT_EQ(layout.spaces.size(), 1u);
  EXPECT_EQ(layout.spaces[0].pinned, NodeList{tab("y", std::nullopt, "Pinned copy")});
  EXPECT_TRUE(layout.spaces[0].today.empty());
}

TEST(ArcImport, ASecondSpaceWithTheSameIdIsLeftOut) {
  const ArcLayout layout =
      parsed(R"({"spaces":["s",{"id":"s","title":"First"},"s",{"id":"s","title":"Second"}]})");
  // The later Space is dropped whole rather than merged, and its title does not replace the first
  // one. The bare "s" strings between the objects are not taken for Spaces.
  ASSERT_EQ(layout.spaces.size(), 1u);
  EXPECT_EQ(layout.spaces[0].title, "First");
}

TEST(ArcImport, FavoritesPairsAreReadTwoByTwo) {
  struct Case {
    std::string pairs;
    std::map<std::string, std::string> expected;  // profile: shape of its favorites
  };
  // The list alternates a profile descriptor and a holder id. A descriptor that is null or a
  // number still counts as the default profile, so in [null,"fa",7,"fb"] both pairs go to
  // "Default" and the second wins.
  const std::vector<Case> cases = {
      // Three elements: the lone third one is ignored.
      {R"([{"default":true},"fa","fb"])", {{"Default", "a"}}},
      // Two pairs for one profile: the second one stands.
      {R"([{"default":true},"fa",{"default":true},"fb"])", {{"Default", "b"}}},
      // The same holder twice for one profile still gives its favorites.
      {R"([{"default":true},"fa",{"default":true},"fa"])", {{"Default", "a"}}},
      {R"([{"default":false},"fa"])", {{"Profile", "a"}}},
      {R"([{"custom":{"_0":{"directoryBasename":"Profile 3"}}},"fa"])", {{"Profile 3", "a"}}},
      {R"([null,"fa",7,"fb"])", {{"Default", "b"}}},
      // A string descriptor or a non-string holder: the pair is skipped.
      {R"(["fb","fa",{"default":true},7])", {}},
      {R"({"default":true})", {}},
  };
  for (const Case& c : cases) {
    const std::string sidebar = R"({"items":)" +
                                items({holder("fa"), tabItem("a", "fa", "A"), holder("fb"),
                                       tabItem("b", "fb", "B")}) +
                                R"(,"container":{"value":{"topAppsContainerIDs":)" + c.pairs +
                                "}}}";
    std::map<std::string, std::string> favorites;
    // The loop runs over a member of a temporary layout. Binding the range directly to that member
    // keeps the whole layout alive until the loop ends; reaching it through a function that
    // returns a reference would not give that guarantee in every language version.
    for (const auto& [profile, nodes] : parsed(sidebar).favoritesByProfile) {
      favorites[profile] = shape(nodes);
    }
    EXPECT_EQ(favorites, c.expected) << c.pairs;
  }
}

TEST(ArcImport, ValuesOfTheWrongTypeTakeTheirFallback) {
  const std::string sidebar =
      R"({"items":[7,null,"p",)"
      R"({"id":"p","childrenIds":["b",3,"a"],"data":{"itemContainer":{}}},)"
      R"({"id":"a","parentID":"p","title":5,"data":{"tab":{"savedURL":9,"savedTitle":"Saved"}}},)"
      R"({"id":"b","parentID":"p","data":{"list":{}},"title":["x"]},)"
      R"({"id":"c","parentID":"p","data":{"tab":"not an object"}},)"
      R"({"id":7,"parentID":"p","data":{"tab":{}}},)"
      R"({"value":"not an object","id":"d","parentID":"p","data":{"tab":{}}},)"
      R"({"id":"e","parentID":7,"data":{"tab":{}}}],)"
      R"("spaces":[{"id":"s","title":null,"profile":"Default",)"
      R"("customInfo":{"iconType":"star","windowTheme":{"primaryColorPalette":{"shaded":[1]}}},)"
      R"("containerIDs":["pinned","p","unpinned",""]}]})";
  // The entries 7, null and "p" are passed over as not being objects. Item c is left out because
  // its "tab" is no object, and the item whose id is a number is left out too. Item d stays: its
  // unusable "value" is ignored and the record itself is read.
  const ArcLayout layout = parsed(sidebar);
  ASSERT_EQ(layout.spaces.size(), 1u);
  const Space& space = layout.spaces[0];
  EXPECT_EQ(space.title, "Space");
  EXPECT_EQ(space.profile, "Default");
  // An icon or colour of the wrong type leaves the member unset instead of giving a substitute,
  // unlike the title, which falls back to "Space".
  EXPECT_FALSE(space.icon.has_value());
  EXPECT_FALSE(space.color.has_value());
  // "childrenIds" with a number in it orders nothing: file order.
  EXPECT_EQ(space.pinned, (NodeList{tab("a", std::nullopt, "Saved"),
                                             folder("b", {}, "Folder"), tab("d")}));
  // An empty holder id opens the items without a parent (a parent that is
  // not a string counts as none).
  EXPECT_EQ(shape(space.today), "e");
}

// A favicon's file name is the MD5 digest of the given text as 32 lower-case hex digits, without
// an extension, inside SidebarItemsFaviconCache under the folder passed in.
TEST(ArcImport, TheArcFolderAndItsFaviconFiles) {
  EXPECT_EQ(ArcImport::folder().filename(), "Arc");
  EXPECT_EQ(ArcImport::folder().parent_path().filename(), "Application Support");
  // The MD5 digest of "abc", and of nothing.
  EXPECT_EQ(ArcImport::faviconFile("abc", "/arc"),
            "/arc/SidebarItemsFaviconCache/900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(ArcImport::faviconFile("", "/arc").filename(), "d41d8cd98f00b204e9800998ecf8427e");

  ::setenv("SIDEBAR_IMPORT_DIR", "/tmp/arc-import", 1);
  // The variable is looked up at each call and not remembered, as the differing results below
  // need. The environment belongs to the whole process, so the variable is removed before the test
  // ends; otherwise later tests would import from the folder set here.
  EXPECT_EQ(ArcImport::importFolder(), std::filesystem::path("/tmp/arc-import"));
  ::setenv("SIDEBAR_IMPORT_DIR", "", 1);
  EXPECT_EQ(ArcImport::importFolder(), ArcImport::folder());
  ::unsetenv("SIDEBAR_IMPORT_DIR");
  EXPECT_EQ(ArcImport::importFolder(), ArcImport::folder());
}

}  // namespace
}  // namespace sidebar

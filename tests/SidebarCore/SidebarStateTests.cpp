/*
 * Covers the basics of SidebarState: construction, the state made by empty(), change notices,
 * lookups in the layout, saving and restoring, and comparison of drop targets. Several states can
 * share one SidebarData, which holds the layout and live information, while each keeps its own
 * Space index and selection. Most tests start from one sample layout and refer to its Spaces by
 * position. Two kinds of notice are kept apart: the onChange hook of a window and the observation
 * of single values through a watch.
 */
#include "SidebarCore/SidebarState.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/Ids.hpp"
#include "ModelSupport.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

// Two Chrome Spaces of "Default", one of "Work", one of "Safari"; favorites
// for "Default" and "Work".
ArcLayout sampleLayout() {
  // The tests rely on these positions: 0 and 1 are Default, 2 is Work and 3 is Safari, which has
  // no favorites on purpose. Reordering the Spaces or giving Safari favorites would break
  // expectations further down.
  ArcLayout layout;
  layout.favoritesByProfile["Default"] = {tab("fav1", "https://fav.example/"),
                                          folder("favF", {split("favS", {tab("fav2"), tab("fav3")})})};
  layout.favoritesByProfile["Work"] = {tab("work-fav")};
  layout.spaces = {
      space("S0", {tab("p0", "https://p0.example/a", "Pinned zero")},
            {folder("F0", {tab("t0"), split("SP0", {tab("t1"), tab("t2")})})}),
      space("S1", {}, {tab("t3", "https://t3.example/")}),
      space("S2", {tab("w0")}, {}, "Work"),
      space("S3", {}, {tab("s0")}, "Safari"),
  };
  return layout;
}

// Each call builds separate data, so two states share a layout only when a test passes them the
// same pointer.
std::shared_ptr<SidebarData> sampleData() { return std::make_shared<SidebarData>(sampleLayout()); }

TEST(SidebarStateConstruction, AnIndexOutsideTheSpacesStartsAtZero) {
  // The sample has four Spaces, which makes 4 the first index past the end.
  for (int index : {-1, 4, 99}) {
    SidebarState state(sampleData(), index);
    EXPECT_EQ(state.spaceIndex(), 0) << index;
  }
  SidebarState inside(sampleData(), 3);
  EXPECT_EQ(inside.spaceIndex(), 3);

  SidebarState noSpaces(std::make_shared<SidebarData>(ArcLayout{}), 2);
  EXPECT_EQ(noSpaces.spaceIndex(), 0);
  // Index 0 does not promise that a Space exists: without any, space() is null.
  EXPECT_EQ(noSpaces.space(), nullptr);
}

TEST(SidebarStateConstruction, TakesTheSelectionAsGivenAsTheOnlyRecentEntry) {
  // The id is not looked up in the layout; an unknown one is kept and becomes the first recent
  // entry as well.
  SidebarState state(sampleData(), 0, "no-such-tab");
  EXPECT_EQ(state.selectedTab(), "no-such-tab");
  EXPECT_EQ(state.recent(), std::vector<std::string>{"no-such-tab"});
}

TEST(SidebarStateConstruction, SharesTheDataItIsGivenWithOtherStates) {
  auto data = sampleData();
  SidebarState one(data, 0);
  SidebarState two(data, 1);
  EXPECT_EQ(&one.data(), &two.data());
  // Replacing the layout through one state is seen through the other, since both read the same
  // data. Index 1 of the second state stays although no Space is left for it to name.
  one.setLayout(ArcLayout{});
  EXPECT_TRUE(two.layout().spaces.empty());
  EXPECT_EQ(two.spaceIndex(), 1);  // each window keeps its own index
}

TEST(SidebarStateConstruction, FlagsStartCleared) {
  SidebarState state(sampleData());
  EXPECT_EQ(state.renaming(), std::nullopt);
  EXPECT_FALSE(state.editingTheme());
  EXPECT_FALSE(state.ourWindowFocused());
  EXPECT_TRUE(state.lastSpace().empty());
  EXPECT_EQ(state.dragging(), std::nullopt);
  EXPECT_FALSE(state.drafting());
  EXPECT_EQ(state.swipeOffset(), 0.0);
  EXPECT_FALSE(state.swipeLeaving());
  EXPECT_FALSE(state.libraryOpen());
  EXPECT_EQ(state.splitAnchor(), std::nullopt);
  EXPECT_EQ(state.lastSplit(), std::nullopt);
}

TEST(SidebarStateEmpty, HoldsOneHomeSpaceOfTheDefaultProfile) {
  // Ids come from a counter during this test, so the Space made by empty() gets the one ending in
  // 1. Without this the exact id below could not be expected.
  base::ScopedIdGenerator newIds(base::countingIds());
  auto state = SidebarState::empty();
  const ArcLayout& layout = state->layout();
  ASSERT_EQ(layout.spaces.size(), 1u);
  const Space& home = layout.spaces[0];
  EXPECT_EQ(home.title, "Home");
  EXPECT_EQ(home.profile, "Default");
  EXPECT_EQ(home.icon, std::nullopt);
  EXPECT_EQ(home.color, std::nullopt);
  EXPECT_FALSE(home.dark);
  EXPECT_TRUE(home.pinned.empty());
  EXPECT_TRUE(home.today.empty());
  EXPECT_EQ(home.id, "00000000-0000-4000-8000-000000000001");
  EXPECT_TRUE(layout.favoritesByProfile.empty());
  EXPECT_TRUE(layout.rules.empty());
  EXPECT_EQ(layout.profiles, std::nullopt);
  EXPECT_EQ(state->spaceIndex(), 0);
  EXPECT_EQ(state->selectedTab(), std::nullopt);

  // A second empty state draws the next id and has data of its own, so the two share nothing.
  auto other = SidebarState::empty();
  EXPECT_NE(other->layout().spaces[0].id, home.id);
  EXPECT_NE(&other->data(), &state->data());
}

// No generator is installed here, so the ids are random and only their form and their difference
// can be checked.
TEST(SidebarStateEmpty, MakesAFreshRandomIdEachTime) {
  auto one = SidebarState::empty();
  auto two = SidebarState::empty();
  EXPECT_TRUE(base::isUpperUUID(one->layout().spaces[0].id));
  EXPECT_NE(one->layout().spaces[0].id, two->layout().spaces[0].id);
}

// The hook runs on every assignment, even of the same value, while a watch reports only a real
// change. Code that must react to a repeated selection therefore has to use the hook.
TEST(SidebarStateHooks, SpaceIndexAndSelectionRunOnChangeOnEveryAssignment) {
  SidebarState state(sampleData(), 1, "t3");
  int changes = 0;
  state.onChange = [&] { ++changes; };

  Watch selection([&] { (void)state.selectedTab(); });
  state.setSelectedTab("t3");
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(selection.notified());
  // Selecting the tab that is already selected does not add it to the recent list twice.
  EXPECT_EQ(state.recent(), std::vector<std::string>{"t3"});

  Watch index([&] { (void)state.spaceIndex(); });
  state.setSpaceIndex(1);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(index.notified());
  // Going from 1 to 0 is a real change, so this time the watch on the index reports it too.
  state.setSpaceIndex(0);
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(index.notified());
}

TEST(SidebarStateHooks, FlagsNotifyOnlyWhenTheyChange) {
  SidebarState state(sampleData());
  // Each check gets a watch of its own, because one that has been notified could not show whether
  // a later assignment caused it.
  Watch same([&] { (void)state.drafting(); });
  state.setDrafting(false);
  EXPECT_FALSE(same.notified());
  Watch changed([&] { (void)state.swipeOffset(); });
  state.setSwipeOffset(-40);
  EXPECT_TRUE(changed.notified());
  // The dragged item is observed (the empty favorites grid shows its drop
  // zone while a tab is dragged); the same item again changes nothing.
  Watch dragging([&] { (void)state.dragging(); });
  state.setDragging("t0");
  EXPECT_TRUE(dragging.notified());
  // The first watch has already fired, so a new one is needed to show that repeating the item
  // stays silent.
  Watch again([&] { (void)state.dragging(); });
  state.setDragging("t0");
  EXPECT_FALSE(again.notified());
}

TEST(SidebarStateQueries, WithNoCurrentSpaceFallBackToTheDefaultProfile) {
  SidebarState state(sampleData(), 2);
  EXPECT_EQ(state.currentProfile(), "Work");
  EXPECT_EQ(ids(state.favorites()), std::vector<std::string>{"work-fav"});
  // Visible Spaces are given as indices into the whole layout, limited to the current profile:
  // only Space 2 is Work.
  EXPECT_EQ(state.visibleSpaces(), std::vector<int>{2});

  // Unlike the constructor, the setter does not turn an index out of range into 0; it is kept, and
  // space() becomes null.
  state.setSpaceIndex(7);  // the layout may shrink under an index
  EXPECT_EQ(state.space(), nullptr);
  EXPECT_EQ(state.currentProfile(), "Default");
  EXPECT_EQ(ids(state.favorites()), (std::vector<std::string>{"fav1", "favF"}));
  EXPECT_EQ(state.visibleSpaces(), (std::vector<int>{0, 1}));
}

TEST(SidebarStateQueries, AProfileWithoutFavoritesHasAnEmptyList) {
  SidebarState state(sampleData(), 3);
  EXPECT_EQ(state.currentProfile(), "Safari");
  EXPECT_TRUE(state.favorites().empty());
}

TEST(SidebarStateQueries, FindSearchesFavoritesThenBothListsOfEverySpaceAtAnyDepth) {
  SidebarState state(sampleData());
  // The ids cover each kind of node as well as each place: plain tabs, folders, splits and tabs
  // nested two levels deep, including Spaces of profiles that are not current.
  for (const char* id : {"fav1", "favF", "favS", "fav3", "p0", "F0", "SP0", "t2", "t3", "w0", "s0"}) {
    auto node = state.find(id);
    ASSERT_TRUE(node) << id;
    EXPECT_EQ(node->id, id);
  }
  EXPECT_EQ(state.find("nowhere"), std::nullopt);
  // The whole subtree comes along.
  EXPECT_EQ(shape(NodeList{*state.find("F0")}), "F0[t0, SP0[t1, t2]]");
}

TEST(SidebarStateQueries, TitleOfPrefersANonEmptyReportedTitle) {
  SidebarState state(sampleData());
  // The node carries a title different from the one in the layout, which shows that the fallback
  // comes from the node passed in and not from a lookup by id.
  Node node = tab("p0", std::nullopt, "Stored");
  EXPECT_EQ(state.titleOf(node), "Stored");
  state.editLiveInfo([](auto& info) { info["p0"] = LiveInfo{.title = ""}; });
  EXPECT_EQ(state.titleOf(node), "Stored");
  // This replaces the whole entry with one that has an address but no title, so the stored title
  // must still win.
  state.editLiveInfo([](auto& info) { info["p0"] = LiveInfo{.url = "https://x.example/"}; });
  EXPECT_EQ(state.titleOf(node), "Stored");
  state.editLiveInfo([](auto& info) { info["p0"].title = "Reported"; });
  EXPECT_EQ(state.titleOf(node), "Reported");
}

TEST(SidebarStateQueries, SpaceIndexContainingSkipsFavoritesAndSearchesPinnedAndToday) {
  SidebarState state(sampleData());
  EXPECT_EQ(state.spaceIndexContaining("p0"), 0);
  EXPECT_EQ(state.spaceIndexContaining("t2"), 0);
  EXPECT_EQ(state.spaceIndexContaining("t3"), 1);
  EXPECT_EQ(state.spaceIndexContaining("s0"), 3);
  // Favorites hang on a profile and not on a Space, so there is no index to return for them.
  EXPECT_EQ(state.spaceIndexContaining("fav1"), std::nullopt);
  EXPECT_EQ(state.spaceIndexContaining("nowhere"), std::nullopt);
}

TEST(SidebarStateQueries, SelectedURLPrefersTheReportedURL) {
  SidebarState state(sampleData());
  EXPECT_EQ(state.selectedURL(), std::nullopt);
  state.setSelectedTab("p0");
  EXPECT_EQ(state.selectedURL(), "https://p0.example/a");
  // A page may have moved on from its stored address; the reported one then wins, and the layout
  // is not edited for it.
  state.editLiveInfo([](auto& info) { info["p0"] = LiveInfo{.url = "https://moved.example/b"}; });
  EXPECT_EQ(state.selectedURL(), "https://moved.example/b");
  state.setSelectedTab("t0");  // in the tree, without an address
  EXPECT_EQ(state.selectedURL(), std::nullopt);
  // The selection may name a tab that isn't in the tree; the result is then empty just as for a
  // tab without an address.
  state.setSelectedTab("ghost");
  EXPECT_EQ(state.selectedURL(), std::nullopt);
}

TEST(SidebarStateQueries, SelectedHostIsTheHostAsWritten) {
  struct Case {
    std::optional<std::string> url;
    std::optional<std::string> host;
  };
  // The port is cut off, but capitals and percent escapes stay as they were written, so callers
  // that compare hosts get "Ex%41mple.COM" and not a normalised form. Text without a scheme and
  // about:blank have no host.
  for (const auto& c : std::vector<Case>{
           {"https://Ex%41mple.COM:8080/path", "Ex%41mple.COM"},
           {"https://p0.example/a", "p0.example"},
           {"example.com/path", std::nullopt},
           {"about:blank", std::nullopt},
           {"not a url", std::nullopt},
           {std::nullopt, std::nullopt},
       }) {
    ArcLayout layout{.spaces = {space("S", {tab("x", c.url)})}};
    SidebarState state(std::make_shared<SidebarData>(layout), 0, "x");
    EXPECT_EQ(state.selectedHost(), c.host) << c.url.value_or("(none)");
  }
}

// The function is static and works on the layout it is given, so it can be asked without a state.
// A pinned tab such as p0 is not a favorite.
TEST(SidebarStateQueries, IsFavoriteLooksAtEveryProfileAtAnyDepth) {
  ArcLayout layout = sampleLayout();
  EXPECT_TRUE(SidebarState::isFavorite("fav3", layout));
  EXPECT_TRUE(SidebarState::isFavorite("work-fav", layout));
  EXPECT_FALSE(SidebarState::isFavorite("p0", layout));
}

TEST(SidebarStateSaved, RebuildsFromWhatWasSavedAndSavesItBack) {
  SavedState saved;
  saved.layout = sampleLayout();
  saved.archive = {Closed{.tab = tab("old"), .spaceIndex = 1, .closedAt = base::Date{12.5}}};
  saved.spaceIndex = 1;
  saved.collapsed = {"F0"};
  saved.selectedTab = "t3";
  // The map must be filled for the last comparison to hold: saving writes a map in any case, so a
  // saved state without one would not come back equal.
  saved.lastActive = std::map<std::string, base::Date>{{"t3", base::Date{99}}};

  SidebarState state(saved);
  EXPECT_EQ(state.layout(), saved.layout);
  EXPECT_EQ(state.archive(), saved.archive);
  EXPECT_EQ(state.collapsed(), saved.collapsed);
  EXPECT_EQ(state.spaceIndex(), 1);
  EXPECT_EQ(state.selectedTab(), "t3");
  EXPECT_EQ(state.recent(), std::vector<std::string>{"t3"});
  EXPECT_EQ(state.data().lastActive(), *saved.lastActive);
  EXPECT_EQ(state.saved(), saved);
}

TEST(SidebarStateSaved, AnOutOfRangeIndexBecomesZeroAndAMissingSelectionIsStillRestored) {
  SavedState saved;
  saved.layout = ArcLayout{.spaces = {space("A"), space("B")}};
  // With two Spaces, 5 is out of range and becomes 0 as in the other constructor, whereas the
  // selection is kept without a check.
  saved.spaceIndex = 5;
  saved.selectedTab = "gone";
  SidebarState state(saved);
  EXPECT_EQ(state.spaceIndex(), 0);
  EXPECT_EQ(state.selectedTab(), "gone");
  EXPECT_TRUE(state.data().lastActive().empty());
  // What is saved always carries the (possibly empty) last-active map.
  EXPECT_EQ(state.saved().lastActive, (std::map<std::string, base::Date>{}));
  EXPECT_EQ(state.saved().version, 1);
}

TEST(SidebarStateSaved, LeavesOutWhatIsNeverSaved) {
  auto data = sampleData();
  SidebarState state(data, 1, "t3");
  // The live tabs, their information, an undo entry, the drafting flag and the split anchor are
  // all set first. Otherwise their absence after restoring would prove nothing.
  data->setLive({"t3"});
  data->editLiveInfo([](auto& info) { info["t3"] = LiveInfo{.title = "T"}; });
  // An entry is put into the undo record directly, since its content does not matter here, only
  // that the record isn't empty.
  data->layoutUndo().push_back({ArcLayout{}, ArcLayout{}});
  state.setDrafting(true);
  state.setSplitAnchor("t3");
  SavedState saved = state.saved();
  // Going through a second state tests what really survives a save, not just what the saved
  // structure lists.
  SidebarState restored(saved);
  EXPECT_TRUE(restored.live().empty());
  EXPECT_TRUE(restored.liveInfo().empty());
  EXPECT_TRUE(restored.data().layoutUndo().empty());
  EXPECT_FALSE(restored.drafting());
  EXPECT_EQ(restored.splitAnchor(), std::nullopt);
}

TEST(SidebarStateDrop, ComparesByCaseAndPayload) {
  using Drop = SidebarState::Drop;
  EXPECT_EQ(Drop::before("a"), Drop::before("a"));
  EXPECT_NE(Drop::before("a"), Drop::after("a"));
  EXPECT_NE(Drop::before("a"), Drop::before("b"));
  // Both carry the same payload 1, so only the kind of drop can tell them apart.
  EXPECT_NE(Drop::todayTop(1), Drop::pinnedEnd(1));
  EXPECT_NE(Drop::todayTop(1), Drop::todayTop(2));
  // A favorite drop without a target differs from one aimed at "x"; the next line shows that the
  // first equals a default Favorite.
  EXPECT_NE(Drop::favorite(), Drop::favorite("x"));
  EXPECT_EQ(Drop::favorite(), Drop{Drop::Favorite{}});
  EXPECT_NE(Drop::into("f"), Drop::before("f"));
}

}  // namespace

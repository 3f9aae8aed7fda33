#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModelSupport.hpp"
#include "SidebarCore/ArcImportPlan.hpp"
#include "SidebarCore/SidebarState.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

// The user's sidebar: two Spaces of "Default" and one of "Work", favorites
// for "Default" and an empty list for "Work", one rule.
ArcLayout sidebarLayout() {
  ArcLayout layout;
  layout.favoritesByProfile = {{"Default", {tab("own-fav")}}, {"Work", {}}};
  layout.spaces = {space("mine", {tab("m1")}, {tab("m2")}), space("mine2", {}, {tab("m3")}),
                   space("work", {tab("w1")}, {}, "Work")};
  layout.rules = {RoutingRule{.hosts = {"mine.example"}, .toSpace = true, .spaceID = "mine"}};
  return layout;
}

// What Arc holds: one Space the sidebar has already, two new ones.
ArcLayout arcLayout() {
  ArcLayout arc;
  arc.spaces = {space("mine", {tab("x1")}), space("arc1", {folder("af", {tab("a1")})}, {tab("a2")}),
                space("arc2", {}, {tab("a3")}, "Work")};
  arc.favoritesByProfile = {{"Default", {tab("arc-fav")}},
                            {"Work", {tab("work-fav")}},
                            {"Other", {tab("other-fav")}}};
  arc.rules = {RoutingRule{.hosts = {"mine.example"}, .toSpace = true, .spaceID = "mine"},
               RoutingRule{.hosts = {"arc.example"}, .toSpace = true, .spaceID = "arc1"},
               RoutingRule{.hosts = {"arc.example"}, .toSpace = true, .spaceID = "arc1"}};
  arc.profiles =
      std::vector<Profile>{Profile{.key = "Ignored", .name = "Ignored", .browser = "chrome"}};
  return arc;
}

struct Fixture {
  explicit Fixture(ArcLayout layout = sidebarLayout(), int spaceIndex = 1,
                   std::optional<std::string> selected = "m3")
      : data(std::make_shared<SidebarData>(std::move(layout))), state(data, spaceIndex, selected) {
    data->onChange = [this] { ++changes; };
  }
  std::shared_ptr<SidebarData> data;
  SidebarState state;
  int changes = 0;
};

std::vector<std::string> spaceIDs(const ArcLayout& layout) {
  std::vector<std::string> ids;
  for (const Space& space : layout.spaces) ids.push_back(space.id);
  return ids;
}

TEST(SidebarStateImport, AddsTheNewSpacesAfterTheExistingOnesWithTheirIds) {
  Fixture f;
  EXPECT_EQ(f.state.importArc(arcLayout()), 2);
  const ArcLayout& layout = f.state.layout();
  EXPECT_EQ(spaceIDs(layout), (std::vector<std::string>{"mine", "mine2", "work", "arc1", "arc2"}));
  EXPECT_EQ(layout.spaces[3], arcLayout().spaces[1]);
  EXPECT_EQ(layout.spaces[4], arcLayout().spaces[2]);
  // The Space the sidebar already had keeps its own tabs.
  EXPECT_EQ(shape(layout.spaces[0].pinned), "m1");
  // The incoming profiles are ignored; current Space and selection stay.
  EXPECT_FALSE(layout.profiles.has_value());
  EXPECT_EQ(f.state.spaceIndex(), 1);
  EXPECT_EQ(f.state.selectedTab(), "m3");
}

TEST(SidebarStateImport, FavoritesFillOnlyProfilesWithoutAny) {
  Fixture f;
  f.state.importArc(arcLayout());
  EXPECT_EQ(f.state.layout().favoritesByProfile,
            (std::map<std::string, NodeList>{{"Default", {tab("own-fav")}},
                                                      {"Work", {tab("work-fav")}},
                                                      {"Other", {tab("other-fav")}}}));
}

TEST(SidebarStateImport, RulesAreAppendedUnlessAnEqualOneIsThere) {
  Fixture f;
  f.state.importArc(arcLayout());
  EXPECT_EQ(f.state.layout().rules, (std::vector<RoutingRule>{sidebarLayout().rules[0],
                                                              arcLayout().rules[1]}));
}

TEST(SidebarStateImport, ImportingTheSameDataTwiceAddsNothing) {
  Fixture f;
  f.state.importArc(arcLayout());
  const ArcLayout once = f.state.layout();
  EXPECT_EQ(f.state.importArc(arcLayout()), 0);
  EXPECT_EQ(f.state.layout(), once);

  // And so through a plan made after the first import.
  const ArcImportPlan plan(arcLayout(), f.state.layout(), {"Default"});
  EXPECT_TRUE(plan.nothingNew());
  EXPECT_EQ(f.state.importArc(plan), 0);
  EXPECT_EQ(f.state.layout(), once);
}

TEST(SidebarStateImport, EachChangeOfTheLayoutIsReported) {
  // One change for the Spaces (also when none is added), one per favorites
  // list filled, one per rule appended.
  Fixture f;
  f.state.importArc(arcLayout());
  EXPECT_EQ(f.changes, 1 + 2 + 1);

  Fixture nothing;
  nothing.state.importArc(ArcLayout{});
  EXPECT_EQ(nothing.changes, 1);
}

TEST(SidebarStateImport, ANodeWhoseIdStandsInTheLayoutIsLeftOut) {
  // The user moved Arc's tab "a1" and folder "af" into their own Space, then
  // deleted the Arc Space; importing again must not make a second "a1".
  ArcLayout layout = sidebarLayout();
  layout.spaces[0].pinned.push_back(tab("a1"));
  layout.spaces[1].today.push_back(folder("af2", {tab("a2")}));
  layout.favoritesByProfile["Work"] = {};
  Fixture f(layout);

  ArcLayout arc;
  arc.spaces = {space("arc1",
                      {folder("af", {tab("a1"), tab("a4")}), split("sp", {tab("a2"), tab("m1")})},
                      {tab("a5"), folder("af2", {tab("a6")})})};
  arc.favoritesByProfile = {{"Work", {tab("w1"), tab("a7")}}};
  EXPECT_EQ(f.state.importArc(arc), 1);

  const Space& added = f.state.layout().spaces.back();
  // A split left without panes goes; a folder keeps its new children; a node
  // already there is skipped with all it holds.
  EXPECT_EQ(shape(added.pinned), "af[a4]");
  EXPECT_EQ(shape(added.today), "a5");
  EXPECT_EQ(shape(f.state.layout().favoritesByProfile.at("Work")), "a7");
}

TEST(SidebarStateImport, APlanWithNothingSelectedMergesNothing) {
  Fixture f;
  ArcImportPlan plan(arcLayout(), f.state.layout(), {"Default"});
  plan.includeAll(false);
  EXPECT_EQ(f.state.importArc(plan), 0);
  EXPECT_EQ(f.state.layout(), sidebarLayout());
}

TEST(SidebarStateImport, APlanMergesItsSpacesIntoTheirTargets) {
  Fixture f;
  ArcImportPlan plan(arcLayout(), f.state.layout(), {"Work"});
  plan.setInclude("arc2", false);
  EXPECT_EQ(f.state.importArc(plan), 1);
  EXPECT_EQ(spaceIDs(f.state.layout()),
            (std::vector<std::string>{"mine", "mine2", "work", "arc1"}));
  EXPECT_EQ(f.state.layout().spaces.back().profile, "Work");
  // The rule of the left-out "arc2" would have been dropped; arc1's is kept.
  EXPECT_EQ(f.state.layout().rules.back(), arcLayout().rules[1]);
}

TEST(SidebarStateImport, HomeSpacesThatWereUsedOrAreNotAloneAreKept) {
  Space untouched = space("home", {}, {}, "New");
  untouched.title = "Home";
  std::vector<Space> used(5, untouched);
  used[0].icon = "star";
  used[1].color = RGB{0.1, 0.2, 0.3};
  used[2].pinned = {tab("hp")};
  used[3].today = {tab("ht")};
  used[4].title = "Home ";
  for (std::size_t i = 0; i < used.size(); ++i) {
    ArcLayout layout;
    layout.spaces = {used[i]};
    Fixture f(layout, 0, std::nullopt);
    ArcLayout arc;
    arc.spaces = {space("arc", {}, {tab("a")}, "New")};
    EXPECT_EQ(f.state.importArc(arc), 1);
    EXPECT_EQ(spaceIDs(f.state.layout()), (std::vector<std::string>{"home", "arc"})) << i;
  }

  // Two older Spaces of the profile: both stay, even an untouched "Home".
  ArcLayout two;
  two.spaces = {space("home", {}, {}, "New"), space("other", {}, {}, "New")};
  two.spaces[0].title = "Home";
  Fixture f(two, 0, std::nullopt);
  ArcLayout arc;
  arc.spaces = {space("arc", {}, {}, "New")};
  f.state.importArc(arc);
  EXPECT_EQ(spaceIDs(f.state.layout()), (std::vector<std::string>{"home", "other", "arc"}));
}

// Needs SidebarState::deleteSpace, which the Spaces operations bring; until
// then it is a stand-in that deletes nothing.
TEST(SidebarStateImport, AFirstImportReplacesTheUntouchedHomePlaceholder) {
  std::unique_ptr<SidebarState> state = SidebarState::empty();
  // Being dark does not count as a change by the user.
  state->data().editLayout([](ArcLayout& layout) { layout.spaces[0].dark = true; });
  ArcLayout arc;
  arc.spaces = {space("arc1", {}, {tab("a")}), space("arc2", {}, {tab("b")})};
  EXPECT_EQ(state->importArc(arc), 2);
  EXPECT_EQ(spaceIDs(state->layout()), (std::vector<std::string>{"arc1", "arc2"}));
}

}  // namespace

#include "SidebarCore/ArcImportPlan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelSupport.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

// Arc Spaces of the Arc profiles "P", "Q", "P" and favorites of "R" and "Q":
// the plan's Arc profiles are P, Q, R.
ArcLayout arcLayout() {
  ArcLayout arc;
  arc.spaces = {
      space("a", {folder("fa", {tab("a1"), split("sa", {tab("a2"), tab("a3")})})},
            {tab("a4"), folder("fb", {folder("fc", {tab("a5")})})}, "P"),
      space("b", {}, {tab("b1")}, "Q"),
      space("c", {tab("c1")}, {}, "P"),
  };
  arc.favoritesByProfile = {{"R", {tab("r1"), folder("rf", {tab("r2")})}},
                            {"Q", {tab("q1")}}};
  arc.rules = {RoutingRule{.hosts = {"a.example"}, .toSpace = true, .spaceID = "a"},
               RoutingRule{.hosts = {"b.example"}, .toSpace = true, .spaceID = "b"},
               RoutingRule{.hosts = {"any.example"}, .toSpace = false}};
  return arc;
}

ArcLayout existing(std::vector<std::string> spaceIDs = {}) {
  ArcLayout layout;
  for (const std::string& id : spaceIDs) layout.spaces.push_back(space(id));
  return layout;
}

std::vector<std::string> targetsOf(const ArcImportPlan& plan) {
  std::vector<std::string> targets;
  for (const auto& choice : plan.choices()) targets.push_back(choice.target);
  return targets;
}

TEST(ArcImportPlan, ArcProfilesArePairedWithTheOfferedTargetsByPosition) {
  struct Case {
    std::vector<std::string> targets;
    std::map<std::string, std::string> profileTarget;
  };
  const std::vector<Case> cases = {
      {{}, {{"P", "Default"}, {"Q", "Default"}, {"R", "Default"}}},
      {{"A"}, {{"P", "A"}, {"Q", "A"}, {"R", "A"}}},
      {{"A", "B"}, {{"P", "A"}, {"Q", "B"}, {"R", "A"}}},
      {{"A", "B", "C", "D"}, {{"P", "A"}, {"Q", "B"}, {"R", "C"}}},
  };
  for (const Case& c : cases) {
    const ArcImportPlan plan(arcLayout(), existing(), c.targets);
    EXPECT_EQ(plan.arcProfiles(), (std::vector<std::string>{"P", "Q", "R"}));
    EXPECT_EQ(plan.profileTarget(), c.profileTarget);
    std::vector<std::string> expected;
    for (const char* profile : {"P", "Q", "P"}) expected.push_back(c.profileTarget.at(profile));
    EXPECT_EQ(targetsOf(plan), expected);
  }
}

TEST(ArcImportPlan, CountsTabsAndFoldersAtAnyDepth) {
  const ArcImportPlan plan(arcLayout(), existing({"c"}), {});
  ASSERT_EQ(plan.choices().size(), 3u);
  const ArcImportPlan::Choice& a = plan.choices()[0];
  EXPECT_EQ(a.id(), "a");
  EXPECT_EQ(a.pinned, 3);   // a1, and a2 and a3 inside the split
  EXPECT_EQ(a.today, 2);    // a4, and a5 two folders down
  EXPECT_EQ(a.folders, 3);  // fa, fb, fc; the split is not a folder
  EXPECT_EQ(plan.choices()[1].today, 1);
  EXPECT_EQ(plan.favorites(), 3);
  EXPECT_EQ(plan.rules(), 3);
  EXPECT_EQ(plan.newSpaces(), 2);
  EXPECT_FALSE(plan.nothingNew());
  EXPECT_TRUE(ArcImportPlan(arcLayout(), existing({"a", "b", "c"}), {}).nothingNew());

  const NodeList nodes = {folder("f", {split("s", {tab("x")})}), tab("y")};
  std::vector<std::string> order;
  for (const Node& node : ArcImportPlan::flat(nodes)) order.push_back(node.id);
  EXPECT_EQ(order, (std::vector<std::string>{"f", "s", "x", "y"}));
  EXPECT_EQ(ArcImportPlan::tabs(nodes), 2);
}

TEST(ArcImportPlan, ASpaceAlreadyHereIsNeverIncluded) {
  ArcImportPlan plan(arcLayout(), existing({"b"}), {"A", "B"});
  const ArcImportPlan::Choice& b = plan.choices()[1];
  EXPECT_TRUE(b.alreadyHere);
  EXPECT_FALSE(b.include);
  EXPECT_TRUE(plan.choices()[0].include);

  plan.setInclude("b", true);
  plan.includeAll(true);
  EXPECT_FALSE(plan.choices()[1].include);
  std::vector<std::string> selected;
  for (const auto& choice : plan.selected()) selected.push_back(choice.id());
  EXPECT_EQ(selected, (std::vector<std::string>{"a", "c"}));

  // Its target can still be set.
  plan.setTarget("b", "Elsewhere");
  EXPECT_EQ(plan.choices()[1].target, "Elsewhere");
}

TEST(ArcImportPlan, ChoicesChangeOnlyThroughTheirOperations) {
  ArcImportPlan plan(arcLayout(), existing(), {"A", "B"});
  const ArcImportPlan before = plan;
  plan.setInclude("nope", false);
  plan.setTarget("nope", "X");
  EXPECT_EQ(plan, before);

  plan.setInclude("a", false);
  EXPECT_FALSE(plan.choices()[0].include);
  plan.includeAll(true);
  EXPECT_TRUE(plan.choices()[0].include);
  plan.includeAll(false);
  EXPECT_TRUE(plan.selected().empty());

  plan.setTarget("c", "C");
  EXPECT_EQ(targetsOf(plan), (std::vector<std::string>{"A", "B", "C"}));
  // An Arc profile moves all its Spaces, overriding a Space's own choice.
  plan.setArcProfileTarget("P", "Z");
  EXPECT_EQ(targetsOf(plan), (std::vector<std::string>{"Z", "B", "Z"}));
  plan.setArcProfileTarget("Unknown", "U");
  EXPECT_EQ(plan.profileTarget().at("Unknown"), "U");
  EXPECT_EQ(targetsOf(plan), (std::vector<std::string>{"Z", "B", "Z"}));
}

TEST(ArcImportPlan, NothingSelectedGivesAnEmptyResult) {
  ArcImportPlan plan(arcLayout(), existing(), {});
  plan.includeAll(false);
  EXPECT_EQ(plan.result(), ArcLayout{});
  EXPECT_EQ(ArcImportPlan(arcLayout(), existing({"a", "b", "c"}), {}).result(), ArcLayout{});
}

TEST(ArcImportPlan, TheResultHoldsTheSelectedSpacesInTheirTargetsWithTheirRules) {
  ArcImportPlan plan(arcLayout(), existing(), {"A", "B"});
  plan.setInclude("b", false);
  const ArcLayout result = plan.result();

  ASSERT_EQ(result.spaces.size(), 2u);
  Space a = arcLayout().spaces[0];
  a.profile = "A";
  EXPECT_EQ(result.spaces[0], a);  // everything else, the id included, unchanged
  EXPECT_EQ(result.spaces[1].id, "c");
  EXPECT_EQ(result.spaces[1].profile, "A");

  // Q goes to B and R to A (position 3 falls back to the first target).
  EXPECT_EQ(result.favoritesByProfile,
            (std::map<std::string, NodeList>{
                {"A", arcLayout().favoritesByProfile.at("R")},
                {"B", arcLayout().favoritesByProfile.at("Q")}}));
  // The rule of the left-out Space "b" is dropped; the one naming none stays.
  EXPECT_EQ(result.rules, (std::vector<RoutingRule>{arcLayout().rules[0], arcLayout().rules[2]}));
  EXPECT_FALSE(result.profiles.has_value());
}

TEST(ArcImportPlan, OfTwoArcProfilesSharingATargetTheFirstKeepsItsFavorites) {
  ArcLayout arc = arcLayout();
  arc.favoritesByProfile["P"] = {};  // an empty list never claims a target
  ArcImportPlan plan(arc, existing(), {"A"});
  // P (empty), Q and R all go to A; Q comes before R among the Arc profiles.
  EXPECT_EQ(plan.result().favoritesByProfile,
            (std::map<std::string, NodeList>{{"A", arc.favoritesByProfile.at("Q")}}));

  plan.setArcProfileTarget("Q", "B");
  EXPECT_EQ(plan.result().favoritesByProfile,
            (std::map<std::string, NodeList>{{"A", arc.favoritesByProfile.at("R")},
                                                      {"B", arc.favoritesByProfile.at("Q")}}));
}

}  // namespace

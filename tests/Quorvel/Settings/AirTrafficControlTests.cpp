/*
 * Drives the routing-rule editor from two sides: the static helpers that split, join, list and
 * bind, and the rendered view worked with clicks and keys. A view test fills a Fixture with rules,
 * shows the editor through it, finds controls by labels that end in the rule's index ("Hosts 0",
 * "Remove 0"), and reads the outcome back from the fixture's state. The editor's close callback
 * refers to that fixture, so the fixture has to stay in place while the host is in use.
 */
#include <gtest/gtest.h>

#include "Quorvel/Settings/AirTrafficControl.hpp"
#include "Quorvel/Settings/LinkSettings.hpp"
#include "Quorvel/Settings/SettingsSupport.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "UI/TextFieldNode.hpp"

using app::AirTrafficControl;
using settingstest::Fixture;
using sidebar::Profile;
using sidebar::RoutingRule;
using viewsupport::space;
using viewsupport::stateWith;

namespace {

// Only Office names a profile. Home and Travel name none and are listed under the Default profile,
// "Personal", which the test of the "Open in" entries relies on.
Fixture fixture(std::vector<RoutingRule> rules = {}) {
  Fixture f(stateWith({space("H", "Home"), space("W", "Office", "Profile 1"), space("T", "Travel")},
                      std::vector<Profile>{{.key = "Default", .name = "Personal", .browser = "chrome"},
                                           {.key = "Profile 1", .name = "Work", .browser = "chrome"}}));
  // The rules go in before any view is shown, so the row with index i stands for rule i from the
  // first layout on.
  f.state->setRules(std::move(rules));
  return f;
}

// An omitted space or exact stays absent rather than becoming "" or false; several tests below
// turn on that difference.
RoutingRule rule(std::vector<std::string> hosts, std::optional<std::string> space = std::nullopt,
                 std::optional<bool> exact = std::nullopt) {
  return RoutingRule{.hosts = std::move(hosts), .toSpace = true, .spaceID = std::move(space), .exact = exact};
}

// What the text fields of the host show, in order.
std::vector<std::string> fieldTexts(ui::TestHost& host) {
  std::vector<std::string> texts;
  // asTextField() is null for other kinds of node, so this filter is what makes the dereference in
  // the loop valid.
  for (const ui::Node* node : host.findAll([](const ui::Node& n) { return n.asTextField() != nullptr; })) {
    texts.push_back(node->asTextField()->value());
  }
  return texts;
}

// The callback given here is what clears showATC, so the Close and Escape test checks that the
// view calls it.
ui::TestHost& editor(Fixture& f) {
  return f.show(AirTrafficControl{f.model.get(), [&f] { f.model->setShowATC(false); }});
}

}  // namespace

TEST(AirTrafficControlHosts, TypedTextSplitsAtEveryCommaAndJoinsWithACommaAndABlank) {
  struct Case {
    std::string typed;
    std::vector<std::string> hosts;
    std::string shown;
  };
  // A text with n commas gives n + 1 hosts: "a.com," gives "a.com" and "", and the empty text
  // gives one empty host, not an empty list. Joining is no exact inverse, since blanks around a
  // host are dropped and one is put after each comma.
  const std::vector<Case> cases{
      {"a.com,b.com", {"a.com", "b.com"}, "a.com, b.com"},
      {"a.com,", {"a.com", ""}, "a.com, "},
      {", ,", {"", "", ""}, ", , "},
      {"", {""}, ""},
      {"  a.com  ,\tb.com\t", {"a.com", "b.com"}, "a.com, b.com"},
      // No-break and other Unicode spaces are blanks too.
      {"\u00a0a.com\u2003,\u202fb.com\u3000", {"a.com", "b.com"}, "a.com, b.com"},
      // Line breaks are not blanks: they stay.
      {"a.com\n, b.com", {"a.com\n", "b.com"}, "a.com\n, b.com"},
      {"mail google.com", {"mail google.com"}, "mail google.com"},
  };
  // The join starts from the expected hosts, not from the split's result, so a wrong split can't
  // also upset the second check.
  for (const Case& c : cases) {
    EXPECT_EQ(AirTrafficControl::splitHosts(c.typed), c.hosts) << c.typed;
    EXPECT_EQ(AirTrafficControl::joinHosts(c.hosts), c.shown) << c.typed;
  }
}

TEST(AirTrafficControl, WithNoRulesItSaysHowToAddOne) {
  Fixture f = fixture();
  ui::TestHost& host = editor(f);
  EXPECT_NE(host.findText("No routes yet. Add one with New Route."), nullptr);
  EXPECT_EQ(host.findText("Link URL"), nullptr);
}

TEST(AirTrafficControl, NewRouteAddsAnEmptyContainsRuleForTheCurrentSpace) {
  Fixture f = fixture({rule({"a.com"})});
  // Travel is the third space, so the "T" expected below can't come from simply taking the first
  // one.
  f.state->setSpaceIndex(2);
  ui::TestHost& host = editor(f);
  host.click(host.frameOfLabel("New Route").center());
  ASSERT_EQ(f.state->rules().size(), 2u);
  // The new rule holds one empty host, the same list splitHosts("") gives, and leaves exact unset,
  // which means "contains".
  EXPECT_EQ(f.state->rules()[1], rule({""}, "T"));
  EXPECT_EQ(host.findText("No routes yet. Add one with New Route."), nullptr);
  EXPECT_NE(host.findLabel("Hosts 1"), nullptr);
}

TEST(AirTrafficControl, ContainsAfterIsEqualToLeavesExactUnsetAndAFalseExactShowsContains) {
  Fixture f = fixture({rule({"a.com"}), rule({"b.com"}, std::nullopt, false)});
  // Comparing with true makes an absent and a false exact both read as false, while the setter
  // stores "contains" as absent. The binding is made before the click and read after it, so it has
  // to look up the rule at each call.
  auto exact = AirTrafficControl::binding<bool>(
      f.model.get(), 0, false, [](const RoutingRule& r) { return r.exact == true; },
      [](RoutingRule& r, bool value) { r.exact = value ? std::optional<bool>(true) : std::nullopt; });
  ui::TestHost& host = editor(f);

  host.click(host.frameOfLabel("Match 0").center());
  // The menu is a host of its own, so its entries are found and clicked there and not in the
  // editor.
  ui::TestHost& menu = host.popup(0);
  menu.click(menu.frameOfText("Is equal to").center());
  EXPECT_EQ(f.state->rules()[0].exact, true);
  EXPECT_TRUE(exact.get());
  exact.set(false);
  EXPECT_EQ(f.state->rules()[0].exact, std::nullopt) << "absent, not false";

  // The imported false reads as "Contains".
  app::settings::PopUpMenu shown{.entries = {{"Contains", "false"}, {"Is equal to", "true"}},
                                 .selected = f.state->rules()[1].exact == true ? "true" : "false"};
  EXPECT_EQ(shown.shownTitle(), "Contains");
  EXPECT_EQ(f.state->rules()[1].exact, false) << "shown, not rewritten";
}

TEST(AirTrafficControl, OpenInListsMostRecentThenEachProfilesSpacesAndMostRecentRemovesTheSpace) {
  Fixture f = fixture({rule({"a.com"}, "W")});
  // The third value marks a heading. It is needed because headings and "Most Recent Space" share
  // the empty value. Grouping by profile puts Travel ahead of Office, although the state holds
  // Office first.
  const std::vector<app::settings::PopUpMenu::Entry> expected{
      {"Most Recent Space", ""},  {"Personal", "", true}, {"Home", "H"},
      {"Travel", "T"},            {"Work", "", true},     {"Office", "W"},
  };
  EXPECT_EQ(AirTrafficControl::spaceEntries(*f.state), expected);

  ui::TestHost& host = editor(f);
  host.click(host.frameOfLabel("Open in 0").center());
  ui::TestHost& menu = host.popup(0);
  // The entry's value is "", yet the rule must end with no space id at all, not with an empty one.
  menu.click(menu.frameOfText("Most Recent Space").center());
  EXPECT_EQ(f.state->rules()[0].spaceID, std::nullopt);
}

TEST(AirTrafficControl, ARuleForAnUnknownSpaceShowsNoEntryAndKeepsItsId) {
  Fixture f = fixture({rule({"a.com"}, "GONE")});
  ui::TestHost& host = editor(f);
  // No entry has the value "GONE", so the menu has no title to show and falls back to an empty one
  // instead of naming another space.
  app::settings::PopUpMenu menu{.entries = AirTrafficControl::spaceEntries(*f.state), .selected = "GONE"};
  EXPECT_EQ(menu.shownTitle(), "");
  // Editing another field of the rule keeps the id.
  host.click(host.frameOfLabel("Hosts 0").center());
  // Typing goes through the hosts setter, which must change the rule in place; building a new rule
  // from what the row shows would lose the id.
  host.type("x");
  EXPECT_EQ(f.state->rules()[0].spaceID, "GONE");
}

TEST(AirTrafficControl, ABindingOutOfRangeReadsItsFallbackAndIgnoresWrites) {
  Fixture f = fixture({rule({"a.com"})});
  // With one rule, 1 is the first index past the end; -1 and 5 lie outside on either side.
  for (int index : {-1, 1, 5}) {
    auto hosts = AirTrafficControl::binding<std::string>(
        f.model.get(), index, "fallback", [](const RoutingRule& r) { return AirTrafficControl::joinHosts(r.hosts); },
        [](RoutingRule& r, std::string text) { r.hosts = AirTrafficControl::splitHosts(text); });
    EXPECT_EQ(hosts.get(), "fallback") << index;
    hosts.set("b.com");
    EXPECT_EQ(f.state->rules(), std::vector<RoutingRule>{rule({"a.com"})}) << index;
  }
  EXPECT_TRUE(AirTrafficControl{f.model.get()}.route(3).isEmpty());
}

TEST(AirTrafficControl, RemovingTheFirstOfThreeRulesKeepsTheOtherTwoInOrder) {
  // The rules differ in host, space and exact, so a removal that mixed up their fields would show.
  Fixture f = fixture({rule({"a.com"}), rule({"b.com"}, "W"), rule({"c.com"}, std::nullopt, true)});
  ui::TestHost& host = editor(f);
  host.click(host.frameOfLabel("Remove 0").center());
  EXPECT_EQ(f.state->rules(), (std::vector<RoutingRule>{rule({"b.com"}, "W"), rule({"c.com"}, std::nullopt, true)}));
  // The rows are numbered anew: "Hosts 0" and "Hosts 1" remain for what were rules 1 and 2.
  EXPECT_NE(host.findLabel("Hosts 1"), nullptr);
  EXPECT_EQ(host.findLabel("Hosts 2"), nullptr);
  AirTrafficControl::removeRule(*f.state, 7);  // gone already: nothing
  EXPECT_EQ(f.state->rules().size(), 2u);
}

TEST(AirTrafficControl, EveryKeystrokeWritesTheListAndTheFieldKeepsWhatWasTyped) {
  Fixture f = fixture({rule({""}, "H")});
  int writes = 0;
  // The count must match exactly, so showing the editor and clicking into the field may not write
  // anything. Keys that leave the hosts as they were, such as the blank after "a.com", still count
  // as a write.
  f.state->data().onChange = [&] { ++writes; };
  ui::TestHost& host = editor(f);
  host.click(host.frameOfLabel("Hosts 0").center());
  const std::string typed = "a.com ,  b.com,c .com, ";
  host.type(typed);
  EXPECT_EQ(writes, static_cast<int>(typed.size()));
  // Only blanks at the ends of a piece go: "c .com" keeps its inner one, and the blank after the
  // last comma becomes an empty host.
  EXPECT_EQ(f.state->rules()[0].hosts, (std::vector<std::string>{"a.com", "b.com", "c .com", ""}));
  // The field shows the text as typed, blanks and commas where they were.
  EXPECT_EQ(fieldTexts(host), std::vector<std::string>{typed});

  // Without the focus it shows the hosts as stored.
  host.click({5, 5});
  EXPECT_EQ(fieldTexts(host), std::vector<std::string>{"a.com, b.com, c .com, "});
}

TEST(AirTrafficControl, CloseAndEscapeDismissTheSheet) {
  Fixture f = fixture();
  // The flag has to be true first, or finding it false afterwards would prove nothing; the same
  // goes for setting it again before Escape.
  f.model->setShowATC(true);
  ui::TestHost& host = editor(f);
  host.click(host.frameOfLabel("Close").center());
  EXPECT_FALSE(f.model->showATC());
  f.model->setShowATC(true);
  host.key(ui::Key::escape);
  EXPECT_FALSE(f.model->showATC());
}

TEST(LinkSettings, TheButtonOpensTheEditor) {
  Fixture f = fixture();
  ui::TestHost& host = f.show(app::LinkSettings{f.model.get()});
  host.click(host.frameOfLabel("Air Traffic Control\u2026").center());
  // The button only raises the flag on the model; the editor itself isn't shown in this test.
  EXPECT_TRUE(f.model->showATC());
}

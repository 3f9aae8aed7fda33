/*
 * Feeds SidebarState the events of a browser and the actions of a user, then checks the layout,
 * live set, reports, archive, selection and the calls sent out through its hooks. Data and state
 * are wired in LiveModel; a test that updates or closes pages first marks them live, because such
 * an event for a tab that is not live is ignored. Table tests on the model build one per row, so
 * that one row cannot colour the next. Closing many pages at once is measured against closing them
 * in turn, and the routing tests at the end work on a bare SidebarData.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/Ids.hpp"
#include "ModelSupport.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "StateSupport.hpp"
#include "Support/BrowserInput.hpp"

using namespace sidebar;
using namespace sidebar::testing;
using OpenIn = SidebarState::OpenIn;
using Routing = SidebarState::Routing;
using Ids = std::vector<std::string>;

namespace {

using testsupport::pageKey;

// The helpers below turn plain strings into page keys, so a test names a page by the id of its
// tab. An optional left unset means the browser did not report that value, which is not the same
// as an empty string.
BridgeEvent live(std::string key) { return {BridgeEvent::Live{pageKey(key)}}; }
BridgeEvent closed(std::string key) { return {BridgeEvent::Closed{pageKey(key)}}; }
BridgeEvent focused(std::string key) { return {BridgeEvent::Focused{pageKey(key)}}; }
BridgeEvent updated(std::string key, std::optional<std::string> url, std::optional<std::string> title) {
  return {BridgeEvent::Updated{.key = pageKey(key), .url = std::move(url), .title = std::move(title)}};
}
BridgeEvent adopted(std::string key, std::optional<std::string> opener, std::optional<std::string> url,
                    std::optional<std::string> title) {
  std::optional<PageKey> openerKey;
  if (opener) openerKey = pageKey(*opener);
  return {BridgeEvent::Adopted{.key = pageKey(key), .openerKey = std::move(openerKey), .url = std::move(url),
                               .title = std::move(title)}};
}

// A sidebar with a recording hook for everything the controller would do.
class LiveModel {
 public:
  // Favorites: "Default" [fav], "work" [wfav].
  // Space 0 "A" (Default): pinned [p, PF[pf]], today [a, S[s1, s2], S1[t1], TF[tf], b]
  // Space 1 "B" (Default): today [c]
  // Space 2 "W" (Work):    today [w]
  LiveModel() {
    ArcLayout layout;
    layout.favoritesByProfile["Default"] = {tab("fav", "https://fav.example/", "Fav")};
    layout.favoritesByProfile["work"] = {tab("wfav")};
    layout.spaces = {
        space("A", {tab("p", "https://pinned.example/", "Pinned"), folder("PF", {tab("pf")})},
              {tab("a", "https://a.example/", "A page"), split("S", {tab("s1"), tab("s2")}), split("S1", {tab("t1")}),
               folder("TF", {tab("tf")}), tab("b")}),
        space("B", {}, {tab("c")}),
        space("W", {}, {tab("w")}, "Work"),
    };
    // The clock is handed in so that stamps and closing times are exact numbers: 5000 until a test
    // advances it.
    data = std::make_shared<SidebarData>(layout, clock);
    state = std::make_unique<SidebarState>(data);
    // The hooks come after the layout is in place, so building the model counts as no write. They
    // hold this object's address, so a LiveModel must not be moved once built.
    data->onChange = [this] { ++writes; };
    state->onChange = [this] { ++changes; };
    state->onActivate = [this](const Node& node) { activated.push_back(node.id); };
    state->onCloseLive = [this](const std::string& id) { closedLive.push_back(id); };
    state->onGo = [this](const std::string& id, const std::string& url) { went.push_back(id + " " + url); };
  }

  // Sends a live event per key, then sets the write count to zero, so a test counts from its own
  // next step. Call it before the step to be measured.
  void makeLive(const Ids& keys) {
    for (const auto& key : keys) state->apply(live(key));
    writes = 0;
  }
  std::string today(int space = 0) const { return shape(state->layout().spaces[space].today); }
  // For an id the layout lacks this gives an empty Node, so an expectation fails with a plain
  // mismatch instead of following a null pointer. The result is a reference, not a copy: take a
  // copy before an edit that may remove the node.
  const Node& node(const std::string& id) const {
    static Node none;
    const Node* found = data->index().find(id);
    return found ? *found : none;
  }

  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>(base::Date{5000});
  std::shared_ptr<SidebarData> data;
  std::unique_ptr<SidebarState> state;
  int writes = 0;
  int changes = 0;
  Ids activated;
  Ids closedLive;
  Ids went;
};

// GoogleTest builds a new object per test, hence a new model. LiveModel stands apart from the test
// class so that table tests can also make one per row.
class LiveTest : public ::testing::Test, public LiveModel {};

// --- live, updated, focused, blurred ---

TEST_F(LiveTest, LiveEventsMarkTabsLiveAndLiveInOrderFollowsTheSidebar) {
  makeLive({"w", "b", "wfav", "p", "a", "s2", "fav", "unknown"});
  EXPECT_EQ(state->live().size(), 8u);
  EXPECT_EQ(writes, 0);  // the live set is never saved
  // Favorites by profile key in code-point order ("Default" before "work"),
  // then each Space's pinned and today tabs; keys the layout lacks are left out.
  EXPECT_EQ(state->liveInOrder(), (Ids{"fav", "wfav", "p", "a", "s2", "b", "w"}));
}

struct UpdatedCase {
  std::string name;
  std::string key;
  std::optional<LiveInfo> before;  // reported earlier
  std::optional<std::string> url;
  std::optional<std::string> title;
  LiveInfo info;                   // reported afterwards
  std::string nodeTitle;
  std::optional<std::string> nodeURL;
};

TEST_F(LiveTest, UpdatedRecordsWhatTheBrowserReportsAndTodayTabsFollowIt) {
  for (const auto& c : std::vector<UpdatedCase>{
           {"today tab", "a", std::nullopt, "https://new.example/", "New", {"https://new.example/", "New"}, "New",
            "https://new.example/"},
           {"empty title keeps the earlier title", "a", LiveInfo{"https://x.example/", "Earlier"}, std::nullopt, "",
            {"https://x.example/", "Earlier"}, "Earlier", "https://a.example/"},
           {"empty title with nothing earlier keeps the node's", "a", std::nullopt, "https://n.example/", "",
            {"https://n.example/", std::nullopt}, "A page", "https://n.example/"},
           {"tab in a split", "s2", std::nullopt, "https://s.example/", "S", {"https://s.example/", "S"}, "S",
            "https://s.example/"},
           {"tab in a Today folder", "tf", std::nullopt, "https://f.example/", "F", {"https://f.example/", "F"}, "F",
            "https://f.example/"},
           {"pinned tab keeps what it stores", "p", std::nullopt, "https://elsewhere/", "Else",
            {"https://elsewhere/", "Else"}, "Pinned", "https://pinned.example/"},
           {"favorite keeps what it stores", "fav", std::nullopt, "https://elsewhere/", "Else",
            {"https://elsewhere/", "Else"}, "Fav", "https://fav.example/"},
       }) {
    LiveModel fresh;
    fresh.makeLive({c.key});
    // Written straight into the live info, so the tab has not followed it yet and still holds its
    // own title when the update comes.
    if (c.before) fresh.data->editLiveInfo([&](auto& map) { map[c.key] = *c.before; });
    std::string todayBefore = fresh.today();
    fresh.state->apply(updated(c.key, c.url, c.title));
    EXPECT_EQ(fresh.state->liveInfo().at(c.key), c.info) << c.name;
    EXPECT_EQ(fresh.node(c.key).title, c.nodeTitle) << c.name;
    EXPECT_EQ(fresh.node(c.key).url, c.nodeURL) << c.name;
    EXPECT_EQ(fresh.today(), todayBefore) << c.name;  // nothing moves
  }
}

TEST_F(LiveTest, UpdatedForATabThatIsNotLiveChangesNothing) {
  Snapshot before = snapshot(*state);
  state->apply(updated("a", "https://new.example/", "New"));
  EXPECT_EQ(snapshot(*state), before);
  // Checked beside the snapshot because storing an equal value again would leave the snapshot the
  // same.
  EXPECT_EQ(writes, 0);
}

TEST_F(LiveTest, AnUpdateThatRepeatsWhatATodayTabHoldsWritesNothing) {
  makeLive({"a"});
  state->apply(updated("a", "https://a.example/", "A page"));
  writes = 0;
  for (int i = 0; i < 5; ++i) state->apply(updated("a", "https://a.example/", "A page"));
  EXPECT_EQ(writes, 0);
  state->apply(updated("a", "https://a.example/", "Renamed"));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(node("a").title, "Renamed");
}

struct AddedCase {
  std::optional<std::string> url;
  std::optional<std::string> title;
  std::string nodeTitle;
};

TEST_F(LiveTest, UpdatedForALivePageTheLayoutLacksAddsItToTheTopOfTheCurrentToday) {
  for (const auto& c : std::vector<AddedCase>{
           {"https://n.example/", "Title", "Title"},
           {"https://n.example/", "", ""},
           {"https://n.example/", std::nullopt, "https://n.example/"},
           {std::nullopt, std::nullopt, "Tab"},
       }) {
    LiveModel fresh;
    fresh.state->setSpaceIndex(1);
    fresh.makeLive({"new"});
    fresh.state->apply(updated("new", c.url, c.title));
    EXPECT_EQ(fresh.today(1), "new, c");
    EXPECT_EQ(fresh.node("new").title, c.nodeTitle);
    EXPECT_EQ(fresh.node("new").url, c.url);
    EXPECT_TRUE(fresh.node("new").isTab());
    EXPECT_EQ(fresh.writes, 1);  // the new node; the update repeats what it holds
  }
}

TEST_F(LiveTest, UpdatedWithoutACurrentSpaceRecordsTheReportOnly) {
  // The index is taken although there are three Spaces, and then there is no current Space for the
  // new tab to go to.
  state->setSpaceIndex(7);
  makeLive({"new"});
  ArcLayout before = state->layout();
  state->apply(updated("new", "https://n.example/", "N"));
  EXPECT_EQ(state->layout(), before);
  EXPECT_EQ(state->liveInfo().at("new"), (LiveInfo{"https://n.example/", "N"}));
}

// s1 lies in a split of Space 0 and was not reported live: focus needs a tab in the layout, not a
// live one. Its Space becomes current, while a favorite belongs to no Space and leaves the current
// one alone.
TEST_F(LiveTest, FocusedSelectsTheTabInItsSpaceAndStampsIt) {
  state->setSpaceIndex(1);
  state->apply(focused("s1"));
  EXPECT_EQ(state->spaceIndex(), 0);
  EXPECT_EQ(state->selectedTab(), "s1");
  EXPECT_TRUE(state->ourWindowFocused());
  EXPECT_EQ(data->lastActive().at("s1"), base::Date{5000});

  clock->advance(10);
  state->apply(focused("fav"));  // a favorite: the Space stays
  EXPECT_EQ(state->spaceIndex(), 0);
  EXPECT_EQ(state->selectedTab(), "fav");
  EXPECT_EQ(data->lastActive().at("fav"), base::Date{5010});

  state->apply({BridgeEvent::Blurred{}});
  EXPECT_FALSE(state->ourWindowFocused());
  // Selection, current Space, focus and the last-active stamps do not count as writes, though the
  // stamps are held by the data.
  EXPECT_EQ(writes, 0);
}

TEST_F(LiveTest, FocusedForAPageTheSidebarDoesNotHoldChangesNothing) {
  makeLive({"ghost"});
  Snapshot before = snapshot(*state);
  state->apply(focused("ghost"));
  state->apply(focused("nowhere"));
  EXPECT_EQ(snapshot(*state), before);
}

// --- adopted ---

struct AdoptedCase {
  std::string name;
  std::optional<std::string> opener;
  std::optional<std::string> url;
  int space;  // where the tab lands, current afterwards
};

// A known opener keeps the rules out: with the favorite as opener, routed.example stays in the
// current Space 3 though a rule sends it to 1. Without an opener the rule for B applies, while the
// one for W is passed over, as W is of profile Work and the current Space is not.
TEST_F(LiveTest, AdoptedTabsGoToTheOpenersSpaceOrWhereARuleSendsThem) {
  // The current Space is X (3), of profile Default.
  for (const auto& c : std::vector<AdoptedCase>{
           {"opener in another Space", "c", "https://x.example/", 1},
           {"opener a favorite", "fav", "https://routed.example/", 3},
           {"opener unknown", "nowhere", "https://x.example/", 3},
           {"no opener, routed", std::nullopt, "https://routed.example/page", 1},
           {"no opener, rule for another profile's Space", std::nullopt, "https://work.example/", 3},
           {"no opener, no rule", std::nullopt, "https://x.example/", 3},
           {"no opener, no address", std::nullopt, std::nullopt, 3},
       }) {
    LiveModel fresh;
    fresh.data->editLayout([](ArcLayout& layout) {
      layout.rules = {RoutingRule{.hosts = {"routed.example"}, .spaceID = "B"},
                      RoutingRule{.hosts = {"work.example"}, .spaceID = "W"}};
      layout.spaces.push_back(space("X", {}, {tab("x")}));
    });
    fresh.state->setSpaceIndex(3);
    fresh.state->apply(adopted("new", c.opener, c.url, "T"));
    EXPECT_EQ(fresh.state->spaceIndex(), c.space) << c.name;
    EXPECT_EQ(fresh.state->layout().spaces[c.space].today.front().id, "new") << c.name;
    EXPECT_EQ(fresh.state->selectedTab(), "new") << c.name;
    EXPECT_TRUE(fresh.state->live().contains("new")) << c.name;
    EXPECT_EQ(fresh.state->liveInfo().at("new"), (LiveInfo{c.url, "T"})) << c.name;
    EXPECT_EQ(fresh.node("new").title, "T") << c.name;
  }
}

// An empty title is still a title and is kept, so n3 does not become New Tab. The last fallback
// differs from that of an update for a page without a tab, which ends in Tab.
TEST_F(LiveTest, AdoptedTitlesComeFromTheTitleTheAddressOrNewTab) {
  state->apply(adopted("n1", std::nullopt, "https://x.example/", std::nullopt));
  state->apply(adopted("n2", std::nullopt, std::nullopt, std::nullopt));
  state->apply(adopted("n3", std::nullopt, std::nullopt, ""));
  EXPECT_EQ(node("n1").title, "https://x.example/");
  EXPECT_EQ(node("n2").title, "New Tab");
  EXPECT_EQ(node("n3").title, "");
  // The fallback title goes to the tab alone; the report stays empty, as it came.
  EXPECT_EQ(state->liveInfo().at("n2"), LiveInfo{});
  EXPECT_EQ(today(), "n3, n2, n1, a, S[s1, s2], S1[t1], TF[tf], b");
}

// The tab a lies in Space 0 while Space 1 is current, so a switch to its Space would show in the
// snapshot. The second event names a known opener, which makes no difference.
TEST_F(LiveTest, AdoptedForAKeyTheLayoutHoldsDoesNothingAtAll) {
  state->setSpaceIndex(1);
  Snapshot before = snapshot(*state);
  state->apply(adopted("a", std::nullopt, "https://x.example/", "T"));
  state->apply(adopted("fav", "c", std::nullopt, std::nullopt));
  EXPECT_EQ(snapshot(*state), before);
  EXPECT_EQ(writes, 0);
}

TEST_F(LiveTest, AdoptedWithoutAValidSpaceDoesNothing) {
  // An update without a current Space still records its report; an adoption leaves the snapshot as
  // it was.
  state->setSpaceIndex(9);
  Snapshot before = snapshot(*state);
  state->apply(adopted("new", std::nullopt, "https://x.example/", "T"));
  EXPECT_EQ(snapshot(*state), before);
}

// --- keys ---

TEST_F(LiveTest, KeysOfOneToOneHundredTwentyEightPrintableCharactersAreAccepted) {
  // The limit is in characters: counted in bytes, this key would be twice too long.
  std::string longest;
  for (int i = 0; i < 128; ++i) longest += "\xc3\xa9";  // 128 characters, 256 bytes
  state->apply(live(longest));
  state->apply(live("with space ~!"));
  EXPECT_TRUE(state->live().contains(longest));
  EXPECT_TRUE(state->live().contains("with space ~!"));
}

// --- closing ---

struct CloseCase {
  std::string id;
  std::string today;                      // afterwards
  std::optional<int> archivedFrom;        // the entry's Space index, when one is made
  std::optional<std::size_t> position;    // where the entry says the tab stood in Today
};

// The position is the index in the top level of Today, so a tab in a split gets the split's: s1 in
// S gives 1, and b gives 4. Closing t1 takes the emptied S1 along. A live pinned tab or favorite
// gets an entry without a position.
TEST_F(LiveTest, ClosedByTheBrowserArchivesTodayTabsAndLivePinnedTabs) {
  const std::string all = "a, S[s1, s2], S1[t1], TF[tf], b";
  for (const auto& c : std::vector<CloseCase>{
           {"a", "S[s1, s2], S1[t1], TF[tf], b", 0, 0},
           {"s1", "a, S[s2], S1[t1], TF[tf], b", 0, 1},
           {"t1", "a, S[s1, s2], TF[tf], b", 0, 2},
           {"b", "a, S[s1, s2], S1[t1], TF[tf]", 0, 4},
           {"tf", all, std::nullopt, std::nullopt},  // inside a Today folder: it stays
           {"p", all, 0, std::nullopt},
           {"pf", all, 0, std::nullopt},
           {"fav", all, 1, std::nullopt},  // a favorite: the current Space
       }) {
    LiveModel fresh;
    fresh.state->setSpaceIndex(1);
    fresh.makeLive({c.id});
    fresh.clock->advance(7);
    // A copy, because closing takes a Today tab out of the layout and node() returns a reference.
    Node node = fresh.node(c.id);
    fresh.state->apply(closed(c.id));
    EXPECT_EQ(fresh.today(), c.today) << c.id;
    EXPECT_FALSE(fresh.state->live().contains(c.id)) << c.id;
    EXPECT_FALSE(fresh.state->liveInfo().contains(c.id)) << c.id;
    EXPECT_TRUE(fresh.closedLive.empty()) << c.id;  // the browser closed it already
    if (!c.archivedFrom) {
      EXPECT_TRUE(fresh.state->archive().empty()) << c.id;
      continue;
    }
    ASSERT_EQ(fresh.state->archive().size(), 1u) << c.id;
    const Closed& entry = fresh.state->archive()[0];
    EXPECT_EQ(entry.tab, node) << c.id;
    EXPECT_EQ(entry.spaceIndex, *c.archivedFrom) << c.id;
    EXPECT_EQ(entry.closedAt, base::Date{5007}) << c.id;
    if (c.position) {
      EXPECT_EQ(entry.todayBefore, TodayBefore{.position = *c.position}) << c.id;
    } else {
      EXPECT_EQ(entry.todayBefore, std::nullopt) << c.id;
    }
  }
}

TEST_F(LiveTest, ClosingTheLastTabOfASplitRemovesTheSplit) {
  makeLive({"s1", "s2"});
  state->apply(closed("s1"));
  // S still stands at index 1 with one pane left, since a browser's close does not dissolve it;
  // this close empties and removes it.
  state->apply(closed("s2"));
  EXPECT_EQ(today(), "a, S1[t1], TF[tf], b");
  EXPECT_EQ(state->archive().size(), 2u);
  EXPECT_EQ(state->archive()[1].todayBefore, TodayBefore{.position = 1});  // where the split stood
}

// The pages of profiles that went away, closed at once: the model ends as
// if each had closed in turn, and each field it touches is written once.
TEST_F(LiveTest, PagesClosedAtOnceEndAsClosedInTurnWithEachFieldWrittenOnce) {
  // Eleven keys give eight entries: tf sits in a Today folder, nowhere is not live, and the second
  // a is no longer live when its turn comes. The mix also spans favorites, pinned tabs, a split
  // and three Spaces.
  const Ids keys{"s1", "fav", "a", "tf", "w", "s2", "b", "p", "c", "nowhere", "a"};
  const Ids live{"a", "s1", "s2", "t1", "tf", "b", "p", "fav", "c", "w"};
  LiveModel oneByOne;
  LiveModel atOnce;
  std::vector<BridgeEvent::Closed> events;
  for (LiveModel* model : {&oneByOne, &atOnce}) {
    model->makeLive(live);
    model->data->editLiveInfo([](auto& map) { map["b"] = LiveInfo{"https://b/", "B"}; });
    model->state->setSelectedTab("b");
    model->state->setLastSplit("s1");
    model->clock->advance(3);
  }
  for (const std::string& key : keys) {
    oneByOne.state->apply(closed(key));
    events.push_back(BridgeEvent::Closed{pageKey(key)});
  }
  atOnce.writes = 0;
  atOnce.state->applyClosed(events);

  EXPECT_EQ(snapshot(*atOnce.state), snapshot(*oneByOne.state));
  EXPECT_EQ(atOnce.state->archive(), oneByOne.state->archive());
  EXPECT_EQ(atOnce.state->live(), (std::set<std::string>{"t1"}));
  EXPECT_EQ(atOnce.state->selectedTab(), std::nullopt);
  EXPECT_EQ(atOnce.state->lastSplit(), std::nullopt);
  // The today lists of the three Spaces, once each, and the archive once.
  EXPECT_EQ(atOnce.writes, 4);
}

// A long list whose closing tabs all stand at its top level goes in one
// pass; each entry still says where its tab stood when its turn came.
TEST(LiveClosings, TabsOfAListClosedAtOnceKeepThePlacesTheyHadInTurn) {
  // The split takes one place in the top level, so x5 starts at index 6, x6 at 7 and x7 at 8.
  const NodeList today{tab("x0"), tab("x1"), tab("x2"), split("S", {tab("y1"), tab("y2")}),
                       tab("x3"), tab("x4"), tab("x5"), tab("x6"), tab("x7")};
  ArcLayout layout;
  layout.spaces = {space("X", {}, today)};
  const Ids keys{"x5", "x2", "x7", "x0", "x6", "y2"};
  std::vector<BridgeEvent::Closed> events;
  for (const std::string& key : keys) events.push_back(BridgeEvent::Closed{pageKey(key)});
  // The first run leaves out y2 and so closes top-level tabs alone. With y2, a pane of S, the
  // second must also end the same as closing in turn.
  for (const Ids& closing : {Ids(keys.begin(), keys.end() - 1), keys}) {  // the second not all at the top
    std::vector<BridgeEvent::Closed> these(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(closing.size()));
    auto clock = std::make_shared<base::ManualClock>(base::Date{5000});
    auto oneByOne = std::make_shared<SidebarData>(layout, clock);
    auto atOnce = std::make_shared<SidebarData>(layout, clock);
    SidebarState one(oneByOne);
    SidebarState all(atOnce);
    for (SidebarState* state : {&one, &all}) {
      // Without these events the closings would be ignored, and the two states would agree without
      // having done anything.
      for (int i = 0; i < 8; ++i) state->apply(live("x" + std::to_string(i)));
      state->apply(live("y2"));
    }
    for (const BridgeEvent::Closed& event : these) one.apply(BridgeEvent{event});
    all.applyClosed(these);
    EXPECT_EQ(snapshot(all), snapshot(one)) << closing.size();
    ASSERT_EQ(all.archive().size(), closing.size());
    // x5 stood sixth; x2 third; x7 last of what was left; x0 first; x6 after x3 and x4.
    EXPECT_EQ(all.archive()[0].todayBefore, TodayBefore{.position = 6});
    // x7 started at 8; x5 and x2 have gone from before it, which leaves 6.
    EXPECT_EQ(all.archive()[2].todayBefore, TodayBefore{.position = 6});
    // x6 started at 7; x5, x2 and x0 have gone from before it, which leaves 4. x7 stood after it
    // and does not count.
    EXPECT_EQ(all.archive()[4].todayBefore, TodayBefore{.position = 4});
  }
}

// The tab a is in the layout but not live: a browser's close neither removes nor archives it,
// unlike close() from the sidebar.
TEST_F(LiveTest, ClosedForATabThatIsNotLiveChangesNothing) {
  Snapshot before = snapshot(*state);
  state->apply(closed("a"));
  state->apply(closed("nowhere"));
  EXPECT_EQ(snapshot(*state), before);
  EXPECT_EQ(writes, 0);
}

// Both Today tabs leave and are archived, live or not; the hook is called for a alone, as b has no
// page to close.
TEST_F(LiveTest, CloseFromTheSidebarAsksTheBrowserToCloseOnlyLiveTabs) {
  makeLive({"a"});
  state->close("a");
  state->close("b");
  EXPECT_EQ(closedLive, Ids{"a"});
  EXPECT_EQ(today(), "S[s1, s2], S1[t1], TF[tf]");
  EXPECT_EQ(state->archive().size(), 2u);
}

// A pinned tab or favorite stays in the sidebar when closed, so without a live page there is
// nothing to close or to archive.
TEST_F(LiveTest, ClosingAPinnedTabThatIsNotLiveAddsNothing) {
  Snapshot before = snapshot(*state);
  state->close("p");
  state->close("fav");
  EXPECT_EQ(snapshot(*state), before);
}

// close() drops the last split whatever id it gets, even one that finds no tab, while the
// selection goes when the closed tab is the selected one.
TEST_F(LiveTest, ClosingClearsTheSelectionAndTheLastSplitEvenForUnknownIds) {
  state->setSelectedTab("b");
  state->setLastSplit("s1");
  state->close("nowhere");
  EXPECT_EQ(state->lastSplit(), std::nullopt);
  EXPECT_EQ(state->selectedTab(), "b");
  state->close("b");
  EXPECT_EQ(state->selectedTab(), std::nullopt);
}

TEST_F(LiveTest, UnloadLetsTheBrowserCloseThePageAndKeepsTheTab) {
  makeLive({"a", "p"});
  data->editLiveInfo([](auto& map) { map["a"] = LiveInfo{"https://x/", "X"}; });
  ArcLayout before = state->layout();
  state->unload("a");
  state->unload("b");
  EXPECT_EQ(closedLive, Ids{"a"});
  EXPECT_EQ(state->live(), (std::set<std::string>{"p"}));
  EXPECT_TRUE(state->liveInfo().empty());
  EXPECT_EQ(state->layout(), before);
  EXPECT_TRUE(state->archive().empty());
}

// --- opening ---

TEST_F(LiveTest, NewTabGoesToTheTopOfTheCurrentTodayAndIsActivated) {
  state->setSpaceIndex(1);
  EXPECT_EQ(state->newTab("https://n.example/", "n"), "n");
  EXPECT_EQ(today(1), "n, c");
  EXPECT_EQ(node("n").title, "New Tab");
  EXPECT_EQ(node("n").url, "https://n.example/");
  EXPECT_EQ(state->selectedTab(), "n");
  EXPECT_EQ(activated, Ids{"n"});
}

// The new tab goes beside the anchor and not to the top: b and n form a split in the place of b,
// the last in Today. The anchor is cleared, so it serves for one tab.
TEST_F(LiveTest, NewTabJoinsTheSplitAnchorAndConsumesIt) {
  state->setSplitAnchor("b");
  state->newTab("https://n.example/", "n");
  EXPECT_EQ(state->splitAnchor(), std::nullopt);
  const auto& list = state->layout().spaces[0].today;
  ASSERT_TRUE(list.back().isSplit());
  EXPECT_EQ(ids(list.back().children), (Ids{"b", "n"}));
  EXPECT_EQ(activated, (Ids{"b", "n"}));  // the peer, then the tab
}

TEST_F(LiveTest, NewTabIsRefusedWithoutACurrentSpaceOrForATakenId) {
  Snapshot before = snapshot(*state);
  EXPECT_EQ(state->newTab("https://n.example/", "a"), std::nullopt);
  state->setSpaceIndex(-1);
  // Setting the index is itself a change, so it is carried into the snapshot before the rest is
  // compared.
  before.spaceIndex = -1;
  EXPECT_EQ(state->newTab("https://n.example/", "n"), std::nullopt);
  EXPECT_EQ(snapshot(*state), before);
  EXPECT_TRUE(activated.empty());
}

TEST_F(LiveTest, RunATabRowSwitchesToItsSpaceJoinsTheAnchorAndActivates) {
  state->run({CommandResult::Kind::tab("c", "B"), "C", ""}, OpenIn::currentTab);
  EXPECT_EQ(state->spaceIndex(), 1);
  EXPECT_EQ(state->selectedTab(), "c");
  EXPECT_EQ(activated, Ids{"c"});

  state->setSplitAnchor("c");
  state->run({CommandResult::Kind::tab("fav"), "Fav", ""}, OpenIn::newTab);  // a favorite cannot join a split
  EXPECT_EQ(state->spaceIndex(), 1);
  EXPECT_EQ(state->splitAnchor(), std::nullopt);
  EXPECT_EQ(state->selectedTab(), "fav");

  state->setSplitAnchor("c");
  state->run({CommandResult::Kind::tab("b"), "B", ""}, OpenIn::newTab);
  // The current Space is the one b came from, 0, although the split it joined stands in Space 1.
  EXPECT_EQ(state->spaceIndex(), 0);
  EXPECT_EQ(ids(state->layout().spaces[1].today.at(0).children), (Ids{"c", "b"}));

  Snapshot before = snapshot(*state);
  state->run({CommandResult::Kind::tab("nowhere"), "?", ""}, OpenIn::newTab);
  EXPECT_EQ(snapshot(*state), before);
}

struct GoCase {
  std::string name;
  std::optional<std::string> selected;
  bool selectedLive;
  bool anchor;
  std::string url;
  OpenIn where;
  Routing routing;
  // Expected: Space afterwards, its today list, and the browser's go commands.
  int space;
  std::string today;
  Ids went;
};

// The choices come in order. A split anchor rules out routing; a rule for another Space opens a
// new tab there even if the current tab was asked for. Otherwise currentTab sends a live page to
// the address, or stores the address in a Today tab that is not live. A pinned tab that is not
// live is left alone and a new tab opens, as with an unknown or missing selection.
TEST_F(LiveTest, GoOpensInTheRoutedSpaceTheCurrentTabOrANewTab) {
  const std::string rest = "a, S[s1, s2], S1[t1], TF[tf], b";
  for (const auto& c : std::vector<GoCase>{
           {"routed elsewhere: a new tab there, whatever was asked", "a", true, false, "https://r.example/x",
            OpenIn::currentTab, Routing::on, 1, "N, c", {}},
           {"routing off", "a", true, false, "https://r.example/x", OpenIn::currentTab, Routing::off, 0, rest,
            {"a https://r.example/x"}},
           {"routed to the current Space", "c", false, false, "https://here.example/", OpenIn::currentTab,
            Routing::on, 1, "c", {}},
           {"current tab live", "a", true, false, "https://x.example/", OpenIn::currentTab, Routing::on, 0, rest,
            {"a https://x.example/"}},
           {"current tab not live", "b", false, false, "https://x.example/", OpenIn::currentTab, Routing::on, 0,
            rest, {}},
           {"current tab pinned and not live", "p", false, false, "https://x.example/", OpenIn::currentTab,
            Routing::on, 0, "N, " + rest, {}},
           {"current tab unknown", "zz", false, false, "https://x.example/", OpenIn::currentTab, Routing::on, 0,
            "N, " + rest, {}},
           {"new tab asked", "a", true, false, "https://x.example/", OpenIn::newTab, Routing::on, 0, "N, " + rest, {}},
           {"no selection", std::nullopt, false, false, "https://x.example/", OpenIn::currentTab, Routing::on, 0,
            "N, " + rest, {}},
           {"a split anchor stops routing", std::nullopt, false, true, "https://r.example/x", OpenIn::newTab,
            Routing::on, 0, "a, S[s1, s2], S1[t1], TF[tf], S2[b, N]", {}},
       }) {
    LiveModel fresh;
    // Made anew per row, so the first id handed out is N, for the new tab. With an anchor, the
    // split takes its id after that and gets S2.
    base::ScopedIdGenerator newIds([n = 0]() mutable { return std::string(n++ == 0 ? "N" : "S2"); });
    fresh.data->editLayout([](ArcLayout& layout) {
      layout.rules = {RoutingRule{.hosts = {"r.example"}, .spaceID = "B"},
                      RoutingRule{.hosts = {"here.example"}, .spaceID = "B"}};
    });
    // The tab c lies in Space 1, so that Space is made current and the here.example rule points to
    // where the user already is.
    if (c.selected == "c") fresh.state->setSpaceIndex(1);
    if (c.selectedLive) fresh.makeLive({*c.selected});
    fresh.state->setSelectedTab(c.selected);
    if (c.anchor) fresh.state->setSplitAnchor("b");
    fresh.state->go(c.url, c.where, c.routing);
    EXPECT_EQ(fresh.state->spaceIndex(), c.space) << c.name;
    EXPECT_EQ(fresh.today(c.space), c.today) << c.name;
    EXPECT_EQ(fresh.went, c.went) << c.name;
  }
}

TEST_F(LiveTest, GoInACurrentTodayTabThatIsNotLiveStoresTheAddressAsItsTitleAndShowsIt) {
  state->setSelectedTab("b");
  // There is no live page to send a go command to, so the tab takes the address and the activate
  // hook is called instead.
  state->go("https://x.example/", OpenIn::currentTab, Routing::on);
  EXPECT_EQ(node("b").url, "https://x.example/");
  EXPECT_EQ(node("b").title, "https://x.example/");
  EXPECT_EQ(activated, Ids{"b"});
}

TEST_F(LiveTest, RunAnAddressRowIsRoutedAndASearchRowIsNot) {
  base::ScopedIdGenerator newIds(base::countingIds());
  data->editLayout([](ArcLayout& layout) { layout.rules = {RoutingRule{.hosts = {"r.example"}, .spaceID = "B"}}; });
  state->run({CommandResult::Kind::search(), "Search", "https://search.example/?q=r.example"}, OpenIn::newTab);
  EXPECT_EQ(state->spaceIndex(), 0);
  state->run({CommandResult::Kind::url(), "r.example", "https://r.example/"}, OpenIn::newTab);
  EXPECT_EQ(state->spaceIndex(), 1);
  EXPECT_EQ(state->layout().spaces[1].today.size(), 2u);
}

// --- routing ---

struct MatchableCase {
  std::string text;
  std::optional<std::string> expected;
};

TEST(SidebarStateMatchable, NormalisesHostAndPath) {
  for (const auto& c : std::vector<MatchableCase>{
           {"HTTPS://WWW.Example.COM:8080/Docs/Page//?q=1#top", "example.com/docs/page"},
           {"Example.com", "example.com"},
           {"example.com/", "example.com"},
           {"http://www.a.b/", "a.b"},
           {"www.x.org/path/", "x.org/path"},
           {"wwwx.org", "wwwx.org"},
           // Without "://" the text is read after "https://": here as a user and a host.
           {"mailto:someone@example.com", "example.com"},
           {"about:blank", std::nullopt},
           {"file:///tmp/x", std::nullopt},
           {"has space.com", std::nullopt},
           {"", std::nullopt},
       }) {
    EXPECT_EQ(SidebarState::matchable(c.text), c.expected) << c.text;
  }
}

struct RouteCase {
  std::string name;
  std::vector<RoutingRule> rules;
  std::optional<std::string> url;
  std::optional<int> expected;
};

// Rules are tried in order on the host and path, by substring unless exact is set. A match without
// a Space ends the search with no result, but a match whose Space is unknown or of another profile
// lets the next rule try: with W2 first and D3 second the answer is 3. An exact pattern is
// normalised too, so News.org/Sport/ equals news.org/sport but not news.org/sport/football.
TEST(SidebarStateRoute, TheFirstMatchingRuleOfTheCurrentProfileDecides) {
  ArcLayout layout;
  // The digit in a name is the Space's index, which is what route() returns.
  layout.spaces = {space("D0"), space("D1"), space("W2", {}, {}, "Work"), space("D3")};
  auto rule = [](std::vector<std::string> hosts, std::optional<std::string> id, std::optional<bool> exact = {}) {
    return RoutingRule{.hosts = std::move(hosts), .toSpace = true, .spaceID = std::move(id), .exact = exact};
  };
  for (const auto& c : std::vector<RouteCase>{
           {"substring match", {rule({"news.org"}, "D1")}, "https://www.news.org/today", 1},
           {"subdomain", {rule({"news.org"}, "D1")}, "https://eu.news.org/", 1},
           {"path containing the host", {rule({"news.org"}, "D1")}, "https://other.com/news.org/x", 1},
           {"pattern trimmed and lower-cased", {rule({"  NEWS.org\t"}, "D3")}, "https://news.org", 3},
           {"empty patterns are skipped", {rule({"", "  "}, "D1")}, "https://news.org", std::nullopt},
           {"a rule without a Space decides first", {rule({"news.org"}, std::nullopt), rule({"news.org"}, "D1")},
            "https://news.org", std::nullopt},
           {"another profile's Space is passed over", {rule({"news.org"}, "W2"), rule({"news.org"}, "D3")},
            "https://news.org", 3},
           {"an unknown Space is passed over", {rule({"news.org"}, "gone"), rule({"news.org"}, "D1")},
            "https://news.org", 1},
           {"exact: same host and path", {rule({"News.org/Sport/"}, "D1", true)}, "https://www.news.org/sport", 1},
           {"exact: written with a scheme", {rule({"HTTPS://WWW.News.org/sport//"}, "D1", true)},
            "http://news.org/sport", 1},
           {"exact: a longer path does not match", {rule({"News.org/Sport/"}, "D1", true)},
            "https://news.org/sport/football", std::nullopt},
           {"exact: a subdomain does not match", {rule({"news.org"}, "D1", true)}, "https://eu.news.org", std::nullopt},
           {"no address", {rule({"news.org"}, "D1")}, std::nullopt, std::nullopt},
           {"an address that does not parse", {rule({"news.org"}, "D1")}, "about:news.org", std::nullopt},
           {"second host of a rule", {rule({"a.com", "news.org"}, "D1")}, "https://news.org", 1},
       }) {
    layout.rules = c.rules;
    auto data = std::make_shared<SidebarData>(layout);
    SidebarState state(data);
    EXPECT_EQ(state.route(c.url), c.expected) << c.name;
  }
}

TEST(SidebarStateRoute, WithoutACurrentSpaceRulesForDefaultSpacesApply) {
  ArcLayout layout;
  layout.spaces = {space("D0"), space("W1", {}, {}, "Work")};
  layout.rules = {RoutingRule{.hosts = {"w.com"}, .spaceID = "W1"}, RoutingRule{.hosts = {"d.com"}, .spaceID = "D0"}};
  SidebarState state(std::make_shared<SidebarData>(layout));
  // There is no Space 5, so no profile can be read from a current Space and Default is used: the
  // rule for D0 applies and the one for W1 is passed over.
  state.setSpaceIndex(5);
  EXPECT_EQ(state.route("https://d.com"), 0);
  EXPECT_EQ(state.route("https://w.com"), std::nullopt);
}

}  // namespace

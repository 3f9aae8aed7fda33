// The context menus of tabs, folders and favorites, and their "Move to"
// submenu: built on small states, read as lines, and chosen from.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Sidebar/FavoriteMenu.hpp"
#include "Quorvel/Sidebar/FavoriteTile.hpp"
#include "Quorvel/Sidebar/FolderMenu.hpp"
#include "Quorvel/Sidebar/MoveToMenu.hpp"
#include "Quorvel/Sidebar/SpaceMenu.hpp"
#include "Quorvel/Sidebar/NodeRows.hpp"
#include "Quorvel/Sidebar/TabMenu.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Sidebar/MenuText.hpp"
#include "Quorvel/ActionsSupport.hpp"

using sidebar::Node;
using sidebar::NodeList;

namespace {

// The title is made from the ID, so a node can be told apart by either. Without `url` the tab has
// no stored address.
Node tab(std::string id, std::optional<std::string> url = std::nullopt) {
  return Node{id, Node::Kind::tab, "Title " + id, std::move(url), {}};
}
Node folder(std::string id, std::string title, NodeList children) {
  return Node{std::move(id), Node::Kind::folder, std::move(title), std::nullopt, std::move(children)};
}
// A split view has no title or address of its own; its panes are its children.
Node split(std::string id, NodeList panes) {
  return Node{std::move(id), Node::Kind::split, "", std::nullopt, std::move(panes)};
}

// Gives the IDs of this level only, in order, so a comparison checks position as well as
// membership. Panes and folder contents are not entered.
std::vector<std::string> ids(std::span<const Node> nodes) {
  std::vector<std::string> out;
  for (const Node& n : nodes) out.push_back(n.id);
  return out;
}

using menutext::choose;
using menutext::lines;

// Two Spaces of the default profile and one of another; the first is
// current.
//   Home: pinned  pin (stored address), pinFolder { deepPin }
//         today   t1, t2, split { a, b }, t3
//         plus a folder "Work" { s2 { c, d }, nested { e }, bare }
//   Side  (icon "planet"): today empty
//   Elsewhere (profile "Other"): today empty
// A favorite "fav" of the default profile.
struct Fixture {
  Fixture() {
    sidebar::Space home = viewsupport::space("H", "Home");
    // One pinned tab stands directly in the list and one inside a folder, as the menu must treat
    // both as pinned.
    home.pinned = {tab("pin", "https://stored.example/"), folder("pf", "Pinned folder", {tab("deepPin", "https://deep.example/")})};
    home.today = {tab("t1", "https://one.example/"),
                  tab("t2", "https://two.example/"),
                  split("s1", {tab("a", "https://a.example/"), tab("b", "https://b.example/")}),
                  folder("f1", "Work",
                         {split("s2", {tab("c", "https://c.example/"), tab("d", "https://d.example/")}),
                          folder("f2", "Nested", {tab("e", "https://e.example/")}), tab("bare")}),
                  tab("t3", "https://three.example/")};
    sidebar::Space side = viewsupport::space("S", "Side");
    // An icon with a mapped symbol, so the "Move to" lines show more than the default circle.
    side.icon = "planet";
    sidebar::Space elsewhere = viewsupport::space("E", "Elsewhere", "Other");
    state = viewsupport::stateWith({home, side, elsewhere});
    sidebar::ArcLayout layout = state->layout();
    // Favorites are held by profile, not by Space, so they are put into a copy of the layout,
    // which is then set back.
    layout.favoritesByProfile["Default"] = {tab("fav", "https://fav.example/")};
    state->setLayout(layout);
    // Records what the state asks to bring up, so a test can tell a selected tab from one that was
    // also activated.
    state->onActivate = [this](const Node& n) { activated.push_back(n.id); };
  }

  // Returns a copy, and the ID must exist because the result of find() is dereferenced. A copy
  // taken before an action does not show its effect, so the checks fetch the node again.
  Node node(const std::string& id) const { return *state->find(id); }
  // Stands in for a browser's report of the page now open in a tab. The stored address stays as it
  // was, and an empty `url` means a report that carries no address.
  void report(const std::string& id, std::optional<std::string> url) {
    state->editLiveInfo([&](auto& info) { info[id].url = std::move(url); });
  }
  const sidebar::Space& spaceAt(int index) const { return *state->spaceAt(index); }

  // Each call builds a menu from the node and state of that moment. Change the state first and ask
  // for the menu afterwards.
  app::TabMenu tabMenu(const std::string& id) { return {node(id), state.get(), copy}; }
  app::FolderMenu folderMenu(const std::string& id) { return {node(id), state.get(), copy}; }
  app::FavoriteMenu favoriteMenu(const std::string& id) { return {node(id), state.get(), copy}; }

  std::unique_ptr<sidebar::SidebarState> state;
  std::vector<std::string> copied;
  // Captures `this` to fill `copied`, so a Fixture has to stay where it was built; a copied or
  // moved one would still write to the old object.
  std::function<void(const std::string&)> copy = [this](const std::string& text) { copied.push_back(text); };
  std::vector<std::string> activated;
};

// --- The tab menu ---

TEST(TabMenu, ShowsTheItemsThatFitWhereTheTabStands) {
  // `setup` runs on a fresh fixture before the menu is built, since selection and reported
  // addresses decide which items appear and which are off.
  struct Case {
    const char* what;
    std::string id;
    std::function<void(Fixture&)> setup;
    std::vector<std::string> expected;
  };
  // The submenu's lines, the same in all the cases: indented lines belong to the entry above them
  // and "(off)" marks a disabled one. Home is ticked as the current Space; Elsewhere is absent
  // because it has another profile.
  const std::vector<std::string> moveTo = {"Move to >", "  [circle.fill] ✓ Home (off)",
                                           "  [globe.americas.fill] Side", "  ---", "  New Space… (off)"};
  // Puts the shared "Move to" lines between a case's own items. `head` is taken by value, so it
  // can be extended and returned.
  auto with = [&](std::vector<std::string> head, std::vector<std::string> tail) {
    head.insert(head.end(), moveTo.begin(), moveTo.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Where the tab stands picks the items: a Today tab can be archived, a pinned one has its pin
  // removed and gains "Edit Pinned Page", and a pane is offered separation in place of a split.
  // With nothing selected there is no partner, so "Open in Split View" is off for deepPin.
  const std::vector<Case> cases = {
      {"a Today tab while another is selected", "t2",
       [](Fixture& f) { f.state->setSelectedTab("t1"); },
       with({"Copy Link", "---", "Change Icon… (off)", "Rename…", "Mute (off)", "---", "Open in Split View",
             "Duplicate"},
            {"---", "Archive Tab", "Archive Tabs Below"})},
      {"a pinned tab whose page moved on", "pin",
       [](Fixture& f) {
         // Two conditions at once: another selected tab turns "Open in Split View" on, and a
         // reported address unlike the stored one turns "Replace Pinned URL with Current" on.
         f.state->setSelectedTab("t1");
         f.report("pin", "https://moved.example/");
       },
       with({"Copy Link", "---", "Change Icon… (off)", "Rename…", "Mute (off)", "Edit Pinned Page >",
             "  Replace Pinned URL with Current", "  Edit… (off)", "---", "Open in Split View", "Duplicate"},
            {"---", "Remove Pin"})},
      {"a tab in a pinned folder, unreported, with nothing selected", "deepPin", [](Fixture&) {},
       with({"Copy Link", "---", "Change Icon… (off)", "Rename…", "Mute (off)", "Edit Pinned Page >",
             "  Replace Pinned URL with Current (off)", "  Edit… (off)", "---", "Open in Split View (off)",
             "Duplicate"},
            {"---", "Remove Pin"})},
      {"a pane of a split view", "a", [](Fixture& f) { f.state->setSelectedTab("t1"); },
       with({"Copy Link", "---", "Change Icon… (off)", "Rename…", "Mute (off)", "---",
             "Separate Page from Split View", "Duplicate"},
            {"---", "Archive Tab", "Archive Tabs Below"})},
  };
  for (const Case& c : cases) {
    Fixture f;
    c.setup(f);
    // Compares the whole menu, so an extra, missing or misplaced item fails as well.
    EXPECT_EQ(lines(f.tabMenu(c.id).menu()), c.expected) << c.what;
  }
}

TEST(TabMenu, EachItemActsOnTheModel) {
  // `path` leads from the top item down to the one chosen; `check` then looks at the same fixture.
  struct Case {
    std::vector<std::string_view> path;
    std::string id;
    std::function<void(Fixture&)> check;
  };
  const std::vector<Case> cases = {
      {{"Rename…"}, "t1", [](Fixture& f) { EXPECT_EQ(f.state->renaming(), "t1"); }},
      {{"Duplicate"}, "t1",
       [](Fixture& f) {
         const auto& today = f.spaceAt(0).today;
         // Today starts with five entries, t1, t2, s1, f1 and t3. The copy makes six and goes
         // directly below its original, with the same address but an ID of its own.
         ASSERT_EQ(today.size(), 6u);
         EXPECT_EQ(today[0].id, "t1");
         EXPECT_EQ(today[1].url, "https://one.example/");
         EXPECT_NE(today[1].id, "t1");
       }},
      {{"Remove Pin"}, "pin",
       [](Fixture& f) {
         EXPECT_EQ(ids(f.spaceAt(0).pinned), (std::vector<std::string>{"pf"}));
         // The tab is not lost with its pin: it moves to the top of Today, while the pinned folder
         // stays.
         EXPECT_EQ(f.spaceAt(0).today.front().id, "pin");
       }},
      {{"Archive Tab"}, "t2",
       [](Fixture& f) {
         // The entries around t2 keep their order, and the tab itself is found in the archive.
         EXPECT_EQ(ids(f.spaceAt(0).today), (std::vector<std::string>{"t1", "s1", "f1", "t3"}));
         EXPECT_EQ(f.state->archive().size(), 1u);
       }},
      {{"Archive Tabs Below"}, "t2",
       [](Fixture& f) {
         // "Below" starts after t2, so t2 stays. The split view s1 goes as its two panes and t3 as
         // one, while the folder f1 is passed over.
         EXPECT_EQ(ids(f.spaceAt(0).today), (std::vector<std::string>{"t1", "t2", "f1"}));
         EXPECT_EQ(f.state->archive().size(), 3u);  // a, b and t3; a folder keeps its tabs
       }},
      {{"Separate Page from Split View"}, "a",
       [](Fixture& f) {
         // A split view with one pane left is dissolved: b takes the place of s1 and a follows it
         // as a tab of its own.
         EXPECT_EQ(ids(f.spaceAt(0).today), (std::vector<std::string>{"t1", "t2", "b", "a", "f1", "t3"}));
       }},
      {{"Open in Split View"}, "t2",
       [](Fixture& f) {
         // The selected t1 comes first and the tab whose menu was used second. The selection moves
         // on to t2.
         const auto peers = f.state->splitPeers("t2");
         ASSERT_TRUE(peers);
         EXPECT_EQ(ids(*peers), (std::vector<std::string>{"t1", "t2"}));
         EXPECT_EQ(f.state->selectedTab(), "t2");
       }},
      {{"Edit Pinned Page", "Replace Pinned URL with Current"}, "pin",
       [](Fixture& f) { EXPECT_EQ(f.spaceAt(0).pinned.front().url, "https://moved.example/"); }},
  };
  for (const Case& c : cases) {
    Fixture f;
    // Both lines serve single cases: the split needs t1 selected as partner, and the replacement
    // needs pin to report a moved address. For the other cases they are harmless background.
    f.state->setSelectedTab("t1");
    f.report("pin", "https://moved.example/");
    choose(f.tabMenu(c.id).menu(), c.path);
    c.check(f);
    // None of these items is a copy command, so the clipboard function must stay uncalled.
    EXPECT_TRUE(f.copied.empty()) << c.path.back();
  }
}

TEST(TabMenu, OpenInSplitViewStillShowsTheTabWhenTheModelRefusesTheSplit) {
  Fixture f;
  f.state->setSelectedTab("fav");  // a favorite cannot be in a split view
  // The refused split still has a visible result: t2 is selected and activated, so the choice is
  // not without effect.
  choose(f.tabMenu("t2").menu(), {"Open in Split View"});
  EXPECT_FALSE(f.state->splitPeers("t2"));
  EXPECT_EQ(f.state->selectedTab(), "t2");
  // Exactly one activation, and of t2, not of the favorite that was selected before.
  EXPECT_EQ(f.activated, std::vector<std::string>{"t2"});
}

TEST(TabMenu, OpenInSplitViewIsOffForTheSelectedTabItself) {
  Fixture f;
  f.state->setSelectedTab("t2");
  // A tab cannot be its own partner. find() still returns the item, because it is disabled and not
  // left out.
  EXPECT_FALSE(f.tabMenu("t2").menu().find({"Open in Split View"})->enabled);
}

TEST(TabMenu, APinnedTabOfAnotherSpaceIsJudgedAgainstTheCurrentSpace) {
  Fixture f;
  // Taken while Home is current; the menu below is then built from this copy with Side as the
  // current Space.
  const Node pin = f.node("pin");
  f.state->selectSpaceAt(1);  // as when the Library shows Home beside the current Side
  const ui::Menu menu = app::TabMenu{pin, f.state.get(), f.copy}.menu();
  // pin is in Home's pinned list but not in Side's, so it gets the items of an unpinned tab: no
  // pin to remove or edit, but both archive commands.
  EXPECT_EQ(menu.find({"Remove Pin"}), nullptr);
  EXPECT_EQ(menu.find({"Edit Pinned Page"}), nullptr);
  EXPECT_NE(menu.find({"Archive Tab"}), nullptr);
  EXPECT_NE(menu.find({"Archive Tabs Below"}), nullptr);
}

// --- Link text, copied by the tab and the favorite menus ---

TEST(CopyLink, WritesTheReportedAddressElseTheStoredOneElseNothingAsOneString) {
  // `reportedAtAll` is kept apart from `reported` because a tab without any report and a report
  // without an address are two different inputs, though both fall back to the stored address.
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    bool reportedAtAll;
    std::optional<std::string> reported;
    std::string expected;
    bool replaceable;
  };
  const std::vector<Case> cases = {
      {"stored only", "https://s.example/", false, std::nullopt, "https://s.example/", false},
      {"reported differs", "https://s.example/", true, "https://r.example/", "https://r.example/", true},
      {"reported the same", "https://s.example/", true, "https://s.example/", "https://s.example/", false},
      {"reported without an address", "https://s.example/", true, std::nullopt, "https://s.example/", false},
      {"reported, none stored", std::nullopt, true, "https://r.example/", "https://r.example/", true},
      {"neither", std::nullopt, false, std::nullopt, "", false},
  };
  for (const Case& c : cases) {
    // Each case runs through both menus, which must agree on the text and on whether the address
    // can be replaced.
    for (const bool favorite : {false, true}) {
      Fixture f;
      const std::string id = favorite ? "fav" : "pin";
      // Changes the stored address in a copy of the layout and sets it back before any report is
      // made.
      sidebar::ArcLayout layout = f.state->layout();
      (favorite ? layout.favoritesByProfile["Default"].front() : layout.spaces[0].pinned.front()).url = c.stored;
      f.state->setLayout(layout);
      if (c.reportedAtAll) f.report(id, c.reported);
      const ui::Menu menu = favorite ? f.favoriteMenu(id).menu() : f.tabMenu(id).menu();
      const std::string where = std::string(c.what) + (favorite ? " (favorite)" : " (tab)");
      EXPECT_EQ(menu.find({"Share"}), nullptr) << where;
      // Replacing makes sense only with a reported address that differs from the stored one. With
      // none stored, as in "reported, none stored", any reported address differs.
      EXPECT_EQ(menu.find({"Edit Pinned Page", "Replace Pinned URL with Current"})->enabled, c.replaceable) << where;
      choose(menu, {"Copy Link"});
      // Also checks the number of calls: with neither address the copy function is still called
      // once, with an empty string.
      EXPECT_EQ(f.copied, std::vector<std::string>{c.expected}) << where;
    }
  }
}

// --- The "Move to" submenu ---

TEST(MoveToMenu, ListsTheCurrentProfilesSpacesTickingTheCurrentOneAndMovesToTheTopOfToday) {
  Fixture f;
  f.state->selectSpaceAt(1);  // the tick follows the window, not the Space holding the node
  // Builds the submenu without a tab menu around it. t2 lies in Home, yet the tick and the "(off)"
  // are expected at Side.
  const ui::MenuItem moveTo = app::MoveToMenu{"t2", f.state.get()}.submenu();
  // The item is wrapped in a menu of its own because lines() reads menus.
  EXPECT_EQ(lines(ui::Menu{{moveTo}}),
            (std::vector<std::string>{"Move to >", "  [circle.fill] Home", "  [globe.americas.fill] ✓ Side (off)",
                                      "  ---", "  New Space… (off)"}));

  f.state->selectSpaceAt(0);
  // t3 moves first and f1 second, each to the top of Side's Today, so the later one ends up above:
  // f1, then t3.
  choose(f.tabMenu("t3").menu(), {"Move to", "Side"});
  choose(f.folderMenu("f1").menu(), {"Move to", "Side"});
  EXPECT_EQ(ids(f.spaceAt(1).today), (std::vector<std::string>{"f1", "t3"}));
  EXPECT_EQ(ids(f.spaceAt(0).today), (std::vector<std::string>{"t1", "t2", "s1"}));
  // Moving a node does not take the window along; Home stays current.
  EXPECT_EQ(f.state->spaceIndex(), 0);
}

// No icon gives the circle, a mapped name gives its symbol, and anything else passes through
// unchanged: "star" stays "star", and "Book" misses the entry for "book" because case counts.
TEST(MoveToMenu, SymbolsFollowTheSpaceIcon) {
  EXPECT_EQ(app::SpaceMenu::symbol(std::nullopt), "circle.fill");
  EXPECT_EQ(app::SpaceMenu::symbol("book"), "book.fill");
  EXPECT_EQ(app::SpaceMenu::symbol("star"), "star");
  EXPECT_EQ(app::SpaceMenu::symbol("🚀"), "🚀");
  EXPECT_EQ(app::SpaceMenu::symbol("planet"), "globe.americas.fill");
  EXPECT_EQ(app::SpaceMenu::symbol("triangle"), "triangle.fill");
  EXPECT_EQ(app::SpaceMenu::symbol("grid"), "square.grid.2x2.fill");
  EXPECT_EQ(app::SpaceMenu::symbol("Book"), "Book");  // legacy names are whole and exact
}

// --- The folder menu ---

TEST(FolderMenu, ShowsItsItemsWithTheFoldersTitle) {
  Fixture f;
  // The title appears in quotes in the second item. "New Nested Folder…" is enabled even though f1
  // stands in Today, where choosing it makes no folder, as the next test shows.
  EXPECT_EQ(lines(f.folderMenu("f1").menu()),
            (std::vector<std::string>{"New Nested Folder…", "Turn \"Work\" into Space",
                                      "Copy All Links", "---", "Change Icon… (off)", "Rename…", "---", "Duplicate",
                                      "Move to >", "  [circle.fill] ✓ Home (off)", "  [globe.americas.fill] Side",
                                      "  ---", "  New Space… (off)", "---", "Delete"}));
}

TEST(FolderMenu, EachItemActsOnTheModel) {
  // `folder` comes last with a default, so a case names it only when it is not about f1.
  struct Case {
    std::string_view title;
    std::function<void(Fixture&)> check;
    std::string folder = "f1";
  };
  const std::vector<Case> cases = {
      {"Rename…", [](Fixture& f) { EXPECT_EQ(f.state->renaming(), "f1"); }},
      {"New Nested Folder…",
       [](Fixture& f) {
         // Read again after the action, since the menu worked on an earlier copy. The new folder
         // goes after deepPin and is put straight into renaming, by its own new ID.
         const Node pinned = f.node("pf");
         ASSERT_EQ(pinned.children.size(), 2u);
         EXPECT_EQ(pinned.children.back().kind, Node::Kind::folder);
         EXPECT_EQ(pinned.children.back().title, "New Folder");
         EXPECT_EQ(f.state->renaming(), pinned.children.back().id);
       },
       "pf"},
      {"New Nested Folder…",
       [](Fixture& f) {
         // Folders nest only among the pinned; no rename field is opened
         // for a folder that was never made.
         EXPECT_EQ(f.node("f1").children.size(), 3u);
         EXPECT_EQ(f.state->renaming(), std::nullopt);
       }},
      {"Turn \"Work\" into Space",
       [](Fixture& f) {
         // Three Spaces become four. The new one is last, at index 3, becomes current and holds
         // the folder's children as pinned nodes, while the folder is gone from Home.
         ASSERT_EQ(f.state->layout().spaces.size(), 4u);
         EXPECT_EQ(f.state->spaceIndex(), 3);
         EXPECT_EQ(f.spaceAt(3).title, "Work");
         EXPECT_EQ(ids(f.spaceAt(3).pinned), (std::vector<std::string>{"s2", "f2", "bare"}));
         EXPECT_EQ(ids(f.spaceAt(0).today), (std::vector<std::string>{"t1", "t2", "s1", "t3"}));
       }},
      {"Duplicate", [](Fixture& f) { EXPECT_EQ(f.spaceAt(0).today.size(), 6u); }},
      {"Delete",
       [](Fixture& f) {
         // Deleting removes the folder and keeps its contents: s2, f2 and bare take its place
         // between s1 and t3, with the nested folder f2 still whole.
         EXPECT_EQ(ids(f.spaceAt(0).today),
                   (std::vector<std::string>{"t1", "t2", "s1", "s2", "f2", "bare", "t3"}));
       }},
  };
  for (const Case& c : cases) {
    Fixture f;
    choose(f.folderMenu(c.folder).menu(), {c.title});
    c.check(f);
  }
}

TEST(FolderMenu, CopyAllLinksWritesTheStoredAddressesDepthFirstOneALine) {
  // The folders are built here and never put into the state; the menu collects links from the node
  // it is given.
  struct Case {
    const char* what;
    Node folder;
    std::string expected;
  };
  // Walks panes and nested folders in the order shown, joined by line breaks without one at the
  // end. No address adds nothing, whereas an empty one counts as a line: "" and y give a break
  // followed by y. No links at all still writes one empty string.
  const std::vector<Case> cases = {
      {"a split, a nested folder and a tab without an address",
       folder("w", "W",
              {split("s", {tab("c", "https://c.example/"), tab("d", "https://d.example/")}),
               folder("n", "N", {tab("e", "https://e.example/")}), tab("bare")}),
       "https://c.example/\nhttps://d.example/\nhttps://e.example/"},
      {"an empty address gives an empty line", folder("w", "W", {tab("x", ""), tab("y", "https://y.example/")}),
       "\nhttps://y.example/"},
      {"no links", folder("w", "W", {tab("bare"), folder("n", "N", {})}), ""},
  };
  for (const Case& c : cases) {
    Fixture f;
    // Gives c a reported address unlike its stored one. "Copy Link" would prefer the report; here
    // the stored address must win.
    f.report("c", "https://reported.example/");  // what a browser reported is not used
    choose(app::FolderMenu{c.folder, f.state.get(), f.copy}.menu(), {"Copy All Links"});
    EXPECT_EQ(f.copied, std::vector<std::string>{c.expected}) << c.what;
  }
}

// --- The favorite menu ---

TEST(FavoriteMenu, OffersNoSplitOrCopyAndRemovesTheFavoriteToTheTopOfToday) {
  Fixture f;
  // With another tab selected a plain tab could be split, so the disabled item below is due to the
  // favorite itself.
  f.state->setSelectedTab("t1");
  // "Move to" leads to profiles and not to Spaces, as a favorite belongs to a profile.
  EXPECT_EQ(lines(f.favoriteMenu("fav").menu()),
            (std::vector<std::string>{"Copy Link", "---", "Change Icon… (off)", "Rename…", "Mute (off)",
                                      "Edit Pinned Page >", "  Replace Pinned URL with Current (off)",
                                      "  Edit… (off)", "---", "Open in Split View (off)", "Duplicate (off)",
                                      "Move to >", "  Profile >", "    ✓ Default (off)", "---",
                                      "Remove Favorite"}));

  choose(f.favoriteMenu("fav").menu(), {"Rename…"});
  EXPECT_EQ(f.state->renaming(), "fav");

  // The menu is asked for again after the report, so the replacement that was off above can now be
  // chosen.
  f.report("fav", "https://moved.example/");
  choose(f.favoriteMenu("fav").menu(), {"Edit Pinned Page", "Replace Pinned URL with Current"});
  EXPECT_EQ(f.state->favorites().front().url, "https://moved.example/");

  choose(f.favoriteMenu("fav").menu(), {"Remove Favorite"});
  // The favorite is moved, not dropped: it leaves the profile's list and becomes the first tab of
  // the current Space's Today.
  EXPECT_TRUE(f.state->favorites().empty());
  EXPECT_EQ(f.spaceAt(0).today.front().id, "fav");
}

// --- Wiring ---

TEST(ContextMenuWiring, ARightClickOnATabRowOrAFavoriteTileOpensItsMenuAndCopyLinkReachesTheClipboard) {
  const app::Theme theme = app::Theme::light();
  // `view` is a function because the row or tile needs the fixture's state, which is made anew for
  // each case.
  struct Case {
    const char* what;
    std::function<ui::View(Fixture&)> view;
    const char* id;
    const char* link;
  };
  const std::vector<Case> cases = {
      {"tab row", [&](Fixture& f) { return ui::View(app::NodeRows{f.node("t1"), 0, f.state.get(), theme}); }, "t1",
       "https://one.example/"},
      {"favorite tile",
       [&](Fixture& f) { return ui::View(app::FavoriteTile{f.state->favorites().front(), f.state.get(), theme, 40}); },
       "fav", "https://fav.example/"},
  };
  for (const Case& c : cases) {
    Fixture f;
    base::ManualRunLoop loop;
    // The copy function is put into the environment, where the rows' menus find it, so what a
    // chosen item copies lands in the fixture. The spacer takes the height left over below the row
    // or tile.
    ui::TestHost host(ui::VStack(0, {c.view(f), ui::Spacer()}).environment<app::CopyTextKey>(f.copy), {257, 200},
                      {.loop = &loop});
    host.root();
    // Clicks the middle of the node found by its ID, wherever the layout put it.
    host.rightClick(host.frameOfId(c.id).center());
    // The menu is counted after the queued work has run, and the same holds for the copied link
    // after the click below.
    loop.runPending();
    ASSERT_EQ(host.popups().size(), 1u) << c.what;
    ui::TestHost& menu = host.popup(0);
    menu.click(menu.frameOfLabel("Copy Link").center());
    loop.runPending();
    EXPECT_EQ(f.copied, std::vector<std::string>{c.link}) << c.what;
    // Choosing an item must also close the menu.
    EXPECT_TRUE(host.popups().empty()) << c.what;
  }
}

TEST(ContextMenuWiring, EveryWindowCopiesThroughTheWindowSystemsClipboard) {
  // A view with nothing to show that passes out the copy function found in its environment, so the
  // test can see what a window gives its content.
  struct Probe {
    app::CopyTextKey::Value* out;
    ui::View body(ui::Ctx& ctx) const {
      *out = ctx.environment<app::CopyTextKey>();
      return ui::Spacer();
    }
  };
  // The loop, the system and the text engine are used by the context and the window, so they are
  // declared before both.
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context{system, loop, text};
  actionsupport::RecordingController controller{context};
  // Declared before the window, whose content writes to it through a pointer.
  app::CopyTextKey::Value copy;
  app::WindowHost window(context, {.frame = base::Rect(0, 0, 40, 30)}, Probe{&copy});
  // After this the probe's body must have run; until then `copy` is empty, and calling an empty
  // function would throw.
  loop.runPending();
  ASSERT_TRUE(copy);
  copy("https://one.example/");
  EXPECT_EQ(system.clipboard(), "https://one.example/");
  // One call gives one request, so the text is not written twice on its way to the clipboard.
  EXPECT_EQ(system.requests(platform::FakeWindowSystem::Request::Kind::setClipboard).size(), 1u);
}

}  // namespace

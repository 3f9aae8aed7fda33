// The Space menu and its two profile submenus: built on small states, read
// as lines, and chosen from.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Sidebar/MenuText.hpp"
#include "Quorvel/Sidebar/ProfileMenu.hpp"
#include "Quorvel/Sidebar/SpaceMenu.hpp"
#include "Quorvel/Sidebar/SwitchProfileMenu.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/Views.hpp"
#include "Quorvel/ActionsSupport.hpp"

using menutext::choose;
using menutext::lines;
using sidebar::Node;

namespace {

using Lines = std::vector<std::string>;

// Spaces of three profiles; Home is current.
//   0 Home    "Default" (Browser)   today: t1
//   1 Side    "Default", icon "planet"
//   2 Office  "Work"    (Browser 2)
//   3 Web     "Safari"
struct Fixture {
  // With oneProfile only Home and Side are made, both of the default profile, so indices 2 and 3
  // name a Space only when it is false. The tests use these positions as fixed numbers, so a new
  // Space has to go at the end.
  explicit Fixture(bool oneProfile = false) {
    sidebar::Space home = viewsupport::space("H", "Home");
    home.today = {Node{"t1", Node::Kind::tab, "One", "https://one.example/", {}}};
    sidebar::Space side = viewsupport::space("S", "Side");
    side.icon = "planet";
    std::vector<sidebar::Space> spaces{home, side};
    if (!oneProfile) {
      spaces.push_back(viewsupport::space("O", "Office", "Work"));
      spaces.push_back(viewsupport::space("W", "Web", std::string(sidebar::SidebarState::safariProfile)));
    }
    state = viewsupport::stateWith(spaces);
  }

  // The bindings and actions capture this fixture, so it must outlive the menu and stay where it
  // is in memory. The index is passed on unchecked, which lets tests ask for a menu for 9 or -1.
  // Each action compares the address of the state it receives with the fixture's own and records
  // "?" if it is another one.
  app::SpaceMenu spaceMenu(int index) {
    return {state.get(),
            index,
            {[this] { return confirmDelete; }, [this](std::optional<int> v) { confirmDelete = v; }},
            {[this] { return pickIcon; }, [this](std::optional<int> v) { pickIcon = v; }},
            app::SpaceMenuActions{
                .manageSpaces = [this](sidebar::SidebarState& s) { asked.push_back(&s == state.get() ? "manage" : "?"); },
                .showProfileSettings =
                    [this](sidebar::SidebarState& s) { asked.push_back(&s == state.get() ? "profiles" : "?"); },
            }};
  }
  // Dereferences without a check, so call it only with an index that names a Space. The cases for
  // index 9 look at Space 0 instead.
  const sidebar::Space& spaceAt(int index) const { return *state->spaceAt(index); }

  std::unique_ptr<sidebar::SidebarState> state;
  // Stays empty until "Delete Space" is chosen, then holds the menu's index. pickIcon works the
  // same way for "Change Space Icon…".
  std::optional<int> confirmDelete;
  std::optional<int> pickIcon;
  // What the menu asked of the application, for this state.
  std::vector<std::string> asked;
};

// The lines of the item with this title and, for a submenu, of its items;
// empty when the menu has no such item.
Lines section(const ui::Menu& menu, std::string_view title) {
  Lines out;
  for (const ui::MenuItem& item : menu.items) {
    // Compares the bare title: the " >" in the expected lines is added when the item is described.
    // A submenu therefore matches as "Set Profile" but reads as "Set Profile >".
    if (item.title == title) menutext::describe({item}, "", out);
  }
  return out;
}

// Compares the whole menu, so order, separators and disabled marks all count. The ticked profile
// is off under "Set Profile" but can still be chosen under "Switch to Profile". The export submenu
// lists Home and Side, the Spaces of the default profile, and leaves out Office and Web.
TEST(SpaceMenu, ShowsItsItemsForTheCurrentSpace) {
  Fixture f;
  EXPECT_EQ(lines(f.spaceMenu(0).menu()),
            (Lines{"Change Space Icon…",
                   "Rename Space…",
                   "Edit Theme…",
                   "Set Profile >",
                   "  ✓ Browser (off)",
                   "  Browser 2",
                   "  ---",
                   "  Profile Settings…",
                   "---",
                   "New Folder",
                   "Live Folders >",
                   "  GitHub (off)",
                   "---",
                   "Export \"Home\" into Folder >",
                   "  Home (off)",
                   "  Side (off)",
                   "---",
                   "Manage Spaces…",
                   "Switch to Profile >",
                   "  ✓ Browser",
                   "  Browser 2",
                   "  Safari",
                   "---",
                   "Delete Space (destructive)"}));
}

TEST(SpaceMenu, ItsProfileSubmenusExportAndDeleteFollowTheSpaceAndTheWindow) {
  struct Case {
    const char* what;
    // Changes the state before the menu is built; most rows leave Home current.
    std::function<void(Fixture&)> setup;
    int index;
    Lines setProfile;     // empty: no "Set Profile"
    Lines switchProfile;  // empty: no "Switch to Profile"
    std::string exportTitle;
    bool deleteEnabled;
    bool oneProfile = false;
  };
  // The tick here follows the window's current Space, not the menu's index. Rows for Office and
  // Web share this list because Home is still current, while their "Set Profile" tick moves to the
  // Space's own profile.
  const Lines switchChrome{"Switch to Profile >", "  ✓ Browser", "  Browser 2", "  Safari"};
  // Delete depends on the current profile too. Office at index 2 can be deleted while Home is
  // current, but not once Office itself is selected, as it is then the only Space of the current
  // profile. An index naming no Space drops "Set Profile", leaves the export title with an empty
  // name and keeps delete enabled.
  const std::vector<Case> cases = {
      {"a Space other than the current one, of another Chrome profile", [](Fixture&) {}, 2,
       {"Set Profile >", "  Browser", "  ✓ Browser 2 (off)", "  ---", "  Profile Settings…"}, switchChrome,
       "Export \"Office\" into Folder", true},
      {"a Safari Space, which cannot open pages here, offers the Chrome-family profiles", [](Fixture&) {}, 3,
       {"Set Profile >", "  Browser", "  Browser 2", "  ✓ Safari (off)", "  ---", "  Profile Settings…"}, switchChrome,
       "Export \"Web\" into Folder", true},
      {"the only Space of the current profile", [](Fixture& f) { f.state->selectSpaceAt(2); }, 2,
       {"Set Profile >", "  Browser", "  ✓ Browser 2 (off)", "  ---", "  Profile Settings…"},
       {"Switch to Profile >", "  Browser", "  ✓ Browser 2", "  Safari"}, "Export \"Office\" into Folder", false},
      {"one profile in all", [](Fixture&) {}, 1,
       {"Set Profile >", "  ✓ Browser (off)", "  ---", "  Profile Settings…"}, {}, "Export \"Side\" into Folder", true, true},
      {"an index naming no Space", [](Fixture&) {}, 9, {}, switchChrome, "Export \"\" into Folder", true},
      {"a negative index", [](Fixture&) {}, -1, {}, switchChrome, "Export \"\" into Folder", true},
  };
  for (const Case& c : cases) {
    Fixture f(c.oneProfile);
    c.setup(f);
    const ui::Menu menu = f.spaceMenu(c.index).menu();
    EXPECT_EQ(section(menu, "Set Profile"), c.setProfile) << c.what;
    EXPECT_EQ(section(menu, "Switch to Profile"), c.switchProfile) << c.what;
    // The lookup by full title is itself the check of the export title: a wrong name gives null.
    // The assertion after it guards the dereference and, on failure, ends the whole test, so later
    // rows do not run.
    const ui::MenuItem* exports = menu.find({c.exportTitle});
    ASSERT_NE(exports, nullptr) << c.what;
    EXPECT_EQ(exports->kind, ui::MenuItem::Kind::submenu) << c.what;
    const ui::MenuItem* remove = menu.find({"Delete Space"});
    ASSERT_NE(remove, nullptr) << c.what;
    EXPECT_EQ(remove->enabled, c.deleteEnabled) << c.what;
  }
}

TEST(SpaceMenu, EachItemActsOnTheStateOrTheBindings) {
  struct Case {
    const char* what;
    int index;
    // Titles from the top level down, one for each menu level. They point at string literals, so
    // the views stay valid for the life of the table.
    std::vector<std::string_view> path;
    std::function<void(Fixture&)> check;
  };
  // Most rows use index 1 while Home at 0 is current, so the final spaceIndex tells whether an
  // item selected its Space (1) or left the selection alone (0).
  const std::vector<Case> cases = {
      {"icon: selects the Space and asks for the picker", 1, {"Change Space Icon…"},
       [](Fixture& f) {
         EXPECT_EQ(f.state->spaceIndex(), 1);
         EXPECT_EQ(f.pickIcon, 1);
       }},
      {"rename: selects the Space and opens the header's field", 1, {"Rename Space…"},
       [](Fixture& f) {
         EXPECT_EQ(f.state->spaceIndex(), 1);
         // The state holds "space" while the header's field is open. For a folder it holds the
         // node's id instead, as the new folder case checks.
         EXPECT_EQ(f.state->renaming(), "space");
       }},
      {"theme: selects the Space and opens the editor", 1, {"Edit Theme…"},
       [](Fixture& f) {
         EXPECT_EQ(f.state->spaceIndex(), 1);
         EXPECT_TRUE(f.state->editingTheme());
       }},
      {"set profile: moves the Space, which becomes current", 1, {"Set Profile", "Browser 2"},
       [](Fixture& f) {
         // "Browser 2" is the title shown in the menu and "Work" the key stored in the Space. The
         // Space keeps its index when its profile changes.
         EXPECT_EQ(f.spaceAt(1).profile, "Work");
         EXPECT_EQ(f.state->spaceIndex(), 1);
       }},
      {"profile settings: opens the settings window", 1, {"Set Profile", "Profile Settings…"},
       [](Fixture& f) {
         EXPECT_EQ(f.asked, std::vector<std::string>{"profiles"});
         EXPECT_EQ(f.spaceAt(1).profile, "Default");
       }},
      {"new folder on a Space that is not current: made there, its rename field open", 1, {"New Folder"},
       [](Fixture& f) {
         EXPECT_EQ(f.state->spaceIndex(), 1);
         ASSERT_EQ(f.spaceAt(1).pinned.size(), 1u);
         EXPECT_EQ(f.spaceAt(1).pinned[0].title, "New Folder");
         EXPECT_EQ(f.state->renaming(), f.spaceAt(1).pinned[0].id);
         EXPECT_TRUE(f.spaceAt(0).pinned.empty());
       }},
      {"manage: asks for the Library on its Spaces section, the selection stays", 1, {"Manage Spaces…"},
       [](Fixture& f) {
         EXPECT_EQ(f.asked, std::vector<std::string>{"manage"});
         EXPECT_EQ(f.state->spaceIndex(), 0);
       }},
      {"set profile: a Safari Space moves to a Chrome profile", 3, {"Set Profile", "Browser 2"},
       [](Fixture& f) {
         EXPECT_EQ(f.state->layout().spaces[3].profile, "Work");
         EXPECT_EQ(f.state->spaceIndex(), 3);
       }},
      {"switch: shows the other profile", 3, {"Switch to Profile", "Browser 2"},
       [](Fixture& f) {
         EXPECT_EQ(f.state->currentProfile(), "Work");
         // The menu was built for index 3, but switching lands on Office at 2, the one Space of
         // the chosen profile. The menu's index plays no part.
         EXPECT_EQ(f.state->spaceIndex(), 2);
       }},
      {"switch to the ticked profile: still chosen, nothing moves", 1, {"Switch to Profile", "✓ Browser"},
       [](Fixture& f) { EXPECT_EQ(f.state->spaceIndex(), 0); }},
      {"delete: asks the owner, the selection and the Spaces stay", 1, {"Delete Space"},
       [](Fixture& f) {
         EXPECT_EQ(f.confirmDelete, 1);
         EXPECT_EQ(f.state->spaceIndex(), 0);
         EXPECT_EQ(f.state->layout().spaces.size(), 4u);
       }},
      {"no such Space: icon asks for the index, selects nothing", 9, {"Change Space Icon…"},
       [](Fixture& f) {
         EXPECT_EQ(f.pickIcon, 9);
         EXPECT_EQ(f.state->spaceIndex(), 0);
       }},
      {"no such Space: new folder goes to the current Space", 9, {"New Folder"},
       [](Fixture& f) {
         ASSERT_EQ(f.spaceAt(0).pinned.size(), 1u);
         EXPECT_EQ(f.state->renaming(), f.spaceAt(0).pinned[0].id);
       }},
      {"no such Space: delete still hands the index to the owner", 9, {"Delete Space"},
       [](Fixture& f) { EXPECT_EQ(f.confirmDelete, 9); }},
  };
  for (const Case& c : cases) {
    // The checks run inside lambdas that do not know their row, so the trace adds its name to any
    // failure. A failed ASSERT in a lambda leaves only that lambda, and the loop goes on.
    SCOPED_TRACE(c.what);
    Fixture f;
    choose(f.spaceMenu(c.index).menu(), c.path);
    c.check(f);
  }
}

TEST(ProfileMenu, ListsTheProfilesOfTheCurrentProfilesBrowserAndPicksByKey) {
  struct Case {
    const char* what;
    // A profile key, handed to the menu directly. The fixture's current Space stays Home in every
    // row, so the tick can come only from this value.
    std::string current;
    Lines expected;
  };
  const std::vector<Case> cases = {
      {"a Chrome profile", "Work",
       {"Set Profile >", "  Browser", "  ✓ Browser 2 (off)", "  ---", "  Profile Settings…"}},
      {"the Safari profile, whose pages cannot open here", "Safari",
       {"Set Profile >", "  Browser", "  Browser 2", "  ✓ Safari (off)", "  ---", "  Profile Settings…"}},
      {"a key no profile has counts as Chrome, nothing ticked", "Gone",
       {"Set Profile >", "  Browser", "  Browser 2", "  ---", "  Profile Settings…"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    std::vector<std::string> picked;
    int settings = 0;
    // The callbacks hold references to picked and settings, so both must be declared before the
    // menu and outlive it.
    const app::ProfileMenu menu{f.state.get(), c.current, [&](const std::string& key) { picked.push_back(key); },
                                [&] { ++settings; }};
    const ui::Menu shown{{menu.submenu()}};
    EXPECT_EQ(lines(shown), c.expected) << c.what;
    // "Browser" is unticked, and so enabled, in all three rows, which lets each row choose it. The
    // callback gets the key "Default", not the title.
    choose(shown, {"Set Profile", "Browser"});
    EXPECT_EQ(picked, std::vector<std::string>{"Default"}) << c.what;
    choose(shown, {"Set Profile", "Profile Settings…"});
    EXPECT_EQ(settings, 1) << c.what;
  }
}

TEST(SwitchProfileMenu, TicksTheCurrentSpacesProfileOrDefaultWithoutASpace) {
  Fixture f;
  f.state->selectSpaceAt(3);
  EXPECT_EQ(lines(ui::Menu{{*app::SwitchProfileMenu{f.state.get()}.submenu()}}),
            (Lines{"Switch to Profile >", "  Browser", "  Browser 2", "  ✓ Safari"}));

  f.state->setSpaceIndex(7);  // no current Space: the default profile is the current one
  EXPECT_EQ(lines(ui::Menu{{*app::SwitchProfileMenu{f.state.get()}.submenu()}}),
            (Lines{"Switch to Profile >", "  ✓ Browser", "  Browser 2", "  Safari"}));

  // With a single profile there is nothing to switch to and submenu() returns an empty optional.
  // The dereferences above are valid because that fixture has three profiles.
  Fixture one(true);
  EXPECT_FALSE(app::SwitchProfileMenu{one.state.get()}.submenu());
}

// Every window hands the application's actions to its views, popups
// included: a Space menu built in any of them reaches the controller.
TEST(SpaceMenuWiring, EveryWindowHandsTheApplicationsActionsToItsViews) {
  // A view that draws nothing of use and copies the actions out of its environment. body is const,
  // so the result leaves through a pointer, whose target must outlive the window.
  struct Probe {
    app::SpaceMenuActions* out;
    ui::View body(ui::Ctx& ctx) const {
      *out = ctx.environment<app::SidebarActionsKey>().spaceMenu;
      return ui::Spacer();
    }
  };
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context{system, loop, text};
  // Must exist before the window is made: without a controller for this context, making a window
  // ends the process, as the death test below shows.
  actionsupport::RecordingController controller{context};
  app::SpaceMenuActions seen;
  app::WindowHost window(context, {.frame = base::Rect(0, 0, 40, 30)}, Probe{&seen});
  // The probe's body has to have run before seen is read.
  loop.runPending();
  Fixture f;
  app::SpaceMenu menu = f.spaceMenu(0);
  // Replaces the fixture's recording actions with those the window handed out, so the choice
  // reaches the controller and not f.asked.
  menu.actions = seen;
  choose(menu.menu(), {"Manage Spaces…"});
  // The recorded call ends with the title of the current Space of the state passed in, here Home.
  EXPECT_EQ(controller.calls, std::vector<std::string>{"manageSpaces Home"});
}

// A window made before the controller filled in what its views ask for
// stops at once instead of showing buttons that do nothing.
TEST(SpaceMenuWiringDeathTest, AWindowWithoutTheApplicationsActionsIsNotMade) {
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context{system, loop, text};
  // The statement runs in a child process, which must die with "actions" in its error output. The
  // content is a plain spacer that asks for no actions, so it is the window that stops, not a
  // view.
  EXPECT_DEATH(app::WindowHost(context, {.frame = base::Rect(0, 0, 40, 30)}, ui::Spacer()), "actions");
}

}  // namespace

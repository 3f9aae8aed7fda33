/*
 * Exercises how a sidebar's profiles are listed, named, switched, and tied to Chrome folders and
 * extension identities. Most tests build an ArcLayout, hand it to the fixture's use(), call one
 * SidebarState method and compare the result as short strings such as "Work Office chrome".
 * SidebarState works on a shared SidebarData; the fixture counts the change callbacks of both, so
 * a test can tell a stored edit from a mere change of view. The counters restart with each use(),
 * and tests whose setup itself edits the data zero them again before the step they measure.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Base/Clock.hpp"
#include "Base/Ids.hpp"
#include "Base/Log.hpp"
#include "ModelSupport.hpp"
#include "SidebarCore/SidebarState.hpp"

using namespace sidebar;
using namespace sidebar::testing;

namespace {

using Ids = std::vector<std::string>;
using Picks = std::vector<std::pair<std::string, std::string>>;

// The browser text is fixed to "chrome", so Safari records are spelled out where they are needed.
// Identity and folder stay absent unless given, which is how an unbound profile looks.
Profile chrome(std::string key, std::string name, std::optional<std::string> identity = std::nullopt,
               std::optional<std::string> folder = std::nullopt) {
  return Profile{.key = std::move(key), .name = std::move(name), .browser = "chrome",
                 .extensionID = std::move(identity), .chromeFolder = std::move(folder)};
}

// "key name browser [identity] [folder]" per profile, for readable comparisons.
Ids describe(const std::vector<Profile>& profiles) {
  // Absent identity or folder adds nothing to the line, so an expected string without "id=" also
  // asserts that the profile is unbound. The order of the input is kept, which lets list tests
  // check order and content in one comparison.
  Ids out;
  for (const Profile& p : profiles) {
    std::string line = p.key + " " + p.name + " " + p.browser;
    if (p.extensionID) line += " id=" + *p.extensionID;
    if (p.chromeFolder) line += " folder=" + *p.chromeFolder;
    out.push_back(line);
  }
  return out;
}

// The naming where Chromium is the one browser installed.
SidebarData::ProfileNaming onlyChromium() {
  // The browser is what generated names start with. The family adds further names that count as
  // generated, so a profile called "Google Chrome Beta" may still be renamed even though Chromium
  // is the one installed.
  return {.browser = "Chromium", .family = {"Google Chrome", "Google Chrome Beta", "Google Chrome Dev", "Chromium"}};
}

// Each test begins with the fresh layout and may replace it through use(). The callbacks capture
// this fixture and write to its counters.
class ProfilesTest : public ::testing::Test {
 protected:
  ProfilesTest() { freshSidebar(); }

  // The layout a new sidebar starts with: one empty "Home" of "Default".
  void freshSidebar() {
    // No profile is passed, and the tests rely on such a Space belonging to "Default". No record
    // is stored either, so the listed "Default" profile is derived from the Space alone.
    Space home = space("home");
    home.title = "Home";
    use(ArcLayout{.spaces = {home}});
  }

  // Replaces both objects, so nothing a former state remembered carries over. The naming is set
  // and the counters are zeroed before the callbacks are attached, so building the setup counts as
  // no write. The closed list is not emptied here.
  void use(ArcLayout layout, int current = 0) {
    data = std::make_shared<SidebarData>(std::move(layout));
    data->setProfileNaming(onlyChromium());
    state = std::make_unique<SidebarState>(data, current);
    writes = 0;
    changes = 0;
    data->onChange = [this] { ++writes; };
    state->onChange = [this] { ++changes; };
    state->onCloseLive = [this](const std::string& id) { closed.push_back(id); };
  }

  // Gives "id:profile" in layout order, so a re-keyed Space such as "home:Profile 1" shows that
  // the Space itself was kept and just its profile changed.
  Ids spaceProfiles() const {
    Ids out;
    for (const Space& s : state->layout().spaces) out.push_back(s.id + ":" + s.profile);
    return out;
  }
  Ids listed() const { return describe(state->profiles()); }
  // A set folds duplicates together, so comparing its size with that of the profile list reveals
  // two profiles sharing a key.
  std::set<std::string> keys() const {
    std::set<std::string> out;
    for (const Profile& p : state->profiles()) out.insert(p.key);
    return out;
  }

  // Held by the fixture as well as by the state, so a test can edit the layout or the live tabs
  // from outside while the state is in use.
  std::shared_ptr<SidebarData> data;
  std::unique_ptr<SidebarState> state;
  // Counts the callbacks of the data, which tests take as writes of the layout; the next counter
  // does the same for the state's own callback.
  int writes = 0;
  int changes = 0;
  // Ids in the order the state asked for them to be closed, so tests can check the sequence and
  // not just the set.
  Ids closed;
};

// --- The list ---

TEST(ProfileBrowserTest, OnlyTheTwoStoredSpellingsNameABrowserAndTheStoredTextIsKeptAsItIs) {
  // Matching is exact: "Chrome" with a capital and the empty text give no kind. Such a record must
  // still be written back with its text unchanged, or saving would lose a value that was merely
  // not understood.
  const std::vector<std::pair<std::string, std::optional<BrowserKind>>> cases = {
      {"chrome", BrowserKind::chrome}, {"safari", BrowserKind::safari}, {"", std::nullopt},
      {"Chrome", std::nullopt},        {"firefox", std::nullopt},
  };
  for (const auto& [stored, kind] : cases) {
    const Profile profile{.key = "P", .name = "P", .browser = stored};
    EXPECT_EQ(profile.browserKind(), kind) << stored;
    if (kind) {
      EXPECT_EQ(browserKindName(*kind), stored);
    }
    EXPECT_EQ(writeJson(profile)["browser"], stored) << "written back as read";
  }
}

// Keys come from the Spaces first, without repeats, then from stored records whose key no Space
// uses. "Safari" is put last, even behind stored keys and even when its record says "chrome".
TEST_F(ProfilesTest, TheListTakesSpaceKeysThenStoredOnesWithSafariLast) {
  struct Case {
    std::string name;
    Ids spaceProfiles;
    std::optional<std::vector<Profile>> stored;
    Ids expected;
  };
  // In the first case the keys reduce to Default, Work and Safari. Neither Chrome profile has a
  // record, so their names are numbered by position: "Chromium", then "Chromium 2"; Safari takes
  // no number. An absent stored list and an empty one give the same result.
  const Case cases[] = {
      {"defaults by position",
       {"Default", "Safari", "Work", "Default"},
       std::nullopt,
       {"Default Chromium chrome", "Work Chromium 2 chrome", "Safari Safari safari"}},
      {"only Safari", {"Safari", "Safari"}, std::nullopt, {"Safari Safari safari"}},
      {"one other key", {"Personal"}, std::nullopt, {"Personal Chromium chrome"}},
      {"a stored record wins in full",
       {"Safari", "Default"},
       std::vector<Profile>{Profile{.key = "Safari", .name = "Mine", .browser = "chrome"}},
       {"Default Chromium chrome", "Safari Mine chrome"}},
      {"stored keys without Spaces follow the Spaces' keys",
       {"Safari", "A"},
       std::vector<Profile>{chrome("Z", "Zed", "z1", "Profile 3"), chrome("A", "Alpha")},
       {"A Alpha chrome", "Z Zed chrome id=z1 folder=Profile 3", "Safari Safari safari"}},
      {"nothing at all", {}, std::nullopt, {}},
      {"an empty stored list", {}, std::vector<Profile>{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcLayout layout{.profiles = c.stored};
    // Spaces are called s0, s1 and so on, so two of them can share a profile without sharing an
    // id.
    for (std::size_t i = 0; i < c.spaceProfiles.size(); ++i) {
      layout.spaces.push_back(space("s" + std::to_string(i), {}, {}, c.spaceProfiles[i]));
    }
    use(layout);
    EXPECT_EQ(listed(), c.expected);
  }
}

TEST_F(ProfilesTest, RenamingAProfileWithoutARecordStoresItsListedRecordWithTheNewName) {
  use(ArcLayout{.spaces = {space("a"), space("b", {}, {}, "Work")}});
  // The blanks and the newline around the name are trimmed. Just the renamed profile gets a
  // record; "Default" goes on being derived from its Space, so the stored list holds one entry.
  state->renameProfile("Work", "  Office\n");
  EXPECT_EQ(describe(state->layout().profiles.value()), Ids{"Work Office chrome"});
  EXPECT_EQ(writes, 1);

  state->renameProfile("Work", "Office");  // unchanged, still written
  EXPECT_EQ(writes, 2);
}

TEST_F(ProfilesTest, RenamingToBlanksOrAnUnknownKeyChangesNothing) {
  for (auto [key, name] : {std::pair{"Default", " \t\n"}, {"Default", ""}, {"Nobody", "Name"}}) {
    state->renameProfile(key, name);
  }
  // The stored list must stay absent rather than become an empty one, which shows that a refused
  // rename does not create it on the way.
  EXPECT_EQ(state->layout().profiles, std::nullopt);
  EXPECT_EQ(writes, 0);
}

TEST_F(ProfilesTest, SetChromeFolderSetsAndClearsTheFolder) {
  state->setChromeFolder("Default", "Profile 1");
  EXPECT_EQ(listed(), Ids{"Default Chromium chrome folder=Profile 1"});
  state->setChromeFolder("Default", std::nullopt);
  EXPECT_EQ(listed(), Ids{"Default Chromium chrome"});
  state->setChromeFolder("Nobody", "Profile 2");
  // Setting and clearing are one write each; the unknown key adds none and makes no record for
  // "Nobody".
  EXPECT_EQ(writes, 2);
}

// --- Switching ---

class ShowProfileTest : public ProfilesTest {
 protected:
  // 0 Default, 1 Work, 2 Default, 3 Work; "Lonely" is stored without Spaces.
  ShowProfileTest() {
    ArcLayout layout{.spaces = {space("D0", {}, {tab("d0")}), space("W1", {}, {}, "Work"), space("D2"),
                                space("W3", {}, {tab("w3")}, "Work")},
                     .profiles = std::vector<Profile>{chrome("Lonely", "Lonely")}};
    // The window starts on index 2, the second Space of Default, so that staying put or returning
    // to it can be told apart from jumping to the profile's first Space at index 0.
    use(layout, 2);
    state->setSelectedTab("d0");
    // Zeroed after the selection is made, so tests count just the changes they cause themselves.
    changes = 0;
  }
};

// Asking for the profile already shown must not jump to its first Space: the index stays 2 rather
// than becoming 0, the selected tab survives and no change is reported.
TEST_F(ShowProfileTest, TheCurrentProfileLeavesEverythingAlone) {
  state->showProfile("Default");
  EXPECT_EQ(state->spaceIndex(), 2);
  EXPECT_EQ(state->selectedTab(), "d0");
  EXPECT_EQ(changes, 0);
}

// The state remembers the last Space per profile. Work has none remembered at first, so index 1 is
// shown; after selecting 3 and visiting Default, which returns to 2 and not 0, Work comes back at
// 3. None of this is stored in the layout, hence no writes.
TEST_F(ShowProfileTest, AnotherProfileShowsItsFirstSpaceAndSwitchingBackReturnsToTheLastOne) {
  state->showProfile("Work");
  EXPECT_EQ(state->spaceIndex(), 1);
  EXPECT_EQ(state->selectedTab(), std::nullopt);

  state->selectSpaceAt(3);
  state->showProfile("Default");
  EXPECT_EQ(state->spaceIndex(), 2);
  state->showProfile("Work");
  EXPECT_EQ(state->spaceIndex(), 3);
  EXPECT_EQ(writes, 0);
}

TEST_F(ShowProfileTest, ARememberedSpaceThatChangedProfileGivesWayToTheFirstSpace) {
  state->showProfile("Work");
  // Leaving Default made the state remember index 2. Once that Space belongs to Work, following
  // the memory would show the wrong profile, so the first Space still in Default, index 0, is
  // taken.
  data->editLayout([](ArcLayout& layout) { layout.spaces[2].profile = "Work"; });
  state->showProfile("Default");
  EXPECT_EQ(state->spaceIndex(), 0);
}

TEST_F(ShowProfileTest, AProfileWithoutSpacesGetsOneHomeSpaceOnlyOnce) {
  // Fixes the generated Space id, so the whole Space can be compared as JSON; counting starts at
  // 7, which gives the id ending in 7.
  base::ScopedIdGenerator ids(base::countingIds(7));
  state->showProfile("Lonely");
  ASSERT_EQ(state->layout().spaces.size(), 5u);
  // The new Space is appended behind the four existing ones, leaving their indexes as they were.
  // Comparing the full JSON also checks that it has no tabs or other contents.
  EXPECT_EQ(compactJson(state->layout().spaces[4]),
            compactJson(Space{.id = "00000000-0000-4000-8000-000000000007", .title = "Home", .profile = "Lonely"}));
  EXPECT_EQ(state->spaceIndex(), 4);
  EXPECT_EQ(writes, 1);

  // On the second visit the profile has its Home at index 4, so it is shown again and no sixth
  // Space appears.
  state->showProfile("Default");
  state->showProfile("Lonely");
  EXPECT_EQ(state->layout().spaces.size(), 5u);
  EXPECT_EQ(state->spaceIndex(), 4);
}

TEST_F(ShowProfileTest, AWindowWithoutACurrentSpaceCountsAsDefault) {
  // With index -1 there is no Space to read a profile from. The window then counts as showing
  // Default, so asking for Default does nothing, not even moving to its first Space.
  state->setSpaceIndex(-1);
  state->showProfile("Default");
  EXPECT_EQ(state->spaceIndex(), -1);
  state->showProfile("Work");
  EXPECT_EQ(state->spaceIndex(), 1);
  // There was no current Space to remember, so leaving must not store an entry for Default that
  // later leads nowhere.
  EXPECT_EQ(state->lastSpace().count("Default"), 0u);
}

// --- Moving a Space to another profile ---

TEST_F(ProfilesTest, MovingASpaceClosesItsLiveTabsKeepsThemAndMakesItCurrent) {
  use(ArcLayout{.spaces = {space("A", {}, {tab("other")}),
                           space("B", {folder("F", {tab("pf")}), tab("p")}, {split("S", {tab("s1"), tab("s2")})})}});
  // Two live tabs lie in the Space to be moved, one inside a pinned folder and one inside a split;
  // "other" is in the Space that stays. "p" and "s1" are not live and so must not be closed.
  data->setLive({"s2", "pf", "other"});
  data->setLiveInfo({{"pf", LiveInfo{.url = "https://pf.example/"}}, {"other", LiveInfo{}}});
  // Copies taken before the move, since the layout they come from is about to be edited.
  const NodeList pinned = state->layout().spaces[1].pinned;
  const NodeList today = state->layout().spaces[1].today;
  changes = 0;

  state->setSpaceProfile(1, "Work");

  // Pinned nodes are walked before today's, folders and splits included, hence "pf" before "s2".
  // Only the live state of these tabs goes; the nodes stay in the Space, as the comparisons with
  // the copies below show.
  EXPECT_EQ(closed, (Ids{"pf", "s2"}));
  EXPECT_EQ(state->live(), (std::set<std::string>{"other"}));
  EXPECT_EQ(state->liveInfo().size(), 1u);
  EXPECT_EQ(spaceProfiles(), (Ids{"A:Default", "B:Work"}));
  EXPECT_EQ(state->layout().spaces[1].pinned, pinned);
  EXPECT_EQ(state->layout().spaces[1].today, today);
  // The window was on Space 0 and follows the moved Space.
  EXPECT_EQ(state->spaceIndex(), 1);
  EXPECT_EQ(writes, 1);
  // However many parts the move touches, it is reported once by the data and once by the state.
  EXPECT_EQ(changes, 1);
}

TEST_F(ProfilesTest, MovingASpaceToItsOwnProfileOrAnUnknownIndexChangesNothing) {
  data->setLive({"t"});
  data->editLayout([](ArcLayout& layout) { layout.spaces[0].today = {tab("t")}; });
  // The edit above goes through the data and its callback, so the counters are cleared before the
  // calls under test.
  writes = changes = 0;
  state->setSpaceProfile(0, "Default");
  // There is one Space, so 1 is just past the end and -1 before the start; both must be ignored.
  // The live tab "t" would show up in the closed list if a refused move closed tabs first.
  state->setSpaceProfile(1, "Work");
  state->setSpaceProfile(-1, "Work");
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(spaceProfiles(), Ids{"home:Default"});
  EXPECT_EQ(writes + changes, 0);
}

// --- Connecting extension instances ---

TEST_F(ProfilesTest, TheFirstIdentityOnAFreshSidebarBindsDefault) {
  for (std::optional<std::string> folder : {std::optional<std::string>{}, std::optional<std::string>{"Default"}}) {
    SCOPED_TRACE(folder.value_or("no folder"));
    // Each round needs an unbound Default again, because the round before has bound it to "id-1".
    freshSidebar();
    EXPECT_EQ(state->chromeConnected("id-1", folder, "Person 1"), "Default");
    // Binding uses the existing empty Home: neither a Space nor a second profile is added.
    EXPECT_EQ(state->layout().spaces.size(), 1u);
    EXPECT_EQ(state->profiles().size(), 1u);
    EXPECT_EQ(state->profiles()[0].extensionID, "id-1");
  }
}

TEST_F(ProfilesTest, AnIdentityFromAnotherFolderOnAFreshSidebarMakesItsOwnProfile) {
  base::ScopedIdGenerator ids(base::countingIds(1));
  // The folder is not "Default", so the placeholder is left unbound and a profile keyed by the
  // folder is made with its own Home. The window stays on Space 0.
  EXPECT_EQ(state->chromeConnected("id-1", "Profile 1", "Work"), "Profile 1");
  EXPECT_EQ(listed(), (Ids{"Default Chromium chrome", "Profile 1 Work chrome id=id-1 folder=Profile 1"}));
  EXPECT_EQ(spaceProfiles(), (Ids{"home:Default", "00000000-0000-4000-8000-000000000001:Profile 1"}));
  EXPECT_EQ(state->layout().spaces[1].title, "Home");
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(state->spaceIndex(), 0);
}

TEST(ProfilesPace, NewIdentitiesMakeAtMost64ProfilesAnHourAndKnownOnesAreAlwaysServed) {
  // The limit is measured on this clock, so the test passes an hour without waiting.
  auto clock = std::make_shared<base::ManualClock>();
  Space home = space("home");
  auto data = std::make_shared<SidebarData>(ArcLayout{.spaces = {home}}, clock);
  SidebarState state(data, 0);
  std::vector<std::string> lines;
  base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });

  ASSERT_EQ(state.chromeConnected("first"), "Default") << "binding a placeholder makes nothing";
  // One profile every 30 seconds: with a limit of 64 they are made at 0, 30, up to 1890, and the
  // clock stands at 1920 after the loop. Binding "first" before it did not use up a place.
  for (std::size_t i = 0; i < SidebarState::maxNewProfilesPerHour; ++i) {
    // Half without a folder, half with one: both ways make profiles.
    auto key = i % 2 ? state.chromeConnected("id-" + std::to_string(i))
                     : state.chromeConnected("id-" + std::to_string(i), "Profile " + std::to_string(i), std::nullopt);
    ASSERT_TRUE(key) << i;
    clock->advance(30);
  }
  const std::size_t spaces = state.layout().spaces.size();
  const std::size_t profiles = state.profiles().size();
  EXPECT_EQ(state.chromeConnected("one-more"), std::nullopt);
  EXPECT_EQ(state.chromeConnected("and-more", "Profile 99", "Name"), std::nullopt);
  EXPECT_EQ(state.layout().spaces.size(), spaces);
  EXPECT_EQ(state.profiles().size(), profiles);
  EXPECT_EQ(lines.size(), 1u) << "one line however many are turned away";

  // The limit is still reached here, so these calls succeed because the identity is looked up
  // before the limit matters. Odd numbers were made without a folder and carry a "chrome-" key;
  // even ones carry their folder's.
  EXPECT_EQ(state.chromeConnected("id-3"), "chrome-id-3") << "a known identity is no new profile";
  EXPECT_EQ(state.chromeConnected("id-0", "Profile 0", std::nullopt), "Profile 0");

  // With 64 this adds 1710 seconds, giving 3630. The profiles made at 0 and 30 are then 3630 and
  // 3600 seconds old and free two places; the one made at 60 is 3570 old and still counts, so the
  // third request is refused and logged anew.
  clock->advance(3600 - SidebarState::maxNewProfilesPerHour * 30 + 30);  // the first two made are an hour old
  EXPECT_EQ(state.chromeConnected("one-more"), "chrome-one-more");
  EXPECT_EQ(state.chromeConnected("and-more"), "chrome-and-more");
  EXPECT_EQ(state.chromeConnected("too-many"), std::nullopt);
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(ProfilesTest, ANewProfileWithoutChromesNameIsNamedAfterItsFolder) {
  EXPECT_EQ(state->chromeConnected("id-1", "Profile 4", std::nullopt), "Profile 4");
  EXPECT_EQ(state->profiles().back().name, "Profile 4");
}

TEST_F(ProfilesTest, ASecondIdentityWithoutAFolderMakesAChromeProfileOfItsOwn) {
  ASSERT_EQ(state->chromeConnected("first"), "Default");
  writes = 0;
  // Default is already bound and no folder helps to find another match, so the key is built from
  // "chrome-" and the identity. The generated name becomes "Chromium 2" because "Chromium" is
  // taken.
  EXPECT_EQ(state->chromeConnected("second"), "chrome-second");
  EXPECT_EQ(listed(), (Ids{"Default Chromium chrome id=first", "chrome-second Chromium 2 chrome id=second"}));
  ASSERT_EQ(state->layout().spaces.size(), 2u);
  EXPECT_EQ(state->layout().spaces[1].profile, "chrome-second");
  EXPECT_EQ(state->layout().spaces[1].title, "Home");
  EXPECT_EQ(writes, 2);

  // Known identities come back to their profiles; only the folder, new to a
  // bound profile, is written.
  writes = 0;
  EXPECT_EQ(state->chromeConnected("second"), "chrome-second");
  EXPECT_EQ(state->chromeConnected("first", "Profile 9", std::nullopt), "Default");
  EXPECT_EQ(listed().front(), "Default Chromium chrome id=first folder=Profile 9");
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(state->layout().spaces.size(), 2u);
}

TEST_F(ProfilesTest, AnIdentityWithAFolderFindsTheChromeProfileOfThatFolder) {
  struct Case {
    std::string name;
    std::vector<Profile> stored;
    std::vector<std::string> spaceProfiles;
    std::string expected;
  };
  // A folder matches a Chrome profile that records it, or one keyed by it that records no folder.
  // A match wins even over an older identity, which is replaced. In the last two cases the key
  // "Profile 2" is taken by a profile that does not match, so the key falls back to "chrome-new".
  const Case cases[] = {
      {"keyed by the folder, no folder recorded", {chrome("Profile 2", "Chrome 2")}, {"Default"}, "Profile 2"},
      {"recorded with the folder", {chrome("Work", "Work", std::nullopt, "Profile 2")}, {"Default"}, "Work"},
      {"recorded with the folder and bound to another identity",
       {chrome("Work", "Work", "old", "Profile 2")}, {"Default"}, "Work"},
      {"a Safari profile keyed like the folder",
       {Profile{.key = "Profile 2", .name = "S", .browser = "safari"}}, {"Safari"}, "chrome-new"},
      {"a Chrome profile with the folder's key recorded with another folder",
       {chrome("Profile 2", "Chrome 2", std::nullopt, "Profile 7")}, {"Safari"}, "chrome-new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcLayout layout{.profiles = c.stored};
    for (const std::string& key : c.spaceProfiles) layout.spaces.push_back(space("s-" + key, {}, {}, key));
    // Without the tab an empty Home of Default would be a candidate for binding, and the folder
    // rules would not be tested alone.
    layout.spaces.front().pinned = {tab("t")};  // "Default" is in use
    use(layout);
    EXPECT_EQ(state->chromeConnected("new", "Profile 2", "Chrome's name"), c.expected);
    const std::vector<Profile> profiles = state->profiles();
    const Profile& bound = *std::ranges::find(profiles, c.expected, &Profile::key);
    EXPECT_EQ(bound.extensionID, "new");
    EXPECT_EQ(bound.chromeFolder, "Profile 2");
    // Equal sizes mean that no two profiles ended up with the same key.
    EXPECT_EQ(keys().size(), profiles.size());
  }
}

TEST_F(ProfilesTest, ABoundIdentityKeepsItsProfileAndItsRecordedFolder) {
  use(ArcLayout{.spaces = {space("a", {}, {}, "Work")},
                .profiles = std::vector<Profile>{chrome("Work", "Work", "id-1", "Profile 1"),
                                                 chrome("Profile 2", "Chrome 2")}});
  // The identity decides before the folder does: "Profile 2" belongs to another profile, yet
  // "id-1" stays with Work. A folder already recorded is not overwritten on connecting, so nothing
  // is written.
  EXPECT_EQ(state->chromeConnected("id-1", "Profile 2", "Other"), "Work");
  EXPECT_EQ(listed(), (Ids{"Work Work chrome id=id-1 folder=Profile 1", "Profile 2 Chrome 2 chrome"}));
  EXPECT_EQ(writes, 0);
}

TEST_F(ProfilesTest, AGeneratedKeyThatIsTakenGetsASuffixSoNoTwoProfilesShareAKey) {
  // "chrome-x" was linked to another identity; "x" has no profile now and
  // every Chrome profile is bound.
  use(ArcLayout{.spaces = {space("a", {}, {}, "chrome-x")},
                .profiles = std::vector<Profile>{chrome("chrome-x", "Chrome", "y")}});
  // The suffix starts at 2. The second call finds "x" bound and returns the same key instead of
  // moving on to a third.
  EXPECT_EQ(state->chromeConnected("x"), "chrome-x-2");
  EXPECT_EQ(state->chromeConnected("x"), "chrome-x-2");
  EXPECT_EQ(state->layout().spaces.size(), 2u);
  EXPECT_EQ(keys(), (std::set<std::string>{"chrome-x", "chrome-x-2"}));

  // The same with a folder whose name is a key already.
  use(ArcLayout{.spaces = {space("a", {}, {}, "Profile 1"), space("b", {}, {}, "chrome-x")},
                .profiles = std::vector<Profile>{chrome("Profile 1", "P", "p", "Profile 9"),
                                                 chrome("chrome-x", "Chrome", "y")}});
  // "Profile 1" is a key but records "Profile 9", so it neither matches the folder nor can be
  // reused as a key. "chrome-x" is taken too, which leaves "chrome-x-2".
  EXPECT_EQ(state->chromeConnected("x", "Profile 1", "Name"), "chrome-x-2");
  EXPECT_EQ(state->profiles().size(), 3u);
}

// An identity belongs to one profile at a time. Linking "new" to B hands whatever B held to A, the
// former holder: "b-old" in the first case, nothing in the second, which leaves A unbound.
TEST_F(ProfilesTest, LinkChromeMovesAnIdentityByExchange) {
  struct Case {
    std::optional<std::string> targetHeld;
    Ids expected;
  };
  const Case cases[] = {
      {"b-old", {"A Chrome chrome id=b-old", "B Chrome 2 chrome id=new"}},
      {std::nullopt, {"A Chrome chrome", "B Chrome 2 chrome id=new"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetHeld.value_or("none"));
    use(ArcLayout{.spaces = {space("a", {}, {}, "A"), space("b", {}, {}, "B")},
                  .profiles = std::vector<Profile>{chrome("A", "Chrome", "new"), chrome("B", "Chrome 2", c.targetHeld)}});
    state->linkChrome("B", "new");
    EXPECT_EQ(listed(), c.expected);
  }
}

TEST_F(ProfilesTest, LinkChromeToAnUnknownKeyLeavesTheHolderBound) {
  state->chromeConnected("id-1");
  writes = 0;
  // The target must be checked before the identity is taken from its holder, or a wrong key would
  // leave "id-1" bound nowhere.
  state->linkChrome("Nobody", "id-1");
  EXPECT_EQ(state->profiles()[0].extensionID, "id-1");
  EXPECT_EQ(writes, 0);
}

TEST_F(ProfilesTest, NameLikeChromeRenamesOnlyGeneratedNames) {
  struct Case {
    std::string current;
    std::optional<std::string> offered;
    std::string expected;
  };
  // A generated name is a browser name alone or followed by one space and a number. Case, a second
  // space, a trailing space or letters after the number make it a user's name, which is kept. An
  // absent or empty offer changes nothing.
  const Case cases[] = {
      {"Chrome", "Person 1", "Person 1"},
      {"Chrome 2", "Person 1", "Person 1"},
      {"Chrome 12", "Work", "Work"},
      {"Chrome Work", "Person 1", "Chrome Work"},
      {"chrome", "Person 1", "chrome"},
      {"Chrome 2a", "Person 1", "Chrome 2a"},
      {"Chrome  2", "Person 1", "Chrome  2"},
      {"Chrome ", "Person 1", "Chrome "},
      {"Chromebook", "Person 1", "Chromebook"},
      {"Chrome", std::nullopt, "Chrome"},
      {"Chrome", "", "Chrome"},
      // Named after a browser here: the one installed, any of the family,
      // or none in particular.
      {"Chromium", "Person 1", "Person 1"},
      {"Chromium 3", "Person 1", "Person 1"},
      {"Google Chrome Beta", "Work", "Work"},
      {"Browser 2", "Work", "Work"},
      {"Chromium Work", "Person 1", "Chromium Work"},
      {"Brave", "Person 1", "Brave"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current + " / " + c.offered.value_or("none"));
    use(ArcLayout{.spaces = {space("a")}, .profiles = std::vector<Profile>{chrome("Default", c.current)}});
    state->nameLikeChrome("Default", c.offered);
    EXPECT_EQ(state->profiles()[0].name, c.expected);
    // A name that stays as it was must not cause a write.
    EXPECT_EQ(writes, c.expected == c.current ? 0 : 1);
  }
}

TEST_F(ProfilesTest, AProfileWithoutARecordIsNamedAfterTheBrowserInstalled) {
  struct Case {
    SidebarData::ProfileNaming naming;
    Ids expected;
  } cases[] = {
      {onlyChromium(), {"Default Chromium chrome", "Work Chromium 2 chrome"}},
      {{.browser = "Google Chrome"}, {"Default Google Chrome chrome", "Work Google Chrome 2 chrome"}},
      {{}, {"Default Browser chrome", "Work Browser 2 chrome"}},  // several browsers, or none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.naming.browser);
    use(ArcLayout{.spaces = {space("a"), space("b", {}, {}, "Work")}});
    // Replaces the naming that use() has just set. The names are derived when the list is read, so
    // profiles without a record follow the new naming; with no browser given they are called
    // "Browser".
    data->setProfileNaming(c.naming);
    EXPECT_EQ(listed(), c.expected);
  }
}

TEST_F(ProfilesTest, ABrowserInAFolderNoBrowserOfOursKnowsIsNamedByItsHello) {
  // The placeholder of a fresh sidebar, named after the browser installed,
  // takes the name of the browser that connected.
  EXPECT_EQ(state->chromeConnected("first", std::nullopt, std::nullopt, "Google Chrome Dev"), "Default");
  EXPECT_EQ(listed(), Ids{"Default Google Chrome Dev chrome id=first"});

  // Further ones get profiles of their own, numbered after the name they
  // share; without a hello's name, after the browser installed.
  EXPECT_EQ(state->chromeConnected("second", std::nullopt, std::nullopt, "Google Chrome Dev"), "chrome-second");
  EXPECT_EQ(state->chromeConnected("third", std::nullopt, std::nullopt, "Chromium"), "chrome-third");
  EXPECT_EQ(state->chromeConnected("fourth", std::nullopt, std::nullopt, std::nullopt), "chrome-fourth");
  // Numbers run per browser name, not over all profiles: the third profile is plain "Chromium"
  // because nobody else has that name, and the fourth, which brought no name, becomes "Chromium
  // 2".
  EXPECT_EQ(listed(), (Ids{"Default Google Chrome Dev chrome id=first",
                           "chrome-second Google Chrome Dev 2 chrome id=second", "chrome-third Chromium chrome id=third",
                           "chrome-fourth Chromium 2 chrome id=fourth"}));

  // A name the user gave stays when the identity connects again.
  state->renameProfile("chrome-second", "Testing");
  EXPECT_EQ(state->chromeConnected("second", std::nullopt, std::nullopt, "Chromium"), "chrome-second");
  EXPECT_EQ(state->profiles()[1].name, "Testing");

  // A placeholder the user named keeps its name when it is bound.
  use(ArcLayout{.spaces = {space("home")}, .profiles = std::vector<Profile>{chrome("Default", "Mine")}});
  EXPECT_EQ(state->chromeConnected("first", std::nullopt, std::nullopt, "Chromium"), "Default");
  EXPECT_EQ(listed(), Ids{"Default Mine chrome id=first"});
}

TEST_F(ProfilesTest, ChromesNameReachesAProfileOnlyWhileItsNameIsGenerated) {
  EXPECT_EQ(state->chromeConnected("id-1", "Default", "Person 1"), "Default");
  EXPECT_EQ(state->profiles()[0].name, "Person 1");
  // "Person 1" replaced the generated "Chromium". "Mine" does not have the form of a generated
  // name, so the name Chrome sends on the next connection is ignored.
  state->renameProfile("Default", "Mine");
  state->chromeConnected("id-1", "Default", "Person 2");
  EXPECT_EQ(state->profiles()[0].name, "Mine");
}

// --- Chrome's profile list ---

TEST_F(ProfilesTest, SetUpOnAFreshSidebarMovesTheEmptyHomeToTheFirstPick) {
  state->setUpChromeProfiles(Picks{{"Profile 1", "Work"}, {"Profile 2", "Play"}});
  EXPECT_EQ(listed(), (Ids{"Profile 1 Work chrome folder=Profile 1", "Profile 2 Play chrome folder=Profile 2"}));
  // The Space keeps its id and changes its profile, and with no Space or favorites left Default
  // drops out of the list. The second pick is listed without a Space of its own.
  EXPECT_EQ(spaceProfiles(), Ids{"home:Profile 1"});
  // Two new records, the re-keyed Space, the dropped "Default" record.
  EXPECT_EQ(writes, 4);
}

TEST_F(ProfilesTest, SetUpKeepsDefaultWhileItsHomeHoldsATab) {
  data->editLayout([](ArcLayout& layout) {
    // One tab is enough to make the Home count as used, so the Space stays with Default. The empty
    // favorites entry set next holds nothing worth keeping and is gone at the end.
    layout.spaces[0].today = {tab("t")};
    layout.favoritesByProfile["Default"] = {};
  });
  state->setUpChromeProfiles(Picks{{"Profile 1", "Work"}});
  EXPECT_EQ(spaceProfiles(), Ids{"home:Default"});
  EXPECT_EQ(listed(), (Ids{"Default Chromium chrome", "Profile 1 Work chrome folder=Profile 1"}));
  EXPECT_EQ(state->layout().favoritesByProfile.count("Default"), 0u);
}

TEST_F(ProfilesTest, SetUpKeepsDefaultsFavoritesWhenThereAreAny) {
  data->editLayout([](ArcLayout& layout) { layout.favoritesByProfile["Default"] = {tab("f")}; });
  state->setUpChromeProfiles(Picks{{"Profile 1", "Work"}});
  // The Home still moves to the first pick, but the favorites stay under "Default" and are not
  // handed to that profile.
  EXPECT_EQ(ids(state->layout().favoritesByProfile.at("Default")), Ids{"f"});
  EXPECT_EQ(spaceProfiles(), Ids{"home:Profile 1"});
}

TEST_F(ProfilesTest, SetUpWithChromesDefaultFolderTiesItToTheDefaultProfile) {
  // The folder "Default" meets the existing profile of that key, which takes the folder and the
  // name "Person 1" in place of its generated one. The Home therefore has no reason to move.
  state->setUpChromeProfiles(Picks{{"Default", "Person 1"}, {"Profile 1", "Work"}});
  EXPECT_EQ(listed(), (Ids{"Default Person 1 chrome folder=Default", "Profile 1 Work chrome folder=Profile 1"}));
  EXPECT_EQ(spaceProfiles(), Ids{"home:Default"});
}

TEST_F(ProfilesTest, SetUpLeavesABoundDefaultProfileInPlace) {
  // Once an identity is bound, Default is no longer a mere placeholder, so its Home stays even
  // though it is empty.
  state->chromeConnected("id-1");
  state->setUpChromeProfiles(Picks{{"Profile 1", "Work"}});
  EXPECT_EQ(spaceProfiles(), Ids{"home:Default"});
  EXPECT_EQ(listed(), (Ids{"Default Chromium chrome id=id-1", "Profile 1 Work chrome folder=Profile 1"}));
}

TEST_F(ProfilesTest, SetUpAgainUpdatesTheProfilesItMadeBefore) {
  state->setUpChromeProfiles(Picks{{"Profile 1", "Work"}});
  // "Chrome 3" has the form of a generated name, so the second set-up may replace it with
  // "Office". The profile is found by its folder and not made twice, and an empty list of picks
  // removes nothing.
  state->renameProfile("Profile 1", "Chrome 3");
  state->setUpChromeProfiles(Picks{{"Profile 1", "Office"}});
  EXPECT_EQ(listed(), Ids{"Profile 1 Office chrome folder=Profile 1"});
  state->setUpChromeProfiles({});
  EXPECT_EQ(listed(), Ids{"Profile 1 Office chrome folder=Profile 1"});
}

TEST_F(ProfilesTest, RecordChromeFoldersUpdatesBoundChromeProfilesOnly) {
  use(ArcLayout{.spaces = {space("a", {}, {}, "A"), space("s", {}, {}, "Safari")},
                .profiles = std::vector<Profile>{
                    chrome("A", "A", "a", "Profile 1"), chrome("B", "B", "b"), chrome("C", "C"),
                    chrome("D", "D", "d", "Profile 4"),
                    Profile{.key = "Safari", .name = "Safari", .browser = "safari", .extensionID = "s"}}});
  state->recordChromeFolders({});
  EXPECT_EQ(writes, 0);
  // A gets a new folder and B its first one, which makes the two writes. D already has the folder
  // given, C has no identity to look up, and the Safari record is passed over despite its matching
  // identity.
  state->recordChromeFolders({{"a", "Profile 5"}, {"b", "Profile 2"}, {"d", "Profile 4"}, {"s", "Profile 6"}});
  EXPECT_EQ(listed(), (Ids{"A A chrome id=a folder=Profile 5", "B B chrome id=b folder=Profile 2", "C C chrome",
                           "D D chrome id=d folder=Profile 4", "Safari Safari safari id=s"}));
  EXPECT_EQ(writes, 2);
}

TEST_F(ProfilesTest, ProfileKeyForAChromeFolderFallsBackToTheFolder) {
  use(ArcLayout{.spaces = {space("a", {}, {}, "Work")},
                .profiles = std::vector<Profile>{chrome("Work", "W", std::nullopt, "Profile 3"),
                                                 Profile{.key = "Safari", .name = "S", .browser = "safari",
                                                         .chromeFolder = "Profile 8"}}});
  EXPECT_EQ(state->profileKeyForChromeFolder("Profile 3"), "Work");
  // Only Chrome profiles are searched, so the Safari record with this folder does not count and
  // the folder itself is returned. "Work" below is likewise the folder handed back, since no
  // profile records a folder of that name.
  EXPECT_EQ(state->profileKeyForChromeFolder("Profile 8"), "Profile 8");
  EXPECT_EQ(state->profileKeyForChromeFolder("Work"), "Work");
}

// --- Which connection serves a tab ---

TEST_F(ProfilesTest, ExtensionIDOfATabIsThatOfItsSpacesProfile) {
  ArcLayout layout{.spaces = {space("w", {folder("f", {tab("deep")})}, {}, "Work"), space("p", {}, {tab("plain")}, "Play")},
                   .profiles = std::vector<Profile>{chrome("Work", "Work", "work-id")}};
  // "Play" has no stored record and hence no identity, so a result that wrongly comes from the
  // other profile shows as "work-id" or as nothing.
  layout.favoritesByProfile = {{"Work", {tab("fav")}}, {"Play", {tab("playfav")}}};
  use(layout);
  struct Case {
    std::string tab;
    int current;
    std::optional<std::string> expected;
  };
  // A tab in a Space uses that Space's profile whatever the window shows: "deep" gives "work-id"
  // from window 1, "plain" gives nothing from window 0. Favorites and unknown tabs use the profile
  // of the window's Space, so "playfav" in window 0 gives "work-id". Index 5 has no Space and thus
  // no identity.
  const Case cases[] = {
      {"deep", 1, "work-id"},       {"plain", 0, std::nullopt}, {"fav", 0, "work-id"},
      {"playfav", 0, "work-id"},    {"fav", 1, std::nullopt},   {"nothing", 0, "work-id"},
      {"nothing", 5, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab + " in window of Space " + std::to_string(c.current));
    state->setSpaceIndex(c.current);
    EXPECT_EQ(state->extensionIDOf(c.tab), c.expected);
  }
}

}  // namespace

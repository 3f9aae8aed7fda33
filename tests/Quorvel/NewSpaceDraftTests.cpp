/*
 * Tests the logic behind the form for a new Space without drawing it, by calling the static
 * functions of NewSpaceDraft on a small sidebar state. One part covers creation: how a name is
 * trimmed or refused, and how swatch, mode, icon and profile end up in the Space that is added.
 * The other covers the profile menu, whose entries, mark and label depend on the current Space and
 * on the key picked, if there is one.
 */
#include <gtest/gtest.h>

#include "Base/Ids.hpp"
#include "Quorvel/NewSpaceDraft.hpp"
#include "ViewSupport.hpp"

using app::NewSpaceDraft;
using sidebar::Profile;
using Choices = app::NewSpaceDraft::Choices;
using viewsupport::space;
using viewsupport::stateWith;

namespace {

// Two browsers, so that a test can tell a menu limited to one of them from a list of all profiles.
std::vector<Profile> chromeAndSafari() {
  return {
      Profile{.key = "Default", .name = "Personal", .browser = "chrome"},
      Profile{.key = "Work", .name = "Work", .browser = "chrome"},
      Profile{.key = "Safari", .name = "Safari", .browser = "safari"},
  };
}

}  // namespace

TEST(NewSpaceDraftCreate, TrimsTheNameAndMakesTheNewSpaceCurrent) {
  // Ids come from a counter while this object lives, so the Space made here gets the same id on
  // every run.
  base::ScopedIdGenerator ids(base::countingIds());
  auto state = stateWith({space("H", "Home")});
  ASSERT_TRUE(NewSpaceDraft::create(*state, Choices{.name = "  Side project \n"}));
  ASSERT_EQ(state->layout().spaces.size(), 2u);
  const sidebar::Space& made = state->layout().spaces[1];
  EXPECT_EQ(made.title, "Side project");
  EXPECT_EQ(made.profile, "Default");
  EXPECT_EQ(made.icon, std::nullopt);
  EXPECT_EQ(made.color, std::nullopt);
  // The new Space is added after "Home" at index 1 and becomes the current one.
  EXPECT_EQ(state->spaceIndex(), 1);
}

TEST(NewSpaceDraftCreate, ANameOfBlanksOrLineBreaksMakesNothing) {
  auto state = stateWith({space("H", "Home")});
  // create() trims line breaks as well as blanks and tabs, so a name made of these alone is
  // refused and the state stays as it was.
  for (const char* name : {"", "   ", "\t", "\n\n", " \r\n "}) {
    EXPECT_FALSE(NewSpaceDraft::create(*state, Choices{.name = name})) << '"' << name << '"';
  }
  EXPECT_EQ(state->layout().spaces.size(), 1u);
  // The button trims blanks and tabs only: line breaks pass its test.
  EXPECT_FALSE(NewSpaceDraft::canCreate("   \t"));
  // The button can thus be enabled for a name that create() refuses, so a caller has to look at
  // the result of create().
  EXPECT_TRUE(NewSpaceDraft::canCreate("\n\n"));
  EXPECT_TRUE(NewSpaceDraft::canCreate(" a "));
}

TEST(NewSpaceDraftCreate, TheSwatchAndModeGiveTheColourAndTheDarkFlag) {
  struct Case {
    app::Swatch::Value swatch;
    int mode;
    bool dark;
  };
  // In automatic mode the colour decides: black gives a dark Space, a near white a light one. A
  // mode picked by hand wins over the colour, as the last two cases show by pairing each colour
  // with the opposite mode.
  const Case cases[] = {
      {0x000000, app::Swatch::automatic, true}, {0xFFFEFF, app::Swatch::automatic, false},
      {0xFFFEFF, app::Swatch::dark, true},      {0x000000, app::Swatch::light, false},
  };
  for (const Case& c : cases) {
    auto state = stateWith({space("H", "Home")});
    ASSERT_TRUE(NewSpaceDraft::create(*state, Choices{.name = "Themed", .swatch = c.swatch, .mode = c.mode}));
    const sidebar::Space& made = state->layout().spaces.back();
    EXPECT_EQ(made.color, app::Swatch::color(c.swatch));
    EXPECT_EQ(made.dark, c.dark) << std::hex << c.swatch << " mode " << c.mode;
  }
}

TEST(NewSpaceDraftCreate, AProfileAndAnIconWithoutSwatchLeaveTheDefaultTheme) {
  auto state = stateWith({space("H", "Home")}, chromeAndSafari());
  ASSERT_TRUE(NewSpaceDraft::create(*state, Choices{.name = "Work things", .icon = "\U0001F4BC", .profile = "Work"}));
  const sidebar::Space& made = state->layout().spaces.back();
  EXPECT_EQ(made.profile, "Work");
  EXPECT_EQ(made.icon, "\U0001F4BC");
  // With no swatch there is no colour to judge by, so the dark flag stays off.
  EXPECT_EQ(made.color, std::nullopt);
  EXPECT_FALSE(made.dark);
  EXPECT_EQ(state->spaceIndex(), 1);
}

TEST(NewSpaceDraftProfiles, TheMenuListsTheCurrentBrowsersProfilesAndMarksTheChosenOne) {
  auto state = stateWith({space("H", "Home", "Default"), space("W", "Job", "Work")}, chromeAndSafari());
  using Item = NewSpaceDraft::ProfileItem;
  // With nothing picked, the profile of the current Space is marked. Safari is left out because
  // that Space belongs to a Chrome profile.
  EXPECT_EQ(NewSpaceDraft::profileItems(*state, std::nullopt),
            (std::vector<Item>{{"Default", "\u2713 Personal"}, {"Work", "Work"}}));
  EXPECT_EQ(NewSpaceDraft::profileLabel(*state, std::nullopt), "Personal");
  EXPECT_EQ(NewSpaceDraft::profileItems(*state, std::string("Work")),
            (std::vector<Item>{{"Default", "Personal"}, {"Work", "\u2713 Work"}}));
  EXPECT_EQ(NewSpaceDraft::profileLabel(*state, std::string("Work")), "Work");
  // A picked key no profile has: no mark, and the label falls back.
  EXPECT_EQ(NewSpaceDraft::profileItems(*state, std::string("Gone")),
            (std::vector<Item>{{"Default", "Personal"}, {"Work", "Work"}}));
  // The fallback is the word "Default" and not "Personal", the name of the profile with that key.
  EXPECT_EQ(NewSpaceDraft::profileLabel(*state, std::string("Gone")), "Default");

  // From a Safari Space the menu lists Safari's profiles.
  state->setSpaceIndex(1);  // the Space of "Work": the chosen key follows it
  EXPECT_EQ(NewSpaceDraft::profileItems(*state, std::nullopt),
            (std::vector<Item>{{"Default", "Personal"}, {"Work", "\u2713 Work"}}));
  auto safari = stateWith({space("S", "Reading", "Safari")}, chromeAndSafari());
  // The same profiles, seen from a Space of Safari, leave one entry.
  EXPECT_EQ(NewSpaceDraft::profileItems(*safari, std::nullopt), (std::vector<Item>{{"Safari", "\u2713 Safari"}}));
}

TEST(NewSpaceDraftProfiles, WithoutAMatchingProfileTheMenuHasNoProfilesAndTheLabelSaysDefault) {
  // Neither a Space nor a profile exists, so no browser can be worked out, yet chosenProfile()
  // still gives a key that a new Space can use.
  auto state = stateWith({}, std::vector<Profile>{});
  EXPECT_EQ(NewSpaceDraft::menuBrowser(*state), std::nullopt);
  EXPECT_TRUE(NewSpaceDraft::profileItems(*state, std::nullopt).empty());
  EXPECT_EQ(NewSpaceDraft::profileLabel(*state, std::nullopt), "Default");
  EXPECT_EQ(NewSpaceDraft::chosenProfile(*state, std::nullopt), "Default");
}

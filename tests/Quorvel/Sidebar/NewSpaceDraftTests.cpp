/*
 * Tests the form for a new Space from two sides: its static functions, called on a sidebar state
 * without drawing, and the form as a view in a test host. The view tests go through FormFixture,
 * which owns the state, the loop and the host and counts the form's callbacks. Its helpers follow
 * a click or key with a frame, so that the next lookup sees the redrawn tree. Popups are hosts of
 * their own with their own coordinates, and what was created is read back from the state's layout.
 */
#include <gtest/gtest.h>

#include "Base/Ids.hpp"
#include "Base/RunLoop.hpp"
#include "Quorvel/Sidebar/NewSpaceDraft.hpp"
#include "Quorvel/Sidebar/ThemePicker.hpp"
#include "Support/Frames.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/Handlers.hpp"
#include "UI/TestHost.hpp"
#include "UI/TextFieldNode.hpp"
#include "Quorvel/ViewSupport.hpp"

using app::NewSpaceDraft;
using sidebar::Profile;
using Choices = app::NewSpaceDraft::Choices;
using viewsupport::space;
using viewsupport::stateWith;

namespace {

// The first profile has a key unlike its name, so a test can tell whether the key was stored and
// the name shown. The third belongs to another browser and must stay out of the Chrome menus.
std::vector<Profile> chromeAndSafari() {
  return {
      Profile{.key = "Default", .name = "Personal", .browser = "chrome"},
      Profile{.key = "Work", .name = "Work", .browser = "chrome"},
      Profile{.key = "Safari", .name = "Safari", .browser = "safari"},
  };
}

}  // namespace

TEST(NewSpaceDraftCreate, TrimsTheNameAndMakesTheNewSpaceCurrent) {
  base::ScopedIdGenerator ids(base::countingIds());
  auto state = stateWith({space("H", "Home")});
  // Blanks and the line break go from both ends, while the blank between the words stays.
  ASSERT_TRUE(NewSpaceDraft::create(*state, Choices{.name = "  Side project \n"}));
  // Asserted, since the next line takes a reference to the second Space. That reference holds only
  // while the list of Spaces is not changed.
  ASSERT_EQ(state->layout().spaces.size(), 2u);
  const sidebar::Space& made = state->layout().spaces[1];
  EXPECT_EQ(made.title, "Side project");
  EXPECT_EQ(made.profile, "Default");
  EXPECT_EQ(made.icon, std::nullopt);
  EXPECT_EQ(made.color, std::nullopt);
  EXPECT_EQ(state->spaceIndex(), 1);
}

// Two different trims meet here. The creating function strips line breaks as well, so it can still
// return false for a name that the button's test let through, such as two line breaks. A caller
// has to heed its result before closing the form.
TEST(NewSpaceDraftCreate, ANameOfBlanksOrLineBreaksMakesNothing) {
  auto state = stateWith({space("H", "Home")});
  for (const char* name : {"", "   ", "\t", "\n\n", " \r\n "}) {
    EXPECT_FALSE(NewSpaceDraft::create(*state, Choices{.name = name})) << '"' << name << '"';
  }
  // Checked once after all five names: the state is shared by them, so a Space made by any one
  // would leave more than the single Home.
  EXPECT_EQ(state->layout().spaces.size(), 1u);
  // The button trims blanks and tabs only: line breaks pass its test.
  EXPECT_FALSE(NewSpaceDraft::canCreate("   \t"));
  EXPECT_TRUE(NewSpaceDraft::canCreate("\n\n"));
  EXPECT_TRUE(NewSpaceDraft::canCreate(" a "));
}

TEST(NewSpaceDraftCreate, TheSwatchAndModeGiveTheColourAndTheDarkFlag) {
  struct Case {
    app::Swatch::Value swatch;
    int mode;
    bool dark;
  };
  // In automatic mode the swatch decides: black gives a dark Space and near-white a light one. The
  // last two rows pair each fixed mode with the swatch that would have given the opposite, so they
  // fail if the mode is ignored.
  const Case cases[] = {
      {0x000000, app::Swatch::automatic, true}, {0xFFFEFF, app::Swatch::automatic, false},
      {0xFFFEFF, app::Swatch::dark, true},      {0x000000, app::Swatch::light, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh state, and the new Space is appended, so it is the last one.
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
  EXPECT_EQ(made.color, std::nullopt);
  // The dark flag goes with a swatch; without one the Space keeps no colour and stays light.
  EXPECT_FALSE(made.dark);
  EXPECT_EQ(state->spaceIndex(), 1);
}

TEST(NewSpaceDraftProfiles, TheMenuListsTheCurrentBrowsersProfilesAndMarksTheChosenOne) {
  auto state = stateWith({space("H", "Home", "Default"), space("W", "Job", "Work")}, chromeAndSafari());
  using Item = NewSpaceDraft::ProfileItem;
  // With nothing picked, the current Space's profile counts as chosen. The mark is part of the
  // item's text, not a separate flag, while the key stays bare.
  EXPECT_EQ(NewSpaceDraft::profileItems(*state, std::nullopt),
            (std::vector<Item>{{"Default", "\u2713 Personal"}, {"Work", "Work"}}));
  // The label gives the profile's name without the mark that the same profile has in the menu.
  EXPECT_EQ(NewSpaceDraft::profileLabel(*state, std::nullopt), "Personal");
  EXPECT_EQ(NewSpaceDraft::profileItems(*state, std::string("Work")),
            (std::vector<Item>{{"Default", "Personal"}, {"Work", "\u2713 Work"}}));
  EXPECT_EQ(NewSpaceDraft::profileLabel(*state, std::string("Work")), "Work");
  // A picked key no profile has: no mark, and the label falls back.
  EXPECT_EQ(NewSpaceDraft::profileItems(*state, std::string("Gone")),
            (std::vector<Item>{{"Default", "Personal"}, {"Work", "Work"}}));
  // The fallback is the word "Default" itself, not the name of the profile with that key, which
  // would be "Personal".
  EXPECT_EQ(NewSpaceDraft::profileLabel(*state, std::string("Gone")), "Default");

  // From a Safari Space the menu lists Safari's profiles.
  state->setSpaceIndex(1);  // the Space of "Work": the chosen key follows it
  // Again nothing is picked, yet the mark has moved: the choice is worked out from the current
  // Space at each call and not remembered.
  EXPECT_EQ(NewSpaceDraft::profileItems(*state, std::nullopt),
            (std::vector<Item>{{"Default", "Personal"}, {"Work", "\u2713 Work"}}));
  // The browser comes from the current Space's profile, so the same three profiles now give a menu
  // of one.
  auto safari = stateWith({space("S", "Reading", "Safari")}, chromeAndSafari());
  EXPECT_EQ(NewSpaceDraft::profileItems(*safari, std::nullopt), (std::vector<Item>{{"Safari", "\u2713 Safari"}}));
}

TEST(NewSpaceDraftProfiles, WithoutAMatchingProfileTheMenuHasNoProfilesAndTheLabelSaysDefault) {
  auto state = stateWith({}, std::vector<Profile>{});
  EXPECT_EQ(NewSpaceDraft::menuBrowser(*state), std::nullopt);
  EXPECT_TRUE(NewSpaceDraft::profileItems(*state, std::nullopt).empty());
  EXPECT_EQ(NewSpaceDraft::profileLabel(*state, std::nullopt), "Default");
  // Even with no profiles at all a key comes back, so a Space can be created with a profile.
  EXPECT_EQ(NewSpaceDraft::chosenProfile(*state, std::nullopt), "Default");
}

// --- The form as a view ---

namespace {

// Translucent fills are painted over this colour, so expected values have to be composited with it
// before they are compared.
const ui::Color kBackdrop = ui::Color::rgb255(28, 28, 36);

// The form over a state with two Chrome profiles and a Safari one, shown in
// a sidebar-sized window; `onDone` counts the closings.
struct FormFixture {
  // The current Space uses "Work", which is not the first profile, so a form that simply took the
  // first one would be noticed. The host gets a raw pointer to the state and callbacks that
  // capture this, so the members they reach are declared before it and the fixture must not be
  // moved.
  explicit FormFixture(ui::TextEngine* text = nullptr)
      : state(stateWith({space("H", "Home", "Work")}, chromeAndSafari())),
        host(app::NewSpaceDraft{state.get(), [this] { ++closed; }, [this] { ++settingsShown; }}, {257, 620},
             {.text = text, .loop = &loop}) {
    host.root();
  }
  base::ManualRunLoop loop;
  std::unique_ptr<sidebar::SidebarState> state;
  int closed = 0;
  int settingsShown = 0;
  ui::TestHost host;

  // Lets the name field take the keyboard, as it does 0.05 s after showing.
  void settle() {
    // Advancing the clock makes the focus change due, and running the pending work then lets it
    // take effect. Text typed before this has no field to go to.
    loop.advance(0.05);
    loop.runPending();
  }
  // Renders the whole form at each call and truncates the point to a pixel. A test with many
  // samples is better off keeping one bitmap.
  ui::Color pixel(base::Point p) {
    ui::Bitmap image = host.render(kBackdrop);
    return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  const sidebar::ArcLayout& layout() { return state->layout(); }
  // A click in the form or in one of its popups, and the redraw after it.
  void click(ui::TestHost& where, base::Point p) {
    where.click(p);
    // The click may open or close a popup or change the form, and lookups by label need the tree
    // that results.
    testsupport::nextFrame(loop);
  }
  void click(const char* label) { click(host, host.frameOfLabel(label).center()); }
  // The label is looked up in the host that gets the click, because a popup's frames mean nothing
  // in the form's coordinates.
  void click(ui::TestHost& where, const char* label) { click(where, where.frameOfLabel(label).center()); }
  void clickId(ui::TestHost& where, const char* id) { click(where, where.frameOfId(id).center()); }
  void key(ui::Key k) {
    host.key(k);
    testsupport::nextFrame(loop);
  }
  void type(const char* text) {
    host.type(text);
    testsupport::nextFrame(loop);
  }
};

}  // namespace

TEST(NewSpaceDraftView, OpensEmptyWithThePlaceholderIconTheCurrentProfileAndNoSwatch) {
  FormFixture f;
  EXPECT_NE(f.host.findSymbol("plus"), nullptr);  // the dashed placeholder
  EXPECT_NE(f.host.findText("Work"), nullptr);  // the current Space's profile
  // This label exists only once a swatch is chosen; later tests use it as the sign that a choice
  // arrived or was kept.
  EXPECT_EQ(f.host.findLabel("Chosen colour"), nullptr);
  EXPECT_EQ(f.host.frameOfLabel("Add icon").size, (base::Size{18, 18}));
  EXPECT_EQ(f.host.findLabel("Add icon")->help(), "Add icon");
  EXPECT_EQ(f.host.frameOfLabel("Theme row").height(), 36);
}

TEST(NewSpaceDraftView, ANameTypedAfterTheFieldTakesFocusCreatesATrimmedSpaceOnReturn) {
  base::ScopedIdGenerator ids(base::countingIds());
  FormFixture f;
  f.settle();
  f.type("  Side project  ");
  f.key(ui::Key::returnKey);
  ASSERT_EQ(f.layout().spaces.size(), 2u);
  EXPECT_EQ(f.layout().spaces[1].title, "Side project");
  EXPECT_EQ(f.layout().spaces[1].profile, "Work");  // no profile picked: the current one
  EXPECT_EQ(f.state->spaceIndex(), 1);
  // Creating closes the form exactly once, through the same callback that Cancel uses.
  EXPECT_EQ(f.closed, 1);
}

TEST(NewSpaceDraftView, ANameOfBlanksLeavesTheButtonWithoutEffectAndReturnDoesNothing) {
  FormFixture f;
  f.settle();
  f.type("   ");
  f.key(ui::Key::returnKey);
  f.click("Create Space");
  // Checked after both ways of submitting, Return and the button, so neither may create a Space
  // from blanks.
  EXPECT_EQ(f.layout().spaces.size(), 1u);
  EXPECT_EQ(f.closed, 0);
  // The look follows the untrimmed name: bright, though nothing happens.
  const base::Rect button = f.host.frameOfLabel("Create Space");
  EXPECT_COLOR_NEAR(f.pixel({button.minX() + 4, button.midY()}), ui::Color::rgb255(50, 64, 224), "bright fill");
}

TEST(NewSpaceDraftView, CancelAndEscapeCloseWithoutWritingWhatWasChosen) {
  for (const bool escape : {false, true}) {
    FormFixture f;
    // A copy, not a reference: the accessor returns the live layout, and a reference to it would
    // be compared with itself at the end.
    const sidebar::ArcLayout before = f.layout();
    f.settle();
    f.type("Travel");
    // An icon from the picker, which then closes.
    f.click("Add icon");
    ASSERT_EQ(f.host.popups().size(), 1u);
    ui::TestHost& picker = f.host.popup(0);
    // The cell's id is the emoji itself.
    f.clickId(picker, "\U0001F600");
    EXPECT_TRUE(f.host.popups().empty());
    EXPECT_EQ(f.host.findSymbol("plus"), nullptr);
    EXPECT_NE(f.host.findText("\U0001F600"), nullptr);
    // A swatch from the theme picker, shown beside the row.
    f.click("Theme row");
    ASSERT_EQ(f.host.popups().size(), 1u);
    EXPECT_EQ(f.host.popups()[0].edge, ui::Edge::trailing);
    ui::TestHost& themes = f.host.popup(0);
    EXPECT_EQ(f.host.findLabel("Chosen colour"), nullptr);
    f.click(themes, "Swatch E87E81");
    EXPECT_NE(f.host.findLabel("Chosen colour"), nullptr);
    // A swatch leaves the theme picker open, unlike the icon picker, so it is dismissed by hand.
    // This bypasses the click helper, hence the separate run of the loop.
    f.host.popups()[0].dismiss();
    f.loop.runPending();
    // A profile from the menu.
    f.click("Profile menu");
    ASSERT_EQ(f.host.popups().size(), 1u);
    ui::TestHost& menu = f.host.popup(0);
    f.click(menu, "Personal");
    EXPECT_NE(f.host.findText("Personal"), nullptr);

    if (escape) {
      f.key(ui::Key::escape);
    } else {
      f.click("Cancel");
    }
    EXPECT_EQ(f.closed, 1) << (escape ? "escape" : "cancel");
    // The icon, swatch and profile lived in the form alone; the whole layout is compared, so a
    // change to the existing Space would show as well.
    EXPECT_EQ(f.layout(), before);
  }
}

// Escape has two owners: an open popup takes it first, and the form gets it only when nothing is
// open. Without that order one key press would throw away the whole draft.
TEST(NewSpaceDraftView, WithTheThemePickerOpenEscapeOrAClickElsewhereClosesOnlyThePicker) {
  for (const bool escape : {true, false}) {
    const char* how = escape ? "escape" : "click";
    FormFixture f;
    f.settle();
    f.type("Travel");
    f.click("Theme row");
    ASSERT_EQ(f.host.popups().size(), 1u);
    f.click(f.host.popup(0), "Swatch E87E81");
    if (escape) {
      f.key(ui::Key::escape);
    } else {
      // Above the rows, on the form's own heading: nothing to tap there.
      f.click(f.host, {128, 20});
    }
    EXPECT_TRUE(f.host.popups().empty()) << how;
    EXPECT_EQ(f.closed, 0) << how;
    // What was typed and chosen stays.
    EXPECT_NE(f.host.findLabel("Chosen colour"), nullptr) << how;
    // The field is found by its kind, as what it holds is its value and not a text node.
    const auto fields = f.host.findAll([](const ui::Node& n) { return n.asTextField() != nullptr; });
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields.front()->asTextField()->value(), "Travel") << how;
    // With nothing open, Escape is the form's again.
    f.key(ui::Key::escape);
    EXPECT_EQ(f.closed, 1) << how;
  }
}

TEST(NewSpaceDraftView, CreatingAppliesTheChosenIconProfileAndTheme) {
  base::ScopedIdGenerator ids(base::countingIds());
  FormFixture f;
  f.settle();
  f.type("Trips");
  f.click("Add icon");
  f.click(f.host.popup(0), "Icon");
  f.clickId(f.host.popup(0), "planet");
  f.click("Theme row");
  // The reference stays good for both clicks because choosing a mode or a swatch does not close
  // this popup.
  ui::TestHost& themes = f.host.popup(0);
  f.click(themes, "Dark");
  f.click(themes, "Swatch F3EEEA");  // light by luminance, dark by mode
  f.host.popups()[0].dismiss();
    f.loop.runPending();
  f.click("Profile menu");
  ui::TestHost& menu = f.host.popup(0);
  EXPECT_NE(menu.findLabel("\u2713 Work"), nullptr);  // the current Space's profile is marked
  f.click(menu, "Personal");
  f.click("Create Space");

  ASSERT_EQ(f.layout().spaces.size(), 2u);
  const sidebar::Space& made = f.layout().spaces[1];
  EXPECT_EQ(made.title, "Trips");
  EXPECT_EQ(made.icon, "planet");
  // The menu was clicked by the name "Personal", and the Space stores that profile's key.
  EXPECT_EQ(made.profile, "Default");
  EXPECT_EQ(made.color, app::Swatch::color(0xF3EEEA));
  EXPECT_TRUE(made.dark);
  EXPECT_EQ(f.closed, 1);
}

TEST(NewSpaceDraftView, ProfileSettingsIsTheLastItemOfTheProfileMenu) {
  FormFixture f;
  f.click("Profile menu");
  ui::TestHost& menu = f.host.popup(0);
  EXPECT_EQ(menu.findLabel("Safari"), nullptr);  // another browser's profile
  f.click(menu, "Profile Settings\u2026");
  EXPECT_EQ(f.settingsShown, 1);
}

TEST(NewSpaceDraftView, ProfileSettingsIsDisabledWhileNoSettingsWindowCanBeShown) {
  base::ManualRunLoop loop;
  auto state = stateWith({space("H", "Home", "Work")}, chromeAndSafari());
  // The last argument is an empty function where the fixture passes a counter; the form disables
  // the item when there is nothing to call.
  ui::TestHost host(app::NewSpaceDraft{state.get(), [] {}, {}}, {257, 620}, {.loop = &loop});
  const ui::Node* button = host.findLabel("Profile menu");
  ASSERT_TRUE(button && button->handlers() && button->handlers()->pullDownMenu);
  const ui::MenuItem* item = button->handlers()->pullDownMenu().find({"Profile Settings\u2026"});
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->enabled);
}

TEST(NewSpaceDraftView, DrawsTheIllustrationTheCardAndTheIdleButton) {
  ui::PangoTextEngine text;
  FormFixture f(&text);
  ASSERT_TRUE(f.host.writePng(viewsupport::pngPath("new-space-draft.png"), kBackdrop).ok());
  // One bitmap serves all the samples below, so they describe the same frame and the form is not
  // rendered for each.
  ui::Bitmap image = f.host.render(kBackdrop);
  auto at = [&](base::Point p) { return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y)); };
  // The card in front, upright and white: 30 × 40, centred in the 50 points
  // of the illustration, 34 below the top.
  EXPECT_COLOR_NEAR(at({128.5 - 12, 34 + 5 + 3}), ui::Color::white(), "the front card's top left");
  // The card's top is at 34 + (50 − 40) / 2 = 39, and 128.5 is half the width of 257. The point at
  // 36 is 3 above that edge, and the one at 42 was 3 below it.
  EXPECT_COLOR_NEAR(at({128.5, 34 + 5 - 3}), kBackdrop, "above the front card");
  // The turned cards stick out on either side, lower down.
  EXPECT_COLOR_NEAR(at({128.5 - 22 - 12, 34 + 25 + 4}), ui::Color::white(), "the palm tree card");
  // The front card ends 15 points from the centre, at 143.5. This sample is at 162.5 and its twin
  // at 94.5, so only the turned cards can make them white.
  EXPECT_COLOR_NEAR(at({128.5 + 22 + 12, 34 + 25 + 4}), ui::Color::white(), "the books card");
  // The rows of the card: white at 9 % over the backdrop.
  const base::Rect theme = f.host.frameOfLabel("Theme row");
  EXPECT_COLOR_NEAR(at({theme.maxX() - 4, theme.midY()}), viewsupport::composite(ui::Color::white(), 0.09, kBackdrop),
                    "row fill");
  EXPECT_EQ(theme.minX(), 14);
  // The margin is 14 on each side, which leaves 229 of the 257 points.
  EXPECT_EQ(theme.width(), 257 - 28);
  // The idle button: its fill and its dim text colour.
  const base::Rect button = f.host.frameOfLabel("Create Space");
  EXPECT_EQ(button.height(), 36);
  EXPECT_COLOR_NEAR(at({button.minX() + 4, button.midY()}), ui::Color::rgb255(33, 43, 139), "idle fill");
  // The dashed outline of the icon placeholder: on and off along its top edge.
  const base::Rect icon = f.host.frameOfLabel("Add icon");
  int lit = 0;
  // Three pixels are skipped at each end to stay off the corners, which leaves 12 of the 18. A
  // solid outline would light all 12 and a missing one none, so a count from 3 to 10 means dashes.
  for (int x = static_cast<int>(icon.minX()) + 3; x < static_cast<int>(icon.maxX()) - 3; ++x) {
    if (at({static_cast<double>(x), icon.minY()}).red > 0.5) ++lit;
  }
  EXPECT_GT(lit, 2);
  EXPECT_LT(lit, 11);
}

TEST(NewSpaceDraftView, TheProfileMenuShowsALongProfileNameWhole) {
  ui::PangoTextEngine text;
  FormFixture f(&text);
  // The first argument is the profile's key. The name is longer than the one the form was first
  // laid out with, and the tree is asked for again so that the label is measured anew.
  f.state->renameProfile("Work", "Your Chromium");
  f.host.root();
  ASSERT_TRUE(f.host.writePng(viewsupport::pngPath("new-space-draft-long-profile.png"), kBackdrop).ok());
  const ui::Node* label = f.host.findText("Your Chromium");
  ASSERT_NE(label, nullptr);
  // Measured with the label's own font and weight; a frame narrower than this would cut the name
  // short. The test needs the Pango engine, whose widths come from actual fonts.
  const ui::TextMetrics whole =
      text.measure({.text = "Your Chromium", .font = ui::Font::system(13, ui::Font::Weight::semibold)});
  EXPECT_GE(label->frame().width(), whole.size.width);
}

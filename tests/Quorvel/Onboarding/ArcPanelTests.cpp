/*
 * Tests the onboarding page that imports from Arc at two levels: the static helpers of ArcPanel
 * get hand-built plans, and the page itself runs in a ui::TestHost, where tests click labels and
 * read the model back. Small builders turn literals into an ArcImportPlan, and the fixture wraps
 * that plan in an OnboardingModel and gives the view its actions. An import goes from
 * model->primary through the importArc action into the fixture's replaceable `importing` function,
 * and the count it returns decides the title shown afterwards. make() sets `importing`, so a test
 * that wants its own must assign it after that call.
 */
#include "Quorvel/Onboarding/ArcPanel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "SidebarCore/ArcImport.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "Support/TempFolder.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

namespace app {
namespace {

using P = sidebar::OnboardingPage;
using ArcChoice = OnboardingModel::ArcChoice;
using sidebar::ArcImportPlan;
using sidebar::ArcLayout;
using sidebar::Node;
using sidebar::NodeList;
using sidebar::Space;
namespace fs = std::filesystem;

// The project's own Arc sidebar files of every shape the reader takes (both
// top-level forms, nesting, cycles, shared ids), found through the source
// tree.
fs::path arcFixture(std::string_view name) {
  // The file name is the same for each shape, so the shape is told by the folder.
  // QUORVEL_SOURCE_DIR has to come from the build as a string literal.
  return fs::path(QUORVEL_SOURCE_DIR) / "tests/SidebarCore/fixtures/arc" / name / "StorableSidebar.json";
}
// These are folder names under fixtures/arc. A new one needs a StorableSidebar.json that loads and
// yields at least one Space, because the test that loops over them asserts both.
constexpr const char* arcFixtures[] = {"full", "deep", "cycle", "root-level", "shared-ids", "sync-state"};

// Title and address are the same for all tabs: the tests count tabs and never tell them apart by
// content.
Node tab(std::string id) { return Node{.id = std::move(id), .title = "Tab", .url = "https://example.com/"}; }
Node folderNode(std::string id, NodeList children) {
  return Node{.id = std::move(id), .kind = Node::Kind::folder, .title = "Folder", .children = std::move(children)};
}
// The profile here is the one on Arc's side, the same key that favoritesByProfile uses below.
// Where a Space goes in the sidebar is the separate target of its Choice.
Space arcSpace(std::string id, std::string title, NodeList pinned = {}, NodeList today = {}) {
  return Space{.id = std::move(id), .title = std::move(title), .profile = "Arc", .pinned = std::move(pinned),
               .today = std::move(today)};
}

// A plan over Arc Spaces, sent to the sidebar profile "Default"; the Spaces
// with the ids in `here` are in the sidebar already.
ArcImportPlan planOf(std::vector<Space> spaces, std::vector<std::string> here = {}) {
  ArcLayout arc;
  arc.spaces = std::move(spaces);
  ArcLayout existing;
  // Only the id matches the Arc Space, the title is "Here" on purpose: a plan must recognise a
  // Space it already has by id, even after it was renamed.
  for (const std::string& id : here) existing.spaces.push_back(Space{.id = id, .title = "Here"});
  return ArcImportPlan(arc, existing, {"Default"});
}

// n plain Spaces "s0" ... with one tab each.
std::vector<Space> spaces(int n) {
  std::vector<Space> list;
  for (int i = 0; i < n; ++i) {
    // Tab ids derive from the Space id, such as "s0-t", so no two Spaces of one list share a tab
    // id.
    const std::string id = "s" + std::to_string(i);
    list.push_back(arcSpace(id, "Space " + std::to_string(i), {}, {tab(id + "-t")}));
  }
  return list;
}

// Holds what a rendered page needs for one test: settings in a temporary folder, the recorded
// imports and the import function.
class ArcPageTest : public ::testing::Test {
 protected:
  // A model on the Arc page whose Chrome profiles "Default" and
  // "Profile 1" are named "Work" and "Play"; the import reports `added`.
  std::shared_ptr<OnboardingModel> make(std::optional<ArcImportPlan> plan, int added = 0) {
    const sidebar::Onboarding::Mac mac{.hasChrome = true, .hasArc = true};
    auto model = std::make_shared<OnboardingModel>(
        sidebar::Onboarding(mac, P::arc), true,
        std::vector<ChromeProfiles::Info>{{.folder = "Default", .name = "Work"}, {.folder = "Profile 1", .name = "Play"}},
        std::move(plan), defaults);
    // Each make() replaces `importing`, with `added` captured by value. The plan is recorded
    // before the count goes back, so a test can check that an import ran whatever it reported.
    importing = [this, added](const ArcImportPlan& imported) {
      importedPlans.push_back(imported);
      return added;
    };
    return model;
  }

  // The page's actions: an import runs `importing`; a profile's key is its
  // folder.
  WelcomeActions actions() {
    WelcomeActions made = controller.actions().welcome;
    // `importing` is read when the import runs, not when actions() is called, so assigning it
    // later still takes effect for actions already handed to a view.
    made.importArc = [this](OnboardingModel&, const ArcImportPlan& plan) { return importing(plan); };
    made.keyForFolder = [](const std::string& folder) { return folder; };
    return made;
  }
  // The page as its window hands it the actions.
  ui::View pageOf(std::shared_ptr<OnboardingModel> model) {
    return ui::View(ArcPanel{std::move(model)}).environment<WelcomeActionsKey>(actions());
  }

  // Must stay above `defaults`: members are built in the order declared, and `defaults` takes this
  // folder's path. They are destroyed in reverse, so the folder outlives the settings.
  testsupport::TempFolder folder;
  base::Defaults defaults{"dev.drennick.quorvel", folder.path()};
  std::vector<ArcImportPlan> importedPlans;
  std::function<int(const ArcImportPlan&)> importing;
  actionsupport::RecordingController controller;
};

// Covers the counting of a whole plan and the note on tabs moved up, with the wording for none,
// one and several.
TEST(ArcPanel, TheFoundSummaryCountsEverySpaceInTheSingularForOne) {
  ArcLayout arc;
  arc.spaces = {arcSpace("a", "Home", {folderNode("f", {tab("t")})})};
  // A favorite has a count of its own: with "t" in the folder and "fav" here, the line says 1 tab
  // and 1 favorite, not 2 tabs.
  arc.favoritesByProfile = {{"Arc", {tab("fav")}}};
  arc.rules = {sidebar::RoutingRule{.hosts = {"a.example"}, .toSpace = true, .spaceID = "a"}};
  EXPECT_EQ(ArcPanel::summary(ArcImportPlan(arc, ArcLayout{}, {"Default"})),
            "Found in Arc: 1 Space · 1 tab · 1 folder · 1 favorite · 1 link rule");

  // Spaces already here count too; tabs inside folders count, folders inside folders too.
  const ArcImportPlan three =
      planOf({arcSpace("a", "A", {tab("a1"), folderNode("f1", {tab("a2"), folderNode("f2", {tab("a3")})})}, {tab("a4")}),
              arcSpace("b", "B", {}, {tab("b1"), tab("b2")}), arcSpace("c", "C")},
             {"b"});
  // The six tabs are a1 to a4, b1 and b2, the two folders f1 and f2. Space "b" counts although it
  // is here, and "c" although it is empty.
  EXPECT_EQ(ArcPanel::summary(three), "Found in Arc: 3 Spaces · 6 tabs · 2 folders · 0 favorites · 0 link rules");
  EXPECT_EQ(ArcPanel::summary(planOf({})), "Found in Arc: 0 Spaces · 0 tabs · 0 folders · 0 favorites · 0 link rules");

  // Tabs the read moved up from folders nested too deep are told of.
  EXPECT_EQ(ArcPanel::movedUpNote(ArcImportPlan(arc, ArcLayout{}, {"Default"})), std::nullopt);
  // The last argument is the number of tabs moved up. Left out, as in the check before, it gives
  // no note at all rather than one about 0 tabs.
  EXPECT_EQ(ArcPanel::movedUpNote(ArcImportPlan(arc, ArcLayout{}, {"Default"}, 6)),
            "6 tabs that Arc nests more than 64 folders deep go into the deepest folder allowed.");
  // For one tab the verb changes along with the noun: "goes" instead of "go".
  EXPECT_EQ(ArcPanel::movedUpText(1), "1 tab that Arc nests more than 64 folders deep goes into the deepest folder allowed.");
}

// The order of the cards is part of what is checked, since the vectors are compared whole and
// later code picks the first card by index.
TEST(ArcPanel, TheCardsOfferEverythingChoosingOrAFreshStart) {
  struct Case {
    int newSpaces;
    const char* subtitle;
  };
  for (const Case& c : {Case{0, "Already imported"}, Case{1, "1 Space into your profiles"},
                        Case{3, "3 Spaces into your profiles"}}) {
    EXPECT_EQ(ArcPanel::everythingSubtitle(c.newSpaces), c.subtitle);
  }
  // Both Spaces are here already, so nothing is new and the first card says so. The other two
  // subtitles do not depend on the plan.
  const std::vector<ArcPanel::Card> cards = ArcPanel::cards(planOf(spaces(2), {"s0", "s1"}));
  const std::vector<ArcPanel::Card> expected{
      {ArcChoice::everything, "square.and.arrow.down.on.square", "Import everything", "Already imported"},
      {ArcChoice::choose, "checklist", "Choose…", "Pick Spaces and their profiles"},
      {ArcChoice::fresh, "sparkles", "Start fresh", "Nothing from Arc; import later"},
  };
  EXPECT_EQ(cards, expected);
  // Three Spaces less "s1", which is here, leave 2 to import.
  EXPECT_EQ(ArcPanel::cards(planOf(spaces(3), {"s1"}))[0].subtitle, "2 Spaces into your profiles");
}

TEST(ArcPanel, SpaceDetailsSayWhatEachSpaceHoldsOrThatItIsHere) {
  // One Choice serves all rows; the loop changes just its folder count and whether it is here. The
  // strip's 5 tabs are 2 pinned plus 3 today, and folders do not appear there.
  ArcPanel::Choice choice{.space = arcSpace("a", "A"), .pinned = 2, .today = 3, .folders = 1, .target = "Default"};
  struct Case {
    int folders;
    bool here;
    const char* chooser;
    const char* strip;
  };
  const Case cases[] = {
      {1, false, "2 pinned · 3 today · 1 folder", "5 tabs · Work"},
      {2, false, "2 pinned · 3 today · 2 folders", "5 tabs · Work"},
      {0, false, "2 pinned · 3 today · 0 folders", "5 tabs · Work"},
      {1, true, "Already here", "Already here"},
  };
  for (const Case& c : cases) {
    choice.folders = c.folders;
    choice.alreadyHere = c.here;
    EXPECT_EQ(ArcPanel::chooserDetail(choice), c.chooser);
    EXPECT_EQ(ArcPanel::stripDetail(choice, "Work"), c.strip);
  }
}

// Opacity depends on the Space and the selected card, the tick on the Space alone: a new Space
// keeps its tick under "Start fresh" though its cell fades.
TEST(ArcPanel, StripCellsFadeWhenHereOrWhenStartingFresh) {
  const ArcPanel::Choice fresh{.space = arcSpace("a", "A")};
  const ArcPanel::Choice here{.space = arcSpace("b", "B"), .alreadyHere = true};
  struct Case {
    const ArcPanel::Choice* choice;
    ArcChoice selected;
    double opacity;
    bool ticked;
  };
  // The two reasons to fade do not multiply. A Space already here stays at 0.45 when starting
  // fresh too, and the exact comparison would fail on a product such as 0.2025.
  const Case cases[] = {
      {&fresh, ArcChoice::everything, 1, true},   {&fresh, ArcChoice::choose, 1, true},
      {&fresh, ArcChoice::fresh, 0.45, true},     {&here, ArcChoice::everything, 0.45, false},
      {&here, ArcChoice::fresh, 0.45, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArcPanel::stripOpacity(*c.choice, c.selected), c.opacity) << c.choice->space.title;
    EXPECT_EQ(ArcPanel::ticked(*c.choice), c.ticked) << c.choice->space.title;
  }
}

TEST(ArcPanel, TheImportedSummarySaysHowManySpacesWereAdded) {
  struct Case {
    int imported;
    const char* title;
    const char* symbol;
  };
  // A negative count reads like zero, so the page can never say "-1 Spaces added".
  const Case cases[] = {
      {-1, "Nothing imported", "tray"},
      {0, "Nothing imported", "tray"},
      {1, "1 Space added", "checkmark.seal.fill"},
      {3, "3 Spaces added", "checkmark.seal.fill"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArcPanel::importedTitle(c.imported), c.title);
    EXPECT_EQ(ArcPanel::importedSymbol(c.imported), c.symbol);
  }
}

// Which badges appear depends on the chosen card: "Import everything" ignores ticks, "Choose…"
// follows them, and neither shows a Space that was here before.
TEST(ArcPanel, TheBadgesAfterAnImportAreTheSpacesItTookAtMostSix) {
  auto ids = [](const std::vector<Space>& list) {
    std::vector<std::string> result;
    for (const Space& s : list) result.push_back(s.id);
    return result;
  };
  ArcImportPlan plan = planOf(spaces(8), {"s1"});
  plan.setInclude("s2", false);
  struct Case {
    ArcChoice selected;
    std::vector<std::string> badges;
  };
  // Of s0 to s7, "everything" drops s1, which is here, and keeps the unticked s2; that leaves
  // seven, so s7 is cut. "choose" also drops s2, which leaves exactly six and brings s7 in.
  const Case cases[] = {
      {ArcChoice::everything, {"s0", "s2", "s3", "s4", "s5", "s6"}},
      {ArcChoice::choose, {"s0", "s3", "s4", "s5", "s6", "s7"}},
      {ArcChoice::fresh, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(ArcPanel::importedBadges(plan, c.selected)), c.badges);
}

// Both fills carry the same 0.9 opacity, so a Space's colour changes the hue of its badge but not
// how much shows through.
TEST(SpaceBadge, ASpaceWithoutAColourGetsAGreyBadge) {
  Space plain = arcSpace("a", "A");
  EXPECT_EQ(SpaceBadge::fill(plain), ui::Color::gray(0.5, 0.9));
  plain.color = sidebar::RGB{0.2, 0.4, 0.6};
  EXPECT_EQ(SpaceBadge::fill(plain), ui::Color::rgb(0.2, 0.4, 0.6, 0.9));
}

TEST_F(ArcPageTest, AModelWithoutAPlanShowsAnEmptyPage) {
  ui::TestHost host(pageOf(make(std::nullopt)), onboardingStageSize);
  // Looking for any text or symbol at all, not for certain labels, also catches a heading or card
  // drawn without its data.
  EXPECT_TRUE(host.findAll([](const ui::Node& n) { return !n.text().empty() || !n.symbolName().empty(); }).empty());
}

TEST_F(ArcPageTest, StartingFreshFadesEveryCellAndImportingEverythingRestoresTheNewOnes) {
  auto model = make(planOf({arcSpace("a", "Home", {}, {tab("a1")}), arcSpace("b", "Work")}, {"b"}));
  ui::TestHost host(pageOf(model), onboardingStageSize);
  auto opacity = [&](const char* label) {
    const ui::Node* cell = viewsupport::labelled(host.root(), label);
    // A missing cell gives -1, which equals neither expected opacity, so a wrong label fails the
    // check instead of dereferencing null.
    return cell ? cell->opacity() : -1;
  };
  auto selected = [&](const char* card) {
    // Selection is read from the accessibility traits, so this also proves that a screen reader is
    // told which card is chosen.
    return ui::contains(host.findLabel(card)->accessibilityTraits(), ui::AccessibilityTraits::selected);
  };
  // A cell's label is the Space title and its strip detail. "Work" here is the display name of the
  // profile "Default"; in the next label it is the title of Space "b".
  EXPECT_EQ(opacity("Home, 1 tab · Work"), 1);
  EXPECT_EQ(opacity("Work, Already here"), 0.45);
  EXPECT_TRUE(selected("Import everything"));

  host.click(host.frameOfLabel("Start fresh").center());
  EXPECT_EQ(model->arcChoice(), ArcChoice::fresh);
  EXPECT_EQ(opacity("Home, 1 tab · Work"), 0.45);
  EXPECT_EQ(opacity("Work, Already here"), 0.45);
  EXPECT_TRUE(selected("Start fresh"));
  EXPECT_FALSE(selected("Import everything"));

  // Going back restores only the new Space. "Work" is faded because it is in the sidebar already,
  // which no card changes.
  host.click(host.frameOfLabel("Import everything").center());
  EXPECT_EQ(opacity("Home, 1 tab · Work"), 1);
  EXPECT_EQ(opacity("Work, Already here"), 0.45);
  // Choosing never changes the plan's ticks by itself.
  EXPECT_EQ(*model->plan(), planOf({arcSpace("a", "Home", {}, {tab("a1")}), arcSpace("b", "Work")}, {"b"}));
}

TEST_F(ArcPageTest, TheChooserTicksSpacesAndSendsEachToAProfile) {
  ArcImportPlan plan = planOf({arcSpace("a", "Home"), arcSpace("b", "Work")}, {"b"});
  plan.setTarget("a", "Gone");  // a key among no targets shows as itself
  // make() takes the plan by value, so the target has to be set before this point; later changes
  // go through the model.
  auto model = make(plan);
  ui::TestHost host(pageOf(model), onboardingStageSize);
  host.click(host.frameOfLabel("Choose…").center());
  // The boxes and pickers looked for below belong to the chooser, so there is no use in going on
  // if the card did not react.
  ASSERT_EQ(model->arcChoice(), ArcChoice::choose);
  EXPECT_NE(host.findText("Gone"), nullptr);
  EXPECT_EQ(model->nameOf(actions(), "Gone"), "Gone");

  // A Space already here: off, and neither its box nor its picker answers.
  const ui::Node* hereBox = host.findLabel("Import Work");
  ASSERT_NE(hereBox, nullptr);
  EXPECT_FALSE(ui::contains(hereBox->accessibilityTraits(), ui::AccessibilityTraits::selected));
  host.click(host.frameOfLabel("Import Work").center());
  host.click(host.frameOfLabel("Profile for Work").center());
  EXPECT_TRUE(host.popups().empty());
  EXPECT_EQ(model->plan()->choices()[1].include, false);

  host.click(host.frameOfLabel("Import Home").center());
  // "Home" is the one Space that can be imported. With it off nothing is left to take, and the
  // main button's title has to say so.
  EXPECT_FALSE(model->plan()->choices()[0].include);
  EXPECT_EQ(model->primaryTitle(), "Continue without importing");
  host.click(host.frameOfLabel("Import Home").center());
  EXPECT_TRUE(model->plan()->choices()[0].include);

  host.click(host.frameOfLabel("Profile for Home").center());
  ASSERT_EQ(host.popups().size(), 1U);
  // The menu opens as a host of its own with its own coordinates. Searching it alone also keeps
  // the profile "Work" apart from the Space "Work" on the page behind.
  ui::TestHost& menu = host.popup(0);
  EXPECT_NE(menu.findLabel("Work"), nullptr);
  EXPECT_EQ(menu.findLabel("Safari"), nullptr) << "no Safari here to import into";
  menu.click(menu.frameOfLabel("Play").center());
  // The menu shows display names, but the plan stores the key, which in these tests is the folder:
  // choosing "Play" gives "Profile 1".
  EXPECT_EQ(model->plan()->choices()[0].target, "Profile 1");
  EXPECT_NE(host.findText("Play"), nullptr);
}

// The title follows the number the import reports, while the badges follow the plan and the chosen
// card.
TEST_F(ArcPageTest, AfterTheImportThePageShowsWhatWasAdded) {
  struct Case {
    int added;
    const char* title;
    const char* symbol;
  };
  for (const Case& c : {Case{0, "Nothing imported", "tray"}, Case{1, "1 Space added", "checkmark.seal.fill"}}) {
    // The second case has 8 Spaces but reports 1 added, so the title says one while the badges
    // still fill up to the maximum.
    auto model = make(planOf(spaces(c.added == 0 ? 1 : 8)), c.added);
    model->setArcChoice(c.added == 0 ? ArcChoice::fresh : ArcChoice::everything);
    ui::TestHost host(pageOf(model), onboardingStageSize);
    // The host exists before the import runs, so the page has to redraw itself to show the result.
    model->primary(actions());
    ASSERT_EQ(importedPlans.size(), 1U);
    // The import action runs once even for "Start fresh". The list belongs to the fixture, so it
    // is emptied or the next round would find two.
    importedPlans.clear();
    EXPECT_NE(host.findText(c.title), nullptr) << c.title;
    EXPECT_NE(host.findSymbol(c.symbol), nullptr) << c.title;
    EXPECT_EQ(host.findText("Import everything"), nullptr);
    const std::size_t badges = host.findAll([](const ui::Node& n) { return n.symbolName() == "circle.fill"; }).size();
    EXPECT_EQ(badges, c.added == 0 ? 0U : ArcPanel::maxImportedBadges) << c.title;
  }
}

// Runs the whole path from a file on disk to the sidebar's own state, with the real import in
// place of the counting one.
TEST_F(ArcPageTest, ArcFilesOfEveryShapeImportTheSpacesChosenOnThePage) {
  for (const char* sample : arcFixtures) {
    testsupport::TempFolder arcFolder;
    fs::copy_file(arcFixture(sample), arcFolder / "StorableSidebar.json");
    const base::Result<ArcLayout> arc = sidebar::ArcImport::load(arcFolder.path());
    ASSERT_TRUE(arc.ok()) << sample;
    // Later steps use the first and last choice, which exist only if the file gave at least one
    // Space.
    ASSERT_FALSE(arc->spaces.empty()) << sample;
    std::unique_ptr<sidebar::SidebarState> state = viewsupport::stateWith({viewsupport::space("H", "Mine")});
    auto model = make(ArcImportPlan(*arc, state->layout(), {"Default"}));
    // Has to follow make(), which would overwrite it. It refers to this round's state, and the
    // next round's make() replaces it before anything is imported again.
    importing = [&](const ArcImportPlan& plan) { return state->importArc(plan); };
    ui::TestHost host(pageOf(model), onboardingStageSize);

    // Leave the last Space out and send the first to the other profile.
    const std::vector<ArcPanel::Choice> choices = model->plan()->choices();
    host.click(host.frameOfLabel("Choose…").center());
    // With a single Space nothing is left out, so each sample imports at least one.
    if (choices.size() > 1) host.click(host.frameOfLabel("Import " + choices.back().space.title).center());
    host.click(host.frameOfLabel("Profile for " + choices.front().space.title).center());
    ASSERT_EQ(host.popups().size(), 1U) << sample;
    host.popup(0).click(host.popup(0).frameOfLabel("Play").center());
    model->primary(actions());

    const std::size_t taken = choices.size() > 1 ? choices.size() - 1 : 1;
    EXPECT_NE(host.findText(ArcPanel::importedTitle(static_cast<int>(taken))), nullptr) << sample;
    std::vector<std::string> ids;
    for (const Space& space : state->layout().spaces) ids.push_back(space.id);
    for (std::size_t i = 0; i < choices.size(); ++i) {
      const bool wanted = i + 1 < choices.size() || choices.size() == 1;
      // Exactly 1 also rules out a Space imported twice. The last one must be absent unless it is
      // the only one: of three, the first two are wanted.
      EXPECT_EQ(std::count(ids.begin(), ids.end(), choices[i].id()), wanted ? 1 : 0) << sample << " " << i;
    }
    const auto first = std::find_if(state->layout().spaces.begin(), state->layout().spaces.end(),
                                    [&](const Space& s) { return s.id == choices.front().id(); });
    ASSERT_NE(first, state->layout().spaces.end()) << sample;
    EXPECT_EQ(first->profile, "Profile 1") << sample;

    // Opened again, only what was left out is new.
    const ArcImportPlan again(*arc, state->layout(), {"Default"});
    // Planning again over the changed sidebar finds only the last Space new, "1 Space into your
    // profiles", or "Already imported" when there was just one.
    EXPECT_EQ(ArcPanel::cards(again)[0].subtitle,
              ArcPanel::everythingSubtitle(choices.size() > 1 ? 1 : 0)) << sample;
  }
}

// Writes pictures to look at; a run fails only when a file can't be written, since nothing is
// compared with a stored image.
TEST_F(ArcPageTest, PaintsThePageInItsFrame) {
  ui::PangoTextEngine text;
  std::vector<Space> list{
      arcSpace("a", "Home", {tab("a1"), folderNode("af", {tab("a2")})}, {tab("a3")}),
      arcSpace("b", "Work", {}, {tab("b1"), tab("b2")}),
      arcSpace("c", "Reading", {tab("c1")}),
      arcSpace("d", "Travel"),
      arcSpace("e", "Side project", {}, {tab("e1")}),
  };
  // The first three Spaces differ in what they set: symbol and colour, emoji and colour, symbol
  // alone. The last two have neither and show the plain badge.
  list[0].color = sidebar::RGB{0.35, 0.55, 0.9};
  list[0].icon = "house.fill";
  list[1].color = sidebar::RGB{0.85, 0.42, 0.35};
  list[1].icon = "\U0001F4BC";
  list[2].icon = "book";
  struct Picture {
    ArcChoice choice;
    bool imported;
    const char* file;
  };
  const Picture pictures[] = {
      {ArcChoice::everything, false, "Onboarding-arc.png"},
      {ArcChoice::choose, false, "Onboarding-arc-choose.png"},
      {ArcChoice::everything, true, "Onboarding-arc-imported.png"},
  };
  for (const Picture& p : pictures) {
    // Five Spaces less "d", which is here, make the 4 that the import reports, so title and badges
    // agree in the picture.
    auto model = make(planOf(list, {"d"}), 4);
    model->setArcChoice(p.choice);
    // The import runs before the host is built, so the picture shows the page in its final state.
    if (p.imported) model->primary(actions());
    const base::Size page{onboardingStageSize.width + 80, onboardingStageSize.height + 80};
    ui::TestHost host(ui::ZStack({WelcomeBackground(), SetupFrame(pageOf(model))}), page, {.text = &text});
    ASSERT_TRUE(host.writePng(viewsupport::pngPath(p.file)).ok()) << p.file;
  }
}

}  // namespace
}  // namespace app

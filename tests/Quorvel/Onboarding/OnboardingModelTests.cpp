/*
 * Drives the onboarding model with no window: a test builds a model on a given page, changes its
 * picks or choices, presses its primary or secondary button through the model and checks the page,
 * the titles and what the injected actions were told. Those actions come from a recorder whose
 * lambdas append to vectors, so the number and order of calls are checked along with the outcome.
 * The fixture also owns a temporary folder behind the user defaults, which must be filled before a
 * model is built for the stored values to count. Loops that read the recorder or the defaults
 * reset them at the start of each round, because the cases of one test share a fixture.
 */
#include "Quorvel/Onboarding/OnboardingModel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/TempFolder.hpp"

namespace app {
namespace {

using P = sidebar::OnboardingPage;
using sidebar::ArcImportPlan;
using sidebar::ArcLayout;
using sidebar::Onboarding;

// Safari is left at its default, which the tests rely on being false: from the Arc page the flow
// then goes straight to the tour, and Safari is not among the targets.
const Onboarding::Mac everything{.hasChrome = true, .hasArc = true};

// Keeps the order given, which the order and fallback tests depend on. The name differs from the
// folder ("A" becomes "Name A"), so a test can tell which of the two came back.
std::vector<ChromeProfiles::Info> profiles(const std::vector<std::string>& folders) {
  std::vector<ChromeProfiles::Info> list;
  for (const std::string& folder : folders) list.push_back({.folder = folder, .name = "Name " + folder});
  return list;
}

// An Arc layout of `n` Spaces, none of them in the sidebar yet.
ArcImportPlan planOf(int n) {
  // With `n` at 0 the result is a plan with nothing new in it, which is a different case from
  // having no plan at all.
  ArcLayout arc;
  for (int i = 0; i < n; ++i) {
    // The ids run from arc-0 upwards, so a test can untick one Space by its id.
    arc.spaces.push_back(sidebar::Space{.id = "arc-" + std::to_string(i), .title = "S", .profile = "P"});
  }
  return ArcImportPlan(arc, ArcLayout{}, {"Default"});
}

// The buttons' actions, each recording what it was given.
struct Recorder {
  // One inner list for each call: `{{}}` means applied once with nothing picked, while an empty
  // outer list means not applied.
  std::vector<std::vector<std::string>> applied;
  std::vector<int> imports;  // the number of Spaces each import was given
  std::vector<bool> finished;  // true: on to the settings
  std::vector<P> pages;

  // The lambdas hold `this`, so the recorder must outlive the actions it hands out. Each call
  // builds a new set, but they write to the same vectors.
  WelcomeActions actions() {
    auto none = [](OnboardingModel&) {};
    // Designated initializers have to follow the order in which WelcomeActions declares its
    // members.
    return WelcomeActions{
        .addExtension = [](const std::string&) {},
        .allowSafari = none,
        .applyChrome =
            [this](OnboardingModel& model) {
              std::vector<std::string> folders;
              for (const auto& profile : model.pickedProfiles()) folders.push_back(profile.folder);
              applied.push_back(folders);
            },
        .importArc =
            [this](OnboardingModel&, const ArcImportPlan& plan) {
              imports.push_back(static_cast<int>(plan.selected().size()));
              // The returned count is what the model then reports as `imported()`.
              return static_cast<int>(plan.selected().size());
            },
        .pageChanged = [this](OnboardingModel& model) { pages.push_back(model.flow().page); },
        .finish = [this](OnboardingModel&,
                         WelcomeExit exit) { finished.push_back(exit == WelcomeExit::toSettings); },
        .closed = none,
        .keyForFolder = [](const std::string& folder) { return folder; },
        .whatsNew = [](WhatsNewChoice) {},
    };
  }
};

class OnboardingModelTest : public ::testing::Test {
 protected:
  // Goes through `mac.hasChrome` for the second argument so that the flow and the model can't
  // disagree about Chrome. Without a plan the Arc page has nothing to import.
  std::unique_ptr<OnboardingModel> make(P page, std::vector<ChromeProfiles::Info> chrome = profiles({"A", "B", "C"}),
                                        std::optional<ArcImportPlan> plan = std::nullopt, Onboarding::Mac mac = everything) {
    auto model = std::make_unique<OnboardingModel>(Onboarding(mac, page), mac.hasChrome, std::move(chrome),
                                                   std::move(plan), defaults);
    return model;
  }

  testsupport::TempFolder folder;
  // Must stay below `folder`: members are initialized in order of declaration, and this one needs
  // the folder's path.
  base::Defaults defaults{"dev.drennick.quorvel", folder.path()};
  Recorder recorder;
};

// The list is out of alphabetical order on purpose: a std::set sorts its folders, so only an order
// taken from the profile list gives C, A, B.
TEST_F(OnboardingModelTest, EveryProfileStartsPickedInTheOrderOfTheList) {
  auto model = make(P::welcome, profiles({"C", "A", "B"}));
  EXPECT_EQ(model->picked(), (std::set<std::string>{"A", "B", "C"}));
  std::vector<std::string> order;
  for (const auto& profile : model->pickedProfiles()) order.push_back(profile.folder);
  EXPECT_EQ(order, (std::vector<std::string>{"C", "A", "B"}));
}

// With nothing picked there is still a target to send Spaces to: the first profile, or "Default"
// when the list is empty.
TEST_F(OnboardingModelTest, TargetsAreThePickedProfilesAndNeverSafariWhereThereIsNone) {
  using Targets = std::vector<OnboardingModel::Target>;
  struct Case {
    const char* what;
    std::vector<std::string> chrome;
    std::set<std::string> picked;
    Targets targets;
    std::vector<std::string> planTargets;
  };
  WelcomeActions keyed = recorder.actions();
  // The prefix makes a key differ from its folder, so a target that carried the bare folder would
  // fail.
  keyed.keyForFolder = [](const std::string& folder) { return "key-" + folder; };
  const std::vector<Case> cases{
      {"two picked", {"A", "B", "C"}, {"A", "C"}, {{"key-A", "Name A"}, {"key-C", "Name C"}}, {"key-A", "key-C"}},
      {"none picked: the first profile", {"A", "B"}, {}, {{"key-A", "Name A"}}, {"key-A"}},
      {"no browser: the sidebar's Default", {}, {}, {{"Default", "Default"}}, {"Default"}},
  };
  for (const Case& c : cases) {
    auto model = make(P::arc, profiles(c.chrome));
    model->setPicked(c.picked);
    EXPECT_FALSE(model->hasSafari()) << c.what;
    EXPECT_EQ(model->targets(keyed), c.targets) << c.what;
    EXPECT_EQ(model->planTargets(keyed), c.planTargets) << c.what;
  }
  auto model = make(P::arc);
  EXPECT_EQ(model->nameOf(keyed, "key-C"), "Name C");
  // A key that belongs to no profile comes back as its own name.
  EXPECT_EQ(model->nameOf(keyed, "elsewhere"), "elsewhere");
}

// Safari is offered as a target even when a profile is picked, but the plan's targets include it
// only when none is. It then takes the place that the first profile has where there is no Safari.
TEST_F(OnboardingModelTest, WhereSafariIsDrivenItIsTheLastTargetAndTheFallback) {
  auto model = make(P::arc, profiles({"A", "B"}), std::nullopt, {.hasChrome = true, .hasArc = true, .hasSafari = true});
  model->setPicked({"B"});
  EXPECT_EQ(model->targets(recorder.actions()),
            (std::vector<OnboardingModel::Target>{{"B", "Name B"}, {"Safari", "Safari"}}));
  EXPECT_EQ(model->planTargets(recorder.actions()), std::vector<std::string>{"B"});
  model->setPicked({});
  EXPECT_EQ(model->targets(recorder.actions()), (std::vector<OnboardingModel::Target>{{"Safari", "Safari"}}));
  EXPECT_EQ(model->planTargets(recorder.actions()), std::vector<std::string>{"Safari"});
}

TEST_F(OnboardingModelTest, PreferencesStartFromTheStoredValuesOrTheirDefaults) {
  struct Case {
    const char* what;
    // Held as JSON so that a case can store a value of the wrong type, such as the number 7 for
    // the engine.
    std::optional<nlohmann::json> engine;
    std::optional<nlohmann::json> hours;
    std::string expectedEngine;
    std::int64_t expectedHours;
  };
  const std::vector<Case> cases{
      {"nothing stored", std::nullopt, std::nullopt, "Google", 0},
      {"both stored", "DuckDuckGo", 24, "DuckDuckGo", 24},
      {"wrong types count as absent", 7, "twelve", "Google", 0},
  };
  for (const Case& c : cases) {
    // The cases share one store, so a value left by an earlier case would otherwise pass for a
    // stored one where this case wants none.
    defaults.remove("searchEngine");
    defaults.remove("archiveAfterHours");
    if (c.engine) defaults.set("searchEngine", *c.engine);
    if (c.hours) defaults.set("archiveAfterHours", *c.hours);
    auto model = make(P::welcome);
    EXPECT_EQ(model->engine(), c.expectedEngine) << c.what;
    EXPECT_EQ(model->archiveAfter(), c.expectedHours) << c.what;
  }
}

TEST_F(OnboardingModelTest, PrimaryOnChromeAppliesThePicksThenMovesOn) {
  auto model = make(P::chrome);
  model->setPicked({});
  model->primary(recorder.actions());
  // One call with an empty list: the action runs even when no profile is picked.
  EXPECT_EQ(recorder.applied, (std::vector<std::vector<std::string>>{{}}));
  EXPECT_EQ(model->flow().page, P::arc);
  EXPECT_TRUE(model->forward());
  EXPECT_EQ(recorder.pages, (std::vector<P>{P::arc}));
}

// The choice decides what the import is given, not the ticks alone. With arc-0 unticked out of
// three, `everything` still hands over 3, `choose` hands over 2 and `fresh` hands over 0, yet the
// import action is called in each case.
TEST_F(OnboardingModelTest, PrimaryOnArcImportsOnceByTheChoice) {
  struct Case {
    OnboardingModel::ArcChoice choice;
    int given;  // Spaces in the plan handed to the import
  };
  for (const Case& c : std::vector<Case>{{OnboardingModel::ArcChoice::everything, 3},
                                         {OnboardingModel::ArcChoice::choose, 2},
                                         {OnboardingModel::ArcChoice::fresh, 0}}) {
    recorder = {};
    auto model = make(P::arc, profiles({"A"}), planOf(3));
    model->editPlan([](ArcImportPlan& plan) { plan.setInclude("arc-0", false); });
    model->setArcChoice(c.choice);
    model->primary(recorder.actions());
    EXPECT_EQ(recorder.imports, std::vector<int>{c.given});
    EXPECT_EQ(model->imported(), c.given);
    // The plan itself keeps the user's ticks.
    EXPECT_EQ(model->plan()->selected().size(), 2u);
    EXPECT_EQ(model->flow().page, P::tourSidebar);
    // Goes back to the Arc page to press the button a second time. For `fresh` the first import
    // returned 0, and that too has to count as having run.
    model->setFlow(Onboarding(everything, P::arc));
    model->primary(recorder.actions());
    EXPECT_EQ(recorder.imports.size(), 1u) << "imported again";
  }
}

// The two buttons differ only in the exit they pass: the primary one gives false, the secondary
// one true.
TEST_F(OnboardingModelTest, DoneFinishesWithoutMoving) {
  auto model = make(P::done);
  model->primary(recorder.actions());
  model->secondary(recorder.actions());
  EXPECT_EQ(recorder.finished, (std::vector<bool>{false, true}));
  EXPECT_EQ(model->flow().page, P::done);
  EXPECT_TRUE(recorder.pages.empty());
}

// Welcome finishes and reports no page, while browsers and preferences stay where they are but
// still report. From tourCommandBar the rest of the tour is skipped, and leaving chrome this way
// applies no picks.
TEST_F(OnboardingModelTest, SecondaryByPage) {
  struct Case {
    P from;
    P to;
    std::vector<bool> finished;
    std::vector<P> reported;
  };
  const std::vector<Case> cases{
      {P::welcome, P::welcome, {false}, {}},
      {P::chrome, P::arc, {}, {P::arc}},
      {P::arc, P::tourSidebar, {}, {P::tourSidebar}},
      {P::tourCommandBar, P::preferences, {}, {P::preferences}},
      {P::browsers, P::browsers, {}, {P::browsers}},
      {P::preferences, P::preferences, {}, {P::preferences}},
  };
  for (const Case& c : cases) {
    recorder = {};
    auto model = make(c.from);
    model->secondary(recorder.actions());
    EXPECT_EQ(model->flow().page, c.to) << c.from;
    EXPECT_EQ(recorder.finished, c.finished) << c.from;
    EXPECT_EQ(recorder.pages, c.reported) << c.from;
    EXPECT_TRUE(model->forward()) << c.from;
    EXPECT_TRUE(recorder.applied.empty()) << c.from;
  }
}

TEST_F(OnboardingModelTest, PrimaryTitles) {
  using C = OnboardingModel::ArcChoice;
  struct Case {
    const char* what;
    P page;
    std::set<std::string> picked;
    // Absent means no plan; 0 means a plan without new Spaces.
    std::optional<int> planSpaces;
    C choice;
    std::string title;
  };
  const std::vector<Case> cases{
      {"welcome", P::welcome, {"A"}, std::nullopt, C::everything, "Get started"},
      {"chrome, none", P::chrome, {}, std::nullopt, C::everything, "Continue without a profile"},
      {"chrome, one", P::chrome, {"A"}, std::nullopt, C::everything, "Use this profile"},
      {"chrome, two", P::chrome, {"A", "B"}, std::nullopt, C::everything, "Use these 2 profiles"},
      {"arc, no plan", P::arc, {}, std::nullopt, C::everything, "Continue"},
      {"arc, nothing new", P::arc, {}, 0, C::everything, "Continue"},
      {"arc, one new", P::arc, {}, 1, C::everything, "Import 1 Space"},
      {"arc, twelve new", P::arc, {}, 12, C::everything, "Import 12 Spaces"},
      {"arc, choose none", P::arc, {}, 0, C::choose, "Continue without importing"},
      {"arc, choose one", P::arc, {}, 1, C::choose, "Import 1 Space"},
      {"arc, fresh", P::arc, {}, 3, C::fresh, "Start fresh"},
      {"done", P::done, {}, std::nullopt, C::everything, "Start using Quorvel"},
      {"tour", P::tourPins, {}, std::nullopt, C::everything, "Continue"},
  };
  for (const Case& c : cases) {
    std::optional<ArcImportPlan> plan;
    if (c.planSpaces) plan = planOf(*c.planSpaces);
    auto model = make(c.page, profiles({"A", "B"}), plan);
    // Set after the model is built, since a new model starts with the listed profiles picked.
    model->setPicked(c.picked);
    model->setArcChoice(c.choice);
    EXPECT_EQ(model->primaryTitle(), c.title) << c.what;
  }

  // The button counts the profiles the page lists: a picked folder the list
  // no longer holds is not one of them.
  auto model = make(P::chrome, profiles({"A", "B"}), std::nullopt);
  // The pick set holds two folders but the page lists only one of them, so the title is the
  // singular one.
  model->setPicked({"A", "gone"});
  EXPECT_EQ(model->primaryTitle(), "Use this profile");
  model->setPicked({"A", "B", "gone"});
  EXPECT_EQ(model->primaryTitle(), "Use these 2 profiles");
  // Nothing picked names the one browser installed.
  model->setPicked({});
  model->setBrowsers({ChromeProfiles::browserWithId("chromium")});
  EXPECT_EQ(model->primaryTitle(), "Continue without Chromium");
}

// The plan still holds its two Spaces, so it is the import having run that changes the title.
TEST_F(OnboardingModelTest, AfterAnImportTheArcTitleIsContinue) {
  auto model = make(P::arc, profiles({"A"}), planOf(2));
  model->primary(recorder.actions());
  model->setFlow(Onboarding(everything, P::arc));
  EXPECT_EQ(model->primaryTitle(), "Continue");
}

}  // namespace
}  // namespace app

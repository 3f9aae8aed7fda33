// The welcome window's content: the page texts and their variants, what each
// key does on each page, the dots of a shorter flow, the Back and secondary
// buttons, the page transition stepped through on virtual time, and PNGs of
// a few pages.

#include "Quorvel/Onboarding/OnboardingView.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Onboarding/OnboardingWindow.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/Onboarding/PageDots.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "Support/TempFolder.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ActionsSupport.hpp"

namespace app {
namespace {

using P = sidebar::OnboardingPage;
using A = OnboardingView::KeyAction;
using sidebar::ArcImportPlan;
using sidebar::ArcLayout;
using sidebar::Onboarding;
using ui::Key;

// Every page, Safari's too: its page stays built where Safari can be driven.
const Onboarding::Mac everything{.hasChrome = true, .hasArc = true, .hasSafari = true};
// Without Chrome and Arc, and with Safari off by default, the flow loses three of its twelve
// pages: after browsers comes tourSidebar.
const Onboarding::Mac bare{.hasChrome = false, .hasArc = false};

// An Arc layout of three Spaces, none of them in the sidebar yet.
ArcImportPlan arcPlan() {
  ArcLayout arc;
  for (int i = 0; i < 3; ++i) {
    // The ids have to differ for these to be three Spaces.
    arc.spaces.push_back(sidebar::Space{.id = "arc-" + std::to_string(i), .title = "S", .profile = "P"});
  }
  return ArcImportPlan(arc, ArcLayout{}, {"Default"});
}

// The view over a model whose actions record what they were asked, in a
// test host on virtual time.
class OnboardingViewTest : public ::testing::Test {
 protected:
  // May be called again within a test: it replaces the model, the actions and the host, but not
  // what was recorded. A loop that opens several pages therefore clears `changed` and `finished`
  // itself where it compares them.
  void open(P page, Onboarding::Mac mac = everything, ReduceMotion motion = ReduceMotion::no) {
    // The one profile is given even when `mac` has no Chrome. It starts picked, so applying the
    // Chrome page records 1.
    model = std::make_shared<OnboardingModel>(
        Onboarding(mac, page), mac.hasChrome,
        std::vector<ChromeProfiles::Info>{{.folder = "Default", .name = "Chrome"}}, arcPlan(), defaults);
    // Starts from the controller's full set and replaces only the actions the tests watch.
    actions = controller.actions().welcome;
    actions.applyChrome = [this](OnboardingModel& on) { applied.push_back(on.pickedProfiles().size()); };
    // Reads `importResult` when it is called, so a test may set it after opening the page.
    actions.importArc = [this](OnboardingModel&, const ArcImportPlan&) {
      ++imports;
      return importResult;
    };
    actions.finish = [this](OnboardingModel&, WelcomeExit exit) {
      finished.push_back(exit == WelcomeExit::toSettings);
    };
    actions.pageChanged = [this](OnboardingModel& on) { changed.push_back(on.flow().page); };
    // As the window host does: the demonstrations on the stage read the
    // same setting, and the user defaults, from the environment.
    host = std::make_unique<ui::TestHost>(ui::View(OnboardingView{.model = model, .reduceMotion = motion})
                                              .environment<ReduceMotionKey>(motion == ReduceMotion::yes)
                                              .environment<app::DefaultsKey>(&defaults)
                                              .environment<WelcomeActionsKey>(actions),
                                          OnboardingView::size, ui::TestHost::Options{.loop = &loop});
    host->root();
  }

  // Lets a page change run to its end.
  void settle() {
    // Runs the pending work first so that the page change has started before the clock moves. Two
    // seconds is longer than either kind of page change, so only the new page is left afterwards.
    loop.runPending();
    loop.advance(2);
  }

  // The page groups now drawn, the one going out included.
  std::vector<const ui::Node*> groups() {
    // Page groups are known by an id made of "page " and the page's raw value, the same form that
    // `group` builds.
    return host->findAll([](const ui::Node& node) { return node.explicitId().starts_with("page "); });
  }
  // Null when the page isn't drawn, for instance once its fade has ended.
  const ui::Node* group(P page) {
    for (const ui::Node* node : groups()) {
      if (node->explicitId() == "page " + std::to_string(sidebar::rawValue(page))) return node;
    }
    return nullptr;
  }

  // Declared before `host`, which is given pointers to this loop and to `defaults`: members are
  // destroyed in reverse order, so both are still there when the host goes.
  base::ManualRunLoop loop;
  testsupport::TempFolder folder;
  base::Defaults defaults{"dev.drennick.quorvel", folder.path()};
  std::shared_ptr<OnboardingModel> model;
  std::unique_ptr<ui::TestHost> host;
  // The number of picked profiles at each call, so its size is the number of calls.
  std::vector<std::size_t> applied;
  int imports = 0;
  // What the import action reports as the number of Spaces added; 0 is a result too, not a sign
  // that no import ran.
  int importResult = 0;
  actionsupport::RecordingController controller;
  WelcomeActions actions;
  std::vector<bool> finished;  // true: on to the settings
  std::vector<P> changed;
};

// Asks the key table directly, without a model or a host. `nothing` and `notHandled` are different
// answers: the first takes the key and does nothing, the second leaves it to others, as Space
// shows.
TEST(OnboardingViewKeys, EachKeyActsAsItsTableSaysOnEveryPage) {
  struct Case {
    P page;
    A right;
    A escape;
  };
  // The left arrow always goes back and Return always presses the primary
  // button; the right arrow rests on `done`, and Escape on the pages that
  // have no secondary button.
  const std::vector<Case> cases{
      {P::welcome, A::next, A::secondary},        {P::browsers, A::next, A::nothing},
      {P::chrome, A::next, A::secondary},         {P::arc, A::next, A::secondary},
      {P::safari, A::next, A::nothing},           {P::tourSidebar, A::next, A::secondary},
      {P::tourCommandBar, A::next, A::secondary}, {P::tourPins, A::next, A::secondary},
      {P::tourLibrary, A::next, A::secondary},    {P::tourPause, A::next, A::secondary},
      {P::preferences, A::next, A::nothing},      {P::done, A::nothing, A::nothing},
  };
  for (const Case& c : cases) {
    const int raw = sidebar::rawValue(c.page);
    EXPECT_EQ(OnboardingView::keyAction(Key::right, c.page), c.right) << raw;
    EXPECT_EQ(OnboardingView::keyAction(Key::escape, c.page), c.escape) << raw;
    // This holds on welcome as well, where there is no earlier page: the table answers back, and
    // it is the model that stays put.
    EXPECT_EQ(OnboardingView::keyAction(Key::left, c.page), A::back) << raw;
    EXPECT_EQ(OnboardingView::keyAction(Key::returnKey, c.page), A::primary) << raw;
    EXPECT_EQ(OnboardingView::keyAction(Key::space, c.page), A::notHandled) << raw;
  }
}

// Separates moving from acting: the right arrow leaves chrome and arc without applying or
// importing, where Return would do both. Escape acts as the secondary button where a page has one.
TEST_F(OnboardingViewTest, KeysMoveTheModelWithoutApplyingThePageAndAreTakenWhereTheyDoNothing) {
  struct Case {
    const char* what;
    P from;
    Key key;
    P to;
    std::vector<P> changed;  // what pageChanged was told
    // The direction expected after the key, compared only where a page change was reported.
    bool forward = true;
    std::vector<bool> finished = {};
  };
  const std::vector<Case> cases{
      {"right on done", P::done, Key::right, P::done, {}},
      {"escape on done", P::done, Key::escape, P::done, {}},
      {"return on done finishes", P::done, Key::returnKey, P::done, {}, true, {false}},
      {"escape on browsers", P::browsers, Key::escape, P::browsers, {}},
      {"escape on safari", P::safari, Key::escape, P::safari, {}},
      {"escape on preferences", P::preferences, Key::escape, P::preferences, {}},
      {"left on welcome stays and still reports", P::welcome, Key::left, P::welcome, {P::welcome}},
      {"right on chrome does not apply the profiles", P::chrome, Key::right, P::arc, {P::arc}},
      {"right on arc does not import", P::arc, Key::right, P::safari, {P::safari}},
      {"left from the tour", P::tourSidebar, Key::left, P::safari, {P::safari}, false},
      {"escape skips the tour", P::tourPins, Key::escape, P::preferences, {P::preferences}},
      {"escape on welcome skips the setup", P::welcome, Key::escape, P::welcome, {}, true, {false}},
  };
  for (const Case& c : cases) {
    open(c.from);
    // Starts from the opposite of what is expected, so the check below can pass only if the key
    // itself set the direction. Even the left arrow on welcome, which moves nowhere, turns false
    // into true.
    model->setForward(!c.forward);
    // Drops what the previous case reported, since opening a page doesn't.
    changed.clear();
    // The key counts as taken even on pages where it has no effect, such as the right arrow on
    // done.
    EXPECT_TRUE(host->key(c.key)) << c.what;
    settle();
    EXPECT_EQ(model->flow().page, c.to) << c.what;
    EXPECT_EQ(changed, c.changed) << c.what;
    // Without a reported page change nothing is expected to have set the direction, and it would
    // still hold the inverted value from above.
    if (!c.changed.empty()) {
      EXPECT_EQ(model->forward(), c.forward) << c.what;
    }
    EXPECT_EQ(finished, c.finished) << c.what;
    // Neither this nor the import count is cleared between cases: no case may add to them.
    EXPECT_TRUE(applied.empty()) << c.what;
    EXPECT_EQ(imports, 0) << c.what;
    // Still absent, rather than 0: a skipped import must not make the Arc page say that the Spaces
    // are here.
    EXPECT_FALSE(model->imported()) << c.what;
    // The view shows the page the model is on.
    EXPECT_NE(host->findText(OnboardingView::title(c.to, *model)), nullptr) << c.what;
    // Cleared for the next case, which compares the whole list.
    finished.clear();
  }
}

TEST_F(OnboardingViewTest, ReturnPressesThePrimaryButtonAndKeysWithCtrlAreLeftToTheMenus) {
  open(P::chrome);
  // False means that the view left the key alone, so a menu shortcut with the same key can still
  // have it. The plain right arrow would have moved to the next page.
  EXPECT_FALSE(host->key(Key::right, ui::Modifiers::control()));
  EXPECT_FALSE(host->key(Key::space));
  EXPECT_EQ(model->flow().page, P::chrome);
  EXPECT_TRUE(host->key(Key::returnKey));
  settle();
  // One call, with the single profile that the model starts with picked.
  EXPECT_EQ(applied, (std::vector<std::size_t>{1}));
  EXPECT_EQ(model->flow().page, P::arc);
  EXPECT_EQ(changed, (std::vector<P>{P::arc}));
}

TEST_F(OnboardingViewTest, AShorterFlowHasFewerDotsAndADotGoesToThePageAtItsPlaceInThatFlow) {
  struct Case {
    Onboarding::Mac mac;
    int count;
    // The page behind the third dot. In the bare flow that is tourSidebar, because chrome, arc and
    // safari are not in it.
    P third;
  };
  for (const Case& c : {Case{bare, 9, P::tourSidebar}, Case{everything, 12, P::chrome}}) {
    open(P::welcome, c.mac);
    const std::string of = " of " + std::to_string(c.count);
    // The count is pinned from both sides: "Page 9 of 9" is there and "Page 10 of 9" is not.
    EXPECT_NE(host->findLabel("Page " + std::to_string(c.count) + of), nullptr);
    EXPECT_EQ(host->findLabel("Page " + std::to_string(c.count + 1) + of), nullptr);
    EXPECT_TRUE(ui::contains(host->findLabel("Page 1" + of)->accessibilityTraits(), ui::AccessibilityTraits::selected));
    EXPECT_FALSE(ui::contains(host->findLabel("Page 2" + of)->accessibilityTraits(), ui::AccessibilityTraits::selected));

    // The dot is clicked where it is drawn, so its hit area and its place in the row are tested
    // along with the jump.
    host->click(host->frameOfLabel("Page 3" + of).center());
    settle();
    EXPECT_EQ(model->flow().page, c.third) << c.count;
    EXPECT_TRUE(model->forward());
    EXPECT_TRUE(ui::contains(host->findLabel("Page 3" + of)->accessibilityTraits(), ui::AccessibilityTraits::selected));

    host->click(host->frameOfLabel("Page 1" + of).center());
    settle();
    EXPECT_EQ(model->flow().page, P::welcome);
    // A jump to an earlier page turns the direction round, as the Back button does, though it
    // passes over a page in between.
    EXPECT_FALSE(model->forward());
    EXPECT_EQ(changed, (std::vector<P>{c.third, P::welcome}));
    // The second flow compares the whole list again.
    changed.clear();
  }
}

// The loop checks that the buttons are drawn, then the clicks use the page opened last. `done` has
// to stay at the end of the list for "Open Settings" and "Back" to be there.
TEST_F(OnboardingViewTest, BackIsAbsentOnlyOnWelcomeAndEachPageShowsItsOwnSecondaryButton) {
  const std::vector<P> pages{P::welcome,        P::browsers, P::chrome,      P::arc,         P::safari, P::tourSidebar,
                             P::tourCommandBar, P::tourPins, P::tourLibrary, P::tourPause, P::preferences, P::done};
  for (P page : pages) {
    open(page);
    const int raw = sidebar::rawValue(page);
    EXPECT_EQ(host->findText("Back") != nullptr, page != P::welcome) << raw;
    const std::string secondary = OnboardingView::secondaryLabel(page);
    // An empty label means that the page has no secondary button, so there is no text to look for.
    if (!secondary.empty()) {
      EXPECT_NE(host->findText(secondary), nullptr) << raw;
    }
    EXPECT_NE(host->findText(model->primaryTitle()), nullptr) << raw;
  }
  EXPECT_EQ(OnboardingView::secondaryLabel(P::done), "Open Settings");
  EXPECT_EQ(OnboardingView::secondaryLabel(P::tourLibrary), "Skip tour");
  EXPECT_EQ(OnboardingView::secondaryLabel(P::browsers), "");

  // On done, Back goes back and the secondary button finishes into the settings.
  host->click(host->frameOfText("Open Settings").center());
  // True is the exit into the settings. The model is still on done afterwards, which is why Back
  // can be clicked next.
  EXPECT_EQ(finished, (std::vector<bool>{true}));
  host->click(host->frameOfText("Back").center());
  settle();
  EXPECT_EQ(model->flow().page, P::preferences);
  EXPECT_FALSE(model->forward());
  // Only Back is reported: finishing and opening a page are not page changes.
  EXPECT_EQ(changed, (std::vector<P>{P::preferences}));
}

// The static title and text take the model, because the same page reads differently by browser,
// store state and import result. Each case checks both the returned string and that the view
// really draws it.
TEST_F(OnboardingViewTest, TitlesAndTextsFollowChromeTheStoreAndTheArcImport) {
  // Opened only to have a model to pass; these three are asked of pages the view isn't on.
  open(P::welcome);
  EXPECT_EQ(OnboardingView::title(P::welcome, *model), "Welcome to Quorvel");
  EXPECT_EQ(OnboardingView::title(P::done, *model), "You're all set");
  EXPECT_EQ(OnboardingView::text(P::preferences, *model), "You can change any of these later in Settings.");

  struct Case {
    const char* what;
    Onboarding::Mac mac;
    P page;
    bool storeLive = false;
    // Absent and 0 are different cases: without an import the page still invites one, after an
    // import that added nothing it says that the Spaces are here.
    std::optional<int> imported = std::nullopt;  // an import that ran, with its result
    const char* title;
    const char* text;
  };
  const std::vector<Case> cases{
      {"with Chrome", everything, P::browsers, false, std::nullopt, "Your browsers",
       "Quorvel isn't a browser. Your pages open in Google Chrome, each in a clean window without a tab bar. Each "
       "profile you use needs a small extension."},
      {"without Chrome", bare, P::browsers, false, std::nullopt, "Your browsers",
       "Quorvel isn't a browser: your pages open in Chromium or Google Chrome, and neither is on this computer yet. "
       "Install Chromium (on Debian: apt install chromium), then add the Quorvel extension to it: its profiles join "
       "the sidebar by themselves."},
      {"store live", everything, P::chrome, true, std::nullopt, "Your Google Chrome profiles",
       "Tick the profiles you want in the sidebar and add the extension to each. Each profile keeps its own Spaces."},
      {"store not live", everything, P::chrome, false, std::nullopt, "Your Google Chrome profiles",
       "Tick the profiles you want in the sidebar. Each profile keeps its own Spaces. The Quorvel extension is "
       "waiting for its store review: we'll remind you when it's out."},
      {"before an import", everything, P::arc, false, std::nullopt, "Bring your Arc Spaces",
       "Import everything, choose Spaces and where each goes, or start fresh. Importing only adds; Arc isn't "
       "changed."},
      {"nothing imported", everything, P::arc, false, 0, "Your Arc Spaces are here",
       "Nothing new to add. You can import from Arc any time in Settings › Advanced."},
      {"one Space imported", everything, P::arc, false, 1, "Your Arc Spaces are here",
       "Added 1 Space from Arc. Arc itself was only read, never changed."},
      {"three Spaces imported", everything, P::arc, false, 3, "Your Arc Spaces are here",
       "Added 3 Spaces from Arc. Arc itself was only read, never changed."},
  };
  for (const Case& c : cases) {
    open(c.page, c.mac);
    // Set on the open view, and anew for each case, since opening builds a new model.
    model->setStoreLive(c.storeLive);
    if (c.imported) {
      // The import runs from the Arc page's primary button; back on the
      // page, the view tells what it did.
      importResult = *c.imported;
      host->key(Key::returnKey);
      settle();
      host->key(Key::left);
      settle();
      // Return moved on to safari and Left came back. On another page the texts below would be
      // looked for in vain, so the test stops here.
      ASSERT_EQ(model->flow().page, P::arc) << c.what;
    }
    EXPECT_EQ(OnboardingView::title(c.page, *model), c.title) << c.what;
    EXPECT_EQ(OnboardingView::text(c.page, *model), c.text) << c.what;
    EXPECT_NE(host->findText(c.title), nullptr) << c.what;
    EXPECT_NE(host->findText(c.text), nullptr) << c.what;
  }
}

// Goes forward from safari and back again, so the same two pages swap roles and both directions
// are seen. Both steps are stopped a tenth of a second in, while the two groups overlap.
TEST_F(OnboardingViewTest, ANewPageSlidesInFromItsSideWhileTheOldOneOnlyFades) {
  open(P::safari);
  struct Step {
    Key key;
    P to;
    double side;  // +1: in from the trailing edge, −1: from the leading edge
  };
  P from = P::safari;
  for (const Step& step : {Step{Key::right, P::tourSidebar, 1}, Step{Key::left, P::safari, -1}}) {
    host->key(step.key);
    // Starts the transition before the clock moves, so that the tenth of a second counts from its
    // beginning.
    loop.runPending();
    loop.advance(0.1);
    host->root();
    const ui::Node* coming = group(step.to);
    const ui::Node* going = group(from);
    // Checked before use: a page that is no longer drawn gives null.
    ASSERT_NE(coming, nullptr);
    ASSERT_NE(going, nullptr);
    // Multiplying by the side lets one check serve both directions: a shift of −20 on the way back
    // gives −20 × −1 = 20, which is more than 10.
    EXPECT_GT(coming->look().shift.x * step.side, 10) << "on its way in";
    EXPECT_GT(coming->opacity(), 0);
    EXPECT_LT(coming->opacity(), 1);
    EXPECT_EQ(going->look().shift, (base::Point{0, 0})) << "it does not move";
    EXPECT_LT(going->opacity(), 1);
    EXPECT_GT(going->opacity(), 0);
    settle();
    host->root();
    // The outgoing group has to leave the tree, not merely become transparent.
    EXPECT_EQ(groups().size(), 1u);
    EXPECT_EQ(group(step.to)->look().shift, (base::Point{0, 0}));
    EXPECT_EQ(group(step.to)->opacity(), 1);
    // The page that came in is the one that goes out in the next step.
    from = step.to;
  }
}

// Nothing may slide here, so both groups are checked for a zero shift while they cross-fade.
TEST_F(OnboardingViewTest, WithReducedMotionPagesOnlyFadeOverAFifthOfASecond) {
  open(P::safari, everything, ReduceMotion::yes);
  host->key(Key::right);
  loop.runPending();
  loop.advance(0.1);
  host->root();
  // Both pages must still be drawn, or the lookups below would follow a null pointer.
  ASSERT_EQ(groups().size(), 2u);
  for (P page : {P::safari, P::tourSidebar}) {
    EXPECT_EQ(group(page)->look().shift, (base::Point{0, 0})) << sidebar::rawValue(page);
  }
  // Half way along the ease-in-out curve: both half faded, neither moved,
  // though the demonstration coming in starts animations of its own.
  for (P page : {P::safari, P::tourSidebar}) {
    // 0.1 of 0.2 seconds is the middle, and an ease-in-out curve is symmetric, so it passes
    // through one half there.
    EXPECT_NEAR(group(page)->opacity(), 0.5, 0.01) << sidebar::rawValue(page);
  }
  // 0.1 + 0.11 = 0.21 seconds, just past the end of the fade, so a longer one would still show two
  // groups.
  loop.advance(0.11);
  host->root();
  EXPECT_EQ(groups().size(), 1u);
  EXPECT_EQ(group(P::tourSidebar)->opacity(), 1);
}

// Draws each page under a light and a dark scheme and expects the same pixels, then uses the light
// picture for the stage's colour. Only some pages are drawn: two with the setup panel and three
// with a demonstration.
TEST_F(OnboardingViewTest, TheViewIsDarkWhateverTheSchemeAroundItAndItsStageIsFramedOnEveryPage) {
  struct Case {
    P page;
    ui::Color stage;  // at the stage's centre: the setup fill, or the middle of the demonstration's gradient
  };
  // Compared with a tolerance, since it is a point on a gradient.
  const ui::Color demo = ui::Color::rgb(0.11, 0.125, 0.18);
  for (const Case& c : {Case{P::welcome, demo}, Case{P::chrome, Welcome::panel}, Case{P::tourPins, demo},
                        Case{P::preferences, Welcome::panel}, Case{P::done, demo}}) {
    const P page = c.page;
    open(page);
    // Index 0 is the light picture and index 1 the dark one, in the order of the loop below.
    std::vector<ui::Bitmap> pictures;
    for (ui::ColorScheme scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
      ui::TestHost framed(
          ui::View(OnboardingView{.model = model})
              .colorScheme(scheme)
              .environment<app::DefaultsKey>(&defaults)
              .environment<WelcomeActionsKey>(actions),
          OnboardingView::size);
      pictures.push_back(framed.render());
      const std::string name = "onboarding-" + std::to_string(sidebar::rawValue(page)) +
                               (scheme == ui::ColorScheme::light ? "-light" : "-dark") + ".png";
      ASSERT_TRUE(pictures.back().writePng(viewsupport::pngPath(name)).ok());
    }
    // A grid with a point at every seventh pixel each way keeps the comparison quick, at about one
    // pixel in 49. The first difference stops the test instead of reporting each point.
    for (int y = 0; y < OnboardingView::size.height; y += 7) {
      for (int x = 0; x < OnboardingView::size.width; x += 7) {
        ASSERT_EQ(pictures[0].pixel(x, y), pictures[1].pixel(x, y)) << x << "," << y;
      }
    }
    // 740 × 360 with 38 points above it, centred across: just inside its
    // left edge, half way down, where no page draws.
    EXPECT_COLOR_NEAR(pictures[0].pixel(40 + 3, 38 + 180), c.stage, sidebar::rawValue(page));

    // The text's lines stand centred: its last, shortest line is drawn as
    // far from the window's middle on the left as on the right.
    ui::TestHost framed(ui::View(OnboardingView{.model = model})
                            .environment<app::DefaultsKey>(&defaults)
                            .environment<WelcomeActionsKey>(actions),
                        OnboardingView::size);
    const base::Rect words = framed.frameOfText(OnboardingView::text(page, *model));
    const ui::Bitmap picture = framed.render();
    // Eight points above the bottom of the text's frame, which falls within the last line, as a
    // line is 18 high.
    const int row = static_cast<int>(words.maxY()) - 8;
    // −1 stands for no text pixel found yet.
    int left = -1, right = -1;
    for (int x = static_cast<int>(words.minX()); x < static_cast<int>(words.maxX()); ++x) {
      // The text is light on a dark ground, so a low red value is background. What remains gives
      // the first and the last column of the line's letters.
      if (picture.pixel(x, row).red < 0.4) continue;
      if (left < 0) left = x;
      right = x;
    }
    // If no pixel was bright enough, both ends are still −1 and the middle worked out below would
    // mean nothing.
    ASSERT_GE(left, 0) << sidebar::rawValue(page);
    // The letters' own side spacing makes the two ends uneven by a little, hence the tolerance of
    // 4.
    EXPECT_NEAR((left + right) / 2.0, OnboardingView::size.width / 2, 4) << sidebar::rawValue(page);
    // Lines of 18 points (the test engine's, for 14-point text) with 2 between them.
    EXPECT_EQ(static_cast<int>(words.height()) % 20, 18) << words;
  }
}

// The first node of the tree that shows `text`.
const ui::Node* showing(const ui::Node& node, std::string_view text) {
  // The whole text has to match, not a part of it. A node is tried before its children.
  if (node.text() == text) return &node;
  for (const auto& child : node.children()) {
    // A branch without a match gives null, and the search goes on with the next child.
    if (const ui::Node* found = showing(*child, text)) return found;
  }
  return nullptr;
}

// Sends events through the fake window system instead of straight to a test host, so the window's
// own handling of keys and drags is part of the path.
TEST(OnboardingViewInItsWindow, KeysReachTheViewAndTheBackdropMovesTheWindowWhileAButtonKeepsItsPress) {
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  // Reduced motion is switched on here so that the window's host can be seen not to take it over.
  WindowContext context{system, loop, text, ReduceMotion::yes};
  actionsupport::RecordingController controller{context};
  testsupport::TempFolder folder;
  base::Defaults defaults{"dev.drennick.quorvel", folder.path()};
  // No profiles and no plan: the test only goes from welcome to browsers, which needs neither.
  auto model = std::make_shared<OnboardingModel>(Onboarding(everything, P::welcome), true,
                                                 std::vector<ChromeProfiles::Info>{}, std::nullopt, defaults);
  // Declared after the loop, the window system, the text engine and the context it works with, so
  // it is destroyed before them.
  OnboardingWindow window(context, Headless::no);
  // A fixed screen makes the window's first position a known value for the drag checks.
  window.screen = [] { return std::optional<base::Rect>(base::Rect{0, 0, 1000, 800}); };
  window.show(model);
  loop.runPending();
  platform::Window& shown = window.host()->window();

  // Return is the primary button's, through the window.
  system.send(shown, base::KeyEvent{.key = Key::returnKey});
  loop.runPending();
  EXPECT_EQ(model->flow().page, P::browsers);
  // The onboarding fades its pages itself under reduced motion, so its
  // host runs what it asks for.
  EXPECT_FALSE(window.host()->host().reduceMotion());
  // Lets the fade end, so that the primary button found later belongs to a page at rest.
  loop.advance(1);

  // Presses at a point, moves 30 across and 10 up with the button held, and lets go. Window
  // coordinates grow downwards and screen coordinates upwards, so 10 up is −10 in the first and
  // +10 in the second.
  auto dragFrom = [&](base::Point at) {
    // The offsets don't match the window's real place on the screen; the expected result depends
    // only on the difference between press and move.
    const base::Point screen{at.x + 100, 600 - at.y};
    system.send(shown, base::PointerEvent{.kind = base::PointerEvent::Kind::down, .location = at, .screenLocation = screen,
                                          .button = base::MouseButton::left,
                                          .buttons = base::MouseButtons::of(base::MouseButton::left)});
    system.send(shown, base::PointerEvent{.kind = base::PointerEvent::Kind::move,
                                          .location = {at.x + 30, at.y - 10},
                                          .screenLocation = {screen.x + 30, screen.y + 10},
                                          .buttons = base::MouseButtons::of(base::MouseButton::left)});
    system.send(shown, base::PointerEvent{.kind = base::PointerEvent::Kind::up, .location = {at.x + 30, at.y - 10},
                                          .screenLocation = {screen.x + 30, screen.y + 10},
                                          .button = base::MouseButton::left});
    loop.runPending();
  };
  const base::Point origin = window.host()->frame().origin;
  // Across, (1000 − 820) / 2 = 90: the view is 820 wide, the stage's 740 with 40 on each side.
  EXPECT_EQ(origin, (base::Point{90, 55}));
  dragFrom({12, 600});  // the backdrop, beside the buttons
  // The window follows the pointer by the same amount, from 90, 55 to 120, 65.
  EXPECT_EQ(window.host()->frame().origin, (base::Point{origin.x + 30, origin.y + 10}));

  // Looked up after Return, because the title is that of the page now showing.
  const ui::Node* primary = showing(window.host()->host().layout(), model->primaryTitle());
  ASSERT_NE(primary, nullptr);
  dragFrom(primary->frame().center());
  // Still at 120, 65: a press that starts on the button belongs to the button, even though the
  // pointer moved just as far as before.
  EXPECT_EQ(window.host()->frame().origin, (base::Point{origin.x + 30, origin.y + 10}));
}

}  // namespace
}  // namespace app

/*
 * Checks three looping demonstrations, for the welcome page, the sidebar and the command bar, by
 * asking for the scene at chosen seconds. A scene function turns a time into plain values
 * (positions, opacities, page, query), so most tests compare numbers and need no clock. Later
 * tests draw the views for such times and read pixels back, which ties the numbers to what is
 * painted. One test runs the command bar on a manual clock to see the typing and the loop's
 * restart.
 */
#include "Quorvel/Onboarding/TourDemos.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/CommandBar/CommandBarLook.hpp"
#include "Quorvel/Onboarding/DemoKit.hpp"
#include "Quorvel/Onboarding/DemoPictures.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

namespace app {

// The printers stand in app itself, not in the unnamed namespace below, because gtest finds
// PrintTo by argument-dependent lookup, which does not look into an unnamed namespace.
void PrintTo(const DemoPageShown& page, std::ostream* out) { *out << page.title; }

void PrintTo(const WelcomeScene& s, std::ostream* out) {
  *out << "{sidebarX " << s.sidebarX << ", opacity " << s.sidebarOpacity << ", icon " << s.iconScale << "}";
}

void PrintTo(const SidebarScene& s, std::ostream* out) {
  *out << "{page " << s.page.title << " at " << s.pageX << " × " << s.pageWidth << ", sidebar " << s.sidebarX
       << " (work " << s.workX << ", personal " << s.personalX << "), keys " << s.keys.press << "/"
       << s.keys.opacity << ", hand " << s.handX << "/" << s.handOpacity << "}";
}

namespace {

// What the eye sees of a scene: a layer at opacity 0 has no place or press.
SidebarScene seen(SidebarScene s) {
  // Both the actual and the expected scene go through here before they are compared, so values
  // that cannot be seen are free to differ.
  if (s.keys.opacity == 0) s.keys.press = 0;
  if (s.handOpacity == 0) s.handX = 0;
  return s;
}

TEST(WelcomeDemo, StillsShowThePageAloneThenTheSidebarFullyIn) {
  const WelcomeScene alone{.sidebarX = -200, .sidebarOpacity = 0, .iconScale = 0.96};
  const WelcomeScene in{.sidebarX = 12, .sidebarOpacity = 1, .iconScale = 1};
  struct Case {
    double t;
    WelcomeScene scene;
  };
  // The times include both ends of the two slides: out until 0.6, in from 1.4 to 6.3, out again
  // from 6.9.
  const Case cases[] = {
      {0, alone}, {0.4, alone}, {0.6, alone}, {1.4, in}, {2, in}, {4.5, in}, {6.3, in}, {6.9, alone}, {7, alone},
  };
  for (const Case& c : cases) EXPECT_EQ(welcomeScene(c.t), c.scene) << "t = " << c.t;
}

TEST(WelcomeDemo, SidebarSlidesInAndOutSmoothlyAndTheLoopCloses) {
  // Half-way through the slide the eased progress is one half.
  const WelcomeScene half = welcomeScene(1.0);
  // Mid-way between the two rests: (-200 + 12) / 2 = -94, and for the icon (0.96 + 1) / 2 = 0.98.
  EXPECT_NEAR(half.sidebarX, -94, 1e-9);
  EXPECT_NEAR(half.sidebarOpacity, 0.5, 1e-9);
  EXPECT_NEAR(half.iconScale, 0.98, 1e-9);

  double last = welcomeScene(0).sidebarX;
  for (double t = 0.6; t <= 1.4; t += 0.05) {
    const double x = welcomeScene(t).sidebarX;
    EXPECT_GE(x, last) << t;
    // The slide covers 212 in sixteen steps of 0.05, about 13 a step on average; 25 leaves room
    // for the faster middle of the easing but not for a skipped stretch.
    EXPECT_LT(x - last, 25) << "no jump at " << t;
    last = x;
  }
  // The last moment representable before the end must already look like the start, or the loop
  // would flick when it wraps.
  EXPECT_EQ(welcomeScene(std::nextafter(WelcomeDemo::duration, 0.0)), welcomeScene(0));
  EXPECT_EQ(welcomeScene(WelcomeDemo::duration), welcomeScene(0));
}

TEST(SidebarDemo, StillsShowEachStepOfTheStory) {
  // The page's right edge stays put: x plus width is 720 here (206 + 514) and again once the
  // sidebar is hidden (20 + 700).
  const SidebarScene start{
      .page = DemoPageShown::roadmap(),
      .pageX = 206,
      .pageWidth = 514,
      .sidebarX = 12,
      .workX = 0,
      .personalX = 186,
      .keys = {},
      .handX = 130,
      .handOpacity = 0,
  };
  SidebarScene pressed = start;
  pressed.keys = {.press = 1, .opacity = 1};
  SidebarScene hidden = start;
  hidden.pageX = 20;
  hidden.pageWidth = 700;
  // Hiding shifts sidebar and page by the same 186: 12 - 186 = -174 and 206 - 186 = 20.
  hidden.sidebarX = -174;
  hidden.keys = {.press = 0, .opacity = 1};
  SidebarScene swiped = start;
  swiped.page = DemoPageShown::pasta();
  // The two spaces lie side by side, 186 apart, so a swipe moves both by -186: work from 0 to
  // -186, personal from 186 to 0.
  swiped.workX = -186;
  swiped.personalX = 0;
  swiped.handX = 60;
  swiped.handOpacity = 1;
  SidebarScene hiddenPressed = hidden;
  hiddenPressed.keys.press = 1;
  SidebarScene settled = swiped;
  settled.handOpacity = 0;

  struct Case {
    double t;
    SidebarScene scene;
  };
  // At 1.2 and 2.9 the keys are fully down while the sidebar has not moved yet, so the press is
  // seen to come before its effect.
  const Case cases[] = {
      {0, start},    {0.5, start},   {1.2, pressed}, {2.2, hidden}, {2.9, hiddenPressed},
      {4.3, start},  {5.6, swiped},  {7, settled},   {8.2, settled}, {8.9, start},
  };
  for (const Case& c : cases) EXPECT_EQ(seen(sidebarScene(c.t)), seen(c.scene)) << "t = " << c.t;

  // Between 3.4 and 3.75 the keys fade; the sidebar is back.
  const SidebarScene fading = sidebarScene(3.6);
  EXPECT_EQ(fading.sidebarX, 12);
  EXPECT_GT(fading.keys.opacity, 0);
  EXPECT_LT(fading.keys.opacity, 1);
  EXPECT_EQ(fading.keys.press, 0);
}

TEST(SidebarDemo, ThePageSwitchesOnlyOnceTheSwipeIsPastHalfWay) {
  struct Case {
    double t;
    const char* title;
  };
  // The swipe is half-way at 5.15 going and at 8.55 coming back.
  const Case cases[] = {
      {5.14, "Product Roadmap"}, {5.16, "Weeknight Pasta"}, {8.54, "Weeknight Pasta"}, {8.56, "Product Roadmap"},
  };
  // The title is swapped, not blended, so two times a hundredth of a second either side of
  // half-way are enough to pin the switch.
  for (const Case& c : cases) EXPECT_EQ(sidebarScene(c.t).page.title, c.title) << "t = " << c.t;

  // While the sidebar hides, the page takes exactly the room it leaves.
  for (double t = 1.2; t <= 1.6; t += 0.05) {
    const SidebarScene s = sidebarScene(t);
    EXPECT_NEAR(s.pageX + s.pageWidth, 720, 1e-9) << t;
    // 206 - 12 before and 20 - (-174) after are both 194, so the distance between the two holds
    // throughout the slide.
    EXPECT_NEAR(s.pageX - s.sidebarX, 194, 1e-9) << t;
  }
}

TEST(SidebarDemo, TheLoopClosesWithoutAJump) {
  EXPECT_EQ(seen(sidebarScene(SidebarDemo::duration)), seen(sidebarScene(0)));
  EXPECT_EQ(seen(sidebarScene(std::nextafter(SidebarDemo::duration, 0.0))), seen(sidebarScene(0)));
  // Nothing is shown at the start: no keys, no hand, no caption.
  const SidebarScene first = sidebarScene(0);
  EXPECT_EQ(first.keys.opacity, 0);
  EXPECT_EQ(first.handOpacity, 0);
}


TEST(CommandBarDemo, TypesPasOneLetterAtATime) {
  struct Case {
    double t;
    const char* query;
  };
  // Pairs a hundredth apart bracket the letters: p comes between 1.72 and 1.73, a between 1.95 and
  // 1.96, s between 2.17 and 2.18.
  const Case cases[] = {
      {0, ""},     {1.5, ""},    {1.72, ""},    {1.73, "p"},  {1.95, "p"},
      {1.96, "pa"}, {2, "pa"},  {2.17, "pa"},  {2.18, "pas"}, {3.4, "pas"}, {7.99, "pas"},
  };
  for (const Case& c : cases) {
    const CommandBarScene scene = commandBarScene(c.t, DemoStates::work(), {});
    EXPECT_EQ(scene.query, c.query) << "t = " << c.t;
    // Results appear with the first letter and not before: an empty query must give an empty list,
    // and a typed one at least one row.
    EXPECT_EQ(scene.results.empty(), scene.query.empty()) << "t = " << c.t;
  }
}

sidebar::CommandSearch::Preferences engineNamed(std::string name) {
  // The name is captured by value, since the returned function outlives this call's argument.
  // Other keys answer nullopt, as if nothing else had been set.
  return [name](std::string_view key) -> std::optional<std::string> {
    if (key == sidebar::CommandSearch::engineKey) return name;
    return std::nullopt;
  };
}


TEST(CommandBarDemo, PasFindsTheWebSearchThenThePastaTabOfThePersonalSpace) {
  // At 3 seconds the whole word is typed while the story is still in Work, so the second row
  // proves that tabs of the other space are searched too.
  const CommandBarScene scene = commandBarScene(3, DemoStates::work(), engineNamed("DuckDuckGo"));
  ASSERT_EQ(scene.results.size(), 2u);
  EXPECT_TRUE(scene.results[0].kind.isSearch());
  EXPECT_EQ(scene.results[0].url, "https://duckduckgo.com/?q=pas");
  EXPECT_EQ(scene.results[1].kind, sidebar::CommandResult::Kind::tab("demo-pasta", "Personal"));
  EXPECT_EQ(scene.results[1].title, "Weeknight Pasta");
}

TEST(CommandBarDemo, TheBarShowsThePlaceholderUntilTypedThenLightsTheChosenRow) {
  {
    ui::TestHost host(CommandBarDemo::at(1.3, {}), onboardingStageSize);
    EXPECT_NE(host.findText("Search or Enter URL…"), nullptr);
    EXPECT_EQ(host.findId("tab:demo-pasta"), nullptr);
  }
  const ui::Color lit = app::commandbar::highlight;
  struct Case {
    double t;
    bool searchLit;
    bool pastaLit;
  };
  const Case cases[] = {{3.4, true, false}, {3.5, false, true}};
  for (const Case& c : cases) {
    ui::TestHost host(CommandBarDemo::at(c.t, {}), onboardingStageSize);
    const ui::Bitmap image = host.render();
    const auto litAt = [&](const base::Rect& row) {
      return viewsupport::near(image.pixel(static_cast<int>(row.minX()) + 3, static_cast<int>(row.midY())), lit);
    };
    const auto search = host.findAll([](const ui::Node& node) { return node.explicitId().starts_with("search:"); });
    ASSERT_EQ(search.size(), 1u);
    EXPECT_EQ(litAt(search.front()->frame()), c.searchLit) << "t = " << c.t;
    EXPECT_EQ(litAt(host.frameOfId("tab:demo-pasta")), c.pastaLit) << "t = " << c.t;
  }
}

TEST(CommandBarDemo, TheHighlightAndTheSwitchWaitUntilTheirMomentsHavePassed) {
  struct Case {
    double t;
    int selected;
    DemoSpace space;
    const char* page;
  };
  // Both changes are strict: at exactly 3.4 and 5 the old value still holds, and 0.0001 later the
  // new one does. A still taken at exactly those times therefore shows the step before.
  const Case cases[] = {
      {0, 0, DemoSpace::work, "Product Roadmap"},          {3.4, 0, DemoSpace::work, "Product Roadmap"},
      {3.4001, 1, DemoSpace::work, "Product Roadmap"},     {5, 1, DemoSpace::work, "Product Roadmap"},
      {5.0001, 1, DemoSpace::personal, "Weeknight Pasta"}, {5.6, 1, DemoSpace::personal, "Weeknight Pasta"},
      {7.99, 1, DemoSpace::personal, "Weeknight Pasta"},
  };
  for (const Case& c : cases) {
    const CommandBarScene scene = commandBarScene(c.t, DemoStates::work(), {});
    EXPECT_EQ(scene.selectedRow, c.selected) << "t = " << c.t;
    EXPECT_EQ(scene.space, c.space) << "t = " << c.t;
    EXPECT_EQ(scene.page.title, c.page) << "t = " << c.t;
  }
  // The loop jumps back to the start: Work and the roadmap again.
  const CommandBarScene restarted = commandBarScene(0, DemoStates::work(), {});
  EXPECT_EQ(restarted.space, DemoSpace::work);
  EXPECT_EQ(restarted.page, DemoPageShown::roadmap());
}

TEST(CommandBarDemo, KeysAndBarComeAndGoOnCue) {
  struct Case {
    double t;
    KeysShown newTab;
    KeysShown enter;
    double bar;
  };
  // At 5.0 the bar is caught in mid-fade: opacity 0.648 has to go with a scale of 0.94 + 0.06 *
  // 0.648 = 0.97888.
  const Case cases[] = {
      {0, {0, 0}, {0, 0}, 0},     {0.9, {1, 1}, {0, 0}, 0},   {1.3, {0, 1}, {0, 0}, 1},
      {1.85, {0, 0}, {0, 0}, 1},  {4.6, {0, 0}, {1, 1}, 1},   {5.0, {0, 0}, {0, 1}, 0.648},
      {5.35, {0, 0}, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    const CommandBarScene scene = commandBarScene(c.t, DemoStates::work(), {});
    EXPECT_EQ(scene.newTab, c.newTab) << "t = " << c.t;
    EXPECT_EQ(scene.enter, c.enter) << "t = " << c.t;
    EXPECT_NEAR(scene.barOpacity, c.bar, 1e-9) << "t = " << c.t;
    EXPECT_NEAR(scene.barScale, 0.94 + 0.06 * c.bar, 1e-9) << "t = " << c.t;
  }
}

TEST(CommandBarDemo, OnTheRunningClockTheWordIsTypedAndTheLoopStartsAgain) {
  // Declared first and so destroyed last: the view and the host are given pointers to its clock
  // and to the loop.
  base::ManualRunLoop loop;
  actionsupport::RecordingController controller;
  ui::TestHost host(controller.around(ui::View(CommandBarDemo{}).environment<ClockKey>(&loop.clock())),
                    onboardingStageSize, {.loop = &loop});
  host.root();
  EXPECT_NE(host.findText("Search or Enter URL…"), nullptr);
  loop.advance(2.5);
  loop.runPending();
  EXPECT_NE(host.findText("pas"), nullptr);
  loop.advance(6);  // 8.5 seconds: half a second into the next loop
  loop.runPending();
  EXPECT_EQ(host.findText("pas"), nullptr);
  EXPECT_NE(host.findText("Search or Enter URL…"), nullptr);
}

TEST(CommandBarDemo, WithoutTheDemoLayoutOnlyTheSearchRowIsFoundAndNothingIsHighlighted) {
  const std::unique_ptr<sidebar::SidebarState> empty = sidebar::SidebarState::empty();
  const CommandBarScene scene = commandBarScene(4, *empty, {});
  ASSERT_EQ(scene.results.size(), 1u);
  EXPECT_TRUE(scene.results[0].kind.isSearch());
  // At 4 seconds the story chooses row 1. With no pasta tab the list has just row 0, so the index
  // has to point past the end instead of being pulled back to the search row.
  EXPECT_GE(scene.selectedRow, static_cast<int>(scene.results.size()));
}

// One still per keyframe, each in the stage's frame, side by side, as the
// onboarding window would show them; written to the build folder for a
// person to look at.
class ContactSheet {
 public:
  static constexpr double gap = 24;
  static constexpr double margin = 24;

  ContactSheet(const std::string& file, std::span<const double> keyframes, const std::function<ui::View(double)>& at)
      : count_(keyframes.size()) {
    std::vector<ui::View> stills;
    for (double t : keyframes) stills.push_back(DemoFrame(at(t)));
    stills.push_back(DemoFrame(ui::View()));  // an empty frame, to tell a blank still by
    // A gap follows each still except the last, so one is taken off: four frames of width W need
    // 4W + 3 * 24 + 2 * 24 = 4W + 120.
    const base::Size size{static_cast<double>(stills.size()) * (onboardingStageSize.width + gap) - gap + 2 * margin,
                          onboardingStageSize.height + 2 * margin};
    ui::TestHost host(ui::HStack(gap, std::move(stills))
                          .padding(margin)
                          .foreground(ui::Color::white())
                          .colorScheme(ui::ColorScheme::dark),
                      size, {.text = &text_});
    EXPECT_TRUE(host.writePng(viewsupport::pngPath(file), Welcome::ink).ok());
    image_ = std::make_unique<ui::Bitmap>(host.render(Welcome::ink));
  }

  // The share of the stage's area in which stills `a` and `b` differ
  // (sampled every other pixel); `count()` is the empty frame.
  double difference(std::size_t a, std::size_t b) const {
    int differing = 0;
    int sampled = 0;
    for (int y = 0; y < static_cast<int>(onboardingStageSize.height); y += 2) {
      for (int x = 0; x < static_cast<int>(onboardingStageSize.width); x += 2) {
        ++sampled;
        // The slack of 0.04 absorbs small colour differences, so a result of 0 means close
        // everywhere sampled, not identical.
        if (!viewsupport::near(pixel(a, x, y), pixel(b, x, y), 0.04)) ++differing;
      }
    }
    return static_cast<double>(differing) / sampled;
  }

  std::size_t count() const { return count_; }

 private:
  ui::Color pixel(std::size_t still, int x, int y) const {
    // Still 2, for example, starts at 24 + 2 * (width + 24). The index may be as high as count(),
    // the empty frame appended last.
    const double left = margin + static_cast<double>(still) * (onboardingStageSize.width + gap);
    return image_->pixel(static_cast<int>(left) + x, static_cast<int>(margin) + y);
  }

  ui::PangoTextEngine text_;
  std::size_t count_;
  std::unique_ptr<ui::Bitmap> image_;
};

// Every still shows something, and two consecutive stills look different
// exactly when the story has moved on between them.
template <class Scene>
void expectStillsTellTheStory(const ContactSheet& sheet, std::span<const double> keyframes,
                              const std::function<Scene(double)>& scene) {
  for (std::size_t i = 0; i < sheet.count(); ++i) {
    // A still must differ from the empty frame on more than a twentieth of the stage; a few stray
    // pixels do not count as a picture.
    EXPECT_GT(sheet.difference(i, sheet.count()), 0.05) << "still at " << keyframes[i] << " is blank";
  }
  for (std::size_t i = 0; i + 1 < sheet.count(); ++i) {
    // The scenes are compared whole, without seen(). Two neighbouring keyframes that differ just
    // in something invisible would count as moved and then fail for want of a changed pixel.
    const bool moved = scene(keyframes[i]) != scene(keyframes[i + 1]);
    const double difference = sheet.difference(i, i + 1);
    if (moved) {
      EXPECT_GT(difference, 0) << "stills at " << keyframes[i] << " and " << keyframes[i + 1];
    } else {
      EXPECT_EQ(difference, 0) << "stills at " << keyframes[i] << " and " << keyframes[i + 1];
    }
  }
}

TEST(TourDemos, ContactSheetsShowEachStepOfEveryStory) {
  {
    const ContactSheet sheet("WelcomeDemo-stills.png", WelcomeDemo::keyframes, &WelcomeDemo::at);
    expectStillsTellTheStory<WelcomeScene>(sheet, WelcomeDemo::keyframes, &welcomeScene);
  }
  {
    const ContactSheet sheet("SidebarDemo-stills.png", SidebarDemo::keyframes, &SidebarDemo::at);
    expectStillsTellTheStory<SidebarScene>(sheet, SidebarDemo::keyframes, &sidebarScene);
  }
  {
    const ContactSheet sheet("CommandBarDemo-stills.png", CommandBarDemo::keyframes,
                             [](double t) { return CommandBarDemo::at(t, {}); });
    expectStillsTellTheStory<CommandBarScene>(sheet, CommandBarDemo::keyframes, [](double t) {
      return commandBarScene(t, DemoStates::work(), {});
    });
  }
}

// Pixels of two drawings that differ, sampled every other pixel.
int differingPixels(const ui::Bitmap& a, const ui::Bitmap& b) {
  int differing = 0;
  // The bounds come from a, so b must be at least as large. Colours are compared exactly here,
  // without the slack that the contact sheets allow.
  for (int y = 0; y < a.height(); y += 2) {
    for (int x = 0; x < a.width(); x += 2) differing += a.pixel(x, y) == b.pixel(x, y) ? 0 : 1;
  }
  return differing;
}

TEST(TourDemos, HiddenEachDemonstrationIsOneLabelledElementShowingItsLastStill) {
  struct Case {
    ui::View demo;
    std::string_view label;
    ui::View lastStill;
  };
  // The stills are late moments with the story told: the sidebar in at 4.5, the swipe done and the
  // hand gone at 7, the bar faded out over the pasta page at 5.6.
  const Case cases[] = {
      {WelcomeDemo{}, WelcomeDemo::label, WelcomeDemo::at(4.5)},
      {SidebarDemo{}, SidebarDemo::label, SidebarDemo::at(7)},
      {CommandBarDemo{}, CommandBarDemo::label, CommandBarDemo::at(5.6, {})},
  };
  actionsupport::RecordingController controller;
  for (const Case& c : cases) {
    ui::TestHost host(controller.around(c.demo.environment<DemoVisibleKey>(false)), onboardingStageSize);
    const ui::Node* demo = host.findLabel(c.label);
    ASSERT_NE(demo, nullptr) << c.label;
    EXPECT_EQ(host.hit(demo->frame().center()), nullptr) << c.label << " takes the pointer";
    // Drawn the way a clock draws it: still layers from pictures.
    ui::TestHost still(c.lastStill.environment<DemoPicturesKey>(std::make_shared<DemoPictures>()),
                       onboardingStageSize);
    EXPECT_EQ(differingPixels(host.render(), still.render()), 0) << c.label;
  }
}

}  // namespace
}  // namespace app

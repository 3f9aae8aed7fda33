/*
 * Draws three looping pictures of the sidebar and the command bar, each a pure function of a time
 * t in seconds. A scene function first turns t into plain numbers (positions, opacities, key
 * presses), then the matching at function places views by them on a canvas of 740 by 360. The
 * clock calls at with the time, so nothing is carried from one frame to the next and any moment
 * can be drawn by itself. The ramps rise from 0 to 1 between two times, and movements there and
 * back are built from pairs of them.
 */
#include "Quorvel/Onboarding/TourDemos.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/CommandBar/ResultRow.hpp"
#include "Quorvel/Onboarding/DemoKit.hpp"
#include "Quorvel/Onboarding/DemoPictures.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace app {

namespace {

// A key-cap row that fades in between f0 and f1, goes down between p0 and p1,
// up between r0 and r1 and fades out between o0 and o1.
KeysShown keysAt(double t, std::array<double, 8> m) {
  // The eight times must rise in order, as each value is a rise multiplied by what is left of a
  // later fall. For newTab in the command bar the key is fully down from 0.9 to 1.1 and up again
  // at 1.3, and the row is gone at 1.85.
  return {.press = ramp(t, m[2], m[3]) * (1 - ramp(t, m[4], m[5])),
          .opacity = ramp(t, m[0], m[1]) * (1 - ramp(t, m[6], m[7]))};
}

// The width of the scaled sidebar's slot in the sidebar demonstration.
constexpr double slot = 186;

// The query typed letter by letter; commandBarScene's letter count is scaled to its three
// characters, so a longer word needs that factor changed too.
constexpr std::string_view typed = "pas";

}  // namespace

DemoPageShown DemoPageShown::roadmap() { return {"Product Roadmap", ui::Color::rgb(0.36, 0.45, 0.85)}; }
DemoPageShown DemoPageShown::pasta() { return {"Weeknight Pasta", DemoColors::orange}; }

WelcomeScene welcomeScene(double t) {
  // One progress value drives the whole scene. At 0 the sidebar stands at -200 and is invisible;
  // at 1 it stands at 212 - 200 = 12, is opaque, and the icon has grown from 0.96 to full size.
  const double p = ramp(t, 0.6, 1.4) * (1 - ramp(t, 6.3, 6.9));
  return {.sidebarX = 212 * p - 200, .sidebarOpacity = p, .iconScale = 0.96 + 0.04 * p};
}

SidebarScene sidebarScene(double t) {
  // Both values are one ramp minus a later one, so they go to 1, hold, and return to 0. The
  // sidebar is away from 1.6 to 2.9, and the swipe rests on the personal space from 5.5 to 8.2.
  const double hidden = ramp(t, 1.2, 1.6) - ramp(t, 2.9, 3.3);
  const double swipe = ramp(t, 4.8, 5.5) - ramp(t, 8.2, 8.9);
  // The page gives up exactly the room the sidebar takes. At rest room is 186, so the page starts
  // at 206 and is 514 wide; hidden, it starts at 20 and is 700 wide. Its right edge is at 720
  // throughout.
  const double room = (1 - hidden) * slot;
  // Two presses of the same keys, one to hide and one to show. They can be added because the first
  // is over at 1.65 and the second starts at 2.7, so the sum stays within 0 and 1.
  const double press = ramp(t, 1.0, 1.2) * (1 - ramp(t, 1.45, 1.65)) + ramp(t, 2.7, 2.9) * (1 - ramp(t, 3.15, 3.35));
  return {
      .page = swipe > 0.5 ? DemoPageShown::pasta() : DemoPageShown::roadmap(),
      .pageX = room + 20,
      .pageWidth = 700 - room,
      .sidebarX = 12 - slot * hidden,
      .workX = -swipe * slot,
      .personalX = slot * (1 - swipe),
      .keys = {.press = press, .opacity = ramp(t, 0.8, 1.15) * (1 - ramp(t, 3.4, 3.75))},
      .handX = 130 - 70 * ramp(t, 4.7, 5.5),
      .handOpacity = ramp(t, 4.3, 4.6) * (1 - ramp(t, 5.6, 5.9)),
  };
}

CommandBarScene commandBarScene(double t, const sidebar::SidebarState& work,
                                const sidebar::CommandSearch::Preferences& preferences) {
  // Page and space change together just after 5, when Enter has come up again and the bar is
  // fading out between 4.9 and 5.15.
  const bool switched = t > 5;
  const double shown = ramp(t, 1.0, 1.25) * (1 - ramp(t, 4.9, 5.15));
  // 3.99, not 4: the whole word stays typed once the typing ends.
  const auto letters = static_cast<std::size_t>(std::floor(std::clamp((t - 1.5) / 0.9, 0.0, 1.0) * 3.99));
  CommandBarScene scene{
      .page = switched ? DemoPageShown::pasta() : DemoPageShown::roadmap(),
      .space = switched ? DemoSpace::personal : DemoSpace::work,
      .barOpacity = shown,
      .barScale = 0.94 + 0.06 * shown,
      .query = std::string(typed.substr(0, letters)),
      .results = {},
      .selectedRow = t > 3.4 ? 1 : 0,
      .newTab = keysAt(t, {0.3, 0.65, 0.7, 0.9, 1.1, 1.3, 1.5, 1.85}),
      .enter = keysAt(t, {3.9, 4.25, 4.4, 4.6, 4.8, 5.0, 5.0, 5.35}),
  };
  // An empty query gives no results, so the bar is only its field row before the first letter. The
  // search is the real one over the given work state, even after the scene has switched to the
  // personal space, since the query stays typed to the end.
  if (!scene.query.empty()) {
    scene.results = sidebar::CommandSearch::results(scene.query, work.layout(), work.favorites(), 0, 3,
                                                    sidebar::CommandSearch::BrowserPages::on, preferences);
  }
  return scene;
}

namespace {

using ui::Alignment;
using ui::Color;
using ui::Font;
using ui::View;

constexpr double canvasWidth = 740;
constexpr double canvasHeight = 360;

// A page that keeps its size.
View page(const DemoPageShown& shown, double width, double height) {
  return StillPage(DemoPage{.title = shown.title, .accent = shown.accent}, {width, height});
}

// A page whose width changes while the sidebar leaves or comes back: a still
// only at its two resting widths.
View resizingPage(const DemoPageShown& shown, double width, double height) {
  // Exact comparison works here because the resting widths come from hidden being exactly 0 or 1:
  // 700 - 186 = 514 and 700 - 0 = 700. Widths in between are drawn live, so that no still is made
  // for each frame of the movement.
  if (width == 700 - slot || width == 700) return page(shown, width, height);
  return View(DemoPage{.title = shown.title, .accent = shown.accent}).frame(width, height);
}

// A mini sidebar at `height`, shrunk to 0.7 about its top-left corner; a
// still, as the demo states never change while shown.
View shrunkSidebar(sidebar::SidebarState& state, double height) {
  // The name carries the state and the height, so the sidebars of the two spaces do not share one.
  return Still("shrunk sidebar " + stateName(state) + " " + std::to_string(height),
               {sidebar::SidebarWindows::sidebarWidth, height}, 0,
               View(MiniSidebar{.state = &state, .height = height}).scaleEffect(0.7, ui::UnitPoint::topLeading()));
}

// The sidebar layer of these demonstrations: shrunk to 0.7, in 180 by 330.
View sidebarLayer(sidebar::SidebarState& state, double height, double opacity = 1) {
  return SidebarLayer(state, height, 0.7, {180, 330}, opacity);
}

View keys(std::vector<std::string> caps, const KeysShown& shown) {
  return View(Keys{.keys = std::move(caps), .press = shown.press}).opacity(shown.opacity);
}


// The command bar as the demonstration draws it: the field row with the
// typed query, then the real result rows.
View commandBar(const CommandBarScene& scene) {
  // The placeholder shows until the first letter is typed.
  View query = scene.query.empty()
                   ? ui::Text("Search or Enter URL…").foreground(Color::black().opacity(0.35))
                   : ui::Text(scene.query).foreground(Color::black().opacity(0.85));
  std::vector<View> column{
      ui::HStack(10,
                 {
                     ui::Symbol("magnifyingglass")
                         .font(Font::system(14, Font::Weight::medium))
                         .foreground(Color::rgb(0.42, 0.44, 0.5)),
                     query.font(Font::system(16)),
                     ui::Spacer(),
                 })
          .padding(ui::Edges::horizontal, 16)
          .frame({.height = 52}),
  };
  if (!scene.results.empty()) {
    column.push_back(
        ui::Rectangle().fill(Color::black().opacity(0.07)).frame({.height = 1}).padding(ui::Edges::horizontal, 10));
    std::vector<View> rows;
    for (std::size_t i = 0; i < scene.results.size(); ++i) {
      const sidebar::CommandResult& result = scene.results[i];
      // The row is compared by position, so with a single result a selectedRow of 1 highlights
      // nothing. The result's own id, not the position, identifies the row while the list changes
      // with the query.
      rows.push_back(View(ResultRow{.result = result, .selected = static_cast<int>(i) == scene.selectedRow})
                         .id(result.id()));
    }
    column.push_back(ui::VStack(2, std::move(rows)).padding(6));
  }
  return ui::VStack(0, std::move(column))
      .frame({.width = 440})
      .background(ui::RoundedRectangle(12).fill(Color::rgb(0.93, 0.945, 0.97)))
      .clipShape(ui::RoundedRectangle(12))
      .shadow(Color::black().opacity(0.35), 20, 0, 8)
      .colorScheme(ui::ColorScheme::light);
}

// A demonstration's clock, one element to assistive technologies, deaf to
// the pointer.
template <std::size_t N>
View clocked(double duration, const std::array<double, N>& keyframes, std::function<View(double)> content,
             std::string_view label) {
  // The keyframes are copied into a vector because the demonstrations' arrays differ in length;
  // the content function is called with the clock's time.
  return View(DemoClock{.duration = duration,
                        .keyframes = std::vector<double>(keyframes.begin(), keyframes.end()),
                        .content = std::move(content)})
      .allowsHitTesting(false)
      .accessibilityLabel(std::string(label));
}

}  // namespace

View WelcomeDemo::at(double t) {
  const WelcomeScene scene = welcomeScene(t);
  // Later entries lie on top: the sidebar slides in over the page's left side and the icon stays
  // above both. Offsets move a view without changing the stack's layout.
  return ui::ZStack(Alignment::leading(),
                    {
                        page(DemoPageShown::roadmap(), 470, 300).offset(236, 0),
                        sidebarLayer(DemoStates::work(), 480, scene.sidebarOpacity).offset(scene.sidebarX, 0),
                        ApplicationIcon(112, Color::black().opacity(0.35), 14, 6)
                            .scaleEffect(scene.iconScale)
                            .offset(568, 84),
                    })
      .frame(canvasWidth, canvasHeight, Alignment::leading())
      .padding(ui::Edges::leading, 12);
}

View WelcomeDemo::body(ui::Ctx&) const { return clocked(duration, keyframes, &WelcomeDemo::at, label); }

View SidebarDemo::at(double t) {
  // The whole frame comes from this one scene, so page, sidebars, keys and hand stay in step.
  const SidebarScene scene = sidebarScene(t);
  const double hand = scene.handOpacity;
  return ui::ZStack(Alignment::topLeading(),
                    {
                        resizingPage(scene.page, scene.pageWidth, 310).offset(scene.pageX, 25),
                        ui::ZStack(Alignment::topLeading(),
                                   {
                                       shrunkSidebar(DemoStates::work(), 470).offset(scene.workX, 0),
                                       shrunkSidebar(DemoStates::personal(), 470).offset(scene.personalX, 0),
                                   })
                            .frame(180, 330, Alignment::topLeading())
                            .clipped()
                            .clipShape(ui::RoundedRectangle(10))
                            .offset(scene.sidebarX, 15),
                        keys(base::keyNames(shortcuts::toggleSidebar), scene.keys).offset(450, 150),
                        ui::Symbol("hand.draw.fill")
                            .font(Font::system(30))
                            .foreground(Color::white().opacity(0.9))
                            .shadow(Color::black().opacity(0.33), 4)
                            .offset(scene.handX, 236)
                            .opacity(hand),
                        ui::Text("Two-finger swipe")
                            .font(Font::system(12, Font::Weight::semibold))
                            .padding(ui::Edges::horizontal, 10)
                            .frame({.height = 26})
                            .background(ui::Capsule().fill(Color::black().opacity(0.6)))
                            .offset(36, 300)
                            .opacity(hand),
                    })
      .frame(canvasWidth, canvasHeight, Alignment::topLeading());
}

View SidebarDemo::body(ui::Ctx&) const { return clocked(duration, keyframes, &SidebarDemo::at, label); }

View CommandBarDemo::at(double t, const sidebar::CommandSearch::Preferences& preferences) {
  const CommandBarScene scene = commandBarScene(t, DemoStates::work(), preferences);
  // The visible sidebar follows the scene's space, while the search above is always given the work
  // state. Taken by reference, so the shared demo state is drawn without a copy.
  sidebar::SidebarState& state = scene.space == DemoSpace::personal ? DemoStates::personal() : DemoStates::work();
  return ui::ZStack(Alignment::topLeading(),
                    {
                        page(scene.page, 514, 310).offset(206, 25),
                        sidebarLayer(state, 470).offset(12, 15),
                        commandBar(scene).scaleEffect(scene.barScale).opacity(scene.barOpacity).offset(242, 60),
                        keys(base::keyNames(shortcuts::newTab), scene.newTab).offset(420, 250),
                        keys({"↩"}, scene.enter).offset(440, 270),
                    })
      .frame(canvasWidth, canvasHeight, Alignment::topLeading());
}

View CommandBarDemo::body(ui::Ctx& ctx) const {
  // The preferences are read once per build and captured by value, so the frames of the clock
  // search with the same settings and do not need ctx, which is only lent for this call.
  auto preferences = sidebar::CommandSearch::preferencesOf(*ctx.environment<DefaultsKey>());
  return clocked(duration, keyframes, [preferences](double t) { return at(t, preferences); }, label);
}

}  // namespace app

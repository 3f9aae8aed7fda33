#include "Quorvel/Onboarding/TourDemos.hpp"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Eased progress of t from a to b: 0 up to a, 1 from b on.
double ramp(double t, double a, double b) {
  double s = (t - a) / (b - a);
  if (std::isnan(s)) s = 0;
  s = std::clamp(s, 0.0, 1.0);
  return s * s * (3 - 2 * s);
}

// A key-cap row that fades in between f0 and f1, goes down between p0 and p1,
// up between r0 and r1 and fades out between o0 and o1.
KeysShown keysAt(double t, std::array<double, 8> m) {
  return {.press = ramp(t, m[2], m[3]) * (1 - ramp(t, m[4], m[5])),
          .opacity = ramp(t, m[0], m[1]) * (1 - ramp(t, m[6], m[7]))};
}

// The width of the scaled sidebar's slot in the sidebar demonstration.
constexpr double slot = 186;

constexpr std::string_view typed = "pas";

}  // namespace

DemoPageShown DemoPageShown::roadmap() { return {"Product Roadmap", ui::Color::rgb(0.36, 0.45, 0.85)}; }
DemoPageShown DemoPageShown::pasta() { return {"Weeknight Pasta", ui::Color::rgb255(255, 149, 0)}; }

WelcomeScene welcomeScene(double t) {
  const double p = ramp(t, 0.6, 1.4) * (1 - ramp(t, 6.3, 6.9));
  return {.sidebarX = 212 * p - 200, .sidebarOpacity = p, .iconScale = 0.96 + 0.04 * p};
}

SidebarScene sidebarScene(double t) {
  const double hidden = ramp(t, 1.2, 1.6) - ramp(t, 2.9, 3.3);
  const double swipe = ramp(t, 4.8, 5.5) - ramp(t, 8.2, 8.9);
  const double room = (1 - hidden) * slot;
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
  if (!scene.query.empty()) {
    scene.results = sidebar::CommandSearch::results(scene.query, work.layout(), work.favorites(), 0, 3,
                                                    sidebar::CommandSearch::BrowserPages::on, preferences);
  }
  return scene;
}

}  // namespace app

#include "Quorvel/Onboarding/TourDemosLater.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace app {

namespace {

// Eased progress of t from a to b (smoothstep).
double ramp(double t, double a, double b) {
  double s = (t - a) / (b - a);
  if (std::isnan(s)) s = 0;
  s = std::clamp(s, 0.0, 1.0);
  return s * s * (3 - 2 * s);
}

// Progress into [a, b], then out of [c, d].
double inOut(double t, double a, double b, double c, double d) { return ramp(t, a, b) * (1 - ramp(t, c, d)); }

}  // namespace

// ---------------------------------------------------------------------------
// Pins

PinsScene pinsScene(double t) {
  PinsScene scene;
  const double d = ramp(t, 1.2, 2.6);
  const double shown = inOut(t, 1.0, 1.2, 2.6, 2.8);
  if (shown > 0) {
    const double rise = 170 * d;
    scene.dragged = PinsScene::Dragged{
        .opacity = shown,
        .row = {70, 304 - rise},
        .pointer = {150, 312 - rise},
    };
  }
  scene.pinned = t > 2.7 && t < 7.4;
  scene.favorites = inOut(t, 4.4, 4.75, 6.4, 6.75);
  scene.keyPress = inOut(t, 5.0, 5.2, 5.5, 5.7);
  return scene;
}

const std::vector<double>& PinsDemo::keyframes() {
  static const std::vector<double> list{0.5, 2.3, 4, 6};
  return list;
}

std::ostream& operator<<(std::ostream& out, const PinsScene& scene) {
  out << "{dragged ";
  if (scene.dragged) {
    out << "opacity " << scene.dragged->opacity << " row " << scene.dragged->row << " pointer "
        << scene.dragged->pointer;
  } else {
    out << "none";
  }
  return out << ", pinned " << scene.pinned << ", favorites " << scene.favorites << ", keyPress " << scene.keyPress
             << "}";
}

// ---------------------------------------------------------------------------
// Library

LibraryScene libraryScene(double t) { return LibraryScene{.card = inOut(t, 4.2, 4.8, 8.3, 8.9)}; }

const std::vector<double>& LibraryDemo::keyframes() {
  static const std::vector<double> list{1, 3, 6};
  return list;
}

const std::string& LibraryDemo::label() {
  static const std::string text =
      "Animation: the Library shows the Work, Personal and Reading Spaces side by side. Then an Air Traffic Control "
      "route appears: links to " +
      std::string(RouteCard::demoHost) + " open in the Work Space.";
  return text;
}

std::ostream& operator<<(std::ostream& out, const LibraryScene& scene) { return out << "{card " << scene.card << "}"; }

// ---------------------------------------------------------------------------
// Pause

namespace {
// The width of the scaled sidebar's slot.
constexpr double sidebarSlot = 186;
}  // namespace

PauseScene pauseScene(double t) {
  PauseScene scene;
  const double p = inOut(t, 1.5, 2.1, 5.3, 5.9);
  const double room = sidebarSlot * (1 - p);
  scene.paused = p;
  scene.page = base::Rect(room + 20, 25, 700 - room, 310);
  scene.tabStrip = p > 0.5;
  scene.sidebar = {12 - p * sidebarSlot, 15};
  scene.sidebarOpacity = 1 - p;
  scene.keyPress = inOut(t, 1.2, 1.4, 1.7, 1.9) + inOut(t, 5.0, 5.2, 5.5, 5.7);
  scene.keysOpacity = inOut(t, 0.8, 1.15, 2.3, 2.65) + inOut(t, 4.6, 4.95, 6.0, 6.35);
  scene.badgeOpacity = inOut(t, 2.2, 2.55, 4.8, 5.15);
  return scene;
}

const std::vector<double>& PauseDemo::keyframes() {
  static const std::vector<double> list{0.6, 2.6, 4.6, 6.6};
  return list;
}

const std::vector<std::string>& PauseDemo::stripTitles() {
  static const std::vector<std::string> list{"Product Roadmap", "Design Review", "Team Chat", "Q1 Planning"};
  return list;
}

std::ostream& operator<<(std::ostream& out, const PauseScene& scene) {
  return out << "{paused " << scene.paused << ", page " << scene.page << ", tabStrip " << scene.tabStrip
             << ", sidebar " << scene.sidebar << " opacity " << scene.sidebarOpacity << ", keys "
             << scene.keysOpacity << " press " << scene.keyPress << ", badge " << scene.badgeOpacity << "}";
}

}  // namespace app

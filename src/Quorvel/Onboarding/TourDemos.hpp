#pragma once

// The looping demonstrations of the welcome page and the first two tour
// pages: the sidebar sliding in beside a page, hiding and swiping between
// Spaces, and the command bar finding a tab in another Space.
//
// Each one is two things. A scene: a pure function of the demo time t that
// says what every layer shows at t (where it stands, how opaque, which page
// and which demo state, which keys are down, what is typed), so the story can
// be checked without drawing anything. And a view that draws the scene of the
// time its demo clock gives it. Positions are in points on the demonstration's
// canvas (740 by 360), x to the right and y downwards; a layer is placed at
// the canvas's top-left corner and then moved by its position.
//
// The demonstrations read and change nothing of the user's: they draw the
// shared demo states and run the command search on the demo layout. Nothing
// in them reacts to the pointer or the keyboard. Main thread only.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "SidebarCore/CommandResult.hpp"
#include "SidebarCore/CommandSearch.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

// The mock page a demonstration shows: its title and the colour of its banner.
struct DemoPageShown {
  std::string title;
  ui::Color accent;
  bool operator==(const DemoPageShown&) const = default;

  // "Product Roadmap", in the Work Space.
  static DemoPageShown roadmap();
  // "Weeknight Pasta", in the Personal Space.
  static DemoPageShown pasta();
};

// Which of the demo states a sidebar layer shows.
enum class DemoSpace { work, personal };

// A row of key caps: how far it is pressed (0 up, 1 down) and how opaque it is.
struct KeysShown {
  double press = 0;
  double opacity = 0;
  bool operator==(const KeysShown&) const = default;
};

// The sidebar slides in beside a page while the application's icon grows a
// little; it slides out again before the loop ends.
struct WelcomeScene {
  double sidebarX = 0;  // the sidebar layer's move to the right
  double sidebarOpacity = 0;
  double iconScale = 1;  // about the icon's centre
  bool operator==(const WelcomeScene&) const = default;
};

// ⌘S hides the sidebar and the page takes its room, ⌘S brings it back; then
// a two-finger swipe moves from the Work Space to the Personal Space, and
// back before the loop ends.
struct SidebarScene {
  DemoPageShown page;
  double pageX = 0;
  double pageWidth = 0;
  double sidebarX = 0;  // the pair of sidebars slides out to the left while hidden
  double workX = 0;     // the Work sidebar's move inside the pair
  double personalX = 0;  // the Personal sidebar's
  KeysShown keys;        // ⌘S
  double handX = 0;
  double handOpacity = 0;  // the caption's too
  bool operator==(const SidebarScene&) const = default;
};

// ⌘T opens the command bar, "pas" is typed, the Weeknight Pasta tab of the
// Personal Space is chosen and ↩ switches to it.
struct CommandBarScene {
  DemoPageShown page;
  DemoSpace space = DemoSpace::work;
  double barOpacity = 0;
  double barScale = 1;  // about the bar's centre
  std::string query;
  std::vector<sidebar::CommandResult> results;
  int selectedRow = 0;  // may name no row, when the search found fewer
  KeysShown newTab;     // ⌘T
  KeysShown enter;      // ↩
  bool operator==(const CommandBarScene&) const = default;
};

WelcomeScene welcomeScene(double t);
SidebarScene sidebarScene(double t);
// The rows come from the command search over `work`'s layout and favorites,
// its first Space current, with the engine `preferences` choose.
CommandBarScene commandBarScene(double t, const sidebar::SidebarState& work,
                                const sidebar::CommandSearch::Preferences& preferences);

// The demonstrations as views. Each is one element to assistive technologies,
// labelled with the story in words.
struct WelcomeDemo {
  static constexpr double duration = 7;
  static constexpr std::array<double, 3> keyframes{0.4, 2, 4.5};
  static constexpr std::string_view label =
      "Animation: the Quorvel sidebar slides in beside a web page, with Spaces, pinned tabs and Favorites.";

  // The drawing at demo time `t`, without the clock.
  static ui::View at(double t);
  ui::View body(ui::Ctx& ctx) const;
};

struct SidebarDemo {
  static constexpr double duration = 9.5;
  static constexpr std::array<double, 5> keyframes{0.5, 2.2, 3.6, 5.6, 7};
  static constexpr std::string_view label =
      "Animation: Ctrl+S slides the sidebar away and the page fills the screen; Ctrl+S again brings it "
      "back. A two-finger swipe on the sidebar moves from the Work Space to the Personal Space.";

  static ui::View at(double t);
  ui::View body(ui::Ctx& ctx) const;
};

struct CommandBarDemo {
  static constexpr double duration = 8;
  static constexpr std::array<double, 4> keyframes{0.5, 2, 3.4, 5.6};
  static constexpr std::string_view label =
      "Animation: Ctrl+T opens the command bar; typing p a s finds the Weeknight Pasta tab in the Personal "
      "Space and Return switches to it.";

  static ui::View at(double t, const sidebar::CommandSearch::Preferences& preferences);
  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app

#pragma once

// What the onboarding's demonstrations are built from: the clock and the
// demo data (DemoClock.hpp, DemoData.hpp), the real sidebar on a demo state,
// a mock browser page and a row of key caps. All drawing only: nothing here
// takes the pointer or the keyboard. Main thread only.

#include <string>
#include <vector>

#include "Quorvel/Onboarding/DemoClock.hpp"
#include "Quorvel/Onboarding/DemoData.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

// `view` with the sidebar's and the Library's actions and a clipboard for a
// demonstration: its views take no pointer, so none can be raised, but the
// application's views need them to be built.
ui::View withPictureActions(ui::View view);

// The sidebar view on `state`, laid out at its real size (the sidebar's width × 600) with
// its own view state fresh, shown `height` points high from the top,
// clipped, and deaf to the pointer. The demonstrations scale it themselves.
struct MiniSidebar {
  static constexpr double fullHeight = 600;

  sidebar::SidebarState* state = nullptr;
  double height = fullHeight;

  ui::View body(ui::Ctx& ctx) const;
};

// A mock browser page: an optional tab strip (the first title is the current
// tab), a banner in `accent`, the title and a few placeholder lines, on white
// with rounded corners and a shadow. Its size is the placing view's choice.
struct DemoPage {
  std::string title;
  ui::Color accent;
  std::vector<std::string> tabStrip;  // empty: no strip

  ui::View body(ui::Ctx& ctx) const;
};

// A mock page of `size` that stays as it is while shown (it may move or
// fade): a still, named by what it shows (DemoPictures.hpp). A page that
// grows or shrinks is a plain DemoPage framed to its size, so that no
// picture is drawn for each of its passing sizes.
ui::View StillPage(const DemoPage& page, base::Size size);

// The demonstrations' sidebar layer: a mini sidebar shrunk by `scale` about
// its top-left corner into a slot of `slot`, clipped and rounded like a
// window, at `opacity`; shown from a picture (DemoPictures.hpp).
ui::View SidebarLayer(sidebar::SidebarState& state, double height, double scale, base::Size slot,
                      double opacity = 1);

// A name for `state` in the names of pictures: the same state, the same name.
std::string stateName(const sidebar::SidebarState& state);

// A row of key caps; `press` 0 is up, 1 fully down (lighter, outlined, lower,
// on a shorter shadow).
struct Keys {
  std::vector<std::string> keys;
  double press = 0;

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app

/*
 * Supplies the drawn parts of the demonstrations: the application's own sidebar with actions that
 * do nothing, a mock page and key caps. The sidebar and the page exist as plain views and, through
 * SidebarLayer and StillPage, as stills. A still is known by a name put together from the inputs
 * that shape its picture, so a new input that alters the drawing must join the name, or an
 * outdated picture could be shown. Opacity stays out of the name, because fading needs no new
 * picture.
 */
#include "Quorvel/Onboarding/DemoKit.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "Quorvel/Onboarding/DemoPictures.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/Sidebar/SidebarView.hpp"
#include "Quorvel/Windows/ViewActions.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace app {

ui::View withPictureActions(ui::View view) {
  auto none = [](sidebar::SidebarState&) {};
  auto library = [](sidebar::SidebarState&, LibraryRequest) {};
  const SpaceMenuActions spaceMenu{.manageSpaces = none, .showProfileSettings = none};
  return view
      .environment<SidebarActionsKey>(SidebarActions{
          .spaceMenu = spaceMenu,
          .openCommandBar = [](sidebar::SidebarState&, CommandBarTarget) {},
          .addSplit = none,
          .hideSidebar = none,
          .showLibrary = library,
          .menuBar = [] { return ui::Menu{}; },
      })
      .environment<LibraryActionsKey>(
          LibraryActions{.spaceMenu = spaceMenu, .showSettings = none, .showWelcome = none, .showLibrary = library})
      .environment<CopyTextKey>([](const std::string&) {});
}

using ui::Alignment;
using ui::Color;
using ui::Edges;
using ui::Font;
using ui::View;

// Without a state the result is an empty view, so the pointer is not followed.
View MiniSidebar::body(ui::Ctx&) const {
  if (!state) return View();
  // The recent stack never opens here (no pointer reaches the view); should
  // it, it lists nothing of the user's.
  View sidebar =
      withPictureActions(SidebarView{.state = state, .listRecent = [] { return std::vector<RecentFiles::File>{}; }});
  // The order matters: the first frame lays the sidebar out at its full 600 points, the second
  // cuts the window onto it. With a height of 400 the upper 400 points show and the lower 200 are
  // clipped; a single frame of 400 would lay the sidebar out anew for the smaller height.
  return sidebar.frame(sidebar::SidebarWindows::sidebarWidth, fullHeight)
      .frame(ui::Frame{.height = height, .alignment = Alignment::top()})
      .clipped()
      .allowsHitTesting(false);
}

namespace {

// The shape behind a tab chip: rounded at the top, square at the bottom.
View chipShape(Color fill) {
  constexpr double radius = 7;
  // The plain strip, as high as the corner radius, covers the two lower rounded corners and makes
  // them square.
  View outline = ui::ZStack(Alignment::bottom(), {
                                                     ui::RoundedRectangle(radius).fill(Color::white()),
                                                     ui::Rectangle().fill(Color::white()).frame({.height = radius}),
                                                 });
  // The outline serves as a mask so that the fill is painted once. Filling both shapes with black
  // at 0.06 would give about 0.12 where they overlap, a visible band at the bottom.
  return ui::Rectangle().fill(fill).mask(outline);
}

// The padding lies inside the width limit, so of the 140 points at most 120 are left for the
// title.
View tabChip(const std::string& title, bool current) {
  return ui::Text(title)
      .font(Font::system(10.5, Font::Weight::medium))
      .foreground(Color::black().opacity(current ? 0.8 : 0.55))
      .lineLimit(1)
      .padding(Edges::horizontal, 10)
      .frame({.maxWidth = 140})
      .frame({.height = 24})
      .background(chipShape(current ? Color::white() : Color::black().opacity(0.06)));
}

// The first title is drawn as the current tab. The spacer at the end takes the remaining width and
// keeps the chips at the left.
View tabStripView(const std::vector<std::string>& titles) {
  std::vector<View> items;
  for (std::size_t i = 0; i < titles.size(); ++i) items.push_back(tabChip(titles[i], i == 0));
  items.push_back(ui::Spacer());
  return ui::HStack(ui::VerticalAlignment::center, 4, std::move(items))
      .padding(Edges::top, 6)
      .padding(Edges::horizontal, 8)
      .background(Color::gray(0.86));
}

View placeholderLine(double width) {
  return ui::RoundedRectangle(3).fill(Color::black().opacity(0.1)).frame(width, 8);
}

}  // namespace

View DemoPage::body(ui::Ctx&) const {
  View page = ui::VStack(ui::HorizontalAlignment::leading, 10,
                         {
                             ui::RoundedRectangle(8).fill(accent.opacity(0.85)).frame({.height = 70}),
                             ui::Text(title)
                                 .font(Font::system(17, Font::Weight::bold))
                                 .foreground(Color::black().opacity(0.82)),
                             placeholderLine(380),
                             placeholderLine(330),
                             placeholderLine(360),
                             placeholderLine(250),
                             placeholderLine(300),
                         })
                  .padding(18);
  // The clip comes before the shadow; the other way round it would cut the shadow off. The spacer
  // takes the leftover height, so the content stays at the top.
  return ui::VStack(ui::HorizontalAlignment::leading, 0,
                    {
                        tabStrip.empty() ? View() : tabStripView(tabStrip),
                        std::move(page),
                        ui::Spacer(0),
                    })
      .background(Color::white())
      .clipShape(ui::RoundedRectangle(10))
      .shadow(Color::black().opacity(0.35), 12, 0, 4);
}

View StillPage(const DemoPage& page, base::Size size) {
  // The page's shadow reaches three deviations (6 points each) past it,
  // moved 4 points down.
  constexpr double shadowReach = 3 * 6 + 4 + 2;
  // Lists the title, the accent's four components and the size. std::to_string writes six
  // decimals, so smaller differences share a picture.
  std::string name = "page " + page.title + " " + std::to_string(page.accent.red) + " " +
                     std::to_string(page.accent.green) + " " + std::to_string(page.accent.blue) + " " +
                     std::to_string(page.accent.alpha) + " " + std::to_string(size.width) + " " +
                     std::to_string(size.height);
  // The control character marks where each tab title starts, so one tab "a b" and two tabs "a" and
  // "b" give different names.
  for (const std::string& tab : page.tabStrip) name += "\x1f" + tab;
  return Still(std::move(name), size, shadowReach, View(page).frame(size.width, size.height));
}

namespace {

// `p` runs from 0 (up) to 1 (down). The cap sinks by 2p while its shadow's offset shrinks from 3
// to 3 - 2p, so the shadow stays 3 points below the resting place and the cap seems to approach
// the surface.
View keyCap(const std::string& key, double p) {
  return ui::Text(key)
      .font(Font::system(17, Font::Weight::semibold))
      .foreground(Color::white())
      .frame({.minWidth = 40, .minHeight = 40})
      .padding(Edges::horizontal, 4)
      // The cap's shape casts the shadow (the key and the ring lie inside it),
      // so a pressed cap moves its shadow without blurring it again.
      .background(ui::RoundedRectangle(9)
                      .fill(Color::gray(0.17 + 0.1 * p, 0.94))
                      .shadow(Color::black().opacity(0.4), 4, 0, 3 - 2 * p))
      .overlay(ui::RoundedRectangle(9).strokeBorder(Welcome::sun.opacity(p), {.lineWidth = 1.5}))
      .offset(0, 2 * p)
      .id(key);
}

}  // namespace

// The address tells states apart only as long as they live; the demo states are never destroyed
// while the process runs, so no address is reused among them.
std::string stateName(const sidebar::SidebarState& state) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(&state));
}

// Opacity goes to Still separately and is not in the name, so a fading layer keeps its one
// picture. Scaling and framing share the top-left corner, which keeps the shrunken sidebar in the
// slot's corner.
View SidebarLayer(sidebar::SidebarState& state, double height, double scale, base::Size slot, double opacity) {
  // The demo states never change while shown, so the layer is a still.
  return Still("sidebar layer " + stateName(state) + " " + std::to_string(height) + " " + std::to_string(scale) +
                   " " + std::to_string(slot.width) + " " + std::to_string(slot.height),
               slot, 0, opacity,
               View(MiniSidebar{.state = &state, .height = height})
                   .scaleEffect(scale, ui::UnitPoint::topLeading())
                   .frame(slot.width, slot.height, ui::Alignment::topLeading())
                   .clipShape(ui::RoundedRectangle(10)));
}

// All caps get the same `press`, so a shortcut goes down as one.
View Keys::body(ui::Ctx&) const {
  std::vector<View> caps;
  caps.reserve(keys.size());
  for (const std::string& key : keys) caps.push_back(keyCap(key, press));
  return ui::HStack(ui::VerticalAlignment::center, 6, std::move(caps));
}

}  // namespace app

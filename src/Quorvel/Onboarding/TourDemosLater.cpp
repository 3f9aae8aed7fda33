/*
 * Draws three looping tour animations: a tab dragged up to become pinned, the Library with a
 * routing card over it, and a pause that trades the sidebar for a tab strip. In each, body gives a
 * DemoClock a callback that turns the demo time into a scene and passes that to a static draw.
 * Nothing is kept from one time to the next, so a scene can be computed for one t without those
 * before it. Pins and Pause place their layers through canvas by absolute position, while Library
 * stacks its two layers about the centre.
 */
#include "Quorvel/Onboarding/TourDemosLater.hpp"

#include <ostream>
#include <utility>

#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Common/FaviconCache.hpp"
#include "Quorvel/Library/SpacesColumns.hpp"
#include "Quorvel/Onboarding/DemoKit.hpp"
#include "Quorvel/Onboarding/DemoPictures.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"

namespace app {

using ui::Alignment;
using ui::Color;
using ui::Font;
using ui::UnitPoint;
using ui::View;

namespace {

// The page accents: the blue of the "Product Roadmap" page and the
// framework's standard teal.
constexpr Color blue = Color::rgb(0.36, 0.45, 0.85);
constexpr Color teal = Color::rgb255(48, 176, 199);

// Progress into [a, b], then out of [c, d].
double inOut(double t, double a, double b, double c, double d) { return ramp(t, a, b) * (1 - ramp(t, c, d)); }


// The demonstrations' canvas: layers from back to front, each placed at the
// top-left corner and moved by its offset. A layer that cannot be seen is
// left out, which costs nothing in looks and saves its drawing.
struct Layer {
  View view;
  base::Point at;
  double opacity = 1;
};
// Takes the list by value so that each view can be moved out of its layer. List order is drawing
// order: a later layer covers an earlier one.
View canvas(std::vector<Layer> layers) {
  std::vector<View> views;
  for (Layer& layer : layers) {
    if (layer.opacity <= 0) continue;
    View v = std::move(layer.view);
    if (layer.opacity < 1) v = v.opacity(layer.opacity);
    views.push_back(v.offset(layer.at.x, layer.at.y));
  }
  // The stack and the frame are both aligned to the top-left, so offsets count from the canvas
  // corner however large the layers are.
  return ui::ZStack(Alignment::topLeading(), std::move(views))
      .frame(onboardingStageSize.width, onboardingStageSize.height, Alignment::topLeading());
}

// A page that keeps its size.
View page(std::string title, Color accent, std::vector<std::string> tabStrip, base::Size size) {
  return StillPage(DemoPage{.title = std::move(title), .accent = accent, .tabStrip = std::move(tabStrip)}, size);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pins

PinsScene pinsScene(double t) {
  PinsScene scene;
  // The drag's progress. It starts once the copy has faded in at 1.2 and ends as the copy starts
  // to fade out at 2.6, so the row moves only while fully shown.
  const double d = ramp(t, 1.2, 2.6);
  const double shown = inOut(t, 1.0, 1.2, 2.6, 2.8);
  if (shown > 0) {
    // Row and pointer rise by the same amount, so the pointer keeps its place 80 points right of
    // and 8 below the row's corner. The row goes from y 304 to 134, the pointer from 312 to 142.
    const double rise = 170 * d;
    scene.dragged = PinsScene::Dragged{
        .opacity = shown,
        .row = {70, 304 - rise},
        .pointer = {150, 312 - rise},
    };
  }
  // The switch to the pinned sidebar comes halfway through the copy's fade from 2.6 to 2.8, so one
  // takes over from the other. It goes back at 7.4, before the loop ends at 8.
  scene.pinned = t > 2.7 && t < 7.4;
  scene.favorites = inOut(t, 4.4, 4.75, 6.4, 6.75);
  // The press lies inside the time the caps are fully opaque, 4.75 to 6.4.
  scene.keyPress = inOut(t, 5.0, 5.2, 5.5, 5.7);
  return scene;
}

// The times show, in turn, the tab still in Today, the drag under way, the tab pinned, and the
// favorites lit. They follow the numbers in pinsScene and must move with them.
const std::vector<double>& PinsDemo::keyframes() {
  static const std::vector<double> list{0.5, 2.3, 4, 6};
  return list;
}

namespace {

// The copy of the "Release Checklist" row that the pointer carries.
struct DraggedRow {
  static constexpr const char* id = "demo-release";

  View body(ui::Ctx& ctx) const {
    // The cache may be absent from the environment, and it may have no image for the id. Both
    // cases leave icon null.
    FaviconCache* cache = ctx.environment<FaviconCacheKey>();
    FaviconCache::Image icon = cache ? cache->image(id) : nullptr;
    // A clear square stands in for a missing icon; it gets the same 16 by 16 frame, so the title
    // does not shift.
    View image = icon ? View(ui::Image(icon).resizable()) : View(ui::Color::clear());
    return ui::HStack(ui::VerticalAlignment::center, 8,
                      {
                          image.frame(16, 16),
                          ui::Text("Release Checklist")
                              .font(Font::system(12, Font::Weight::semibold))
                              .foreground(Color::white())
                              .lineLimit(1),
                      })
        .padding(ui::Edges::horizontal, 10)
        .frame({.height = 30})
        .background(ui::RoundedRectangle(8).fill(Color::gray(0.12)).shadow(Color::black().opacity(0.4), 8, 0, 4));
  }
};

}  // namespace

// The sidebar covers x 40 to 216 and the page 246 to 720, so the two never overlap. The positions
// of the dragged row and the outline are absolute too, and have to be changed along with the
// sidebar's.
View PinsDemo::draw(const PinsScene& scene) {
  std::vector<Layer> layers{
      {page("Release Checklist", teal, {}, {474, 310}), {246, 25}},
      {SidebarLayer(scene.pinned ? DemoStates::pinned() : DemoStates::beforePin(), 500, 0.68, {176, 340}),
       {40, 12}},
  };
  // The pointer is added after the row so that it lies on top, and both share one opacity.
  if (scene.dragged) {
    layers.push_back({View(DraggedRow{}), scene.dragged->row, scene.dragged->opacity});
    layers.push_back({ui::Symbol("cursorarrow")
                          .font(Font::system(20))
                          .foreground(Color::white())
                          .shadow(Color::black().opacity(0.33), 2),
                      scene.dragged->pointer, scene.dragged->opacity});
  }
  // The outline spans x 42 to 214, two points inside each edge of the sidebar layer.
  layers.push_back({ui::RoundedRectangle(12).strokeBorder(Welcome::sun, {.lineWidth = 2}).frame(172, 52),
                    {42, 66},
                    scene.favorites});
  layers.push_back({View(Keys{.keys = base::keyNames(shortcuts::favorite(1)), .press = scene.keyPress}), {420, 250}, scene.favorites});
  return canvas(std::move(layers));
}

View PinsDemo::body(ui::Ctx&) const {
  return View(DemoClock{.duration = duration,
                        .keyframes = keyframes(),
                        .content = [](double t) { return draw(pinsScene(t)); }})
      .accessibilityLabel(std::string(label));
}

// The dragged part is optional, so a scene without one prints "none" in its place.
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

// The first two times come before the card starts to appear at 4.2; at 6 it is fully in.
const std::vector<double>& LibraryDemo::keyframes() {
  static const std::vector<double> list{1, 3, 6};
  return list;
}

// Built at run time because it includes demoHost, the same constant the card draws, so the spoken
// label and the picture name the same host.
const std::string& LibraryDemo::label() {
  static const std::string text =
      "Animation: the Library shows the Work, Personal and Reading Spaces side by side. Then an Air Traffic Control "
      "route appears: links to " +
      std::string(RouteCard::demoHost) + " open in the Work Space.";
  return text;
}

// The padding is applied before the frame, so `width` is the outer width of the box: a field of
// 190 leaves 174 for its text.
View RouteCard::field(std::string text, double width) {
  return ui::Text(std::move(text))
      .font(Font::system(12.5))
      .lineLimit(1)
      .padding(ui::Edges::horizontal, 8)
      .frame({.width = width, .height = 24, .alignment = Alignment::leading()})
      .background(ui::RoundedRectangle(6).fill(Color::white().opacity(0.08)));
}

// The padding of 22 lies inside the 440 point frame and leaves 396 for the rows. The widest fixed
// row takes 70 + 8 + 100 + 8 + 190 = 376, so widening a field by more than 20 would overflow it.
View RouteCard::body(ui::Ctx&) const {
  const Font label = Font::system(13);
  return ui::VStack(ui::HorizontalAlignment::leading, 12,
                    {
                        ui::Text("Air Traffic Control").font(Font::system(15, Font::Weight::bold)),
                        ui::HStack(ui::VerticalAlignment::center, 8,
                                   {
                                       ui::Text("Link URL")
                                           .font(label)
                                           .frame({.width = 70, .alignment = Alignment::leading()}),
                                       field("Contains ▾", 100),
                                       field(std::string(demoHost), 190),
                                   }),
                        // 178 points: the first two items above with their gap, so
                        // the Space's field starts under the host's.
                        ui::HStack(ui::VerticalAlignment::center, 8,
                                   {
                                       ui::HStack(ui::VerticalAlignment::center, 5,
                                                  {ui::Symbol("arrow.turn.down.right"), ui::Text("Open in")})
                                           .font(label)
                                           .frame({.width = 178, .alignment = Alignment::trailing()}),
                                       field("Work ▾", 120),
                                   }),
                        ui::HStack(ui::VerticalAlignment::center, 8,
                                   {
                                       ui::Symbol("envelope.fill").foreground(Welcome::sun),
                                       ui::Text("A docs link in Mail → opens in Work")
                                           .font(Font::system(12))
                                           .foreground(Color::white().opacity(0.65)),
                                   })
                            .padding(ui::Edges::top, 4),
                    })
      .padding(22)
      .frame({.width = width, .alignment = Alignment::leading()})
      .background(ui::RoundedRectangle(14).fill(Welcome::panel).shadow(Color::black().opacity(0.5), 20, 0, 8))
      .overlay(ui::RoundedRectangle(14).strokeBorder(Welcome::line, {.lineWidth = 1}));
}

View LibraryDemo::draw(const LibraryScene& scene) {
  // The columns never change: a still under the dimming and the blur. Its
  // frame is just what the shrunk columns cover (816 × 500 at 0.68), so the
  // blur works on no more than that; they stand where they always stood, in
  // the middle.
  constexpr base::Size shrunk{556, 340};
  // The inner frame lays the columns out at full size before they are scaled; the outer one gives
  // the layer its shrunk size. 816 × 0.68 is 554.88, which 556 just covers.
  View columns = Still("library columns " + stateName(DemoStates::work()), shrunk, 0, scene.columnsOpacity(),
                       withPictureActions(SpacesColumns{.state = &DemoStates::work()})
                           .frame(816, 500)
                           .scaleEffect(0.68, UnitPoint::center())
                           .frame(shrunk.width, shrunk.height)
                           .colorScheme(ui::ColorScheme::dark)
                           .foreground(Color::white()))
                     .allowsHitTesting(false);
  // Opacity is handed to the still, but the blur goes on top of it and is skipped at 0. With the
  // card half in, the columns are at opacity 0.625 with a blur of 3; fully in, at 0.25 with a blur
  // of 6.
  if (scene.columnsBlur() > 0) columns = columns.blur(scene.columnsBlur());
  std::vector<View> layers{std::move(columns)};
  // The card grows from 0.96 to full size about its centre as it fades in, and is left out
  // altogether at 0.
  if (scene.card > 0) {
    layers.push_back(View(RouteCard{}).scaleEffect(scene.cardScale(), UnitPoint::center()).opacity(scene.card));
  }
  return ui::ZStack(std::move(layers)).frame(onboardingStageSize.width, onboardingStageSize.height);
}

View LibraryDemo::body(ui::Ctx&) const {
  return View(DemoClock{.duration = duration,
                        .keyframes = keyframes(),
                        .content = [](double t) { return draw(libraryScene(t)); }})
      .accessibilityLabel(label());
}

std::ostream& operator<<(std::ostream& out, const LibraryScene& scene) { return out << "{card " << scene.card << "}"; }

// ---------------------------------------------------------------------------
// Pause

namespace {
// The width of the scaled sidebar's slot.
constexpr double sidebarSlot = 186;
}  // namespace

// The story runs in both directions from one value p: 0 with the sidebar in place, 1 while paused
// between 2.1 and 5.3, and 0 again from 5.9.
PauseScene pauseScene(double t) {
  PauseScene scene;
  const double p = inOut(t, 1.5, 2.1, 5.3, 5.9);
  const double room = sidebarSlot * (1 - p);
  scene.paused = p;
  // The left edge moves by as much as the width changes, so the right edge stays at x 720. At p 0
  // the page starts at 206 and is 514 wide, at p 0.5 at 113 and 607 wide, at p 1 at 20 and 700
  // wide.
  scene.page = base::Rect(room + 20, 25, 700 - room, 310);
  scene.tabStrip = p > 0.5;
  // At p 1 the sidebar stands at x -174 and, being 180 wide, still reaches 6 points into the
  // canvas; the fade on the next line is what removes it entirely.
  scene.sidebar = {12 - p * sidebarSlot, 15};
  scene.sidebarOpacity = 1 - p;
  // One press for pausing and one for resuming. The two time spans do not overlap, so the sum
  // stays within 0 to 1; the same holds for the opacity below. Each press is fully down 0.1 before
  // the sidebar starts to move.
  scene.keyPress = inOut(t, 1.2, 1.4, 1.7, 1.9) + inOut(t, 5.0, 5.2, 5.5, 5.7);
  scene.keysOpacity = inOut(t, 0.8, 1.15, 2.3, 2.65) + inOut(t, 4.6, 4.95, 6.0, 6.35);
  // The badge appears only after the pause is complete at 2.1 and is gone before the sidebar
  // starts back at 5.3.
  scene.badgeOpacity = inOut(t, 2.2, 2.55, 4.8, 5.15);
  return scene;
}

const std::vector<double>& PauseDemo::keyframes() {
  static const std::vector<double> list{0.6, 2.6, 4.6, 6.6};
  return list;
}

// The first title matches the page title set in draw, since that page is the current tab.
const std::vector<std::string>& PauseDemo::stripTitles() {
  static const std::vector<std::string> list{"Product Roadmap", "Design Review", "Team Chat", "Q1 Planning"};
  return list;
}

View PauseDemo::draw(const PauseScene& scene) {
  View badge = ui::HStack(ui::VerticalAlignment::center, 5,
                          {ui::Symbol("pause.circle.fill"), ui::Text("Paused · normal browser tabs").lineLimit(1)})
                   .font(Font::system(12, Font::Weight::semibold))
                   .padding(ui::Edges::horizontal, 10)
                   .frame({.height = 26})
                   .background(ui::Capsule().fill(Color::black().opacity(0.7)));
  // The page is a still at its two resting widths; it widens or narrows in
  // between.
  DemoPage shown{.title = "Product Roadmap",
                 .accent = blue,
                 .tabStrip = scene.tabStrip ? stripTitles() : std::vector<std::string>{}};
  // The exact comparison relies on the ramps yielding exactly 0 and 1 outside their intervals. At
  // any value between, the page is laid out afresh at the scene's width.
  const bool resting = scene.paused == 0 || scene.paused == 1;
  View pageView = resting ? StillPage(shown, scene.page.size)
                          : View(std::move(shown)).frame(scene.page.size.width, scene.page.size.height);
  // The sidebar's layer opacity is only 1 or 0, because SidebarLayer already receives the fade.
  // Passing the fade here as well would apply it twice: 0.5 would look like 0.25. The 0 still lets
  // canvas drop the layer.
  return canvas({
      {std::move(pageView), scene.page.origin},
      // The layer fades itself: its picture is laid on faded.
      {SidebarLayer(DemoStates::work(), 470, 0.7, {sidebarSlot - 6, 330}, scene.sidebarOpacity), scene.sidebar,
       scene.sidebarOpacity > 0 ? 1.0 : 0.0},
      {View(Keys{.keys = base::keyNames(shortcuts::pause), .press = scene.keyPress}), {380, 160}, scene.keysOpacity},
      {std::move(badge), {470, 292}, scene.badgeOpacity},
  });
}

View PauseDemo::body(ui::Ctx&) const {
  return View(DemoClock{.duration = duration,
                        .keyframes = keyframes(),
                        .content = [](double t) { return draw(pauseScene(t)); }})
      .accessibilityLabel(std::string(label));
}

// Prints every field of the scene; the flag tabStrip comes out as 0 or 1 unless the stream is set
// to boolalpha.
std::ostream& operator<<(std::ostream& out, const PauseScene& scene) {
  return out << "{paused " << scene.paused << ", page " << scene.page << ", tabStrip " << scene.tabStrip
             << ", sidebar " << scene.sidebar << " opacity " << scene.sidebarOpacity << ", keys "
             << scene.keysOpacity << " press " << scene.keyPress << ", badge " << scene.badgeOpacity << "}";
}

}  // namespace app

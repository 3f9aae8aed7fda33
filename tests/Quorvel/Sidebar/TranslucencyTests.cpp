/*
 * Renders the sidebar's layers over a clear image and compares single pixels with colours
 * composited by hand. The first test checks the opaque base alone; the second stacks gradient,
 * toolbar, pill and scroll chrome on it, in light and dark. Expected colours are built in the same
 * order as the layers: base, then the gradient's top colour at its opacity, then the piece's own
 * fill. Positions come from labelled frames or from the fixed heights in the stack, so a change to
 * the stack's heights or opacities must be repeated in the expectations.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Base/RunLoop.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Sidebar/AddressPill.hpp"
#include "Quorvel/Sidebar/ScrollChrome.hpp"
#include "Quorvel/Sidebar/ScrollDownButton.hpp"
#include "Quorvel/Sidebar/ToolbarIcon.hpp"
#include "Quorvel/Sidebar/Translucency.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

using app::Theme;
using app::Translucency;
using ui::Color;
using viewsupport::composite;

namespace {

// The top of a sidebar as the sidebar view stacks it: the opaque base, the
// theme's gradient at its opacity, a toolbar, the address pill, and a list
// area with the scroll chrome over it.
struct Sidebar {
  Theme theme;
  // Borrowed, like the scroll model: both must outlive the host that shows this view.
  sidebar::SidebarState* state;
  app::ScrollModel* scroll;
  ui::View body(ui::Ctx&) const {
    // The test composites its window colour with these same two numbers.
    const double gradientOpacity = theme.dark ? 0.8 : 0.88;
    // Of the two icons, the first has an action that does nothing and the second an empty
    // function, which counts as no action. The later background lies further back, so the gradient
    // is painted over the base.
    return ui::VStack(0,
                      {
                          ui::HStack(0,
                                     {
                                         ui::View(app::ToolbarIcon{"sidebar.left", "Hide Sidebar", theme, [] {}}),
                                         ui::View(app::ToolbarIcon{"arrow.clockwise", "Reload", theme, {}}),
                                         ui::Spacer(),
                                     })
                              .padding(ui::Edges::horizontal, 8)
                              .frame({.height = 40}),
                          ui::View(app::AddressPill{state, theme}),
                          ui::View(app::ScrollChrome{scroll, theme, [] {}}).frame({.height = 200}),
                          ui::Spacer(),
                      })
        .background(ui::View(ui::LinearGradient::evenly({theme.top, theme.bottom})).opacity(gradientOpacity))
        .background(ui::View(Translucency{theme.dark}));
  }
};

}  // namespace

TEST(Translucency, IsAnOpaqueBaseInTheWindowBackgroundColour) {
  for (bool dark : {false, true}) {
    ui::TestHost host(Translucency{dark}, {20, 20});
    const Color expected = dark ? Translucency::darkBackground : Translucency::lightBackground;
    // Whatever the window held before (here a clear image) does not show through.
    const ui::Bitmap image = host.render(Color::clear());
    EXPECT_COLOR_NEAR(image.pixel(10, 10), expected, dark ? "dark" : "light");
    // Over a clear image, a base that let anything through would leave alpha below 1, even if its
    // colour looked right.
    EXPECT_EQ(image.pixel(10, 10).alpha, 1);
  }
}

TEST(Translucency, TheSidebarsPiecesDrawnOverItInBothAppearances) {
  struct Case {
    const char* png;
    bool dark;
  };
  for (const Case& c : {Case{"sidebar-chrome-light.png", false}, Case{"sidebar-chrome-dark.png", true}}) {
    sidebar::Space space = viewsupport::space("S", "Home");
    space.color = sidebar::RGB{0.2, 0.3, 0.6};
    space.dark = c.dark;
    space.today.push_back(sidebar::Node{.id = "t", .title = "Docs", .url = "https://docs.example.org/guide"});
    sidebar::ArcLayout layout;
    layout.spaces = {space};
    // The "t" is the id of the node above, whose address the pill shows.
    sidebar::SidebarState state(std::make_shared<sidebar::SidebarData>(std::move(layout)), 0, "t");
    const Theme theme = Theme::of(state.space());

    base::ManualRunLoop loop;
    app::ScrollModel scroll;
    // Offset 300 in 1200 points of content seen through 200: the list can scroll 1000, so 700
    // remain below and the button to the bottom has a reason to show.
    scroll.setMetrics({300, 1200, 200});
    scroll.setShowBar(true);
    ui::PangoTextEngine text;
    ui::TestHost host(Sidebar{theme, &state, &scroll}, {257, 300}, {.text = &text, .loop = &loop});
    host.moveTo(host.frameOfLabel("Hide Sidebar").center());
    host.moveTo(host.frameOfLabel("Reload").center());  // no fill: it has no action
    // The pointer ends on the icon with an action, so the image taken below has that one lit.
    host.moveTo(host.frameOfLabel("Hide Sidebar").center());
    loop.runPending();
    // Time on this loop moves only when advanced; without this step the button would be caught
    // during its entrance.
    loop.advance(0.5);  // the button's entrance is over
    ASSERT_TRUE(host.writePng(viewsupport::pngPath(c.png), Color::clear()).ok());
    // A snapshot: at() keeps reading it after the pointer moves on to "Reload", which is why that
    // icon gets a render of its own.
    const ui::Bitmap image = host.render(Color::clear());
    auto at = [&](base::Point p) { return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y)); };

    const Color base = c.dark ? Translucency::darkBackground : Translucency::lightBackground;
    const Color window = composite(theme.top, c.dark ? 0.8 : 0.88, base);
    // The background where nothing is drawn: the gradient over the opaque base.
    EXPECT_COLOR_NEAR(at({200, 4}), window, std::string(c.png) + ": window at the top right");

    // The toolbar: the hovered icon lit, the one without action not.
    const base::Rect hide = host.frameOfLabel("Hide Sidebar");
    const base::Rect reload = host.frameOfLabel("Reload");
    // Four points in from the left edge lies inside the icon's square but beside its symbol.
    EXPECT_COLOR_NEAR(at({hide.minX() + 4, hide.midY()}), composite(theme.hover, 1, window),
                      std::string(c.png) + ": hovered icon");
    host.moveTo(reload.center());
    const ui::Bitmap after = host.render(Color::clear());
    EXPECT_COLOR_NEAR(after.pixel(static_cast<int>(reload.minX()) + 4, static_cast<int>(reload.midY())), window,
                      std::string(c.png) + ": icon without action under the pointer");

    // The pill, and its host as text.
    const base::Rect hostText = host.frameOfText("docs.example.org");
    // Twenty points past the end of the text, where only the pill's fill is drawn.
    EXPECT_COLOR_NEAR(at({hostText.maxX() + 20, hostText.midY()}), composite(theme.fill, 1, window),
                      std::string(c.png) + ": pill");

    // The chrome: the thumb at the list's trailing edge, the white button at its bottom.
    const double listTop = 40 + app::AddressPill::minHeight;
    // The thumb takes the visible share of the track: 200 / 1200 of 200 is about 33.3. The
    // remaining 166.7 times 0.3 puts its top 50 points below the list's top.
    const double thumbHeight = 200.0 * 200 / 1200;
    const double thumbTop = listTop + (200 - thumbHeight) * 0.3;  // 300 of 1000
    EXPECT_COLOR_NEAR(at({257 - 4.5, thumbTop + thumbHeight / 2}), composite(theme.text, 0.35, window),
                      std::string(c.png) + ": thumb");
    // Just above the thumb the plain window shows, so there is no track behind it and the thumb
    // starts no higher than computed.
    EXPECT_COLOR_NEAR(at({257 - 4.5, thumbTop - 4}), window, std::string(c.png) + ": above the thumb");
    const base::Rect button = host.frameOfLabel("Scroll to bottom");
    EXPECT_EQ(button.maxY(), listTop + 200 - 10);
    EXPECT_COLOR_NEAR(at({button.midX(), button.minY() + 3}), Color::white(), std::string(c.png) + ": button disc");
    // Compared with a pixel in the same row, not with the window colour, because the gradient
    // changes with height.
    EXPECT_COLOR_NEAR(at({button.minX() - 8, button.midY()}), at({20, button.midY()}),
                      std::string(c.png) + ": beside the disc, clear of its shadow");
  }
}

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Base/RunLoop.hpp"
#include "Quorvel/Sidebar/ToolbarIcon.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "UI/Interaction.hpp"
#include "UI/TestHost.hpp"

using app::Theme;
using app::ToolbarIcon;
using ui::Color;

namespace {

// One icon at the top left of a strip of the theme's top colour, with the
// rest of the strip to move the pointer away to.
struct Fixture {
  explicit Fixture(std::function<void()> action)
      : host(ui::HStack(0, {ui::View(ToolbarIcon{"sidebar.left", "Hide Sidebar", theme, std::move(action)}),
                            ui::Spacer()}),
             {120, 32}, {.loop = &loop}) {}

  base::ManualRunLoop loop;
  Theme theme = Theme::light();
  ui::TestHost host;

  base::Rect icon() { return host.frameOfLabel("Hide Sidebar"); }
  // Inside the square, clear of the glyph: only the background shows there.
  base::Point corner() { return {icon().minX() + 5, icon().midY()}; }
  Color colourAtCorner() {
    const base::Point p = corner();
    return host.render(theme.top).pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
};

}  // namespace

TEST(ToolbarIcon, IsA32PointSquareWithTheSymbolCentred) {
  Fixture f([] {});
  EXPECT_EQ(f.icon(), base::Rect(0, 0, 32, 32));
  const ui::Node* symbol = f.host.findSymbol("sidebar.left");
  ASSERT_NE(symbol, nullptr);
  // Whole pixels: within half a point of the centre.
  EXPECT_NEAR(symbol->frame().midX(), f.icon().midX(), 0.5);
  EXPECT_NEAR(symbol->frame().midY(), f.icon().midY(), 0.5);
}

TEST(ToolbarIcon, LightsUnderThePointerAndRunsItsActionOnlyWhenItHasOne) {
  struct Case {
    const char* name;
    bool withAction;
  };
  for (const Case& c : {Case{"with an action", true}, Case{"without an action", false}}) {
    int runs = 0;
    Fixture f(c.withAction ? std::function<void()>([&runs] { ++runs; }) : std::function<void()>());
    const Color rest = f.theme.top;
    const Color lit = viewsupport::composite(f.theme.hover, 1, f.theme.top);
    EXPECT_COLOR_NEAR(f.colourAtCorner(), rest, std::string(c.name) + ", at rest");

    f.host.moveTo(f.corner());
    EXPECT_COLOR_NEAR(f.colourAtCorner(), c.withAction ? lit : rest, std::string(c.name) + ", hovered");

    f.host.click(f.corner());
    f.host.click({f.icon().maxX() - 1, f.icon().maxY() - 1});  // the whole square takes the click
    EXPECT_EQ(runs, c.withAction ? 2 : 0) << c.name;

    f.host.moveTo({100, 16});
    EXPECT_COLOR_NEAR(f.colourAtCorner(), rest, std::string(c.name) + ", after the pointer left");

    // The label is the tooltip either way.
    EXPECT_EQ(f.host.findLabel("Hide Sidebar")->help(), "Hide Sidebar");
    f.host.moveTo(f.icon().center());
    f.loop.advance(ui::Interaction::kTooltipDelay);
    ASSERT_EQ(f.host.popups().size(), 1u) << c.name;
    EXPECT_EQ(f.host.popups()[0].kind, ui::Popup::Kind::tooltip);
    EXPECT_NE(f.host.popup(0).findText("Hide Sidebar"), nullptr) << c.name;
  }
}

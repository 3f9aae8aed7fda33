/*
 * Lays the plus menu out and draws it off screen, then reads frames, texts and pixels back. The
 * fixture gives the menu four callbacks that log one word each and hosts it so that pointer events
 * reach it. Rows are found by title, and a row counts as lit when a pixel near its trailing edge
 * has the lit colour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Key.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Sidebar/PlusMenu.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ViewSupport.hpp"

using app::PlusMenu;
using ui::Color;

namespace {

const Color kLit = Color::rgb255(43, 51, 75);

struct Fixture {
  std::vector<std::string> calls;
  // The callbacks hold `this`, so the fixture must stay where it was built: a copy's menu would
  // log into the original.
  PlusMenu menu{[this] { calls.push_back("space"); }, [this] { calls.push_back("folder"); },
                [this] { calls.push_back("split"); }, [this] { calls.push_back("tab"); }};
  ui::TestHost host{menu, {PlusMenu::width, 205}};

  // A point inside a row, clear of its icon and text, where only the
  // row's background shows.
  base::Point edgeOf(const char* title) {
    const base::Rect r = host.frameOfLabel(title);
    return {r.maxX() - 3, r.midY()};
  }
  Color colourAt(const char* title) {
    // Drawn anew on each call, so the colour reflects the pointer events sent up to then.
    ui::Bitmap image = host.render(PlusMenu::popoverBackground);
    const base::Point p = edgeOf(title);
    return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
};

}  // namespace

TEST(PlusMenu, HasFourFullWidthRowsWithADividerBetweenFolderAndSplit) {
  Fixture f;
  const char* titles[] = {"New Space", "New Folder", "New Split", "New Tab"};
  double y = 14;
  for (const char* title : titles) {
    const base::Rect row = f.host.frameOfLabel(title);
    EXPECT_EQ(row, base::Rect(14, y, PlusMenu::width - 28, 40)) << title;
    // The tops come to 14, 54, 111 and 151: the second row ends at 94, and 17 more makes 111. The
    // last row ends at 191, leaving 14 of the host's 205 points below it.
    y = row.maxY() + (std::string(title) == "New Folder" ? 17 : 0);  // 8 + 1 + 8 of divider
  }
}

TEST(PlusMenu, TheSplitAndTabHintsNameTheKeysOfTheShortcutTable) {
  Fixture f;
  EXPECT_NE(f.host.findText("Super+Shift+="), nullptr);
  EXPECT_NE(f.host.findText("Ctrl+T"), nullptr);
  EXPECT_EQ(base::describe(app::shortcuts::newSplit), "Super+Shift+=");
  EXPECT_EQ(base::describe(app::shortcuts::newTab), "Ctrl+T");
  // Glyphs of keys this keyboard does not have are never shown.
  EXPECT_EQ(f.host.findText("\u2303\u21E7="), nullptr);
  EXPECT_EQ(f.host.findText("\u2318T"), nullptr);
}

TEST(PlusMenu, NewTabIsLitAtFirstAndTheLastRowEnteredStaysLit) {
  Fixture f;
  EXPECT_COLOR_NEAR(f.colourAt("New Tab"), kLit, "New Tab at first");
  EXPECT_COLOR_NEAR(f.colourAt("New Folder"), PlusMenu::popoverBackground, "New Folder at first");
  f.host.moveTo(f.edgeOf("New Folder"));
  // Leaving must neither put the light out nor hand it back to New Tab.
  f.host.leaveWindow();
  EXPECT_COLOR_NEAR(f.colourAt("New Folder"), kLit, "New Folder after the pointer left");
  EXPECT_COLOR_NEAR(f.colourAt("New Tab"), PlusMenu::popoverBackground, "New Tab no more");
}

TEST(PlusMenu, AClickAnywhereOnARowRunsItsCallbackAlone) {
  Fixture f;
  const char* titles[] = {"New Space", "New Folder", "New Split", "New Tab"};
  for (const char* title : titles) f.host.click(f.edgeOf(title));
  // Near the leading top corner this time, as the loop clicked only near trailing edges. Comparing
  // the whole log also catches a click that runs two callbacks.
  f.host.click({f.host.frameOfLabel("New Folder").minX() + 3, f.host.frameOfLabel("New Folder").minY() + 3});
  EXPECT_EQ(f.calls, (std::vector<std::string>{"space", "folder", "split", "tab", "folder"}));
}

TEST(PlusMenu, DrawsInTheDarkScheme) {
  ui::PangoTextEngine text;
  PlusMenu menu{[] {}, [] {}, [] {}, [] {}};
  ui::TestHost host(menu, {PlusMenu::width, 205}, {.text = &text});
  ASSERT_TRUE(host.writePng(viewsupport::pngPath("plus-menu.png"), PlusMenu::popoverBackground).ok());
  ui::Bitmap image = host.render(PlusMenu::popoverBackground);
  const base::Rect tab = host.frameOfLabel("New Tab");
  EXPECT_COLOR_NEAR(image.pixel(static_cast<int>(tab.maxX()) - 3, static_cast<int>(tab.midY())), kLit, "lit row");
  // The split's chord is wider than its glyphs were; it stays on one line, whole.
  const ui::Node* hint = host.findText("Super+Shift+=");
  ASSERT_NE(hint, nullptr);
  // A wrapped chord would be taller than the one-line "Ctrl+T".
  EXPECT_EQ(hint->frame().height(), host.frameOfText("Ctrl+T").height());
  EXPECT_GE(hint->frame().width(), 90);
  // ... and the title beside it is not cut short.
  ui::TestHost split(ui::Text("New Split").font(ui::Font::system(14, ui::Font::Weight::semibold)), {300, 40},
                     {.text = &text});
  // The same title laid out alone with 300 points of room gives its uncut width.
  EXPECT_EQ(host.frameOfText("New Split").width(), split.frameOfText("New Split").width());
  const base::Rect divider{26, 102, PlusMenu::width - 52, 1};  // 8 below the second row
  EXPECT_COLOR_NEAR(image.pixel(static_cast<int>(divider.midX()), static_cast<int>(divider.minY())), kLit, "divider");
}

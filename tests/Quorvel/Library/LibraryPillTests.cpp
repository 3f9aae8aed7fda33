/*
 * Checks the pill in two steps: first that a key chord is split into the right cap texts, then
 * that those caps are drawn where and how they should be. The second test lays the pill out with
 * Pango text, takes the frames of the title and caps from the host, and uses them to choose which
 * pixels of the rendered image to sample. The fixed sample points hold only for the 40-point row,
 * with the pill pushed to its left edge by the spacer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Key.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Library/LibraryPill.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

using app::LibraryPill;
using base::Key;
using base::KeyChord;
using base::Modifiers;
using ui::Color;

TEST(LibraryPill, KeyCapsAreTheKeysOfTheChordInTheOrderTheyAreRead) {
  struct Case {
    KeyChord chord;
    std::vector<std::string> caps;
  };
  // Modifiers come before the key, so Super and Shift with the equal key read Super, Shift, =. A
  // chord without modifiers gives a single cap.
  const Case cases[] = {
      {app::shortcuts::library, {"Ctrl", "Shift", "L"}},
      {KeyChord{Key::l, Modifiers::none()}, {"L"}},
      {KeyChord{Key::equal, Modifiers::super() | Modifiers::shift()}, {"Super", "Shift", "="}},
      {KeyChord{Key::f10, Modifiers::control() | Modifiers::alt()}, {"Ctrl", "Alt", "F10"}},
      {KeyChord{Key::space, Modifiers::control()}, {"Ctrl", "Space"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LibraryPill::keyCaps(c.chord), c.caps) << base::describe(c.chord);
}

TEST(LibraryPill, ReadsViewLibraryThenTheLibrarysShortcutAsKeyCapsOnABlackCapsule) {
  ui::PangoTextEngine text;
  ui::TestHost host(ui::HStack(0, {ui::View(LibraryPill{}), ui::Spacer()}).frame({.height = 40}), {257, 40},
                    {.text = &text});
  ASSERT_TRUE(host.writePng(viewsupport::pngPath("library-pill.png")).ok());

  const base::Rect title = host.frameOfText("View Library");
  std::vector<base::Rect> caps;
  for (const char* key : {"Ctrl", "Shift", "L"}) caps.push_back(host.frameOfText(key));
  // Left to right, 6 points apart once the caps' own room is counted.
  EXPECT_EQ(title.minX(), 12);
  EXPECT_LT(title.maxX(), caps[0].minX());
  EXPECT_LT(caps[0].maxX(), caps[1].minX());
  EXPECT_LT(caps[1].maxX(), caps[2].minX());

  const ui::Bitmap image = host.render();
  const int midY = 20;
  // The capsule: black, 32 points high, centred in the 40-point row.
  EXPECT_COLOR_NEAR(image.pixel(5, midY), Color::black(), "capsule at the left");
  // The sample points are counted from the end of the last cap's text: 8 to the right is still
  // inside the capsule, 30 is past its end. A change to the padding there can move either one over
  // the edge.
  EXPECT_COLOR_NEAR(image.pixel(static_cast<int>(caps[2].maxX()) + 8, midY), Color::black(),
                    "capsule right of the last cap");
  EXPECT_COLOR_NEAR(image.pixel(static_cast<int>(caps[2].maxX()) + 30, midY), Color::white(), "beyond the pill");
  // A 32-point capsule centred in 40 points leaves 4 above it, so row 3 is still white and row 5
  // is black. Column 20 lies beyond the rounded end, whose radius is at most 16.
  EXPECT_COLOR_NEAR(image.pixel(20, 3), Color::white(), "above the capsule");
  EXPECT_COLOR_NEAR(image.pixel(20, 5), Color::black(), "the capsule's top");
  // Each cap: a light grey square (or wider) just left of its text.
  for (const base::Rect& cap : caps) {
    // Two points left of the text is still within the cap's own padding, and row 11 is above the
    // letters but below the cap's top edge, so neither sample touches a glyph.
    EXPECT_COLOR_NEAR(image.pixel(static_cast<int>(cap.minX()) - 2, midY), LibraryPill::capFill, "cap edge");
    EXPECT_COLOR_NEAR(image.pixel(static_cast<int>(cap.midX()), 11), LibraryPill::capFill, "cap top");
  }
  // The letter L of the last cap is drawn in black on the grey.
  bool dark = false;
  for (int x = static_cast<int>(caps[2].minX()); x < static_cast<int>(caps[2].maxX()); ++x) {
    for (int y = static_cast<int>(caps[2].minY()); y < static_cast<int>(caps[2].maxY()); ++y) {
      // One dark pixel is enough, since the position and smoothing of the strokes depend on the
      // font. The cap's grey is too light to pass the 0.3 limit by itself.
      dark = dark || image.pixel(x, y).red < 0.3;
    }
  }
  EXPECT_TRUE(dark);
}

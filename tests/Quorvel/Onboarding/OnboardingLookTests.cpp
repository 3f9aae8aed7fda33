/*
 * Checks the look of the onboarding at two levels: the figures that nodes of the view tree report
 * of themselves, and the pixels that rendering produces. Buttons are pressed and released through
 * the host at points taken from their own frames, so the states before, during and after are
 * compared on one host. Frames and backdrop are sampled at points worked out from the window size.
 * The last test compares nothing and only checks that its pictures can be written.
 */
#include "Quorvel/Onboarding/OnboardingLook.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Quorvel/Onboarding/OnboardingWindow.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

namespace app {
namespace {

using base::Point;
using ui::Color;
using ui::View;

// What the first node of `kind` says of itself (its dump line's details).
std::string details(ui::TestHost& host, std::string_view kind) {
  // The node is searched for anew on each call, so no pointer to it is kept across a press or a
  // release.
  const std::vector<const ui::Node*> nodes = host.findAll([&](const ui::Node& n) { return n.kind() == kind; });
  // A missing kind gives a readable text in place of a crash, and the comparison then fails with
  // that text in its message.
  if (nodes.empty()) return "(no " + std::string(kind) + ")";
  std::ostringstream out;
  nodes.front()->describe(out);
  return out.str();
}

// Drops the fraction, so a point from 0 up maps to the pixel that contains it: 98.4 gives 98.
int pixelAt(double v) { return static_cast<int>(v); }

}  // namespace

// Pressed while the pointer is down on it, released after: the primary
// button shrinks to 0.98 with a tighter shadow; the small one fills its
// capsule more and keeps its label's tint.
TEST(OnboardingLook, ButtonsShowTheirPressedState) {
  struct Look {
    const char* kind;
    std::string details;
  };
  struct Case {
    const char* name;
    View button;
    std::vector<Look> released;
    std::vector<Look> pressed;
  };
  // The strings must match what the nodes write in full, including the leading space. For the
  // primary button only the scale and the shadow's radius change, 12 to 4; its offset and colour
  // stay.
  const std::vector<Case> cases = {
      {"primary", PrimaryButton("Continue", [] {}),
       {{"scale", " 1 at 0.5, 0.5"}, {"shadow", " rgba(0.27, 0.42, 0.75, 0.45) radius=12 x=0 y=4"}},
       {{"scale", " 0.98 at 0.5, 0.5"}, {"shadow", " rgba(0.27, 0.42, 0.75, 0.45) radius=4 x=0 y=4"}}},
      {"small", SmallButton("Open again", Welcome::sun, [] {}),
       {{"shape", " capsule fill=rgba(1, 1, 1, 0.1)"}},
       {{"shape", " capsule fill=rgba(1, 1, 1, 0.18)"}}},
  };
  for (const Case& c : cases) {
    ui::TestHost host(c.button, {400, 120});
    // Taken from the label before the press, and used again for the release so that both happen at
    // one point.
    const Point centre = host.findAll([](const ui::Node& n) { return n.kind() == "text"; }).front()->frame().center();
    // The released look is checked before and after, so a look that stuck after the press would be
    // found.
    for (const Look& look : c.released) EXPECT_EQ(details(host, look.kind), look.details) << c.name;
    host.press(centre);
    for (const Look& look : c.pressed) EXPECT_EQ(details(host, look.kind), look.details) << c.name << " pressed";
    host.release(centre);
    for (const Look& look : c.released) EXPECT_EQ(details(host, look.kind), look.details) << c.name << " released";
  }
}

TEST(OnboardingLook, APressedPrimaryButtonIsDrawnSmallerAndAPressedSmallButtonKeepsItsTint) {
  int runs = 0;
  ui::TestHost primary(PrimaryButton("Continue", [&] { ++runs; }), {400, 120});
  // The frame of the scale node stays at full size as the reference for both samples, since the
  // scaling changes what is drawn inside it.
  const base::Rect face = primary.findAll([](const ui::Node& n) { return n.kind() == "scale"; }).front()->frame();
  // The label is narrower than the minimum, so the width is 260 + 2 × 22 = 304.
  EXPECT_EQ(face.size, (base::Size{304, 40}));  // at least 260 wide, 22 aside, 40 high
  // Just inside the leading end, half way down: the capsule when released;
  // 0.98 of 304 leaves three points free on each side when pressed.
  const Point edge{face.minX() + 1.5, face.midY()};
  // The shrunk face leaves 304 × 0.02 / 2 = 3.04 points free at each end. The sample, 1.5 in, lies
  // on the capsule when released and on the ink behind it when pressed.
  const Color released = primary.render(Welcome::ink).pixel(pixelAt(edge.x), pixelAt(edge.y));
  primary.press(face.center());
  const Color pressed = primary.render(Welcome::ink).pixel(pixelAt(edge.x), pixelAt(edge.y));
  EXPECT_GT(released.blue, 0.6) << released;
  // Asks for a clear drop in blue and not for pure ink, as the button's shadow may still tint the
  // spot.
  EXPECT_LT(pressed.blue, released.blue - 0.2) << pressed;
  primary.release(face.center());
  // A press and a release together run the action once.
  EXPECT_EQ(runs, 1);

  ui::TestHost small(SmallButton("Go", Welcome::sun, [] {}), {200, 60});
  const base::Rect text = small.frameOfText("Go");
  // Measured once and used for both samples, so the label has to stay in place while the button is
  // pressed.
  const Point glyph{text.minX() + 2, text.midY()};  // inside the first character's box
  EXPECT_COLOR_NEAR(small.render(Welcome::ink).pixel(pixelAt(glyph.x), pixelAt(glyph.y)), Welcome::sun, "released");
  small.press(text.center());
  EXPECT_COLOR_NEAR(small.render(Welcome::ink).pixel(pixelAt(glyph.x), pixelAt(glyph.y)), Welcome::sun, "pressed");
}

// Content larger than the stage: 50 points past each edge.
TEST(OnboardingLook, ASetupFrameShowsContentPastItsEdgeAndADemoFrameClipsIt) {
  const Color red = Color::rgb(1, 0, 0);
  const View content = View(red).frame(840, 460);
  struct Case {
    const char* name;
    View frame;
    bool showsOutside;
  };
  const std::vector<Case> cases = {
      {"setup", SetupFrame(content), true},
      {"demo", DemoFrame(content), false},
  };
  // The frames are 740 × 360, which leaves (900 − 740) / 2 = 80 at the sides and (520 − 360) / 2 =
  // 80 above and below. The content of 840 × 460 spans 30...870 and 30...490.
  const base::Size window{900, 520};  // the frame at (80, 80)...(820, 440)
  for (const Case& c : cases) {
    ui::TestHost host(ui::ZStack({View(Color::white()), c.frame}), window);
    const ui::Bitmap b = host.render(Color::white());
    // Red in the middle proves that the content is drawn at all, so its absence outside the demo
    // frame comes from clipping.
    EXPECT_COLOR_NEAR(b.pixel(450, 260), red, std::string(c.name) + " inside");
    // Each point lies 20 past an edge of the frame, to the right, above and off the corner, and
    // still within the 50 that the content sticks out.
    for (const Point outside : {Point{840, 260}, Point{450, 60}, Point{60, 60}}) {
      const Color seen = b.pixel(pixelAt(outside.x), pixelAt(outside.y));
      // For the demo frame the pixel only has to be something other than red, which leaves room
      // for a shadow around the frame.
      EXPECT_EQ(viewsupport::near(seen, red), c.showsOutside) << c.name << " at " << outside.x << ", " << outside.y
                                                              << ": " << seen;
    }
  }
}

// Ink, lit by a denim glow about the top edge at 12 % of the width and a warm
// one about the bottom edge at 95 %.
TEST(OnboardingLook, TheBackdropGlowsDenimAtTheTopAndWarmAtTheBottom) {
  const base::Size window = OnboardingWindow::welcomeSize;  // 820 × 690
  ui::TestHost host(WelcomeBackground(), window);
  // Rendered on white, so a spot that the backdrop left bare or translucent would come out too
  // light.
  const ui::Bitmap b = host.render(Color::white());
  struct Case {
    const char* where;
    Point at;
    Color expected;
  };
  // The denim glow fades evenly: 0.38 at its centre and 0.19 at 260 points out, which puts its end
  // at 520. The bottom leading corner is about 696 from that centre and the top trailing one about
  // 721, so both show plain ink. Row 689 and column 819 are the last ones of the window.
  const std::vector<Case> cases = {
      {"denim centre", {0.12 * 820, 0}, viewsupport::composite(Welcome::denim, 0.38, Welcome::ink)},
      {"sun centre", {0.95 * 820, 689}, viewsupport::composite(Welcome::sun, 0.12, Welcome::ink)},
      {"half way out of the denim glow", {0.12 * 820 + 260, 0},
       viewsupport::composite(Welcome::denim, 0.19, Welcome::ink)},
      {"bottom leading corner, beyond both", {0, 689}, Welcome::ink},
      {"top trailing corner, beyond both", {819, 0}, Welcome::ink},
  };
  for (const Case& c : cases) {
    EXPECT_COLOR_NEAR(b.pixel(pixelAt(c.at.x), pixelAt(c.at.y)), c.expected, c.where);
  }
}

// For a person to look at: the two frames, and the buttons released and pressed.
TEST(OnboardingLook, WritesPicturesOfTheFramesAndButtons) {
  // Declared before the hosts that point at it, so it is destroyed after them.
  ui::PangoTextEngine text;
  // The bar of 780 is wider than the 740 of a frame, so it sticks out by 20 on each side where the
  // frame does not clip it.
  const auto page = [](const char* title) {
    return ui::VStack(12, {ui::Text(title).font(ui::Font::system(22, ui::Font::Weight::bold)),
                           ui::Text("Content past the edge shows only outside a setup frame.")
                               .font(ui::Font::system(13))
                               .foreground(Color::gray(1, 0.7)),
                           View(Welcome::good.opacity(0.6)).frame(780, 24)})
        .foreground(Color::white());
  };
  const View frames = ui::VStack(60, {DemoFrame(page("DemoFrame")), SetupFrame(page("SetupFrame"))});
  ui::TestHost framesHost(ui::ZStack({WelcomeBackground(), frames}), {900, 900}, {.text = &text});
  EXPECT_TRUE(framesHost.writePng(viewsupport::pngPath("onboarding-frames.png"), Welcome::ink).ok());

  // The index goes into the ids so that the same button can be told apart in each row. The third
  // button is not pressed and has no id.
  const auto row = [](int index) {
    return ui::HStack(24, {PrimaryButton("Continue", [] {}).id("primary" + std::to_string(index)),
                           SmallButton("Open again", Color::white(), [] {}).id("small" + std::to_string(index)),
                           SmallButton("Add extension", Welcome::sun, [] {})});
  };
  ui::TestHost buttons(ui::ZStack({WelcomeBackground(), ui::VStack(30, {row(0), row(1)})}), {700, 200},
                       {.text = &text});
  // The first row stays released, for comparison in the same picture.
  buttons.press(buttons.frameOfId("primary1").center());  // the second row's primary button, held down
  EXPECT_TRUE(buttons.writePng(viewsupport::pngPath("onboarding-buttons-primary-pressed.png"), Welcome::ink).ok());
  // Let go before the next press, so that the second picture shows only the small button held
  // down.
  buttons.release(buttons.frameOfId("primary1").center());
  buttons.press(buttons.frameOfId("small1").center());
  EXPECT_TRUE(buttons.writePng(viewsupport::pngPath("onboarding-buttons-small-pressed.png"), Welcome::ink).ok());
}

}  // namespace app

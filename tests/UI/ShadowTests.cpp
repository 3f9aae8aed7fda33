// Shadows of plain outlines are made from the outline, not from the drawn
// pixels: they must look the same as the blurred pixels would, and must not
// be blurred again when the content moves or grows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "UI/Blur.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;

namespace {

const Color kShadow = Color::black().opacity(0.5);

// `content` (shadowed already) at `at` with `size`, on white in a 200 × 140 window.
Bitmap render(const View& content, base::Point at, base::Size size) {
  TestHost host(ZStack(Alignment::topLeading(),
                       {content.frame(size.width, size.height).offset(at.x, at.y), Color::clear()}),
                {200, 140});
  return host.render(Color::white());
}

// The largest difference of any channel of any pixel, in 8-bit levels.
int largestDifference(const Bitmap& a, const Bitmap& b) {
  double largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const Color p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(p.red - q.red), std::abs(p.green - q.green),
                          std::abs(p.blue - q.blue), std::abs(p.alpha - q.alpha)});
    }
  }
  return static_cast<int>(std::lround(largest * 255));
}

// A turn by nothing: draws its content as it is, but its kind hides the
// outline, so a shadow over it blurs the drawn pixels. The reference.
View asPixels(const View& content) { return content.rotationEffect(0); }

}  // namespace

// The same shadow, from the outline and from the pixels, within a few levels,
// for outlines, blurs, places and scales that move edges within pixels.
TEST(Shadow, AnOutlinesShadowMatchesTheBlurOfItsPixels) {
  struct Case {
    const char* name;
    View shape;
    base::Point at;
    base::Size size;
    double radius;  // the shadow's blur
    double scale = 1;
  };
  const Color fill = Color::rgb(0.2, 0.4, 0.9);
  const std::vector<Case> cases = {
      {"rectangle", Rectangle().fill(fill), {20, 20}, {120, 70}, 8},
      {"continuous corners", RoundedRectangle(10).fill(fill), {20, 20}, {150, 80}, 12},
      {"circular corners", RoundedRectangle(14, CornerStyle::circular).fill(fill), {30, 25}, {120, 60}, 6},
      {"corners wider than the blur", RoundedRectangle(24).fill(fill), {25, 20}, {140, 90}, 4},
      {"a radius larger than fits", RoundedRectangle(60).fill(fill), {40, 30}, {100, 50}, 10},
      {"between pixels", RoundedRectangle(9).fill(fill), {20.4, 17.7}, {131.3, 60.6}, 8},
      {"a small key", RoundedRectangle(9).fill(fill), {60, 50}, {40, 40}, 4},
      {"a tiny blur", RoundedRectangle(8).fill(fill), {20, 20}, {100, 60}, 1},
      {"no blur", RoundedRectangle(8).fill(fill), {20, 20}, {100, 60}, 0},
      {"capsule", Capsule().fill(fill), {20, 40}, {150, 40}, 6},
      {"upright capsule", Capsule().fill(fill), {80, 10}, {36, 110}, 6},
      {"circle", Circle().fill(fill), {50, 20}, {100, 90}, 10},
      {"translucent fill", RoundedRectangle(10).fill(fill.opacity(0.6)), {20, 20}, {140, 80}, 10},
      {"opaque gradient", RoundedRectangle(10).fill(LinearGradient::evenly({fill, Color::white()})), {20, 20},
       {140, 80}, 10},
      {"scaled down", RoundedRectangle(20).fill(fill), {30, 20}, {120, 90}, 14, 0.77},
      {"content clipped over an opaque background",
       VStack({Text("Title"), Text("Line")}).frame(150, 80).background(Color::white()).clipShape(
           RoundedRectangle(10)),
       {20, 20}, {150, 80}, 12},
      {"a ring inside an opaque shape",
       RoundedRectangle(9).fill(fill).overlay(RoundedRectangle(9).strokeBorder(Color::rgb(1, 0.8, 0), {.lineWidth = 2})),
       {20, 20}, {100, 60}, 6},
  };
  for (const Case& c : cases) {
    const auto shadowed = [&](const View& content) {
      return content.shadow(kShadow, c.radius, 0, 4).scaleEffect(c.scale);
    };
    const Bitmap fast = render(shadowed(c.shape), c.at, c.size);
    const Bitmap blurred = render(shadowed(asPixels(c.shape)), c.at, c.size);
    EXPECT_LE(largestDifference(fast, blurred), 3) << c.name;
    const double bottom = c.at.y + c.size.height / 2 * (1 + c.scale);
    EXPECT_LT(fast.pixel(static_cast<int>(c.at.x + c.size.width / 2), static_cast<int>(bottom + 2)).red, 0.97)
        << c.name << ": the shadow shows below";
  }
}

// Content whose shadow the outline alone cannot tell keeps the shadow of
// its pixels: what it draws past the outline, or more opaque than it, casts
// its own shadow.
TEST(Shadow, ContentThatIsNotOneOutlineCastsTheShadowOfItsPixels) {
  struct Case {
    const char* name;
    View content;
  };
  const Color translucent = Color::gray(0.3, 0.3);
  const std::vector<Case> cases = {
      {"a line outside the outline", RoundedRectangle(10).fill(Color::white()).overlay(
                                         RoundedRectangle(10).stroke(Color::black(), {.lineWidth = 10}))},
      {"a ring over a translucent fill", RoundedRectangle(10).fill(translucent).overlay(
                                             RoundedRectangle(10).strokeBorder(Color::black(), {.lineWidth = 10}))},
      {"opaque content in a translucent outline",
       ZStack({RoundedRectangle(10).fill(translucent), Rectangle().fill(Color::black()).frame(60, 30)})},
      {"a translucent background clipped",
       ZStack({View(translucent), Rectangle().fill(Color::black()).frame(60, 30)}).clipShape(RoundedRectangle(10))},
      {"an ellipse", Ellipse().fill(Color::white())},
  };
  for (const Case& c : cases) {
    const auto shadowed = [&](const View& content) { return content.shadow(Color::black(), 12, 0, 4); };
    const Bitmap drawn = render(shadowed(c.content), {30, 30}, {140, 80});
    const Bitmap blurred = render(shadowed(asPixels(c.content)), {30, 30}, {140, 80});
    EXPECT_EQ(largestDifference(drawn, blurred), 0) << c.name;
  }
}

// Moving a shadowed outline by whole pixels or growing it reuses what was
// blurred before; a shadow of drawn pixels that grow is blurred again.
TEST(Shadow, MovingOrGrowingAnOutlineDoesNotBlurItAgain) {
  struct Case {
    const char* name;
    View content;
    bool blurredAgain;
  };
  const std::vector<Case> cases = {
      {"a filled rounded rectangle", RoundedRectangle(10).fill(Color::white()), false},
      {"a page clipped over its background",
       VStack({Text("Product Roadmap")})
           .frame({.maxWidth = INFINITY, .maxHeight = INFINITY})
           .background(Color::white())
           .clipShape(RoundedRectangle(10)),
       false},
      {"drawn pixels", asPixels(RoundedRectangle(10).fill(Color::white())), true},
  };
  for (const Case& c : cases) {
    const View shadowed = c.content.shadow(Color::black().opacity(0.35), 12, 0, 4);
    render(shadowed, {20, 20}, {160, 100});
    const std::uint64_t before = detail::blursComputed();
    for (int step = 1; step <= 5; ++step) {
      render(shadowed, {20.0 + 3 * step, 20.0 + step}, {160.0 + 7 * step, 100.0 + 4 * step});
    }
    const std::uint64_t blurs = detail::blursComputed() - before;
    if (c.blurredAgain) {
      EXPECT_EQ(blurs, 5u) << c.name;
    } else {
      EXPECT_EQ(blurs, 0u) << c.name;
    }
  }
}

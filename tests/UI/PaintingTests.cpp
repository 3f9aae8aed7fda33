// Painting, checked by reading pixels back at named points.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "UI/Blur.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/Painter.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/SymbolTable.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;

namespace {

const Color kRed = Color::rgb(1, 0, 0);
const Color kBlue = Color::rgb(0, 0, 1);

// Colours match within one step of 8-bit rounding per component.
::testing::AssertionResult near(const Color& actual, const Color& expected, double tolerance = 1.5 / 255) {
  if (std::abs(actual.red - expected.red) <= tolerance && std::abs(actual.green - expected.green) <= tolerance &&
      std::abs(actual.blue - expected.blue) <= tolerance && std::abs(actual.alpha - expected.alpha) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

double luminance(const Color& c) { return (c.red + c.green + c.blue) / 3; }

// `view` alone in a window of `size`, on white.
Bitmap paint(View view, base::Size size) {
  TestHost host(std::move(view), size);
  return host.render(Color::white());
}

// A 100 × 60 view at (10, 10) of a 120 × 80 window.
View placed(View view) { return ZStack(Alignment::topLeading(), {view.frame(100, 60).offset(10, 10), Color::clear()}); }

}  // namespace

TEST(Painting, RoundedRectangleFillsInsideAndLeavesItsCornersOut) {
  const Bitmap b = paint(placed(RoundedRectangle(10).fill(kRed)), {120, 80});
  EXPECT_TRUE(near(b.pixel(60, 40), kRed));       // middle
  EXPECT_TRUE(near(b.pixel(60, 10), kRed));       // top edge, away from the corners
  EXPECT_TRUE(near(b.pixel(10, 40), kRed));       // leading edge
  EXPECT_TRUE(near(b.pixel(10, 10), Color::white()));   // the corner pixel itself
  EXPECT_TRUE(near(b.pixel(109, 69), Color::white()));  // the far corner
  EXPECT_TRUE(near(b.pixel(9, 40), Color::white()));    // just outside
}

TEST(Painting, ContinuousCornersStartBeforeCircularOnes) {
  // Along the top edge, 10 to 13 points from the corner, a circular corner
  // of 10 has run straight; a continuous one is still curving away.
  const Bitmap circular = paint(placed(RoundedRectangle(10, CornerStyle::circular).fill(kRed)), {120, 80});
  const Bitmap continuous = paint(placed(RoundedRectangle(10).fill(kRed)), {120, 80});
  for (int x = 20; x < 23; ++x) {
    EXPECT_TRUE(near(circular.pixel(x, 10), kRed)) << x;
    EXPECT_GT(continuous.pixel(x, 10).green, 0.03) << x;
  }
}

TEST(Painting, AShadowFallsBelowItsShape) {
  const View card = RoundedRectangle(8).fill(Color::white()).shadow(Color::black().opacity(0.5), 4, 0, 4);
  const Bitmap b = paint(placed(card), {120, 80});
  const double below = luminance(b.pixel(60, 72));  // 2 below the bottom edge (70)
  const double above = luminance(b.pixel(60, 8));   // 2 above the top edge
  const double far = luminance(b.pixel(60, 79));
  EXPECT_LT(below, 0.9);
  EXPECT_LT(below, above);
  EXPECT_LT(below, far);
  EXPECT_TRUE(near(b.pixel(60, 40), Color::white()));  // the card itself stays white
}

// Shadows of one size and blur but of other shapes each fall as their own
// shape, painted in any order (their blurred masks are kept between frames).
TEST(Painting, EachShapeCastsItsOwnShadowWhateverWasPaintedBefore) {
  const auto shadowed = [](View shape) { return shape.shadow(Color::black(), 6); };
  const View square = shadowed(Rectangle().fill(Color::white()));
  const View circle = shadowed(Circle().fill(Color::white()));
  // Just outside the frame's corner: a square's shadow darkens it, a
  // circle's hardly reaches it.
  const auto corner = [&](const View& view) { return luminance(paint(placed(view), {120, 80}).pixel(9, 9)); };
  const double squareFirst = corner(square);
  const double circleAfterSquare = corner(circle);
  const double squareAfterCircle = corner(square);
  const double circleAgain = corner(circle);
  EXPECT_LT(squareFirst, circleAfterSquare - 0.05);
  EXPECT_EQ(squareAfterCircle, squareFirst);
  EXPECT_EQ(circleAgain, circleAfterSquare);
}

TEST(Painting, ARotationTurnsTheDrawingClockwiseAboutTheCentre) {
  // A bar 80 wide and 10 high, turned by 90 degrees, stands upright.
  const View bar = Rectangle().fill(kRed).frame(80, 10).rotationEffect(90);
  TestHost host(ZStack({Color::white(), bar}).frame(100, 100), {100, 100});
  const Bitmap b = host.render(Color::white());
  EXPECT_TRUE(near(b.pixel(50, 50), kRed));
  EXPECT_TRUE(near(b.pixel(50, 15), kRed));
  EXPECT_TRUE(near(b.pixel(15, 50), Color::white()));
  EXPECT_EQ(host.findAll([](const Node& n) { return n.kind() == "rotation"; }).front()->frame(),
            base::Rect(10, 45, 80, 10));  // layout keeps the unturned frame
  // Clockwise: a mark at the right end of the bar moves to its bottom.
  const View marked = HStack(0, {Rectangle().fill(kRed).frame(70, 10), Rectangle().fill(kBlue).frame(10, 10)})
                          .rotationEffect(90);
  const Bitmap m = paint(ZStack({Color::white(), marked}).frame(100, 100), {100, 100});
  EXPECT_TRUE(near(m.pixel(50, 85), kBlue));
  EXPECT_TRUE(near(m.pixel(50, 15), kRed));
}

// A scale draws about its anchor and is hit where it is drawn; layout keeps
// the unscaled frame.
TEST(Painting, AScaleDrawsAndTakesThePointerAboutItsAnchor) {
  struct Case {
    const char* name;
    double scale;
    UnitPoint anchor;
    base::Rect drawn;  // the red square as drawn, of the 40 × 40 frame at (30, 30)
  };
  const std::vector<Case> cases = {
      {"half, about the centre", 0.5, UnitPoint::center(), {40, 40, 20, 20}},
      {"half, about the top leading corner", 0.5, UnitPoint::topLeading(), {30, 30, 20, 20}},
      {"double, about the bottom trailing corner", 1.5, UnitPoint::bottomTrailing(), {10, 10, 60, 60}},
      {"unscaled", 1, UnitPoint::center(), {30, 30, 40, 40}},
  };
  for (const Case& c : cases) {
    int taps = 0;
    const View square = Rectangle().fill(kRed).frame(40, 40).onTap([&] { ++taps; }).scaleEffect(c.scale, c.anchor);
    TestHost host(ZStack({Color::white(), square}).frame(100, 100), {100, 100});
    const Bitmap b = host.render(Color::white());
    const base::Rect& d = c.drawn;
    EXPECT_TRUE(near(b.pixel(static_cast<int>(d.minX()) + 1, static_cast<int>(d.minY()) + 1), kRed)) << c.name;
    EXPECT_TRUE(near(b.pixel(static_cast<int>(d.maxX()) - 2, static_cast<int>(d.maxY()) - 2), kRed)) << c.name;
    EXPECT_TRUE(near(b.pixel(static_cast<int>(d.minX()) - 2, static_cast<int>(d.minY()) - 2), Color::white())) << c.name;
    EXPECT_TRUE(near(b.pixel(static_cast<int>(d.maxX()) + 1, static_cast<int>(d.maxY()) + 1), Color::white())) << c.name;
    EXPECT_EQ(host.findAll([](const Node& n) { return n.kind() == "scale"; }).front()->frame(),
              base::Rect(30, 30, 40, 40))
        << c.name;
    host.click({d.minX() + 1, d.minY() + 1});  // drawn there
    host.click({d.minX() - 2, d.minY() - 2});  // not drawn there
    EXPECT_EQ(taps, 1) << c.name;
  }
  // Nothing to draw or hit at a scale of 0, nor when the scale is not a number.
  for (double scale : {0.0, std::nan("")}) {
    int taps = 0;
    TestHost host(Rectangle().fill(kRed).frame(40, 40).onTap([&] { ++taps; }).scaleEffect(scale), {40, 40});
    EXPECT_TRUE(near(host.render(Color::white()).pixel(20, 20), Color::white())) << scale;
    host.click({20, 20});
    EXPECT_EQ(taps, 0) << scale;
  }
}

namespace {

double totalAlpha(const Bitmap& b) {
  double total = 0;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) total += b.pixel(x, y).alpha * 255;
  }
  return total;
}

int touchedPixels(const Bitmap& b) {
  int count = 0;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) count += b.pixel(x, y).alpha > 0;
  }
  return count;
}

// A one-pixel opaque dot at (20, 20) of a clear 41 × 41 window, blurred.
Bitmap blurredDot(double radius, Color color = kRed) {
  const View dot = ZStack(Alignment::topLeading(), {Color::clear(), View(color).frame(1, 1).blur(radius).offset(20, 20)})
                       .frame(41, 41);
  TestHost host(dot, {41, 41});
  return host.render(Color::clear());
}

}  // namespace

TEST(Painting, ABlurSpreadsADotEvenlyAndKeepsItsEnergy) {
  const Bitmap sharp = blurredDot(0);
  EXPECT_TRUE(near(sharp.pixel(20, 20), kRed));  // radius 0: as it is
  EXPECT_EQ(touchedPixels(sharp), 1);

  const Bitmap b = blurredDot(4);  // a deviation of 2 pixels
  const double centre = b.pixel(20, 20).alpha;
  EXPECT_GT(centre, 0.02);
  EXPECT_LT(centre, 0.1);
  for (int d = 1; d <= 6; ++d) {
    const double right = b.pixel(20 + d, 20).alpha;
    EXPECT_NEAR(b.pixel(20 - d, 20).alpha, right, 1.0 / 255) << d;
    EXPECT_NEAR(b.pixel(20, 20 + d).alpha, right, 1.0 / 255) << d;
    EXPECT_NEAR(b.pixel(20, 20 - d).alpha, right, 1.0 / 255) << d;
    EXPECT_LE(right, b.pixel(20 + d - 1, 20).alpha) << d;  // falls off away from the dot
  }
  // Every channel is blurred alike: the colour stays where the alpha goes.
  const Color aside = b.pixel(21, 21);
  EXPECT_TRUE(near(aside, kRed.opacity(aside.alpha), 8.0 / 255)) << aside;
  // What spread keeps the dot's 255, within the rounding of each pixel it reached.
  EXPECT_NEAR(totalAlpha(b), 255, 0.5 * touchedPixels(b));
}

namespace {

// The blur as defined, in double precision: a normalised Gaussian of
// deviation `sigma` cut at 3 deviations, across and then down, with nothing
// past the edges. `planes` holds one plane of `w` × `h` values per channel.
std::vector<std::vector<double>> referenceBlur(std::vector<std::vector<double>> planes, int w, int h, double sigma) {
  if (sigma < 0.1) return planes;
  const int r = static_cast<int>(std::ceil(sigma * 3));
  std::vector<double> kernel;
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += kernel.emplace_back(std::exp(-(i * i) / (2 * sigma * sigma)));
  for (double& k : kernel) k /= sum;
  for (auto& plane : planes) {
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<double> out(plane.size());
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          double acc = 0;
          for (int k = -r; k <= r; ++k) {
            const int sx = pass == 0 ? x + k : x;
            const int sy = pass == 0 ? y : y + k;
            if (sx >= 0 && sx < w && sy >= 0 && sy < h) acc += kernel[k + r] * plane[sy * w + sx];
          }
          out[y * w + x] = acc;
        }
      }
      plane = std::move(out);
    }
  }
  return planes;
}

}  // namespace

// The fast blur against the definition, for widths that leave every kind of
// remainder after its wide steps, both kinds of result (all four channels,
// or the alpha alone for shadows) and deviations from none to several
// pixels: within one level of the exact value, and no colour above its alpha.
TEST(Painting, ABlurMatchesTheGaussianItStandsFor) {
  const struct {
    int width, height;
    double sigma;
  } cases[] = {{1, 1, 2}, {3, 9, 0.8}, {8, 8, 0}, {37, 11, 3}, {45, 30, 1.5}, {70, 23, 4.5}, {33, 40, 0.3}};
  std::uint32_t seed = 12345;
  auto random = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
  for (const auto& c : cases) {
    cairo_surface_t* content = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.width, c.height);
    cairo_surface_flush(content);
    unsigned char* data = cairo_image_surface_get_data(content);
    const int stride = cairo_image_surface_get_stride(content);
    std::vector<std::vector<double>> planes(4, std::vector<double>(static_cast<std::size_t>(c.width * c.height)));
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // Premultiplied, with whole stretches clear or opaque as drawings have.
        const std::uint32_t a = (x / 4 + y / 3) % 3 == 0 ? 0 : ((x + y) % 5 == 0 ? random() : 255);
        std::uint32_t pixel = a << 24;
        planes[0][y * c.width + x] = a;
        for (int ch = 1; ch < 4; ++ch) {
          const std::uint32_t v = a == 0 ? 0 : random() % (a + 1);
          pixel |= v << (24 - 8 * ch);
          planes[ch][y * c.width + x] = v;
        }
        std::memcpy(data + y * stride + x * 4, &pixel, 4);
      }
    }
    cairo_surface_mark_dirty(content);
    const auto expected = referenceBlur(planes, c.width, c.height, c.sigma);
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " sigma " + std::to_string(c.sigma);

    detail::BlurCache colour(detail::BlurCache::Kind::color, 0);
    cairo_surface_t* blurred = colour.blurred(content, c.sigma);
    const unsigned char* out = cairo_image_surface_get_data(blurred);
    const int outStride = cairo_image_surface_get_stride(blurred);
    detail::BlurCache alpha(detail::BlurCache::Kind::alpha, 0);
    cairo_surface_t* mask = alpha.blurred(content, c.sigma);
    const unsigned char* maskData = cairo_image_surface_get_data(mask);
    const int maskStride = cairo_image_surface_get_stride(mask);
    double worst = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, out + y * outStride + x * 4, 4);
        const std::uint32_t a = pixel >> 24;
        for (int ch = 0; ch < 4; ++ch) {
          const std::uint32_t v = (pixel >> (24 - 8 * ch)) & 0xFF;
          if (ch > 0) {
            ASSERT_LE(v, a) << name << " at " << x << "," << y;
          }
          worst = std::max(worst, std::abs(v - expected[ch][y * c.width + x]));
        }
        worst = std::max(worst, std::abs(maskData[y * maskStride + x] - expected[0][y * c.width + x]));
      }
    }
    EXPECT_LE(worst, 1.0) << name;
    cairo_surface_destroy(mask);
    cairo_surface_destroy(blurred);
    cairo_surface_destroy(content);
  }
}

TEST(Painting, ABlurOfContentThatDidNotChangeIsNotComputedAgain) {
  const View content = ZStack({Color::white(), Circle().fill(kBlue).frame(30, 30).blur(6)}).frame(60, 60);
  TestHost host(content, {60, 60});
  const Bitmap first = host.render();
  const std::uint64_t before = detail::blursComputed();
  const Bitmap again = host.render();
  EXPECT_EQ(detail::blursComputed(), before);
  EXPECT_EQ(again.pixel(30, 30), first.pixel(30, 30));
  EXPECT_EQ(again.pixel(30, 12), first.pixel(30, 12));
  // Other content is blurred anew.
  TestHost other(ZStack({Color::white(), Circle().fill(kRed).frame(30, 30).blur(6)}).frame(60, 60), {60, 60});
  const Bitmap red = other.render();
  EXPECT_EQ(detail::blursComputed(), before + 1);
  EXPECT_GT(red.pixel(30, 30).red, 0.9);
}

TEST(Painting, RadialGradientRunsOutwardsFromItsCentreInPoints) {
  // From red at the top leading corner to blue 80 points away, then blue.
  const RadialGradient gradient{{{kRed, 0}, {kBlue, 1}}, UnitPoint::topLeading(), 0, 80};
  for (const View& view : {View(gradient), Rectangle().fill(gradient)}) {
    const Bitmap b = paint(placed(view), {120, 80});
    EXPECT_TRUE(near(b.pixel(10, 10), kRed, 0.03));
    const Color halfway = b.pixel(50, 10);  // 40 points out
    EXPECT_NEAR(halfway.red, 0.5, 0.03);
    EXPECT_NEAR(halfway.blue, 0.5, 0.03);
    EXPECT_NEAR(b.pixel(10, 50).red, halfway.red, 0.02);  // the same distance another way
    EXPECT_TRUE(near(b.pixel(105, 65), kBlue));           // past the end radius
  }
  // A start radius keeps the first colour inside it.
  const Bitmap ring = paint(placed(View(RadialGradient{{{kRed, 0}, {kBlue, 1}}, UnitPoint::center(), 20, 30})),
                            {120, 80});
  EXPECT_TRUE(near(ring.pixel(60, 40), kRed));
  EXPECT_TRUE(near(ring.pixel(60 + 15, 40), kRed));
  EXPECT_TRUE(near(ring.pixel(60 + 35, 40), kBlue));
}

TEST(Painting, OpacityHalvesAColour) {
  const Bitmap b = paint(placed(Rectangle().fill(kRed).opacity(0.5)), {120, 80});
  EXPECT_TRUE(near(b.pixel(60, 40), Color::rgb(1, 0.5, 0.5), 2.0 / 255));
  const Bitmap none = paint(placed(Rectangle().fill(kRed).opacity(0)), {120, 80});
  EXPECT_TRUE(near(none.pixel(60, 40), Color::white()));
}

// A translucent view is drawn through a layer kept to where its content can
// draw; what the content draws past the view's own frame still shows, at the
// view's opacity.
TEST(Painting, ATranslucentViewShowsWhatItsContentDrawsPastItsFrame) {
  struct Case {
    const char* what;
    View content;  // in a 40 × 20 view at the top left
    base::Point outside;
    Color expected;
  };
  const Case cases[] = {
      {"a child wider than the view", Rectangle().fill(kRed).frame(160, 20), {90, 10}, Color::rgb(1, 0.5, 0.5)},
      {"a shadow below the view", Rectangle().fill(kRed).shadow(Color::black(), 0, 0, 30), {20, 40},
       Color::rgb(0.5, 0.5, 0.5)},
      {"a child moved by an offset", Rectangle().fill(kRed).frame(40, 20).offset(100, 50), {120, 60},
       Color::rgb(1, 0.5, 0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bitmap b = paint(ZStack(Alignment::topLeading(), {c.content.frame(40, 20).opacity(0.5), Color::clear()}),
                           {200, 100});
    EXPECT_TRUE(near(b.pixel(static_cast<int>(c.outside.x), static_cast<int>(c.outside.y)), c.expected, 3.0 / 255));
    EXPECT_TRUE(near(b.pixel(180, 95), Color::white()));  // nothing where nothing draws
  }
}

TEST(Painting, ClipShapeKeepsOnlyTheShape) {
  const Bitmap b = paint(placed(View(kBlue).clipShape(Shape::circle())), {120, 80});
  EXPECT_TRUE(near(b.pixel(60, 40), kBlue));
  EXPECT_TRUE(near(b.pixel(12, 12), Color::white()));
  EXPECT_TRUE(near(b.pixel(25, 40), Color::white()));  // the circle is 60 across, centred at 60
}

TEST(Painting, MaskFadesWithTheMasksOpacity) {
  const View faded = View(kBlue).mask(LinearGradient::evenly({Color::black(), Color::clear()}, UnitPoint::leading(),
                                                               UnitPoint::trailing()));
  const Bitmap b = paint(placed(faded), {120, 80});
  EXPECT_LT(b.pixel(12, 40).red, 0.1);   // opaque blue on the leading side
  EXPECT_GT(b.pixel(107, 40).red, 0.9);  // almost white on the trailing side
  EXPECT_NEAR(b.pixel(60, 40).red, 0.5, 0.05);
}

// The content shows wherever the mask draws, also where the mask draws past
// its own frame: its outer stroke, its shadow.
TEST(Painting, MaskShowsTheContentWhereverTheMaskDraws) {
  enum class Seen { content, white, partly };
  struct Case {
    const char* name;
    View mask;  // 40 × 20 in the middle of the 100 × 60 content: x 40...80, y 30...50
    base::Point at;
    Seen seen;
  };
  const View box = Rectangle().fill(Color::black()).frame(40, 20);
  const View outline = Rectangle().stroke(Color::black(), {.lineWidth = 8}).frame(40, 20);
  const std::vector<Case> cases = {
      {"inside a filled mask", box, {60, 40}, Seen::content},
      {"left of a filled mask", box, {35, 40}, Seen::white},
      {"above a filled mask", box, {60, 25}, Seen::white},
      {"on the outer half of a stroke", outline, {37, 40}, Seen::content},
      {"below, on the outer half of a stroke", outline, {60, 52}, Seen::content},
      {"inside a stroked mask", outline, {60, 40}, Seen::white},
      {"past a stroke", outline, {32, 40}, Seen::white},
      {"in a mask's shadow", box.shadow(Color::black(), 8), {37, 40}, Seen::partly},
  };
  for (const Case& c : cases) {
    const Bitmap b = paint(placed(View(kBlue).mask(c.mask)), {120, 80});
    const double red = b.pixel(static_cast<int>(c.at.x), static_cast<int>(c.at.y)).red;
    switch (c.seen) {
      case Seen::content: EXPECT_LT(red, 0.1) << c.name; break;
      case Seen::white: EXPECT_GT(red, 0.9) << c.name; break;
      case Seen::partly: EXPECT_TRUE(red > 0.1 && red < 0.9) << c.name << ": " << red; break;
    }
  }
}

TEST(Painting, StrokeBorderStaysInsideAndDashes) {
  const View outline = Rectangle().strokeBorder(kRed, {.lineWidth = 2, .dash = {4, 4}});
  const Bitmap b = paint(placed(outline), {120, 80});
  EXPECT_TRUE(near(b.pixel(9, 12), Color::white()));  // outside the frame
  EXPECT_TRUE(near(b.pixel(60, 40), Color::white()));  // the middle is not filled
  int on = 0, off = 0;
  for (int x = 10; x < 110; ++x) (near(b.pixel(x, 10), kRed) ? on : off)++;
  EXPECT_GT(on, 30);
  EXPECT_GT(off, 30);
}

TEST(Painting, LinearGradientRunsFromStartToEnd) {
  const Bitmap g = paint(placed(LinearGradient::evenly({kRed, kBlue})), {120, 80});
  EXPECT_GT(g.pixel(60, 10).red, 0.95);
  EXPECT_GT(g.pixel(60, 69).blue, 0.95);
}

TEST(Painting, HiddenViewsAreNotDrawn) {
  const Bitmap b = paint(placed(View(kRed).hidden()), {120, 80});
  EXPECT_TRUE(near(b.pixel(60, 40), Color::white()));
}

TEST(Painting, ForegroundAndFontReachTextThroughTheTree) {
  // The fixed-advance engine draws a box per character: 16 / 2 = 8 wide.
  const View text = VStack({Text("ab")}).font(Font::system(16)).foreground(kBlue);
  const Bitmap b = paint(ZStack(Alignment::topLeading(), {text, Color::clear()}), {60, 40});
  EXPECT_TRUE(near(b.pixel(4, 10), kBlue));
  EXPECT_TRUE(near(b.pixel(12, 10), kBlue));
  EXPECT_TRUE(near(b.pixel(20, 10), Color::white()));
}

TEST(Painting, ImagesKeepTheirPixelsOrScaleToTheirFrame) {
  // 16 × 16: the left half red, the right half blue.
  std::vector<unsigned char> rgba;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) rgba.insert(rgba.end(), {static_cast<unsigned char>(x < 8 ? 255 : 0), 0, static_cast<unsigned char>(x < 8 ? 0 : 255), 255});
  }
  auto checker = std::make_shared<const Bitmap>(Bitmap::fromRgba(16, 16, rgba.data()));
  const Bitmap natural = paint(ZStack(Alignment::topLeading(), {Image(checker), Color::clear()}), {20, 20});
  EXPECT_TRUE(near(natural.pixel(7, 0), kRed));
  EXPECT_TRUE(near(natural.pixel(8, 0), kBlue));
  EXPECT_TRUE(near(natural.pixel(16, 0), Color::white()));

  TestHost fit(ZStack(Alignment::topLeading(), {Image(checker).scaledToFit().frame(40, 20), Color::clear()}), {40, 20});
  EXPECT_EQ(fit.findAll([](const Node& n) { return n.kind() == "image"; })[0]->frame(), base::Rect(10, 0, 20, 20));
  TestHost fill(Image(checker).scaledToFill().frame(40, 20).clipped(), {40, 20});
  EXPECT_EQ(fill.findAll([](const Node& n) { return n.kind() == "image"; })[0]->frame(), base::Rect(0, -10, 40, 40));
  const Bitmap stretched =
      paint(ZStack(Alignment::topLeading(), {Image(checker).resizable().frame(40, 20), Color::clear()}), {40, 20});
  EXPECT_TRUE(near(stretched.pixel(2, 2), kRed));
  EXPECT_TRUE(near(stretched.pixel(37, 2), kBlue));
}

TEST(Painting, UnreadableImageFilesGiveAnErrorNotABitmap) {
  const auto missing = Bitmap::readPng("/nonexistent/picture.png");
  EXPECT_FALSE(missing.ok());
}

TEST(Painting, WritesATextAndSymbolSheet) {
  PangoTextEngine engine;
  std::vector<View> weights;
  for (auto [name, weight] : {std::pair{"Regular 14", Font::Weight::regular}, {"Medium 14", Font::Weight::medium},
                              {"Semibold 14", Font::Weight::semibold}, {"Bold 14", Font::Weight::bold}}) {
    weights.push_back(Text(name).font(Font::system(14, weight)));
  }
  std::vector<std::string> names;
  for (const SymbolTable::Entry& e : SymbolTable::entries()) names.emplace_back(e.name);
  const View sheet =
      VStack(HorizontalAlignment::leading, 10,
             {HStack(12, weights),
              Text("Text 11 · 13 · 17 — “quotes”, ünïcödé, and a title cut short at the end of its line")
                  .font(Font::system(13))
                  .lineLimit(1),
              Text("Wrapping under a line limit of two: the quick brown fox jumps over the lazy dog, "
                   "again and again until the room runs out.")
                  .font(Font::system(13))
                  .lineLimit(2),
              HStack(8, {Text("Emoji 🚀 🧑‍💻 👩‍🏫 ☀️ 🎉").font(Font::system(17)), Spacer()}),
              Grid(std::vector<GridItem>(14, GridItem::fixed(26)), 4, 4,
                   {ForEach(names, [](const std::string& n) { return n; },
                            [](const std::string& n) { return Symbol(n).help(n); })}),
              Spacer()})
          .padding(12)
          .font(Font::system(14))
          .foreground(Color::rgb255(29, 29, 36));
  TestHost host(sheet, {480, 560}, {.text = &engine});
  EXPECT_TRUE(host.writePng(std::string(QUORVEL_BINARY_DIR) + "/text-symbol-sheet.png").ok());
  EXPECT_NE(host.findSymbol("folder.fill"), nullptr);
}

TEST(Painting, TextWithoutAForegroundTakesThePrimaryColourOfTheScheme) {
  auto textIn = [](ColorScheme scheme) {
    const View text = Text("ab").font(Font::system(16));
    return paint(ZStack(Alignment::topLeading(), {text, Color::clear()}).colorScheme(scheme), {40, 30});
  };
  EXPECT_LT(luminance(textIn(ColorScheme::light).pixel(4, 10)), 0.3);
  const Bitmap dark = textIn(ColorScheme::dark);
  EXPECT_GT(dark.pixel(4, 10).red, dark.pixel(30, 10).red - 0.2);  // light ink on the white page
  EXPECT_GT(luminance(dark.pixel(4, 10)), 0.9);
}

// An opaque colour under a gradient filling the same rectangle is painted in
// one go where it can be; whether or not, the pixels are those of the two
// painted one after the other (here the gradient is wrapped, so that they
// are), on an image and, replayed, through a recording, whole or in part.
TEST(Painting, AGradientOverAnOpaqueColourPaintsTheSamePixelsAsTwoLayers) {
  const Color green = Color::rgb(0.2, 0.7, 0.3);
  const LinearGradient down = LinearGradient::evenly({Color::rgb(0.93, 0.93, 0.99).opacity(0.88),
                                                      Color::rgb(0.96, 0.94, 0.98).opacity(0.88)});
  const LinearGradient up = LinearGradient::evenly({kRed.opacity(0.3), kBlue.opacity(0.7), kRed.opacity(0.5)},
                                                   UnitPoint::bottom(), UnitPoint::top());
  const LinearGradient opaque = LinearGradient::evenly({kRed, kBlue});
  const LinearGradient across = LinearGradient::evenly({kRed.opacity(0.5), kBlue.opacity(0.5)}, UnitPoint::leading(),
                                                       UnitPoint::trailing());
  struct Case {
    const char* name;
    Color base;
    LinearGradient gradient;
    base::Rect frame;
    bool clipped = false;
    double opacity = 1;
  };
  const Case cases[] = {
      {"aligned", green, down, {{10, 10}, {100, 60}}},
      {"aligned, many stops, upwards", green, up, {{3, 7}, {91, 67}}},
      {"opaque gradient over the whole window", green, opaque, {{0, 0}, {120, 80}}},
      {"partly outside the window", green, up, {{-20, 30}, {100, 60}}},
      {"unaligned", green, down, {{10.5, 10.25}, {99.5, 59.3}}},
      {"translucent base", green.opacity(0.5), up, {{10, 10}, {100, 60}}},
      {"across", green, across, {{10, 10}, {100, 60}}},
      {"clipped to a rounded rectangle", green, up, {{10, 10}, {100, 60}}, true},
      {"clipped to a rectangle", green, up, {{10, 10}, {100, 60}}, true},
      {"in a translucent layer", green, up, {{13, 9}, {100, 60}}, false, 0.6},
  };
  for (const Case& c : cases) {
    const bool rounded = std::string_view(c.name).find("rounded") != std::string_view::npos;
    auto scene = [&](bool wrapped) {
      View gradient = View(c.gradient);
      if (wrapped) gradient = ZStack({gradient});
      View layers = ZStack({View(c.base), gradient}).frame(c.frame.width(), c.frame.height());
      if (c.clipped) {
        layers = layers.clipShape(rounded ? Shape::roundedRectangle(12, CornerStyle::circular) : Shape::rectangle());
      }
      return ZStack(Alignment::topLeading(), {layers.opacity(c.opacity).offset(c.frame.x(), c.frame.y()),
                                              Color::clear()});
    };
    // On an image or replayed from a recording, whole or only a part of
    // the window (as when only what changed is painted again).
    auto draw = [&](bool wrapped, bool recorded, bool part) {
      TestHost host(scene(wrapped), {120, 80});
      FixedTextEngine text;
      Bitmap bitmap(120, 80);
      const cairo_rectangle_t extents{0, 0, 120, 80};
      cairo_surface_t* surface = recorded ? cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents)
                                          : cairo_surface_reference(bitmap.surface());
      cairo_t* cr = cairo_create(surface);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      if (part) {
        cairo_rectangle(cr, 20, 25, 50, 13);
        cairo_clip(cr);
      }
      ui::paint(host.root(), cr, text);
      cairo_destroy(cr);
      if (recorded) {
        cr = cairo_create(bitmap.surface());
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
      }
      cairo_surface_destroy(surface);
      cairo_surface_flush(bitmap.surface());
      return bitmap;
    };
    for (const bool part : {false, true}) {
      const Bitmap apart = draw(true, false, part);
      const int stride = cairo_image_surface_get_stride(apart.surface());
      for (const bool recorded : {false, true}) {
        const Bitmap together = draw(false, recorded, part);
        EXPECT_EQ(0, std::memcmp(cairo_image_surface_get_data(together.surface()),
                                 cairo_image_surface_get_data(apart.surface()), static_cast<std::size_t>(stride) * 80))
            << c.name << (recorded ? ", replayed" : "") << (part ? ", in part" : "");
      }
    }
    const Bitmap together = paint(scene(false), {120, 80});
    EXPECT_FALSE(near(together.pixel(60, 40), Color::white())) << c.name;
  }
}

// Small curved shapes of one colour are filled from the coverage kept from
// the first of their outline and size; the pixels are those of filling the
// outline itself, wherever they stand and whatever was below.
TEST(Painting, ASmallShapeFillsTheSamePixelsWhereverItStands) {
  const Color translucent = Color::rgb(0.57, 0.57, 0.61).opacity(0.35);
  const Color opaque = Color::rgb(0.2, 0.4, 0.9);
  struct Case {
    const char* name;
    Shape shape;
    base::Size size;
    Color color;
  };
  const Case cases[] = {
      {"continuous corners", Shape::roundedRectangle(3), {14, 14}, translucent},
      {"circular corners", Shape::roundedRectangle(5, CornerStyle::circular), {30, 17}, opaque},
      {"capsule", Shape::capsule(), {40, 12.5}, translucent},
      {"circle", Shape::circle(), {9, 9}, opaque},
      {"ellipse", Shape::ellipse(), {21, 11}, translucent},
  };
  const base::Point places[] = {{0, 0}, {19, 528 - 500}, {37, 3}, {60.5, 20}, {101, 41}};
  for (const Case& c : cases) {
    std::vector<View> layers{Color::rgb(0.9, 0.6, 0.1)};
    for (const base::Point& at : places) {
      layers.push_back(ShapeView(c.shape).fill(c.color).frame(c.size.width, c.size.height).offset(at.x, at.y));
    }
    const Bitmap drawn = paint(ZStack(Alignment::topLeading(), layers).frame(120, 60), {120, 60});
    const Bitmap expected(120, 60);
    cairo_t* cr = cairo_create(expected.surface());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.9, 0.6, 0.1);
    cairo_paint(cr);
    for (const base::Point& at : places) {
      cairo_new_path(cr);
      c.shape.addPath(cr, base::Rect{at, c.size});
      cairo_set_source_rgba(cr, c.color.red, c.color.green, c.color.blue, c.color.alpha);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(expected.surface());
    const int stride = cairo_image_surface_get_stride(expected.surface());
    EXPECT_EQ(0, std::memcmp(cairo_image_surface_get_data(drawn.surface()),
                             cairo_image_surface_get_data(expected.surface()), static_cast<std::size_t>(stride) * 60))
        << c.name;
  }
}

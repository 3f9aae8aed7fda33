#include "Quorvel/Onboarding/DemoPictures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "UI/Bitmap.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

namespace app {
namespace {

using ui::Color;
using ui::View;

// A layer like the demonstrations' own: a rounded card with a shadow, a
// line of text and a clipped, shrunk inner part.
View card() {
  return ui::VStack(ui::HorizontalAlignment::leading, 6,
                    {
                        ui::Text("Product Roadmap").font(ui::Font::system(13, ui::Font::Weight::semibold)),
                        ui::RoundedRectangle(3).fill(Color::black().opacity(0.3)).frame(90, 8),
                        ui::Circle().fill(Color::rgb(0.9, 0.4, 0.2)).frame(30, 30).scaleEffect(0.7),
                    })
      .padding(10)
      .frame(140, 90, ui::Alignment::topLeading())
      .background(ui::RoundedRectangle(9).fill(Color::gray(0.95)))
      .clipShape(ui::RoundedRectangle(9))
      .shadow(Color::black().opacity(0.4), 8, 0, 3);
}

constexpr base::Size cardSize{140, 90};
constexpr double cardMargin = 16;

// The card at `x`, `y` on a dark canvas at `opacity`, from a picture or
// drawn as it is.
View canvas(double x, double y, bool fromPicture, double opacity = 1) {
  View layer = fromPicture ? Still("card", cardSize, cardMargin, opacity, card()) : card().opacity(opacity);
  return ui::ZStack(ui::Alignment::topLeading(), {Color::rgb(0.1, 0.11, 0.15), layer.offset(x, y)})
      .frame(320, 200);
}

// Pixels of two drawings of one size that differ by more than the rounding
// of compositing a layer at once instead of shape by shape.
int differing(const ui::Bitmap& a, const ui::Bitmap& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const Color p = a.pixel(x, y), q = b.pixel(x, y);
      const double d = std::max({std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue),
                                 std::abs(p.alpha - q.alpha)});
      if (d > 2.5 / 255) ++count;
    }
  }
  return count;
}

class DemoPicturesTest : public ::testing::Test {
 protected:
  std::shared_ptr<DemoPictures> pictures = std::make_shared<DemoPictures>();
  ui::TestHost host{View(), {320, 200}};

  ui::Bitmap show(double x, double y, double opacity = 1) {
    host.host().setRoot(canvas(x, y, true, opacity).environment<DemoPicturesKey>(pictures));
    return host.render();
  }
  static ui::Bitmap drawnAnew(double x, double y, double opacity = 1) {
    ui::TestHost direct(canvas(x, y, false, opacity), {320, 200});
    return direct.render();
  }
};

TEST_F(DemoPicturesTest, AStillLayerOnWholePixelsShowsWhatDrawingItShows) {
  const base::Point places[] = {{0, 0}, {20, 30}, {173, 97}, {-40, 12}, {250, 150}};
  for (const base::Point at : places) {
    EXPECT_EQ(differing(show(at.x, at.y), drawnAnew(at.x, at.y)), 0) << at.x << ", " << at.y;
  }
}

TEST_F(DemoPicturesTest, ContentThatFillsWhatItIsOfferedFillsTheLayerWhereverItStands) {
  auto at = [](double x, double y, View layer) {
    return ui::ZStack(ui::Alignment::topLeading(), {Color::black(), layer.offset(x, y)}).frame(320, 200);
  };
  for (const base::Point place : {base::Point{0, 0}, base::Point{50, 40}}) {
    View fill = ui::RoundedRectangle(8).fill(Color::rgb(0.3, 0.5, 0.9));
    host.host().setRoot(at(place.x, place.y, Still("fill", {100, 60}, 0, fill).frame(100, 60))
                            .environment<DemoPicturesKey>(std::make_shared<DemoPictures>()));
    ui::TestHost direct(at(place.x, place.y, fill.frame(100, 60)), {320, 200});
    EXPECT_EQ(differing(host.render(), direct.render()), 0) << place.x << ", " << place.y;
  }
}

TEST_F(DemoPicturesTest, AFadingStillShowsWhatTheFadedContentShowsFromOnePicture) {
  for (double opacity : {1.0, 0.75, 0.3, 0.0}) {
    EXPECT_EQ(differing(show(20, 30, opacity), drawnAnew(20, 30, opacity)), 0) << opacity;
  }
  EXPECT_EQ(pictures->drawn(), 1u);
}

TEST_F(DemoPicturesTest, ALayerIsDrawnOnceWhileItStaysAndOnceMoreWhereItComesToRest) {
  show(20, 30);
  show(20, 30);
  show(20, 30);
  EXPECT_EQ(pictures->drawn(), 1u);

  // Gliding: the picture moves along, by whole pixels.
  for (double x : {24.3, 31.7, 40.2, 47.9}) show(x, 30);
  EXPECT_EQ(pictures->drawn(), 1u);

  // At rest where no picture was drawn: one is drawn for that place, and
  // from then on the layer shows exactly what drawing it shows.
  show(52.5, 30);
  show(52.5, 30);
  EXPECT_EQ(pictures->drawn(), 2u);
  EXPECT_EQ(differing(show(52.5, 30), drawnAnew(52.5, 30)), 0);
  EXPECT_EQ(pictures->drawn(), 2u);

  // Back where the first was drawn: that one is shown again.
  show(20, 30);
  EXPECT_EQ(pictures->drawn(), 2u);
  EXPECT_EQ(differing(show(20, 30), drawnAnew(20, 30)), 0);
}

TEST_F(DemoPicturesTest, PicturesAreKeptUpToTheirLimitTheLeastRecentlyShownGoingFirst) {
  for (std::size_t i = 0; i < DemoPictures::kept + 4; ++i) {
    host.host().setRoot(Still("layer " + std::to_string(i), {20, 20}, 0, Color::white())
                            .environment<DemoPicturesKey>(pictures));
    host.render();
  }
  EXPECT_EQ(pictures->size(), DemoPictures::kept);
  EXPECT_EQ(pictures->drawn(), DemoPictures::kept + 4);
}

TEST_F(DemoPicturesTest, WithoutPicturesTheContentIsDrawnAsItIs) {
  host.host().setRoot(canvas(20, 30, true));
  EXPECT_NE(host.findText("Product Roadmap"), nullptr);
  EXPECT_EQ(differing(host.render(), drawnAnew(20, 30)), 0);

  show(20, 30);
  EXPECT_EQ(host.findText("Product Roadmap"), nullptr) << "a still takes no part in the tree";
}

}  // namespace
}  // namespace app

// The pango engine for real: the fonts are installed by scripts/setup.

#include "UI/PangoTextEngine.hpp"

#include <gtest/gtest.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <memory>

#include "UI/Bitmap.hpp"
#include "UI/FontMap.hpp"
#include "UI/SymbolTable.hpp"

using namespace ui;

namespace {

const std::string kLong = "Quarterly planning notes and the long list of everything left to do";

// Counts pixels that something was drawn on.
int inked(const Bitmap& bitmap) {
  int count = 0;
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) {
      if (bitmap.pixel(x, y).alpha > 0.2) ++count;
    }
  }
  return count;
}

// Whether any drawn pixel is coloured (not a shade of grey).
bool hasColour(const Bitmap& bitmap) {
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) {
      const Color c = bitmap.pixel(x, y);
      if (c.alpha > 0.5 && (std::abs(c.red - c.green) > 0.2 || std::abs(c.green - c.blue) > 0.2)) return true;
    }
  }
  return false;
}

Bitmap drawn(PangoTextEngine& engine, const TextRequest& request, Color color = Color::black()) {
  const TextMetrics m = engine.measure(request);
  Bitmap bitmap(static_cast<int>(m.size.width) + 4, static_cast<int>(m.size.height) + 4);
  cairo_t* cr = cairo_create(bitmap.surface());
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  engine.draw(cr, request, {2, 2});
  cairo_destroy(cr);
  return bitmap;
}

}  // namespace

TEST(PangoTextEngine, FindsTheSystemSymbolAndEmojiFonts) {
  PangoTextEngine engine;
  EXPECT_EQ(engine.resolvedFamily("", U'A'), "Inter");
  EXPECT_EQ(engine.resolvedFamily("", U'\U0001F680'), "Noto Color Emoji");
  EXPECT_EQ(engine.resolvedFamily(SymbolTable::kFontFamily, U'\uE2C7'), "Material Icons");
}

TEST(PangoTextEngine, SizesArePixelsNotPoints) {
  PangoTextEngine engine;
  const TextMetrics m = engine.measure({"Hg", Font::system(14), std::nullopt, 1});
  // Inter's line at 14 pixels is about 17 pixels (at 96 dpi, 14 points would be about 23).
  EXPECT_GE(m.size.height, 16);
  EXPECT_LE(m.size.height, 18);
}

TEST(PangoTextEngine, TruncatesALongTitleWithAnEllipsisWithinItsWidth) {
  PangoTextEngine engine;
  const TextMetrics natural = engine.measure({kLong, Font::system(14), std::nullopt, 1});
  const TextMetrics cut = engine.measure({kLong, Font::system(14), 150.0, 1});
  EXPECT_GT(natural.size.width, 300);
  EXPECT_FALSE(natural.truncated);
  EXPECT_TRUE(cut.truncated);
  EXPECT_LE(cut.size.width, 150);
  EXPECT_EQ(cut.lines, 1);
  EXPECT_EQ(cut.size.height, natural.size.height);
  // Drawn, the ink stays inside the width.
  const Bitmap bitmap = drawn(engine, {kLong, Font::system(14), 150.0, 1});
  for (int y = 0; y < bitmap.height(); ++y) EXPECT_EQ(bitmap.pixel(2 + 151, y).alpha, 0) << y;
}

TEST(PangoTextEngine, WrapsAtWordsUnderALineLimit) {
  PangoTextEngine engine;
  const TextMetrics one = engine.measure({kLong, Font::system(13), std::nullopt, 1});
  const TextMetrics free = engine.measure({kLong, Font::system(13), 120.0, 0});
  const TextMetrics two = engine.measure({kLong, Font::system(13), 120.0, 2});
  EXPECT_GT(free.lines, 2);
  EXPECT_FALSE(free.truncated);
  EXPECT_EQ(two.lines, 2);
  EXPECT_TRUE(two.truncated);
  EXPECT_LE(two.size.width, 120);
  EXPECT_NEAR(two.size.height, 2 * one.size.height, 1);
}

TEST(PangoTextEngine, SemiboldIsWiderThanRegular) {
  PangoTextEngine engine;
  const double regular = engine.measure({"Bookmarks and folders", Font::system(14), std::nullopt, 1}).size.width;
  const double semibold =
      engine.measure({"Bookmarks and folders", Font::system(14, Font::Weight::semibold), std::nullopt, 1}).size.width;
  EXPECT_GT(semibold, regular);
}

TEST(PangoTextEngine, MeasuresAndDrawsAnEmojiInColour) {
  PangoTextEngine engine;
  const TextRequest emoji{"\xF0\x9F\x9A\x80", Font::system(20), std::nullopt, 1};  // rocket
  const TextMetrics m = engine.measure(emoji);
  EXPECT_GE(m.size.width, 18);
  EXPECT_LE(m.size.width, 30);
  const Bitmap bitmap = drawn(engine, emoji);
  EXPECT_GT(inked(bitmap), 100);
  EXPECT_TRUE(hasColour(bitmap));  // drawn in its own colours though the source is black
}

TEST(PangoTextEngine, DrawsASymbolGlyphFromMaterialIcons) {
  PangoTextEngine engine;
  const std::string folder = "\xEE\x8B\x87";  // U+E2C7, "folder.fill"
  ASSERT_EQ(SymbolTable::codepoint("folder.fill"), U'\uE2C7');
  const TextRequest symbol{folder, Font{24, Font::Weight::regular, SymbolTable::kFontFamily}, std::nullopt, 1};
  const TextMetrics m = engine.measure(symbol);
  EXPECT_EQ(m.size.width, 24);  // one em: a glyph, not a missing-glyph box of another font
  const Bitmap bitmap = drawn(engine, symbol);
  // A filled folder covers much of its square.
  EXPECT_GT(inked(bitmap), 24 * 24 / 3);
}

TEST(PangoTextEngine, TakesTextAsPlainTextNeverMarkup) {
  PangoTextEngine engine;
  const double plain = engine.measure({"<b>x</b>", Font::system(14), std::nullopt, 1}).size.width;
  const double x = engine.measure({"x", Font::system(14), std::nullopt, 1}).size.width;
  EXPECT_GT(plain, 4 * x);
}

TEST(PangoTextEngine, CutsOneLineInTheMiddleKeepingItsStartAndEnd) {
  PangoTextEngine engine;
  const std::string name = "Quarterly planning notes and the long list of everything left.pdf";
  const TextRequest cut{name, Font::system(14), 150.0, 1, Truncation::middle};
  const TextMetrics m = engine.measure(cut);
  EXPECT_TRUE(m.truncated);
  EXPECT_LE(m.size.width, 150);
  EXPECT_EQ(m.lines, 1);
  EXPECT_FALSE(engine.measure({"notes.pdf", Font::system(14), 150.0, 1, Truncation::middle}).truncated);

  // Drawn, the cut line starts as the whole name does and ends as it does:
  // its first and last pixels match the whole name's, set at the same start
  // and end; the tail-cut line ends differently.
  const Bitmap whole = drawn(engine, {name, Font::system(14), std::nullopt, 1});
  const Bitmap middle = drawn(engine, cut);
  const Bitmap tail = drawn(engine, {name, Font::system(14), 150.0, 1});
  // How far apart the two bitmaps' inks are over `columns` columns, each
  // counted from the left (or from the right) edge.
  const auto difference = [](const Bitmap& a, const Bitmap& b, int columns, bool fromRight) {
    double sum = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
      for (int i = 0; i < columns; ++i) {
        const int ax = fromRight ? a.width() - 3 - i : 2 + i;
        const int bx = fromRight ? b.width() - 3 - i : 2 + i;
        sum += std::abs(a.pixel(ax, y).alpha - b.pixel(bx, y).alpha);
      }
    }
    return sum;
  };
  EXPECT_LT(difference(middle, whole, 30, false), 2);
  EXPECT_LT(difference(middle, whole, 25, true), difference(tail, whole, 25, true) / 4);
}

// A text with room to spare is measured as it stands without a width (and
// shaped once for every width it is measured at), except where the width
// changes what is laid out: a right-to-left line placed at the width's far
// end.
TEST(PangoTextEngine, TextWithRoomToSpareMeasuresAsItStandsWhereTheWidthChangesNothing) {
  PangoTextEngine engine;
  struct Case {
    std::string text;
    int lineLimit;
    TextAlignment alignment;
    int lines;
    bool truncated;
    bool fullWidth;  // as wide as the room, not as the text
  };
  const Case cases[] = {
      {"Short title", 1, TextAlignment::leading, 1, false, false},
      {"Short title", 0, TextAlignment::center, 1, false, false},
      {"one\ntwo\nthree", 0, TextAlignment::leading, 3, false, false},
      {"שלום עולם", 1, TextAlignment::leading, 1, false, true},
  };
  constexpr double room = 400;
  for (const Case& c : cases) {
    const TextRequest natural{c.text, Font::system(13), std::nullopt, 0, Truncation::tail, c.alignment};
    const TextRequest roomy{c.text, Font::system(13), room, c.lineLimit, Truncation::tail, c.alignment};
    const TextMetrics free = engine.measure(natural);
    for (int turn = 0; turn < 2; ++turn) {  // the second from what the first kept
      const TextMetrics m = engine.measure(roomy);
      EXPECT_EQ(m.lines, c.lines) << c.text;
      EXPECT_EQ(m.truncated, c.truncated) << c.text;
      EXPECT_EQ(m.size.width, c.fullWidth ? room : free.size.width) << c.text;
      EXPECT_EQ(m.baseline, free.baseline) << c.text;
    }
  }
  // Narrower than the text, it is still cut.
  EXPECT_TRUE(engine.measure({"Short title", Font::system(13), 30.0, 1}).truncated);
}

namespace {

// Pango's own layout of a request's text as one line cut to `width` (pango
// units), laid out directly, to hold the engine's answers to.
PangoLayout* oneCutLine(PangoContext* context, const TextRequest& r, int width, PangoEllipsizeMode cut) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, r.font.family.empty() ? PangoTextEngine::kSystemFamilies : r.font.family.c_str());
  pango_font_description_set_weight(d, static_cast<PangoWeight>(static_cast<int>(r.font.weight)));
  pango_font_description_set_absolute_size(d, r.font.size * PANGO_SCALE);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, r.text.data(), static_cast<int>(r.text.size()));
  pango_layout_set_width(layout, width);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_ellipsize(layout, cut);
  pango_layout_set_height(layout, -1);
  return layout;
}

}  // namespace

// With no room at all a one-line text measures as pango lays it out at no
// width, whatever it holds: its script, its first character's font, a middle
// or tail cut, a weight, a text of one character.
TEST(PangoTextEngine, OneLineTextWithNoRoomMeasuresAsPangoCutsIt) {
  PangoTextEngine engine;
  std::shared_ptr<FontMap> fonts = FontMap::shared();
  PangoContext* context = fonts->newContext();
  const auto direct = [&](const TextRequest& r) {
    PangoLayout* layout = oneCutLine(context, r, 0,
                                     r.truncation == Truncation::middle ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    TextMetrics m;
    m.size = base::Size{0, std::ceil(static_cast<double>(logical.height) / PANGO_SCALE - 1e-6)};
    m.lines = pango_layout_get_line_count(layout);
    m.truncated = pango_layout_is_ellipsized(layout);
    m.baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    g_object_unref(layout);
    return m;
  };
  const std::string texts[] = {kLong, "x", " ", "\U0001F680 Launch notes", "日本語のページ", "שלום עולם", ""};
  const Font fonts13[] = {Font::system(13), Font::system(15, Font::Weight::semibold)};
  for (const std::string& text : texts) {
    for (const Font& font : fonts13) {
      for (const Truncation cut : {Truncation::tail, Truncation::middle}) {
        const TextRequest request{text, font, 0.0, 1, cut};
        // Twice: the second answer comes from what the first one kept.
        for (int turn = 0; turn < 2; ++turn) {
          EXPECT_EQ(engine.measure(request), direct(request)) << text << " at " << font.size;
        }
      }
    }
  }
  g_object_unref(context);
}

// A line too long for its width is cut at its tail as pango cuts it: the
// same size, baseline and pixels as pango's own layout of it at that width,
// whatever the text holds (marks joined to a letter, wide characters whose
// ellipsis stands mid-line, emoji in a font of their own, right to left),
// and a text, font or width that changes is never answered with what was
// kept for another.
TEST(PangoTextEngine, ALineCutAtItsTailMeasuresAndDrawsAsPangoCutsIt) {
  PangoTextEngine engine;
  std::shared_ptr<FontMap> fonts = FontMap::shared();
  PangoContext* context = fonts->newContext();
  struct Direct {
    TextMetrics metrics;
    Bitmap bitmap;
  };
  const auto direct = [&](const TextRequest& r) {
    PangoLayout* layout =
        oneCutLine(context, r, static_cast<int>(std::floor(*r.width * PANGO_SCALE)), PANGO_ELLIPSIZE_END);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    TextMetrics m;
    m.size = base::Size{std::min(std::ceil(static_cast<double>(logical.x + logical.width) / PANGO_SCALE - 1e-6), *r.width),
                        std::ceil(static_cast<double>(logical.height) / PANGO_SCALE - 1e-6)};
    m.lines = pango_layout_get_line_count(layout);
    m.truncated = pango_layout_is_ellipsized(layout);
    m.baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    Bitmap bitmap(static_cast<int>(*r.width) + 24, static_cast<int>(m.size.height) + 8);
    cairo_t* cr = cairo_create(bitmap.surface());
    cairo_move_to(cr, 4, 4);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    g_object_unref(layout);
    return Direct{m, std::move(bitmap)};
  };
  const auto differingPixels = [](const Bitmap& a, const Bitmap& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) == b.pixel(x, y) ? 0 : 1;
    }
    return count;
  };
  const std::string texts[] = {
      "Page title of a tab with some more words 1",
      "Page title of a tab with some more words 2",
      "Cafe\u0301 re\u0301sume\u0301 na\u00EFve de\u0301ja\u0300 vu and more accents",
      "日本語のページのタイトルはとても長いです",
      "Launch notes \U0001F680 and the long list of everything left",
      "שלום עולם ועוד כמה מילים ארוכות מאוד",
      "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
  };
  const Font fonts14[] = {Font::system(14), Font::system(14, Font::Weight::medium), Font::system(13)};
  const double widths[] = {199, 150.5, 40, 3};
  for (int turn = 0; turn < 2; ++turn) {  // the second from what the first kept
    for (const std::string& text : texts) {
      for (const Font& font : fonts14) {
        for (const double width : widths) {
          const TextRequest request{text, font, width, 1};
          const Direct expected = direct(request);
          EXPECT_EQ(engine.measure(request), expected.metrics) << text << " at " << width;
          Bitmap bitmap(expected.bitmap.width(), expected.bitmap.height());
          cairo_t* cr = cairo_create(bitmap.surface());
          engine.draw(cr, request, {4, 4});
          cairo_destroy(cr);
          EXPECT_EQ(differingPixels(bitmap, expected.bitmap), 0) << text << " at " << width << ", " << font.size;
        }
      }
    }
  }
  g_object_unref(context);
}

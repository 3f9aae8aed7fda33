#include "UI/FontMap.hpp"

#include <pango/pangocairo.h>

#include <string>

#include "UI/PangoTextEngine.hpp"
#include "UI/SymbolTable.hpp"

namespace ui {

namespace {

// The sizes (pixels) and weights of the text in a sidebar's rows and bars:
// each pair is a font of its own to match, open and shape with. Others
// (titles of other windows, headings) are loaded when first used.
constexpr double kSizes[] = {13, 14};
constexpr PangoWeight kWeights[] = {PANGO_WEIGHT_NORMAL, PANGO_WEIGHT_MEDIUM, PANGO_WEIGHT_SEMIBOLD};

// The sizes symbols are set at (before their scale).
constexpr double kSymbolSizes[] = {7, 13, 14};

std::string utf8(char32_t c) {
  char bytes[6];
  const int length = g_unichar_to_utf8(static_cast<gunichar>(c), bytes);
  return std::string(bytes, static_cast<std::size_t>(length));
}

// What titles are mostly made of: every letter, digit and common mark once,
// and an emoji, so that the emoji font is opened too.
constexpr const char* kSample =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,:;!?'\"()[]/-_&@#%+=\u2013\u2014\u2026 "
    "\U0001F600";

PangoContext* contextOver(PangoFontMap* map) {
  PangoContext* context = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  return context;
}

// Lays out and draws each font the windows use on a scratch image wide
// enough for every glyph: fonts matched and opened, shaping plans built, and
// the glyphs drawn into cairo's caches, which outlive this context.
void warm(PangoFontMap* map) {
  PangoContext* context = contextOver(map);
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4096, 48);
  cairo_t* cr = cairo_create(scratch);
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* description = pango_font_description_new();
  const auto show = [&](const char* family, double size, PangoWeight weight, const std::string& text) {
    pango_font_description_set_family(description, family);
    pango_font_description_set_weight(description, weight);
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, layout);
  };
  for (const double size : kSizes) {
    for (const PangoWeight weight : kWeights) {
      show(PangoTextEngine::kSystemFamilies, size, weight, kSample);
      // Cut short too: pango finds the ellipsis's font through a lookup of
      // its own, which would otherwise go to fontconfig at a window's first
      // line that does not fit.
      pango_layout_set_width(layout, 100 * PANGO_SCALE);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      pango_layout_set_height(layout, -1);
      PangoRectangle logical;
      pango_layout_get_extents(layout, nullptr, &logical);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
      pango_layout_set_width(layout, -1);
    }
  }
  // Every symbol, at the sizes of the rows' and the toolbars' symbols.
  std::string symbols;
  for (const SymbolTable::Entry& entry : SymbolTable::entries()) symbols += utf8(entry.codepoint);
  for (const double size : kSymbolSizes) {
    show(SymbolTable::kFontFamily, size * SymbolTable::kScale, PANGO_WEIGHT_NORMAL, symbols);
  }
  pango_font_description_free(description);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  g_object_unref(context);
}

}  // namespace

FontMap::FontMap() {
  loading_ = std::thread([this] {
    map_ = pango_cairo_font_map_new();
    warm(map_);
  });
}

FontMap::~FontMap() {
  if (loading_.joinable()) loading_.join();
  if (map_) g_object_unref(map_);
}

std::shared_ptr<FontMap> FontMap::load() { return std::shared_ptr<FontMap>(new FontMap()); }

std::shared_ptr<FontMap> FontMap::shared() {
  static const std::shared_ptr<FontMap> fonts = load();
  return fonts;
}

PangoFontMap* FontMap::map() {
  std::call_once(loaded_, [this] { loading_.join(); });
  return map_;
}

PangoContext* FontMap::newContext() { return contextOver(map()); }

}  // namespace ui

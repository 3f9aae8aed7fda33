#include "UI/PangoTextEngine.hpp"

#include <pango/pangocairo.h>

#include <charconv>
#include <cmath>
#include <list>
#include <string>
#include <unordered_map>

namespace ui {

namespace {

constexpr std::size_t kCacheSize = 1024;

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Only text kept on one line is cut in the middle.
bool middleCut(const TextRequest& r) { return r.lineLimit == 1 && r.truncation == Truncation::middle; }

// Numbers in their shortest exact form: the key is made for every text
// measured or drawn, and formatting through the C library cost more than
// the lookup.
template <class Number>
void appendNumber(std::string& key, Number value) {
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  key.append(digits, error == std::errc() ? end : digits);
}

std::string cacheKey(const TextRequest& r, std::optional<double> width) {
  std::string key;
  key.reserve(r.text.size() + r.font.family.size() + 40);
  key += r.font.family;
  key += '\x1f';
  appendNumber(key, r.font.size);
  key += '\x1f';
  appendNumber(key, static_cast<int>(r.font.weight));
  key += '\x1f';
  if (width) {
    appendNumber(key, *width);
  } else {
    key += '-';
  }
  key += '\x1f';
  appendNumber(key, r.lineLimit);
  key += '\x1f';
  key += middleCut(r) ? 'm' : 't';
  key += static_cast<char>('0' + static_cast<int>(r.alignment));
  key += '\x1f';
  appendNumber(key, r.lineSpacing);
  key += '\x1f';
  key += r.text;
  return key;
}

std::optional<double> effectiveWidth(const TextRequest& r) {
  if (!r.width || std::isinf(*r.width)) return std::nullopt;
  return std::max(0.0, *r.width);
}

}  // namespace

struct PangoTextEngine::Impl {
  std::shared_ptr<FontMap> fonts;
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;

  // Least recently used first.
  std::list<std::pair<std::string, LayoutPtr>> order;
  std::unordered_map<std::string, std::list<std::pair<std::string, LayoutPtr>>::iterator> index;

  explicit Impl(std::shared_ptr<FontMap> shared) : fonts(std::move(shared)) {}

  ~Impl() {
    index.clear();
    order.clear();
    if (context) g_object_unref(context);
  }

  // At first use, not when made: the engine is made at start, while the
  // fonts may still be loading.
  void ready() {
    if (context) return;
    fontMap = fonts->map();
    context = fonts->newContext();
  }

  PangoFontDescription* describe(const Font& font) const {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.empty() ? kSystemFamilies : font.family.c_str());
    pango_font_description_set_weight(d, static_cast<PangoWeight>(static_cast<int>(font.weight)));
    pango_font_description_set_absolute_size(d, font.size * PANGO_SCALE);
    return d;
  }

  // The layout measured or drawn for a request: the one without its width
  // when that is the same.
  PangoLayout* layoutFor(const TextRequest& request, bool drawing);

  PangoLayout* layout(const TextRequest& r) {
    ready();
    const std::optional<double> width = effectiveWidth(r);
    std::string key = cacheKey(r, width);
    if (auto it = index.find(key); it != index.end()) {
      order.splice(order.end(), order, it->second);
      return it->second->second.get();
    }
    LayoutPtr made(pango_layout_new(context));
    PangoLayout* l = made.get();
    PangoFontDescription* d = describe(r.font);
    pango_layout_set_font_description(l, d);
    pango_font_description_free(d);
    if (r.lineLimit == 1) {
      pango_layout_set_single_paragraph_mode(l, TRUE);
      std::string text(r.text);
      for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
      }
      pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));  // plain text, never markup
    } else {
      pango_layout_set_text(l, r.text.data(), static_cast<int>(r.text.size()));  // plain text, never markup
    }
    pango_layout_set_spacing(l, static_cast<int>(std::lround(r.lineSpacing * PANGO_SCALE)));
    pango_layout_set_alignment(l, r.alignment == TextAlignment::center     ? PANGO_ALIGN_CENTER
                                  : r.alignment == TextAlignment::trailing ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT);
    if (width) {
      pango_layout_set_width(l, static_cast<int>(std::floor(*width * PANGO_SCALE)));
      pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
      if (r.lineLimit > 0) {
        pango_layout_set_ellipsize(l, middleCut(r) ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
        pango_layout_set_height(l, -r.lineLimit);
      }
    }
    order.emplace_back(std::move(key), std::move(made));
    index[order.back().first] = std::prev(order.end());
    if (order.size() > kCacheSize) {
      index.erase(order.front().first);
      order.pop_front();
    }
    return l;
  }
};

PangoTextEngine::PangoTextEngine(std::shared_ptr<FontMap> fonts) : impl_(std::make_unique<Impl>(std::move(fonts))) {}

PangoTextEngine::~PangoTextEngine() = default;

namespace {

// Whether `natural`, the layout of a request without its width, is what the
// request lays out at `width`: its lines fit the width, none is cut away,
// and every line runs left to right (a right-to-left line is placed at the
// width's far end).
bool fitsAsLaidOut(PangoLayout* natural, const TextRequest& request, double width) {
  if (request.lineLimit > 0 && pango_layout_get_line_count(natural) > request.lineLimit) return false;
  PangoRectangle logical;
  pango_layout_get_extents(natural, nullptr, &logical);
  if (logical.x + logical.width > static_cast<int>(std::floor(width * PANGO_SCALE))) return false;
  for (GSList* line = pango_layout_get_lines_readonly(natural); line; line = line->next) {
    if (static_cast<PangoLayoutLine*>(line->data)->resolved_dir != PANGO_DIRECTION_LTR) return false;
  }
  return true;
}

}  // namespace

// Text that fits its width is laid out once, without the width: a stack
// measures a text at several widths while it settles, and shaping it anew
// for each of them was most of the cost of building a list of rows.
PangoLayout* PangoTextEngine::Impl::layoutFor(const TextRequest& request, bool drawing) {
  const std::optional<double> width = effectiveWidth(request);
  // Drawn, a line not aligned to the leading edge needs the width to be placed.
  if (!width || (drawing && request.alignment != TextAlignment::leading)) return layout(request);
  TextRequest natural = request;
  natural.width = std::nullopt;
  PangoLayout* l = layout(natural);
  if (fitsAsLaidOut(l, request, *width)) return l;
  // A stack asks each line how small it can be, with no room at all. A line
  // with something in it is then cut down to "…" alone, set in the line's
  // font whatever the text was: one layout of the ellipsis per font answers
  // every such question, instead of shaping each text once more.
  if (!drawing && request.lineLimit == 1 && *width == 0) {
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    if (logical.width > 0) {
      TextRequest ellipsis = request;
      ellipsis.text = "\u2026";
      return layout(ellipsis);
    }
  }
  return layout(request);
}

TextMetrics PangoTextEngine::measure(const TextRequest& request) {
  PangoLayout* l = impl_->layoutFor(request, false);
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  TextMetrics m;
  // Lines aligned within a given width start inside it: the text is as wide
  // as its widest line.
  const int extent = request.alignment == TextAlignment::leading ? logical.x + logical.width : logical.width;
  double width = std::ceil(static_cast<double>(extent) / PANGO_SCALE - 1e-6);
  if (auto limit = effectiveWidth(request)) width = std::min(width, *limit);
  m.size = base::Size{std::max(0.0, width), std::ceil(static_cast<double>(logical.height) / PANGO_SCALE - 1e-6)};
  m.lines = pango_layout_get_line_count(l);
  m.truncated = pango_layout_is_ellipsized(l);
  m.baseline = static_cast<double>(pango_layout_get_baseline(l)) / PANGO_SCALE;
  return m;
}

void PangoTextEngine::draw(cairo_t* cr, const TextRequest& request, base::Point origin) {
  PangoLayout* l = impl_->layoutFor(request, true);
  cairo_move_to(cr, origin.x, origin.y);
  pango_cairo_show_layout(cr, l);
  cairo_new_path(cr);
}

std::string PangoTextEngine::resolvedFamily(const std::string& family, char32_t character) const {
  impl_->ready();
  PangoFontDescription* d = impl_->describe(Font{14, Font::Weight::regular, family});
  PangoFontset* fontset = pango_font_map_load_fontset(impl_->fontMap, impl_->context, d, pango_language_get_default());
  pango_font_description_free(d);
  if (!fontset) return {};
  PangoFont* font = pango_fontset_get_font(fontset, character);
  g_object_unref(fontset);
  if (!font) return {};
  PangoFontDescription* loaded = pango_font_describe(font);
  std::string name = pango_font_description_get_family(loaded) ? pango_font_description_get_family(loaded) : "";
  pango_font_description_free(loaded);
  g_object_unref(font);
  return name;
}

}  // namespace ui

#include "UI/PangoTextEngine.hpp"

#include <pango/pangocairo.h>

#include <charconv>
#include <cmath>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui {

namespace {

constexpr std::size_t kCacheSize = 1024;

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

struct GlyphsDeleter {
  void operator()(PangoGlyphString* glyphs) const { pango_glyph_string_free(glyphs); }
};
using GlyphsPtr = std::unique_ptr<PangoGlyphString, GlyphsDeleter>;

struct FontRef {
  PangoFont* font = nullptr;
  explicit FontRef(PangoFont* f = nullptr) : font(f ? PANGO_FONT(g_object_ref(f)) : nullptr) {}
  FontRef(FontRef&& other) noexcept : font(other.font) { other.font = nullptr; }
  FontRef& operator=(FontRef&& other) noexcept {
    std::swap(font, other.font);
    return *this;
  }
  ~FontRef() {
    if (font) g_object_unref(font);
  }
};

// Glyphs of one font placed on a line: their offsets already hold where
// the piece starts on the line and the line's baseline.
struct Piece {
  FontRef font;
  GlyphsPtr glyphs;
};

// A line cut at its tail to a width, made from the glyphs of the whole line
// shaped without a width: what it kept of them, then the ellipsis.
struct Cut {
  std::vector<Piece> pieces;
  TextMetrics metrics;
};

// The ellipsis set in a font as a cut line ends with it.
struct Ellipsis {
  FontRef font;  // nothing: the font has no such character
  GlyphsPtr glyphs;
  int width = 0;
};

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

  // Laid-out text, least recently used first: a layout, or a line cut
  // from a layout's glyphs.
  struct Laid {
    LayoutPtr layout;
    std::unique_ptr<Cut> cut;
  };
  std::list<std::pair<std::string, Laid>> order;
  std::unordered_map<std::string, std::list<std::pair<std::string, Laid>>::iterator> index;

  // Per font: the font a line in it starts from (what pango sets an
  // ellipsis in) and its two ellipses, made once.
  struct FontFacts {
    Font font;
    FontRef base;
    std::optional<Ellipsis> ellipsis[2];  // baseline, then midline for wide characters
  };
  std::list<FontFacts> fontFacts;  // kept in place: cuts hold on to them while made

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

  // What is measured or drawn for a request: the layout without its width
  // when that is the same, or the line cut from it.
  struct Shown {
    PangoLayout* layout = nullptr;
    const Cut* cut = nullptr;
  };
  Shown layoutFor(const TextRequest& request, bool drawing);

  // The cached entry for `key`, made the most recently used.
  Laid* cached(const std::string& key) {
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    order.splice(order.end(), order, it->second);
    return &it->second->second;
  }

  void keep(std::string key, Laid laid) {
    order.emplace_back(std::move(key), std::move(laid));
    index[order.back().first] = std::prev(order.end());
    if (order.size() > kCacheSize) {
      index.erase(order.front().first);
      order.pop_front();
    }
  }

  FontFacts& factsOf(const Font& font);
  const Ellipsis& ellipsisOf(FontFacts& facts, bool wide);
  // `request` (one line, cut at its tail, leading) cut from the glyphs of
  // `natural`, its layout without a width; null where pango's own cut must
  // lay it out.
  const Cut* cutFor(const TextRequest& request, PangoLayout* natural, double width);

  PangoLayout* layout(const TextRequest& r) {
    ready();
    const std::optional<double> width = effectiveWidth(r);
    std::string key = cacheKey(r, width);
    if (Laid* laid = cached(key); laid && laid->layout) return laid->layout.get();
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
    keep(std::move(key), Laid{std::move(made), nullptr});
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

PangoTextEngine::Impl::FontFacts& PangoTextEngine::Impl::factsOf(const Font& font) {
  for (FontFacts& facts : fontFacts) {
    if (facts.font == font) return facts;
  }
  PangoFontDescription* d = describe(font);
  PangoFont* base = pango_font_map_load_font(fontMap, context, d);
  pango_font_description_free(d);
  fontFacts.push_back(FontFacts{font, FontRef(base), {}});
  if (base) g_object_unref(base);
  return fontFacts.back();
}

// As pango sets the ellipsis of a line it cuts: in the line's font without
// falling back to another, shaped on its own. A font without the character
// has none here (pango then falls back to "...").
const Ellipsis& PangoTextEngine::Impl::ellipsisOf(FontFacts& facts, bool wide) {
  std::optional<Ellipsis>& kept = facts.ellipsis[wide ? 1 : 0];
  if (kept) return *kept;
  kept.emplace();
  const char* text = wide ? "\u22EF" : "\u2026";
  const int length = static_cast<int>(std::char_traits<char>::length(text));
  PangoAttrList* attrs = pango_attr_list_new();
  PangoFontDescription* d = describe(facts.font);
  pango_attr_list_insert(attrs, pango_attr_font_desc_new(d));
  pango_font_description_free(d);
  pango_attr_list_insert(attrs, pango_attr_fallback_new(FALSE));
  GList* items = pango_itemize(context, text, 0, length, attrs, nullptr);
  pango_attr_list_unref(attrs);
  if (items && !items->next) {
    auto* item = static_cast<PangoItem*>(items->data);
    if (item->analysis.font && pango_font_has_char(item->analysis.font, g_utf8_get_char(text))) {
      GlyphsPtr glyphs(pango_glyph_string_new());
      const PangoShapeFlags flags =
          pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
      pango_shape_with_flags(text, length, text, length, &item->analysis, glyphs.get(), flags);
      kept->width = pango_glyph_string_get_width(glyphs.get());
      kept->font = FontRef(item->analysis.font);
      kept->glyphs = std::move(glyphs);
    }
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
  return *kept;
}

// Pango cuts a line by laying the whole text out again, shaping it once more
// and the ellipsis with it (and asking fontconfig for its font each time).
// The line's glyphs shaped without a width are the same, so the cut is made
// from them here, as pango makes it: whole characters taken off the end,
// more until what is left and the ellipsis fit, the ellipsis in the font the
// line starts from. Lines pango would lay out otherwise (more than one, not
// left to right, in more than one font, or in a font other than the one it
// sets the ellipsis in) are left to pango.
const Cut* PangoTextEngine::Impl::cutFor(const TextRequest& request, PangoLayout* natural, double width) {
  std::string key = "\x1e" + cacheKey(request, width);
  if (Laid* laid = cached(key)) return laid->cut.get();
  std::unique_ptr<Cut> made = [&]() -> std::unique_ptr<Cut> {
    if (pango_layout_get_line_count(natural) != 1) return nullptr;
    PangoLayoutLine* line = pango_layout_get_line_readonly(natural, 0);
    if (!line || !line->runs || line->resolved_dir != PANGO_DIRECTION_LTR) return nullptr;
    FontFacts& facts = factsOf(request.font);
    if (!facts.base.font) return nullptr;
    const char* text = pango_layout_get_text(natural);
    int attrCount = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(natural, &attrCount);

    // The line's clusters in order, with their glyphs and widths.
    struct Cluster {
      PangoGlyphItem* run;
      int startGlyph;
      int endGlyph;
      int startChar;  // in the whole text
      int width;
    };
    std::vector<Cluster> clusters;
    int runStartChar = 0;
    for (GSList* l = line->runs; l; l = l->next) {
      auto* run = static_cast<PangoGlyphItem*>(l->data);
      if (run->item->analysis.level % 2 != 0 || run->item->analysis.font != facts.base.font) return nullptr;
      PangoGlyphItemIter it;
      for (gboolean more = pango_glyph_item_iter_init_start(&it, run, text); more;
           more = pango_glyph_item_iter_next_cluster(&it)) {
        int clusterWidth = 0;
        for (int g = it.start_glyph; g < it.end_glyph; ++g) clusterWidth += run->glyphs->glyphs[g].geometry.width;
        clusters.push_back(Cluster{run, it.start_glyph, it.end_glyph, runStartChar + it.start_char, clusterWidth});
      }
      runStartChar += run->item->num_chars;
    }
    if (clusters.empty()) return nullptr;
    int total = 0;
    std::vector<int> x;  // where each cluster starts
    x.reserve(clusters.size());
    for (const Cluster& c : clusters) {
      x.push_back(total);
      total += c.width;
    }
    const int goal = static_cast<int>(std::floor(width * PANGO_SCALE));
    if (total <= goal) return nullptr;
    const auto boundary = [&](std::size_t i) {
      if (i == 0) return true;
      const int at = clusters[i].startChar;
      return at < attrCount && attrs[at].is_cursor_position;
    };
    const auto ellipsisAt = [&](std::size_t i) -> const Ellipsis& {
      const int at = clusters[i].startChar;
      const char* start = g_utf8_offset_to_pointer(text, at);
      return ellipsisOf(facts, g_unichar_iswide(g_utf8_get_char(start)));
    };

    // The gap the ellipsis stands for runs from `gap` to the end: at first
    // the last character, grown back one character at a time.
    std::size_t gap = clusters.size() - 1;
    while (!boundary(gap)) --gap;
    int gapX = x[gap];
    const Ellipsis* ellipsis = &ellipsisAt(gap);
    if (!ellipsis->font.font || ellipsis->font.font != facts.base.font) return nullptr;
    while (gapX + ellipsis->width > goal) {
      std::size_t next = gap;
      int nextX = gapX;
      while (next > 0) {
        --next;
        nextX -= clusters[next].width;
        if (boundary(next) && clusters[next].width != 0) break;
      }
      if (nextX == gapX) break;
      gap = next;
      gapX = nextX;
      ellipsis = &ellipsisAt(gap);
      if (!ellipsis->font.font || ellipsis->font.font != facts.base.font) return nullptr;
    }

    auto cut = std::make_unique<Cut>();
    const int baseline = pango_layout_get_baseline(natural);
    // The glyphs kept, run by run, placed where they stand on the line.
    std::size_t first = 0;
    while (first < gap) {
      PangoGlyphItem* run = clusters[first].run;
      std::size_t end = first;
      while (end < gap && clusters[end].run == run) ++end;
      const int from = clusters[first].startGlyph;
      const int to = clusters[end - 1].endGlyph;
      GlyphsPtr glyphs(pango_glyph_string_new());
      pango_glyph_string_set_size(glyphs.get(), to - from);
      for (int g = from; g < to; ++g) {
        PangoGlyphInfo info = run->glyphs->glyphs[g];
        info.geometry.x_offset += x[first];
        info.geometry.y_offset += baseline;
        glyphs->glyphs[g - from] = info;
        glyphs->log_clusters[g - from] = run->glyphs->log_clusters[g];
      }
      cut->pieces.push_back(Piece{FontRef(run->item->analysis.font), std::move(glyphs)});
      first = end;
    }
    GlyphsPtr dots(pango_glyph_string_copy(ellipsis->glyphs.get()));
    for (int g = 0; g < dots->num_glyphs; ++g) {
      dots->glyphs[g].geometry.x_offset += gapX;
      dots->glyphs[g].geometry.y_offset += baseline;
    }
    cut->pieces.push_back(Piece{FontRef(ellipsis->font.font), std::move(dots)});

    // The cut line fills the width it was cut to; its height and baseline
    // are the whole line's, all of it in one font.
    PangoRectangle logical;
    pango_layout_get_extents(natural, nullptr, &logical);
    const int extent = std::max(goal, gapX + ellipsis->width);
    cut->metrics.size = base::Size{std::min(std::ceil(static_cast<double>(extent) / PANGO_SCALE - 1e-6), width),
                                   std::ceil(static_cast<double>(logical.height) / PANGO_SCALE - 1e-6)};
    cut->metrics.lines = 1;
    cut->metrics.truncated = true;
    cut->metrics.baseline = static_cast<double>(baseline) / PANGO_SCALE;
    return cut;
  }();
  const Cut* cut = made.get();
  keep(std::move(key), Laid{nullptr, std::move(made)});
  return cut;
}

// Text that fits its width is laid out once, without the width: a stack
// measures a text at several widths while it settles, and shaping it anew
// for each of them was most of the cost of building a list of rows.
PangoTextEngine::Impl::Shown PangoTextEngine::Impl::layoutFor(const TextRequest& request, bool drawing) {
  const std::optional<double> width = effectiveWidth(request);
  // Drawn, a line not aligned to the leading edge needs the width to be placed.
  if (!width || (drawing && request.alignment != TextAlignment::leading)) return {layout(request)};
  TextRequest natural = request;
  natural.width = std::nullopt;
  PangoLayout* l = layout(natural);
  if (fitsAsLaidOut(l, request, *width)) return {l};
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
      return {layout(ellipsis)};
    }
  }
  if (request.lineLimit == 1 && !middleCut(request) && request.alignment == TextAlignment::leading) {
    if (const Cut* cut = cutFor(request, l, *width)) return {nullptr, cut};
  }
  return {layout(request)};
}

TextMetrics PangoTextEngine::measure(const TextRequest& request) {
  const Impl::Shown shown = impl_->layoutFor(request, false);
  if (shown.cut) return shown.cut->metrics;
  PangoLayout* l = shown.layout;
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

// A cut line's glyphs hold their places on the line, so each piece is drawn
// from the text's corner, as pango draws a layout's runs from it.
void PangoTextEngine::draw(cairo_t* cr, const TextRequest& request, base::Point origin) {
  const Impl::Shown shown = impl_->layoutFor(request, true);
  cairo_move_to(cr, origin.x, origin.y);
  if (shown.cut) {
    for (const Piece& piece : shown.cut->pieces) {
      cairo_move_to(cr, origin.x, origin.y);
      pango_cairo_show_glyph_string(cr, piece.font.font, piece.glyphs.get());
    }
  } else {
    pango_cairo_show_layout(cr, shown.layout);
  }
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

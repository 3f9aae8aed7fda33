/*
 * Turns strings and symbol names into views and draws them through a TextEngine. Text() and
 * Symbol() wrap a view node; when the tree is built, its resolve makes a TextNode or SymbolNode,
 * copying in the font and paint settings of the scope's environment. Layout then calls measure and
 * painting calls draw, and a TextNode's draw looks back at the answers measure kept. A symbol is
 * drawn as a one-glyph text in the icon font.
 */
#include "UI/Text.hpp"

#include <array>
#include <cairo.h>

#include <cmath>
#include <ostream>

#include "UI/Build.hpp"
#include "UI/Painter.hpp"
#include "UI/SymbolTable.hpp"
#include "UI/TextEngine.hpp"

namespace ui {

using base::Rect;
using base::Size;

namespace {

// No width and an infinite one both mean unbroken text, and mapping them to one value lets them
// share a kept answer.
std::optional<double> wrapWidth(const Proposal& proposal) {
  if (!proposal.width || std::isinf(*proposal.width)) return std::nullopt;
  return proposal.width;
}

// The engine is held by reference and must outlive the node. The text and its styling are not
// changed after construction, which is why measure can keep answers by width alone.
class TextNode final : public Node {
 public:
  TextNode(std::string path, std::string text, Font font, Paint paint, const Environment& env, TextEngine& engine)
      : Node(std::move(path)),
        text_(std::move(text)),
        font_(std::move(font)),
        paint_(std::move(paint)),
        lineLimit_(env.lineLimit),
        truncation_(env.truncation),
        alignment_(env.textAlignment),
        lineSpacing_(env.lineSpacing),
        engine_(engine) {}

  std::string_view kind() const override { return "text"; }
  bool glyphsMayOverhang() const override { return true; }
  // Compares what request() is made of, the paint and the engine, but not the frame. Anything
  // added to the request has to be compared here as well.
  bool drawsAlike(const Node& earlier) const override {
    const auto* other = dynamic_cast<const TextNode*>(&earlier);
    return other && other->text_ == text_ && other->font_ == font_ && other->paint_ == paint_ &&
           other->lineLimit_ == lineLimit_ && other->truncation_ == truncation_ && other->alignment_ == alignment_ &&
           other->lineSpacing_ == lineSpacing_ && &other->engine_ == &engine_;
  }
  std::string_view text() const override { return text_; }
  void describe(std::ostream& out) const override { out << " \"" << text_ << "\""; }

 protected:
  // Text cut short with "…" takes all the width it was offered: its line
  // runs to the end of its room.
  // A text's size depends on the width it is offered alone, while a stack
  // asks with many heights: the last few widths' answers are kept.
  Size measure(const Proposal& proposal) override {
    const std::optional<double> width = wrapWidth(proposal);
    // Two absent widths compare equal, so valid is what tells an unused entry from the answer for
    // unbroken text.
    for (const Measured& known : measured_) {
      if (known.valid && known.width == width) return known.size;
    }
    const TextMetrics m = engine_.measure(request(width));
    // Offered 100, text cut to 92 reports 100; text that wrapped without being cut keeps its own
    // width.
    const Size size = m.truncated && width ? Size{*width, m.size.height} : m.size;
    measured_[nextMeasured_] = Measured{true, width, size};
    // The entries are reused in a ring: a fifth distinct width overwrites the oldest of the four.
    nextMeasured_ = (nextMeasured_ + 1) % measured_.size();
    return size;
  }
  void draw(PaintContext& context) const override {
    // Text that fits on its lines is drawn unbroken, as it was measured when
    // its ideal size was asked for; narrower text is broken as it was measured.
    TextRequest shown = request(std::nullopt);
    // Text 80 wide in a frame of 80 or more goes out unbroken; in a frame of 60 it is given 60 as
    // its width.
    if (naturalWidth() > frame_.width()) shown.width = frame_.width();
    paint_.setSource(context.cr, frame_);
    engine_.draw(context.cr, shown, frame_.origin);
  }
  bool drawsAt(base::Point point) const override { return frame_.contains(point); }

 private:
  // The width of the text unbroken, as measured while laid out when it was
  // asked for then.
  double naturalWidth() const {
    // The unbroken width may have been overwritten or never asked for; it is then measured afresh
    // on each call, as a const method cannot keep it.
    for (const Measured& known : measured_) {
      if (known.valid && !known.width) return known.size.width;
    }
    return engine_.measure(request(std::nullopt)).size.width;
  }

  TextRequest request(std::optional<double> width) const {
    return TextRequest{text_, font_, width, lineLimit_, truncation_, alignment_, lineSpacing_};
  }

  std::string text_;
  Font font_;
  Paint paint_;
  int lineLimit_;
  Truncation truncation_;
  TextAlignment alignment_;
  double lineSpacing_;
  TextEngine& engine_;
  struct Measured {
    bool valid = false;
    std::optional<double> width;
    Size size;
  };
  std::array<Measured, 4> measured_{};
  std::size_t nextMeasured_ = 0;
};

std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // 0x20AC becomes E2 82 AC: the top 4 bits go in the lead byte, then two groups of 6.
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// A symbol is a square as wide as its glyph's em, the glyph centred in it.
class SymbolNode final : public Node {
 public:
  SymbolNode(std::string path, std::string name, double size, Paint paint, TextEngine& engine)
      : Node(std::move(path)),
        name_(std::move(name)),
        font_{size * SymbolTable::kScale, Font::Weight::regular, SymbolTable::kFontFamily},
        paint_(std::move(paint)),
        engine_(engine) {
    // An unknown name leaves glyph_ empty: draw then does nothing and drawsAt answers false. The
    // lookup reads name_, since name has been moved from.
    if (auto codepoint = SymbolTable::codepoint(name_)) glyph_ = utf8(*codepoint);
  }

  std::string_view kind() const override { return "symbol"; }
  bool glyphsMayOverhang() const override { return true; }
  // The glyph is compared, not the name: two names sharing a glyph look the same, as do two
  // unknown ones.
  bool drawsAlike(const Node& earlier) const override {
    const auto* other = dynamic_cast<const SymbolNode*>(&earlier);
    return other && other->glyph_ == glyph_ && other->font_ == font_ && other->paint_ == paint_ &&
           &other->engine_ == &engine_;
  }
  std::string_view symbolName() const override { return name_; }
  void describe(std::ostream& out) const override {
    out << " " << name_;
    if (glyph_.empty()) out << " (unknown)";
  }

 protected:
  // The proposal is ignored, and an unknown symbol still takes its square. Size 13 gives 13 * 1.2
  // = 15.6, rounded up to 16.
  Size measure(const Proposal&) override {
    const double side = std::ceil(font_.size);
    return Size{side, side};
  }
  void draw(PaintContext& context) const override {
    if (glyph_.empty()) return;
    const TextRequest request{glyph_, font_, std::nullopt, 1};
    const Size glyph = engine_.measure(request).size;
    paint_.setSource(context.cr, frame_);
    // Half the spare room goes on each side: a glyph 14 wide in a frame of 16 starts 1 in. A
    // larger glyph gets a negative offset and overhangs evenly.
    engine_.draw(context.cr, request,
                 base::Point{frame_.x() + (frame_.width() - glyph.width) / 2,
                             frame_.y() + (frame_.height() - glyph.height) / 2});
  }
  bool drawsAt(base::Point point) const override { return !glyph_.empty() && frame_.contains(point); }

 private:
  std::string name_;
  std::string glyph_;
  Font font_;
  Paint paint_;
  TextEngine& engine_;
};

class TextView final : public ViewNode {
 public:
  explicit TextView(std::string text) : text_(std::move(text)) {}
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    const Environment& env = scope.env();
    out.push_back(
        builder.make<TextNode>(scope, text_, env.font, env.foregroundOrPrimary(), env, builder.text()));
  }

 private:
  std::string text_;
};

class SymbolView final : public ViewNode {
 public:
  explicit SymbolView(std::string name) : name_(std::move(name)) {}
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    const Environment& env = scope.env();
    // Only the size is taken from the environment's font; weight and family are set by SymbolNode.
    out.push_back(builder.make<SymbolNode>(scope, name_, env.font.size, env.foregroundOrPrimary(), builder.text()));
  }

 private:
  std::string name_;
};

}  // namespace

View Text(std::string text) { return View(std::make_shared<TextView>(std::move(text))); }

View Symbol(std::string name) { return View(std::make_shared<SymbolView>(std::move(name))); }

}  // namespace ui

#pragma once

// Shared between the view kinds' sources; not for view code.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <typeinfo>
#include <vector>

#include "UI/Build.hpp"
#include "UI/Shape.hpp"

namespace ui::detail {

// A modifier that wraps or changes each node its content stands for.
template <class Wrap>
class WrapModifier final : public ViewNode {
 public:
  WrapModifier(View content, Wrap wrap) : content_(std::move(content)), wrap_(std::move(wrap)) {}
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    const std::size_t first = out.size();
    builder.resolve(content_, scope, out);
    for (std::size_t i = first; i < out.size(); ++i) out[i] = wrap_(builder, scope, std::move(out[i]));
  }

 private:
  View content_;
  Wrap wrap_;
};

template <class Wrap>
View wrapped(const View& content, Wrap wrap) {
  return View(std::make_shared<WrapModifier<Wrap>>(content, std::move(wrap)));
}

// Sets an attribute on each node its content stands for.
template <class Set>
View attributed(const View& content, Set set) {
  return wrapped(content, [set = std::move(set)](Builder&, const BuildScope&, NodePtr node) {
    set(*node);
    return node;
  });
}

// The identity a view declares with `.id`, outermost first; empty when none.
std::string declaredId(const View& view);

// For a kind of node that draws nothing of its own: alike to any node of its
// kind (Node::drawsAlike).
template <class N>
bool drawsNothingOwn(const N&, const Node& earlier) {
  return typeid(earlier) == typeid(N);
}

// A node that stands for nothing: no size, no drawing.
// Where a node and everything in it can draw, when that is known: the union
// of its nodes' frames, for kinds that draw within their frame. With
// `Glyphs::overhang`, text and symbols count with room around them (a glyph
// may overhang its frame, never by as much as a line); with
// `Glyphs::unbounded` they have no bound. Anything else (a shadow, an image,
// a node scaled or shifted...) may draw past its frame: no bound then. The
// node's own look counts only with `ownLook`.
enum class Glyphs { overhang, unbounded };
std::optional<base::Rect> drawnReach(const Node& node, Glyphs glyphs, bool ownLook);
// The smallest device-space box around `rect` (user space) under `cr`'s
// matrix: all four corners are mapped, since under a rotation two are not
// enough. Not rounded.
base::Rect deviceBox(struct _cairo* cr, const base::Rect& rect);
// Limits what is drawn next to `reach` (user space), along whole device
// pixels and a pixel wider, so that soft edges inside it stay as they are.
void clipTo(struct _cairo* cr, const base::Rect& reach);

// Whether `node` is a shape that draws nothing outside its frame: filled,
// or stroked inside its outline.
bool shapeStaysInFrame(const Node& node);

// An outline filled with one opacity all over: what a shadow can be cast
// from without blurring the pixels drawn.
struct Silhouette {
  Shape shape;
  base::Rect bounds;
  double alpha = 1;
};
// What a shape node covers, when it is filled with a paint of one opacity
// throughout and any line it draws stays inside that fill without changing
// its opacity; none otherwise. The node's own look is not applied.
std::optional<Silhouette> shapeSilhouette(const Node& node);
// The outline of a shape node; null for other nodes.
const Shape* shapeOf(const Node& node);
// Paints `below` and then `above` in one go, with the same pixels as one
// after the other, where that is cheaper: an opaque colour filling a
// rectangle under a gradient running down the same rectangle, whole pixels
// apart. False, with nothing painted, otherwise.
bool paintOverOpaqueBase(const Node& below, const Node& above, PaintContext& context);

NodePtr makeEmptyNode(const BuildScope& scope);
// Nodes layered on one another, centred (several views where one is needed).
NodePtr makeLayers(const BuildScope& scope, std::vector<NodePtr> layers);
// Nodes one below the other, centred across, `spacing` apart.
NodePtr makeColumn(const BuildScope& scope, double spacing, std::vector<NodePtr> rows);
// Nodes one after the other along `axis`, centred across, `spacing` apart.
NodePtr makeLine(const BuildScope& scope, Axis axis, double spacing, std::vector<NodePtr> nodes);

// The children of a node as the layout algorithms take them: in place for
// the few children most containers have, so that measuring asks for no
// memory.
class Measurables {
 public:
  explicit Measurables(const std::vector<NodePtr>& nodes);
  operator std::span<Measurable* const>() const {  // NOLINT: stands for the span
    return more_.empty() ? std::span<Measurable* const>(few_.data(), count_) : std::span<Measurable* const>(more_);
  }

 private:
  std::array<Measurable*, 8> few_{};
  std::vector<Measurable*> more_;
  std::size_t count_ = 0;
};
inline Measurables measurables(const std::vector<NodePtr>& nodes) { return Measurables(nodes); }
// Places each child at its frame (relative to `origin`) with its offer.
void placeAll(const std::vector<NodePtr>& nodes, const LayoutResult& layout, const std::vector<Proposal>& offers,
              base::Point origin, const base::Rect& visible);

}  // namespace ui::detail

#pragma once

// Layout by proposal and response, as pure calculations.
//
// Coordinates: inside a window the UI lays out with the origin at the top
// leading (left) corner and y growing downwards, like the screen image. Frames
// are base::Rect in that convention; only the platform layer converts to the
// model's bottom-left screen coordinates.
//
// A parent proposes a size to a child, one number or "unspecified" per axis;
// the child answers the size it wants; the parent places it. An unspecified
// axis asks for the child's ideal size; 0 asks for its minimum and `infinity`
// for its maximum, which is how stacks learn how flexible a child is. Every
// algorithm here returns a LayoutResult: the container's size and each
// child's frame relative to the container's origin.

#include <iosfwd>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "Base/Geometry.hpp"

namespace ui {

inline constexpr double infinity = std::numeric_limits<double>::infinity();

enum class Axis { horizontal, vertical };
constexpr Axis other(Axis axis) { return axis == Axis::horizontal ? Axis::vertical : Axis::horizontal; }

struct Proposal {
  std::optional<double> width;   // nothing: unspecified (answer the ideal width)
  std::optional<double> height;  // nothing: unspecified (answer the ideal height)

  bool operator==(const Proposal&) const = default;

  static Proposal unspecified() { return {}; }
  static Proposal exactly(base::Size size) { return {size.width, size.height}; }
  static Proposal along(Axis axis, std::optional<double> major, std::optional<double> cross) {
    return axis == Axis::horizontal ? Proposal{major, cross} : Proposal{cross, major};
  }
  // No bound along `axis`, `cross` across it: what a scroll view offers its
  // content. (Built without copying an empty optional, which GCC 12 at -O3
  // wrongly reports as read uninitialised.)
  static Proposal unbounded(Axis axis, std::optional<double> cross) {
    Proposal p;
    (axis == Axis::horizontal ? p.height : p.width) = cross;
    return p;
  }
  std::optional<double> along(Axis axis) const { return axis == Axis::horizontal ? width : height; }
};

std::ostream& operator<<(std::ostream& out, const Proposal& p);

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;
  bool operator==(const Alignment&) const = default;

  static constexpr Alignment center() { return {}; }
  static constexpr Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
  static constexpr Alignment trailing() { return {HorizontalAlignment::trailing, VerticalAlignment::center}; }
  static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
  static constexpr Alignment bottom() { return {HorizontalAlignment::center, VerticalAlignment::bottom}; }
  static constexpr Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
  static constexpr Alignment topTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::top}; }
  static constexpr Alignment bottomLeading() { return {HorizontalAlignment::leading, VerticalAlignment::bottom}; }
  static constexpr Alignment bottomTrailing() {
    return {HorizontalAlignment::trailing, VerticalAlignment::bottom};
  }
};

// Where `inner` stands inside `outer` under `alignment`, relative to outer's
// origin. Centring offsets are rounded to whole points so edges fall on pixels.
base::Point alignedOffset(base::Size outer, base::Size inner, Alignment alignment);

struct EdgeInsets {
  double top = 0;
  double leading = 0;
  double bottom = 0;
  double trailing = 0;
  bool operator==(const EdgeInsets&) const = default;
};

enum class Edges : unsigned {
  top = 1,
  leading = 2,
  bottom = 4,
  trailing = 8,
  horizontal = 2 | 8,
  vertical = 1 | 4,
  all = 15,
};
constexpr Edges operator|(Edges a, Edges b) {
  return static_cast<Edges>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
EdgeInsets insets(Edges edges, double length);

// One side of a rectangle.
enum class Edge { top, leading, bottom, trailing };

// What a layout algorithm knows of a child: its answer to a proposal.
class Measurable {
 public:
  virtual base::Size sizeThatFits(const Proposal& proposal) = 0;
  // Higher priorities are offered room first in stacks.
  virtual double layoutPriority() const { return 0; }
  // Spacers take what is left after every other child of a stack, and the
  // stack's spacing goes between the other children only.
  virtual bool isSpacer() const { return false; }

 protected:
  ~Measurable() = default;
};

struct LayoutResult {
  base::Size size;
  std::vector<base::Rect> frames;  // one per child, relative to the container's origin
  bool operator==(const LayoutResult&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LayoutResult& result);

// One stack for both directions. Children follow one another along `axis`
// with `spacing` between consecutive children that are not spacers (a
// spacer's own length stands in for it, so a spacer squeezed to nothing
// leaves exactly one spacing between its neighbours). With a length
// proposed, every child first gets its minimum; what is left goes to the
// children by descending layout priority, and within one priority to the
// least flexible first, each offered an equal share of what remains; spacers
// come last. Across the axis each child is offered the stack's proposal and
// aligned by the cross part of `alignment`. The stack hugs its children.
//
// Every algorithm can also report, in `offers`, the proposal that each
// child's frame answers, so that the child can be placed with it.
LayoutResult stackLayout(Axis axis, const Proposal& proposal, double spacing, Alignment alignment,
                         std::span<Measurable* const> children, std::vector<Proposal>* offers = nullptr);
// Its size alone, as measuring asks for it: no frames are made.
base::Size stackSize(Axis axis, const Proposal& proposal, double spacing, Alignment alignment,
                     std::span<Measurable* const> children);

// Children on top of one another, each offered the whole proposal; the
// result is as large as the largest child.
LayoutResult zstackLayout(const Proposal& proposal, Alignment alignment, std::span<Measurable* const> children,
                          std::vector<Proposal>* offers = nullptr);
base::Size zstackSize(const Proposal& proposal, std::span<Measurable* const> children);

// The frame modifier. A fixed length is offered to the child and is the
// answer. Minimum, ideal and maximum lengths clamp the proposal before it
// reaches the child, and clamp the answer between the proposal and the
// child's own size: a maximum of `infinity` takes all that is offered, a
// minimum is never undercut. Without a proposal the ideal length is offered.
struct Frame {
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> minWidth;
  std::optional<double> idealWidth;
  std::optional<double> maxWidth;
  std::optional<double> minHeight;
  std::optional<double> idealHeight;
  std::optional<double> maxHeight;
  Alignment alignment = Alignment::center();
  bool operator==(const Frame&) const = default;
};

LayoutResult frameLayout(const Frame& frame, const Proposal& proposal, Measurable& child,
                         std::vector<Proposal>* offers = nullptr);
LayoutResult paddingLayout(const EdgeInsets& insets, const Proposal& proposal, Measurable& child,
                           std::vector<Proposal>* offers = nullptr);
// The same for their one child, without a list: the size, the child's offer
// and its frame (relative to the container's origin).
struct SingleLayout {
  base::Size size;
  Proposal offer;
  base::Rect child;
};
SingleLayout frameLayoutOf(const Frame& frame, const Proposal& proposal, Measurable& child);
SingleLayout paddingLayoutOf(const EdgeInsets& insets, const Proposal& proposal, Measurable& child);

// A column of a grid: a fixed width, or flexible between a minimum and a maximum.
struct GridItem {
  enum class Kind { fixed, flexible };
  Kind kind = Kind::flexible;
  double minimum = 10;
  double maximum = infinity;
  bool operator==(const GridItem&) const = default;

  static GridItem fixed(double width) { return {Kind::fixed, width, width}; }
  static GridItem flexible(double minimum = 10, double maximum = infinity) {
    return {Kind::flexible, minimum, maximum};
  }
};

// Children fill the rows from the leading column on. Flexible columns share
// the width left after fixed columns and spacing, each within its bounds;
// every child is offered its column's width and an unspecified height, a row
// is as tall as its tallest child, and children are aligned in their cells.
LayoutResult gridLayout(std::span<const GridItem> columns, double columnSpacing, double rowSpacing,
                        Alignment alignment, const Proposal& proposal, std::span<Measurable* const> children,
                        std::vector<Proposal>* offers = nullptr);

}  // namespace ui

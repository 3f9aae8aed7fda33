/*
 * Measures and places children for stacks, layers, frames, padding and grids, working only with
 * sizes, proposals and rectangles. Each layout offers a child a `Proposal`, takes the size the
 * child answers as final, and derives its own size and the child's frame from that answer, so
 * children may overflow their container. Frames are relative to the container's own origin and
 * stand in child order. Where a caller passes `offers`, it receives the proposal each child was
 * finally measured with, in the same order. Nothing is kept between calls.
 */
#include "UI/Layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory_resource>
#include <numeric>
#include <ostream>

namespace ui {

using base::Point;
using base::Rect;
using base::Size;

namespace {

// The helpers here let the stack code be written once for both axes: "major" runs along the stack,
// "cross" runs across it.
double length(Size size, Axis axis) { return axis == Axis::horizontal ? size.width : size.height; }

Size sizeAlong(Axis axis, double major, double cross) {
  return axis == Axis::horizontal ? Size{major, cross} : Size{cross, major};
}

// Only the position is swapped by axis; `size` already is in width and height.
Rect rectAlong(Axis axis, double majorPos, double crossPos, Size size) {
  return axis == Axis::horizontal ? Rect{majorPos, crossPos, size.width, size.height}
                                  : Rect{crossPos, majorPos, size.width, size.height};
}

// Turns an alignment into the share of the free space that goes before the child, as `place` takes
// it. The return after the switch covers a value outside the enumerators.
double fraction(HorizontalAlignment a) {
  switch (a) {
    case HorizontalAlignment::leading: return 0;
    case HorizontalAlignment::center: return 0.5;
    case HorizontalAlignment::trailing: return 1;
  }
  return 0.5;
}

double fraction(VerticalAlignment a) {
  switch (a) {
    case VerticalAlignment::top: return 0;
    case VerticalAlignment::center: return 0.5;
    case VerticalAlignment::bottom: return 1;
  }
  return 0.5;
}

// The offset of a length `inner` inside `outer` at `f` (0 start, 0.5 middle,
// 1 end). The middle is rounded to whole points.
double place(double outer, double inner, double f) {
  double offset = (outer - inner) * f;
  // With 101 outside and 20 inside, 40.5 becomes 41, so centred children start on whole points. A
  // child larger than its container gets a negative offset and overflows on both sides. Start and
  // end offsets are not rounded.
  if (f == 0.5) offset = std::round(offset);
  return offset;
}

// Alignment acts across the stack, so a horizontal stack reads the vertical part and a vertical
// stack the horizontal one.
double crossFraction(Axis axis, Alignment alignment) {
  return axis == Axis::horizontal ? fraction(alignment.vertical) : fraction(alignment.horizontal);
}

}  // namespace

// A dimension without a value prints as nil, as in "(100 x nil)".
std::ostream& operator<<(std::ostream& out, const Proposal& p) {
  auto one = [&](const std::optional<double>& v) -> std::ostream& {
    if (!v) return out << "nil";
    return out << *v;
  };
  out << "(";
  one(p.width) << " x ";
  one(p.height) << ")";
  return out;
}

std::ostream& operator<<(std::ostream& out, const LayoutResult& result) {
  out << "size " << result.size << ", frames [";
  for (std::size_t i = 0; i < result.frames.size(); ++i) out << (i ? ", " : "") << result.frames[i];
  return out << "]";
}

// The result is relative to the outer box's corner and is negative on an axis where `inner` is the
// larger.
Point alignedOffset(Size outer, Size inner, Alignment alignment) {
  return Point{place(outer.width, inner.width, fraction(alignment.horizontal)),
               place(outer.height, inner.height, fraction(alignment.vertical))};
}

// `Edges` is a bit set, so one call can name several sides; sides not named get 0.
EdgeInsets insets(Edges edges, double length) {
  auto has = [&](Edges e) { return (static_cast<unsigned>(edges) & static_cast<unsigned>(e)) != 0; };
  return EdgeInsets{has(Edges::top) ? length : 0, has(Edges::leading) ? length : 0,
                    has(Edges::bottom) ? length : 0, has(Edges::trailing) ? length : 0};
}

namespace {

// A stack's layout, its frames and offers written when asked for. Its
// working lists stand in a buffer on the stack for the few children a stack
// mostly has: layout runs for every container of every build, and a heap
// list per container and pass was a large part of a rebuild's cost.
Size stackInto(Axis axis, const Proposal& proposal, double spacing, Alignment alignment,
               std::span<Measurable* const> children, std::vector<Rect>* frames, std::vector<Proposal>* offers) {
  const std::size_t n = children.size();
  if (n == 0) return Size{};

  alignas(std::max_align_t) std::byte buffer[2048];
  // Once the buffer is used up, the arena takes further blocks from the default memory resource,
  // so a stack with many children still works. It must be declared before the lists below, which
  // give their memory back to it when destroyed.
  std::pmr::monotonic_buffer_resource arena(buffer, sizeof buffer);
  const std::optional<double> major = proposal.along(axis);
  const std::optional<double> cross = proposal.along(other(axis));
  const auto nonSpacers = static_cast<double>(
      std::count_if(children.begin(), children.end(), [](Measurable* c) { return !c->isSpacer(); }));
  // Spacers bring no spacing of their own: text, spacer, text counts one gap. This must agree with
  // the placing loop below, or the children would not fill the length shared out. The clamp covers
  // a stack of spacers only.
  const double totalSpacing = spacing * std::max(0.0, nonSpacers - 1);

  std::pmr::vector<Size> sizes(n, &arena);
  std::pmr::vector<Proposal> offered(n, &arena);
  // With no length to share out, each child is asked for its own preferred length, and priority
  // and flexibility play no part.
  if (!major) {
    for (std::size_t i = 0; i < n; ++i) {
      offered[i] = Proposal::along(axis, {}, cross);
      sizes[i] = children[i]->sizeThatFits(offered[i]);
    }
  } else {
    std::pmr::vector<double> minimum(n, &arena);
    std::pmr::vector<double> flexibility(n, &arena);
    for (std::size_t i = 0; i < n; ++i) {
      // Two probes find the range a child can take: its length when offered nothing and when
      // offered endless room. These sizes are not final; each child is measured again with its
      // real share.
      minimum[i] = length(children[i]->sizeThatFits(Proposal::along(axis, 0.0, cross)), axis);
      double maximum = length(children[i]->sizeThatFits(Proposal::along(axis, infinity, cross)), axis);
      flexibility[i] = maximum - minimum[i];
    }
    auto priority = [&](std::size_t i) {
      // Spacers come after any child of finite priority, so they get only what the others leave.
      return children[i]->isSpacer() ? -infinity : children[i]->layoutPriority();
    };
    std::pmr::vector<std::size_t> order(n, &arena);
    std::iota(order.begin(), order.end(), 0);
    // Within a priority, the least flexible go first, so that what they can't use passes on to
    // those that can. Stable sorting keeps child order among equals.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (priority(a) != priority(b)) return priority(a) > priority(b);
      return flexibility[a] < flexibility[b];
    });

    // The minimums of all children are set aside first, including those of lower priority, so a
    // high priority claims only the room beyond them. This is negative when the minimums don't
    // fit.
    double remaining = *major - totalSpacing - std::accumulate(minimum.begin(), minimum.end(), 0.0);
    std::size_t groupStart = 0;
    while (groupStart < n) {
      std::size_t groupEnd = groupStart;
      while (groupEnd < n && priority(order[groupEnd]) == priority(order[groupStart])) ++groupEnd;
      std::size_t left = groupEnd - groupStart;
      // Say 100 is offered without spacing to A (10 to 20) and B (0 to endless). 90 remains; A is
      // offered 10 + 45 and takes 20, which leaves 80, and B is offered all of it. The two fill
      // 100 exactly.
      for (std::size_t k = groupStart; k < groupEnd; ++k, --left) {
        const std::size_t i = order[k];
        // `left` counts this child too, so the last of a group is offered everything that remains.
        // When nothing remains, the share is 0 and children are offered their minimum, so the
        // stack may end up longer than proposed.
        const double share = std::max(0.0, remaining) / static_cast<double>(left);
        offered[i] = Proposal::along(axis, minimum[i] + share, cross);
        sizes[i] = children[i]->sizeThatFits(offered[i]);
        // Only what the child took beyond its reserved minimum is used up. An endless remainder is
        // left alone, since subtracting an endless length from it would give NaN.
        if (!std::isinf(remaining)) remaining -= length(sizes[i], axis) - minimum[i];
      }
      groupStart = groupEnd;
    }
  }

  // The stack is as wide across as its widest child, whatever was proposed, so this has to be
  // known before any child can be aligned.
  double crossLength = 0;
  for (const Size& s : sizes) crossLength = std::max(crossLength, length(s, other(axis)));
  const double f = crossFraction(axis, alignment);

  double position = 0;
  bool first = true;
  if (frames) frames->reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!children[i]->isSpacer()) {
      // The gap goes before each child that is not a spacer, except the first such child; a spacer
      // adds only its own length.
      if (!first) position += spacing;
      first = false;
    }
    if (frames) {
      const double crossPosition = place(crossLength, length(sizes[i], other(axis)), f);
      frames->push_back(rectAlong(axis, position, crossPosition, sizes[i]));
    }
    position += length(sizes[i], axis);
  }
  if (offers) offers->assign(offered.begin(), offered.end());
  return sizeAlong(axis, position, crossLength);
}

}  // namespace

LayoutResult stackLayout(Axis axis, const Proposal& proposal, double spacing, Alignment alignment,
                         std::span<Measurable* const> children, std::vector<Proposal>* offers) {
  LayoutResult result;
  result.size = stackInto(axis, proposal, spacing, alignment, children, &result.frames, offers);
  return result;
}

// Runs the same pass as `stackLayout`, so both give the same size, but builds no list of frames.
Size stackSize(Axis axis, const Proposal& proposal, double spacing, Alignment alignment,
               std::span<Measurable* const> children) {
  return stackInto(axis, proposal, spacing, alignment, children, nullptr, nullptr);
}

// Must give the same size as `zstackLayout`: each child gets the whole proposal, and the largest
// width and largest height count, possibly from different children.
Size zstackSize(const Proposal& proposal, std::span<Measurable* const> children) {
  Size size;
  for (Measurable* child : children) {
    const Size s = child->sizeThatFits(proposal);
    size.width = std::max(size.width, s.width);
    size.height = std::max(size.height, s.height);
  }
  return size;
}

LayoutResult zstackLayout(const Proposal& proposal, Alignment alignment, std::span<Measurable* const> children,
                          std::vector<Proposal>* offers) {
  LayoutResult result;
  std::vector<Size> sizes;
  sizes.reserve(children.size());
  for (Measurable* child : children) {
    sizes.push_back(child->sizeThatFits(proposal));
    result.size.width = std::max(result.size.width, sizes.back().width);
    result.size.height = std::max(result.size.height, sizes.back().height);
  }
  // Frames wait for a second pass because alignment needs the final size, which the last child may
  // still enlarge.
  for (const Size& s : sizes) result.frames.push_back(Rect{alignedOffset(result.size, s, alignment), s});
  if (offers) offers->assign(children.size(), proposal);
  return result;
}

namespace {

// The constraints of a frame on one axis, so that width and height go through the same two
// functions.
struct AxisFrame {
  std::optional<double> fixed, minimum, ideal, maximum;
};

// What the child is offered on one axis. A fixed length overrides everything, and a proposal
// without a value becomes the ideal, or stays without one. Otherwise the proposal is clamped, with
// the maximum applied last, so it wins over a larger minimum.
std::optional<double> offered(const AxisFrame& f, std::optional<double> proposed) {
  if (f.fixed) return f.fixed;
  if (!f.minimum && !f.ideal && !f.maximum) return proposed;
  if (!proposed) return f.ideal;
  double q = *proposed;
  if (f.minimum && q < *f.minimum) q = *f.minimum;
  if (f.maximum && q > *f.maximum) q = *f.maximum;
  return q;
}

// The frame's own length, given what the child answered. A minimum alone lets the frame shrink to
// the offer but not below the minimum; a maximum lets it grow to the offer, up to the maximum.
// With an endless maximum, 300 proposed and a child of 50, the frame is 300. With only a minimum
// of 100, 80 proposed and a child of 120, the offer and the frame are both 100, and the child
// overflows.
double answered(const AxisFrame& f, std::optional<double> proposed, std::optional<double> offer, double child) {
  if (f.fixed) return *f.fixed;
  if (!f.minimum && !f.maximum) return (!proposed && f.ideal) ? *f.ideal : child;
  const double q = offer ? *offer : child;
  double r = child;
  if (f.minimum) r = std::max(*f.minimum, std::min(r, q));
  if (f.maximum) r = std::min(*f.maximum, std::max(r, q));
  return r;
}

}  // namespace

// Each axis is settled on its own, but the child is measured once with both offers together. It
// keeps the size it answered, aligned inside the frame, even when that is larger.
SingleLayout frameLayoutOf(const Frame& frame, const Proposal& proposal, Measurable& child) {
  const AxisFrame h{frame.width, frame.minWidth, frame.idealWidth, frame.maxWidth};
  const AxisFrame v{frame.height, frame.minHeight, frame.idealHeight, frame.maxHeight};
  const Proposal offer{offered(h, proposal.width), offered(v, proposal.height)};
  const Size childSize = child.sizeThatFits(offer);
  const Size size{answered(h, proposal.width, offer.width, childSize.width),
                  answered(v, proposal.height, offer.height, childSize.height)};
  return SingleLayout{size, offer, Rect{alignedOffset(size, childSize, frame.alignment), childSize}};
}

LayoutResult frameLayout(const Frame& frame, const Proposal& proposal, Measurable& child,
                         std::vector<Proposal>* offers) {
  const SingleLayout layout = frameLayoutOf(frame, proposal, child);
  if (offers) offers->assign(1, layout.offer);
  return LayoutResult{layout.size, {layout.child}};
}

// The insets come off the proposal and are added back to the child's answer. Offers stop at 0, so
// with 10 proposed and 8 on each side, the child is offered 0 and the result is at least 16 wide
// for a child of width 0 or more.
SingleLayout paddingLayoutOf(const EdgeInsets& e, const Proposal& proposal, Measurable& child) {
  auto shrink = [](std::optional<double> v, double by) -> std::optional<double> {
    if (!v) return v;
    return std::max(0.0, *v - by);
  };
  const Proposal offer{shrink(proposal.width, e.leading + e.trailing), shrink(proposal.height, e.top + e.bottom)};
  const Size childSize = child.sizeThatFits(offer);
  const Size size{childSize.width + e.leading + e.trailing, childSize.height + e.top + e.bottom};
  return SingleLayout{size, offer, Rect{Point{e.leading, e.top}, childSize}};
}

LayoutResult paddingLayout(const EdgeInsets& e, const Proposal& proposal, Measurable& child,
                           std::vector<Proposal>* offers) {
  const SingleLayout layout = paddingLayoutOf(e, proposal, child);
  if (offers) offers->assign(1, layout.offer);
  return LayoutResult{layout.size, {layout.child}};
}

// Fills rows from the first column on, child `i` going to column `i % n`. Column widths are
// settled first, then children are measured at those widths, then each row takes the height of its
// tallest child. The proposed height is not used.
LayoutResult gridLayout(std::span<const GridItem> columns, double columnSpacing, double rowSpacing,
                        Alignment alignment, const Proposal& proposal, std::span<Measurable* const> children,
                        std::vector<Proposal>* offers) {
  LayoutResult result;
  const std::size_t n = std::max<std::size_t>(columns.size(), 1);
  std::vector<GridItem> cols(columns.begin(), columns.end());
  // Without columns the grid acts as one flexible column, which also keeps the modulo and the
  // last-column lookup below valid.
  if (cols.empty()) cols.push_back(GridItem::flexible());

  std::vector<double> widths(n, 0);
  std::vector<std::size_t> flexible;
  double fixedTotal = 0;
  for (std::size_t c = 0; c < n; ++c) {
    if (cols[c].kind == GridItem::Kind::fixed) {
      // A fixed column holds its width in `minimum`.
      widths[c] = cols[c].minimum;
      fixedTotal += widths[c];
    } else {
      flexible.push_back(c);
    }
  }
  if (proposal.width && !std::isinf(*proposal.width)) {
    // Narrow columns first, so that what a capped column leaves goes to the others.
    std::stable_sort(flexible.begin(), flexible.end(),
                     [&](std::size_t a, std::size_t b) { return cols[a].maximum < cols[b].maximum; });
    double remaining = *proposal.width - fixedTotal - columnSpacing * static_cast<double>(n - 1);
    std::size_t left = flexible.size();
    for (std::size_t c : flexible) {
      // With 310 to share between columns capped at 50 and uncapped, the first gets a share of 155
      // but takes 50, and the second is then offered the remaining 260.
      const double share = remaining / static_cast<double>(left--);
      // The upper bound is raised to the minimum where needed, as `std::clamp` requires ordered
      // bounds. Minimums hold even when the room runs out, so the grid can be wider than proposed.
      widths[c] = std::clamp(share, cols[c].minimum, std::max(cols[c].minimum, cols[c].maximum));
      remaining -= widths[c];
    }
  } else {
    // Without a width, a flexible column is as wide as its widest child wants.
    for (std::size_t c : flexible) widths[c] = cols[c].minimum;
    for (std::size_t i = 0; i < children.size(); ++i) {
      const std::size_t c = i % n;
      if (cols[c].kind == GridItem::Kind::fixed) continue;
      const double ideal = children[i]->sizeThatFits(Proposal::unspecified()).width;
      widths[c] = std::clamp(std::max(widths[c], ideal), cols[c].minimum, std::max(cols[c].minimum, cols[c].maximum));
    }
  }

  std::vector<double> xs(n, 0);
  for (std::size_t c = 1; c < n; ++c) xs[c] = xs[c - 1] + widths[c - 1] + columnSpacing;
  // Taken from the columns alone, so columns without a child still count.
  const double width = xs[n - 1] + widths[n - 1];

  std::vector<Size> sizes;
  sizes.reserve(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    // The height is left open, so each child is as tall as it wants at its column's width.
    sizes.push_back(children[i]->sizeThatFits(Proposal{widths[i % n], std::nullopt}));
  }
  double y = 0;
  for (std::size_t rowStart = 0; rowStart < children.size(); rowStart += n) {
    // The last row may be short.
    const std::size_t rowEnd = std::min(children.size(), rowStart + n);
    double rowHeight = 0;
    for (std::size_t i = rowStart; i < rowEnd; ++i) rowHeight = std::max(rowHeight, sizes[i].height);
    if (rowStart > 0) y += rowSpacing;
    for (std::size_t i = rowStart; i < rowEnd; ++i) {
      const std::size_t c = i % n;
      // The cell is the column's width by the row's height; a child wider than its column sticks
      // out of it.
      const Point offset = alignedOffset(Size{widths[c], rowHeight}, sizes[i], alignment);
      result.frames.push_back(Rect{Point{xs[c] + offset.x, y + offset.y}, sizes[i]});
    }
    y += rowHeight;
  }
  result.size = Size{width, y};
  if (offers) {
    offers->clear();
    for (std::size_t i = 0; i < children.size(); ++i) offers->push_back(Proposal{widths[i % n], std::nullopt});
  }
  return result;
}

}  // namespace ui

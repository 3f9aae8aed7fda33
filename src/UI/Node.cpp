/*
 * Gives nodes their default layout, painting, hit-testing and dump behaviour, for subclasses to
 * override. Control runs from the public calls into virtual hooks: sizeThatFits to measure, place
 * to arrange, paint to draw, and each default passes on to the children or answers with nothing.
 * Painting and hit testing share the same look fields and the same child order, walked in opposite
 * directions. The helpers at the top work out how far a subtree can draw, so that a fade needs
 * only a small layer.
 */
#include "UI/Node.hpp"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

#include "UI/Handlers.hpp"
#include "UI/Internal.hpp"
#include "UI/Painter.hpp"

namespace ui {

// Unites the frames of the subtree; one node that cannot give a bound makes the whole answer none.
// A node whose glyphs may overhang gets its frame grown by its height on each side: (10, 20) sized
// 100 x 16 gives (-6, 4) sized 132 x 48.
std::optional<base::Rect> detail::drawnReach(const Node& node, Glyphs glyphs, bool ownLook) {
  if (ownLook) {
    // Frames leave out scale and shift, so a child drawn with either has no bound here. The
    // starting node can skip this test when its own transform is already on the context.
    const Look look = node.look();
    if (look.scale != 1 || look.shift.x != 0 || look.shift.y != 0) return std::nullopt;
  }
  const base::Rect& frame = node.frame();
  if (node.glyphsMayOverhang()) {
    if (glyphs == Glyphs::unbounded) return std::nullopt;
    const double overhang = frame.height();
    return base::Rect{frame.x() - overhang, frame.y() - overhang, frame.width() + 2 * overhang,
                      frame.height() + 2 * overhang};
  }
  if (!node.drawsWithinFrame()) return std::nullopt;
  base::Rect reach = frame;
  for (const NodePtr& child : node.children()) {
    const std::optional<base::Rect> inner = drawnReach(*child, glyphs, true);
    if (!inner) return std::nullopt;
    reach = reach.united(*inner);
  }
  return reach;
}

base::Rect detail::deviceBox(cairo_t* cr, const base::Rect& rect) {
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  // All four corners are mapped because under a rotation any of them may become an extreme.
  for (const base::Point corner : {base::Point{rect.minX(), rect.minY()}, base::Point{rect.maxX(), rect.minY()},
                                   base::Point{rect.minX(), rect.maxY()}, base::Point{rect.maxX(), rect.maxY()}}) {
    double x = corner.x, y = corner.y;
    cairo_user_to_device(cr, &x, &y);
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

void detail::clipTo(cairo_t* cr, const base::Rect& reach) {
  const base::Rect box = deviceBox(cr, reach);
  cairo_save(cr);
  // The rectangle is laid in whole device pixels, with one to spare on each side: 10.3 to 20.6
  // becomes 9 to 22. The path outlives cairo_restore, and clipping after it keeps the clip in
  // force for the caller.
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, std::floor(box.minX()) - 1, std::floor(box.minY()) - 1,
                  std::ceil(box.maxX()) - std::floor(box.minX()) + 2, std::ceil(box.maxY()) - std::floor(box.minY()) + 2);
  cairo_restore(cr);
  cairo_clip(cr);
}

namespace {
// Relaxed order is enough, since only the uniqueness of the numbers matters.
std::atomic<std::uint64_t> nextSerial{1};
}

Node::Node(std::string path)
    : path_(std::move(path)), serial_(nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

std::uint64_t Node::pathHash() const {
  // Setting the lowest bit keeps a real hash from being 0, which stands for "not computed yet".
  // Hashes 6 and 7 both become 7, so equal results do not prove equal paths.
  if (pathHash_ == 0) pathHash_ = std::hash<std::string>{}(path_) | 1;
  return pathHash_;
}

bool Node::drawsAlike(const Node&) const { return false; }

std::optional<base::Rect> Node::ownInk() const {
  if (glyphsMayOverhang()) {
    const double overhang = frame_.height();
    return frame_.insetBy(-overhang, -overhang);
  }
  if (drawsOnlyItsChild() || layersChildren()) return base::Rect{};
  if (drawsWithinFrame()) return frame_;
  return std::nullopt;
}

Node::InsideChange Node::insideChange(std::size_t) const { return InsideChange::whereDrawn; }

Node::~Node() = default;

Handlers& Node::editHandlers() {
  if (!handlers_) handlers_ = std::make_unique<Handlers>();
  return *handlers_;
}

base::Size Node::sizeThatFits(const Proposal& proposal) {
  for (unsigned i = 0; i < answerCount_; ++i) {
    if (answers_[i].proposal == proposal) return answers_[i].size;
  }
  const base::Size size = measure(proposal);
  // Slots are written in turn, the index wrapping from 3 to 0, so a new answer replaces the one
  // written longest ago; a hit does not renew its slot.
  answers_[nextAnswer_] = Answer{proposal, size};
  nextAnswer_ = (nextAnswer_ + 1) % answers_.size();
  if (answerCount_ < answers_.size()) ++answerCount_;
  return size;
}

void Node::place(const base::Rect& frame, const Proposal& proposal, const base::Rect& visible) {
  // Both are stored before arrange runs, so overrides can read them.
  frame_ = frame;
  proposal_ = proposal;
  arrange(visible);
}

void Node::arrange(const base::Rect&) {}

void Node::paint(PaintContext& context) const {
  // A scale of zero would also give cairo a matrix it cannot invert, which puts the context in an
  // error state.
  if (hidden_ || opacity_ <= 0 || scale_ <= 0) return;
  // Skips the whole subtree, but only when both the dirty area and the last ink are known.
  if (context.dirty && paintedInk_ && !paintedInk_->intersects(*context.dirty)) return;
  const bool shifted = shift_.x != 0 || shift_.y != 0;
  if (opacity_ >= 1 && scale_ == 1 && !shifted) {
    draw(context);
    return;
  }
  cairo_t* cr = context.cr;
  cairo_save(cr);
  // Cairo applies the last transform first, so points are scaled about the centre and then
  // shifted. With centre 50, scale 0.5 and shift 10, x = 70 goes to 60, then 70.
  if (shifted) cairo_translate(cr, shift_.x, shift_.y);
  if (scale_ != 1) {
    const base::Point c = frame_.center();
    cairo_translate(cr, c.x, c.y);
    cairo_scale(cr, scale_, scale_);
    cairo_translate(cr, -c.x, -c.y);
  }
  if (opacity_ < 1) {
    // The group is as large as the clip: without a bound, a row fading in a
    // list costs a layer the size of the window.
    if (const std::optional<base::Rect> reach = detail::drawnReach(*this, detail::Glyphs::overhang, false)) {
      detail::clipTo(cr, *reach);
    }
    // Drawing into a group fades the subtree as one picture; fading each child by itself would let
    // overlapped ones show through.
    cairo_push_group(cr);
    draw(context);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity_);
  } else {
    draw(context);
  }
  cairo_restore(cr);
}

void Node::show(const Look& look) {
  frame_ = look.frame;
  opacity_ = look.opacity;
  scale_ = look.scale;
  shift_ = look.shift;
}

// Hands ownership to the caller, or null when `child` is not a direct child; dropping the result
// destroys the node.
NodePtr Node::takeChild(const Node* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      NodePtr taken = std::move(*it);
      children_.erase(it);
      return taken;
    }
  }
  return nullptr;
}

void Node::insertChild(std::size_t index, NodePtr child) {
  // An index past the end appends.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

void Node::draw(PaintContext& context) const {
  for (const NodePtr& child : children_) child->paint(context);
}

bool Node::drawsAt(base::Point) const { return false; }

bool Node::childrenReach(base::Point) const { return true; }

const Node* Node::hitTest(base::Point point) const {
  std::vector<const Node*> chain;
  if (!hitChain(point, chain)) return nullptr;
  return chain.back();
}

// Adds itself before asking the children and takes itself off on a miss, so a failed branch leaves
// the chain as it was. A content shape bounds the children too: a point outside it misses the
// whole subtree.
bool Node::hitChain(base::Point point, std::vector<const Node*>& chain) const {
  if (hidden_ || !hitTesting_ || opacity_ <= 0) return false;
  if (contentShape_ && !contentShape_->contains(frame_, point)) return false;
  chain.push_back(this);
  if (childrenReach(point)) {
    if (const std::optional<base::Point> inner = pointInChildren(point)) {
      // Later children are painted on top, so they are asked first.
      for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if ((*it)->hitChain(*inner, chain)) return true;
      }
    }
  }
  // The point is already known to lie inside any content shape, so having one is enough.
  if (contentShape_ || drawsAt(point)) return true;
  chain.pop_back();
  return false;
}

void Node::describe(std::ostream&) const {}

// Searches depth first, so the first of duplicate ids wins; an empty id matches nothing here.
std::optional<base::Rect> Node::frameOfId(std::string_view id) const {
  if (!id_.empty() && id_ == id) return frame_;
  for (const NodePtr& child : children_) {
    if (auto frame = child->frameOfId(id)) return frame;
  }
  return std::nullopt;
}

namespace {

void dumpInto(const Node& node, int depth, std::ostream& out) {
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << node.kind();
  node.describe(out);
  if (!node.explicitId().empty()) out << " #" << node.explicitId();
  if (!node.accessibilityLabel().empty()) out << " label=\"" << node.accessibilityLabel() << "\"";
  if (!node.help().empty()) out << " help=\"" << node.help() << "\"";
  if (node.hidden()) out << " hidden";
  if (node.disabled()) out << " disabled";
  if (!node.allowsHitTesting()) out << " no-hit";
  if (node.isGhost()) out << " ghost";
  const base::Rect& f = node.frame();
  out << " [" << f.x() << ", " << f.y() << ", " << f.width() << " x " << f.height() << "]\n";
  for (const NodePtr& child : node.children()) dumpInto(*child, depth + 1, out);
}

}  // namespace

std::string dump(const Node& root) {
  std::ostringstream out;
  dumpInto(root, 0, out);
  return out.str();
}

}  // namespace ui

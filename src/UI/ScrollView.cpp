#include "UI/ScrollView.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "UI/Build.hpp"
#include "UI/Internal.hpp"
#include "UI/Painter.hpp"
#include "UI/Stacks.hpp"

namespace ui {

using base::Point;
using base::Rect;
using base::Size;

namespace {

class ScrollNode final : public Node {
 public:
  ScrollNode(std::string path, NodePtr content, State<double> offset)
      : Node(std::move(path)), offset_(std::move(offset)) {
    addChild(std::move(content));
  }

  std::string_view kind() const override { return "scroll"; }
  void describe(std::ostream& out) const override {
    out << " offset=" << shownOffset_ << " content=" << contentHeight_;
  }

 protected:
  Size measure(const Proposal& proposal) override {
    const Size content = children_.front()->sizeThatFits(Proposal{proposal.width, std::nullopt});
    return Size{proposal.width.value_or(content.width), proposal.height.value_or(content.height)};
  }

  void arrange(const Rect& visible) override {
    const Proposal offer{frame_.width(), std::nullopt};
    const Size content = children_.front()->sizeThatFits(offer);
    contentHeight_ = content.height;
    shownOffset_ = std::clamp(*offset_, 0.0, std::max(0.0, content.height - frame_.height()));
    const double x = std::round((frame_.width() - content.width) / 2);
    children_.front()->place(Rect{Point{frame_.x() + x, frame_.y() - shownOffset_}, content}, offer,
                             frame_.intersection(visible));
  }

  void draw(PaintContext& context) const override {
    cairo_save(context.cr);
    cairo_rectangle(context.cr, frame_.x(), frame_.y(), frame_.width(), frame_.height());
    cairo_clip(context.cr);
    Node::draw(context);
    cairo_restore(context.cr);
  }

  bool childrenReach(Point point) const override { return frame_.contains(point); }

 private:
  State<double> offset_;
  double shownOffset_ = 0;
  double contentHeight_ = 0;
};

class ScrollDescription final : public ViewNode {
 public:
  ScrollDescription(std::optional<State<double>> offset, View content)
      : offset_(std::move(offset)), content_(std::move(content)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    State<double> offset;
    if (offset_) {
      offset = *offset_;
    } else {
      auto slot = builder.states().slot(scope.path, "ScrollView", "offset");
      if (!slot->value.has_value()) slot->value = 0.0;
      offset = State<double>(std::move(slot));
    }
    const BuildScope inner = scope.child("content").inStack(Axis::vertical);
    std::vector<NodePtr> nodes;
    builder.resolve(content_, inner, nodes);
    NodePtr content = nodes.size() == 1 ? std::move(nodes.front())
                                        : detail::makeColumn(inner, kDefaultSpacing, std::move(nodes));
    out.push_back(builder.make<ScrollNode>(scope, std::move(content), std::move(offset)));
  }

 private:
  std::optional<State<double>> offset_;
  View content_;
};

}  // namespace

View ScrollView(View content) { return View(std::make_shared<ScrollDescription>(std::nullopt, std::move(content))); }

View ScrollView(State<double> offset, View content) {
  return View(std::make_shared<ScrollDescription>(std::move(offset), std::move(content)));
}

}  // namespace ui

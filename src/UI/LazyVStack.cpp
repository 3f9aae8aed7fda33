#include <cmath>
#include <ostream>
#include <unordered_map>

#include "UI/Build.hpp"
#include "UI/ForEach.hpp"
#include "UI/Internal.hpp"
#include "UI/Stacks.hpp"

namespace ui {

using base::Point;
using base::Rect;
using base::Size;

namespace {

// What a lazy stack remembers between builds: the heights its items last had
// at the last width it was given.
struct LazyMemory {
  double width = -1;
  std::unordered_map<std::string, double> heights;  // by item; < 0: the item stands for nothing
};

class LazyVStackNode final : public Node {
 public:
  struct Item {
    std::shared_ptr<const ViewNode> source;
    const detail::ForEachItems* items = nullptr;  // within `source`, for an item of a ForEach
    std::size_t index = 0;
    std::string element;  // the item's path below the stack
    std::string id;       // the `.id` of an item that is not of a ForEach
  };

  LazyVStackNode(std::string path, Builder& builder, BuildScope scope, double spacing, HorizontalAlignment alignment,
                 std::vector<Item> items, std::shared_ptr<detail::StateSlot> memory)
      : Node(std::move(path)),
        builder_(builder),
        scope_(std::move(scope)),
        spacing_(spacing),
        alignment_(alignment),
        items_(std::move(items)),
        memory_(std::move(memory)),
        built_(items_.size()) {}

  std::string_view kind() const override { return "lazyvstack"; }
  void describe(std::ostream& out) const override {
    out << " items=" << items_.size() << " built=" << builtCount_;
    if (spacing_ != kDefaultSpacing) out << " spacing=" << spacing_;
  }

 protected:
  Size measure(const Proposal& proposal) override {
    // Heights remembered at another width still serve as estimates here;
    // only placing the stack at a new width forgets them.
    const double width = proposal.width.value_or(0);
    if (memory().width < 0) memory().width = width;
    double height = 0;
    bool first = true;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const double h = heightOf(i);
      if (h < 0) continue;
      if (!first) height += spacing_;
      first = false;
      height += h;
    }
    return Size{width, height};
  }

  // Items of a ForEach that were not built answer with the place they
  // stand in for.
  std::optional<Rect> frameOfId(std::string_view id) const override {
    if (auto built = Node::frameOfId(id)) return built;
    for (std::size_t i = 0; i < items_.size() && i < places_.size(); ++i) {
      const Item& item = items_[i];
      if (places_[i].height < 0) continue;
      if (item.items ? item.items->key(item.index) == id : item.id == id) return Rect{frame_.x(), places_[i].top, frame_.width(), places_[i].height};
    }
    return std::nullopt;
  }

  void arrange(const Rect& visible) override {
    const double width = frame_.width();
    forgetOtherWidths(width);
    places_.assign(items_.size(), Place{0, -1});
    double y = frame_.y();
    bool first = true;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const double estimate = heightOf(i);
      if (estimate < 0) continue;
      const double top = first ? y : y + spacing_;
      places_[i] = Place{top, estimate};
      const bool shown = built_[i].has_value() || (top < visible.maxY() && top + estimate > visible.minY()) ||
                         (estimate == 0 && top >= visible.minY() && top < visible.maxY());
      if (!shown) {
        builder_.states().retain(scope_.path + "/" + items_[i].element);
        y = top + estimate;
        first = false;
        continue;
      }
      std::vector<NodePtr>& nodes = build(i);
      if (nodes.empty()) {  // remembered as empty by build()
        places_[i].height = -1;
        continue;
      }
      y = top;
      first = false;
      for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (k > 0) y += spacing_;
        const Proposal offer{width, std::nullopt};
        const Size size = nodes[k]->sizeThatFits(offer);
        const double x = alignedOffset(Size{width, size.height}, size, Alignment{alignment_, VerticalAlignment::top}).x;
        nodes[k]->place(Rect{Point{frame_.x() + x, y}, size}, offer, visible);
        y += size.height;
      }
      places_[i].height = y - top;
    }
    if (learnt_) forgetSizes();  // measured again, the stack answers with what it learnt
    learnt_ = false;
    children_.clear();
    for (auto& item : built_) {
      if (!item) continue;
      for (NodePtr& node : *item) children_.push_back(std::move(node));
    }
    built_.clear();
    built_.resize(items_.size());
  }

 private:
  // The remembered heights are a cache: changing them asks for no redraw.
  LazyMemory& memory() { return *std::any_cast<LazyMemory>(&memory_->value); }

  void forgetOtherWidths(double width) {
    if (memory().width == width) return;
    memory() = LazyMemory{width, {}};
  }

  // The item's nodes, built and measured now if they were not yet; remembers
  // the item's height.
  std::vector<NodePtr>& build(std::size_t i) {
    if (!built_[i]) {
      const Item& item = items_[i];
      std::vector<NodePtr> nodes;
      const View view = item.items ? item.items->view(item.index) : View(item.source);
      builder_.resolve(view, scope_.child(item.element), nodes);
      ++builtCount_;
      double height = nodes.empty() ? -1 : 0;
      for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (k > 0) height += spacing_;
        height += nodes[k]->sizeThatFits(Proposal{memory().width, std::nullopt}).height;
      }
      auto [known, made] = memory().heights.try_emplace(item.element, height);
      if (made || known->second != height) learnt_ = true;
      known->second = height;
      built_[i] = std::move(nodes);
    }
    return *built_[i];
  }

  // The item's height as last measured, else an estimate: the mean of the
  // heights known, or the first item's own height.
  double heightOf(std::size_t i) {
    const auto& heights = memory().heights;
    if (auto it = heights.find(items_[i].element); it != heights.end()) return it->second;
    if (!estimate_) {
      double sum = 0;
      int count = 0;
      for (const auto& [key, h] : heights) {
        if (h < 0) continue;
        sum += h;
        ++count;
      }
      if (count == 0 && !items_.empty()) {
        build(0);
        return heightOf(i);
      }
      estimate_ = count ? sum / count : 0;
    }
    return *estimate_;
  }

  Builder& builder_;
  BuildScope scope_;
  double spacing_;
  HorizontalAlignment alignment_;
  std::vector<Item> items_;
  std::shared_ptr<detail::StateSlot> memory_;
  std::vector<std::optional<std::vector<NodePtr>>> built_;
  std::optional<double> estimate_;
  int builtCount_ = 0;
  bool learnt_ = false;  // an item's height became known or changed while placing
  struct Place {
    double top;
    double height;  // < 0: the item stands for nothing
  };
  std::vector<Place> places_;  // where each item stands, built or not
};

class LazyVStackView final : public ViewNode {
 public:
  LazyVStackView(HorizontalAlignment alignment, double spacing, std::vector<View> children)
      : alignment_(alignment), spacing_(spacing), children_(std::move(children)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    std::vector<LazyVStackNode::Item> items;
    for (std::size_t c = 0; c < children_.size(); ++c) {
      const auto& source = children_[c].node();
      if (!source) continue;
      const std::string position = std::to_string(c);
      if (const auto* each = dynamic_cast<const detail::ForEachItems*>(source.get())) {
        const std::vector<std::string> elements = each->elements();
        for (std::size_t i = 0; i < elements.size(); ++i) {
          items.push_back({source, each, i, position + "/" + elements[i]});
        }
      } else {
        items.push_back({source, nullptr, 0, position, detail::declaredId(children_[c])});
      }
    }
    auto slot = builder.states().slot(scope.path, "LazyVStack", "memory");
    if (!slot->value.has_value()) slot->value = LazyMemory{};
    const BuildScope inner = scope.inStack(Axis::vertical);
    out.push_back(
        builder.make<LazyVStackNode>(scope, builder, inner, spacing_, alignment_, std::move(items), std::move(slot)));
  }

 private:
  HorizontalAlignment alignment_;
  double spacing_;
  std::vector<View> children_;
};

}  // namespace

View LazyVStack(double spacing, std::vector<View> children) {
  return LazyVStack(HorizontalAlignment::center, spacing, std::move(children));
}

View LazyVStack(HorizontalAlignment alignment, double spacing, std::vector<View> children) {
  return View(std::make_shared<LazyVStackView>(alignment, spacing, std::move(children)));
}

}  // namespace ui

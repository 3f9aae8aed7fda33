#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <string_view>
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

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// An item's name below the stack: the position of the child it comes from,
// and for an item of a ForEach its key's path element.
struct ItemKey {
  std::size_t child = 0;
  std::string element;  // empty for a child that is not a ForEach
  bool operator==(const ItemKey&) const = default;
  std::string path() const { return element.empty() ? std::to_string(child) : std::to_string(child) + "/" + element; }
};

// What a lazy stack remembers between builds: the heights its items last had
// at the last width it was given, by position, with the names of the items
// they belong to, so that a rebuild over the same items reuses them as they
// are and one over other items carries each height to where its item went.
struct LazyMemory {
  double width = -1;
  std::vector<ItemKey> keys;
  std::vector<double> heights;  // kUnknown: never measured; < 0: the item stands for nothing
  std::unordered_map<std::string, std::size_t> indexOfPath;  // made when first needed

  void follow(std::vector<ItemKey> now) {
    if (now == keys) return;
    std::vector<double> moved(now.size(), kUnknown);
    std::unordered_map<std::string, double> byPath;
    byPath.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!std::isnan(heights[i])) byPath.emplace(keys[i].path(), heights[i]);
    }
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (auto it = byPath.find(now[i].path()); it != byPath.end()) moved[i] = it->second;
    }
    keys = std::move(now);
    heights = std::move(moved);
    indexOfPath.clear();
  }

  std::optional<std::size_t> indexOf(std::string_view path) {
    if (indexOfPath.empty() && !keys.empty()) {
      indexOfPath.reserve(keys.size());
      for (std::size_t i = 0; i < keys.size(); ++i) indexOfPath.emplace(keys[i].path(), i);
    }
    if (auto it = indexOfPath.find(std::string(path)); it != indexOfPath.end()) return it->second;
    return std::nullopt;
  }
};

class LazyVStackNode final : public Node {
 public:
  struct Item {
    const ViewNode* source = nullptr;
    const detail::ForEachItems* items = nullptr;  // within `source`, for an item of a ForEach
    std::size_t index = 0;
    std::string id;  // the `.id` of an item that is not of a ForEach
  };

  LazyVStackNode(std::string path, Builder& builder, BuildScope scope, double spacing, HorizontalAlignment alignment,
                 std::vector<std::shared_ptr<const ViewNode>> sources, std::vector<Item> items,
                 std::shared_ptr<detail::StateSlot> memory)
      : Node(std::move(path)),
        builder_(builder),
        scope_(std::move(scope)),
        spacing_(spacing),
        alignment_(alignment),
        sources_(std::move(sources)),
        items_(std::move(items)),
        memory_(std::move(memory)) {}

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
    for (std::size_t i = 0; i < items_.size() && i < used_.size(); ++i) {
      const Item& item = items_[i];
      if (!(item.items ? item.items->key(item.index) == id : item.id == id)) continue;
      const Place place = placeOf(i);
      if (place.height < 0) continue;
      return Rect{frame_.x(), place.top, frame_.width(), place.height};
    }
    return std::nullopt;
  }

  void arrange(const Rect& visible) override {
    const double width = frame_.width();
    forgetOtherWidths(width);
    const std::size_t n = items_.size();
    // The heights this placement starts from, and where each item would
    // stand if none changed: offsets_[i] is the height of the present items
    // before i, each with the spacing after it.
    used_.resize(n);
    offsets_.resize(n + 1);
    offsets_[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
      used_[i] = heightOf(i);
      offsets_[i + 1] = offsets_[i] + (used_[i] < 0 ? 0 : used_[i] + spacing_);
    }
    shifts_.clear();
    top_ = frame_.y();
    double shift = 0;  // how far the items from here stand from offsets_, by items built with other heights
    std::vector<std::size_t> builtNow;
    const auto topOf = [&](std::size_t i) { return top_ + offsets_[i] + shift; };
    const auto shown = [&](std::size_t i) {
      if (used_[i] < 0) return false;
      const double top = topOf(i), estimate = used_[i];
      return (top < visible.maxY() && top + estimate > visible.minY()) ||
             (estimate == 0 && top >= visible.minY() && top < visible.maxY());
    };
    const bool ordered = spacing_ >= 0;  // then tops only grow with the index and the visible ones form a run
    std::size_t i = 0;
    while (i < n) {
      // The next item to place: one built already, or the first that may be
      // in view, found by halving over the offsets.
      std::size_t next = n;
      if (auto b = built_.lower_bound(i); b != built_.end()) next = b->first;
      if (ordered) {
        const double bottom = visible.minY() - top_ - shift + spacing_;  // offsets_[k+1] >= this: item k may reach the view
        const auto from = offsets_.begin() + static_cast<std::ptrdiff_t>(i) + 1;
        std::size_t k = static_cast<std::size_t>(std::lower_bound(from, offsets_.end(), bottom) - offsets_.begin()) - 1;
        while (k < next && k < n && topOf(k) < visible.maxY() && !shown(k)) ++k;
        if (k < next && k < n && shown(k)) next = k;
      } else {
        for (std::size_t k = i; k < next; ++k) {
          if (shown(k)) {
            next = k;
            break;
          }
        }
      }
      if (next >= n) break;
      i = next;
      if (used_[i] < 0) {  // built ahead but standing for nothing
        ++i;
        continue;
      }
      const double top = topOf(i);
      const double estimate = used_[i];
      std::vector<NodePtr>& nodes = build(i);
      builtNow.push_back(i);
      double height = -1;
      if (!nodes.empty()) {
        double y = top;
        for (std::size_t k = 0; k < nodes.size(); ++k) {
          if (k > 0) y += spacing_;
          const Proposal offer{width, std::nullopt};
          const Size size = nodes[k]->sizeThatFits(offer);
          const double x = alignedOffset(Size{width, size.height}, size, Alignment{alignment_, VerticalAlignment::top}).x;
          nodes[k]->place(Rect{Point{frame_.x() + x, y}, size}, offer, visible);
          y += size.height;
        }
        height = y - top;
      }
      // An item found empty gives back its place and the spacing after it.
      shift += height < 0 ? -(estimate + spacing_) : height - estimate;
      used_[i] = height;
      shifts_.push_back(Shift{i, top, height, shift});
      ++i;
    }
    retainUnbuilt(builtNow);
    if (learnt_) forgetSizes();  // measured again, the stack answers with what it learnt
    learnt_ = false;
    children_.clear();
    for (auto& [index, nodes] : built_) {
      for (NodePtr& node : nodes) children_.push_back(std::move(node));
    }
    built_.clear();
  }

 private:
  struct Place {
    double top;
    double height;  // < 0: the item stands for nothing
  };
  struct Shift {
    std::size_t index;  // an item placed as built
    double top;
    double height;
    double after;  // the shift of the items after it
  };

  // The remembered heights are a cache: changing them asks for no redraw.
  LazyMemory& memory() { return *std::any_cast<LazyMemory>(&memory_->value); }

  void forgetOtherWidths(double width) {
    if (memory().width == width) return;
    memory().width = width;
    std::fill(memory().heights.begin(), memory().heights.end(), kUnknown);
  }

  // Where the item stood at the last placement.
  Place placeOf(std::size_t i) const {
    auto after = std::lower_bound(shifts_.begin(), shifts_.end(), i,
                                  [](const Shift& s, std::size_t index) { return s.index < index; });
    if (after != shifts_.end() && after->index == i) return Place{after->top, after->height};
    const double shift = after == shifts_.begin() ? 0 : std::prev(after)->after;
    return Place{top_ + offsets_[i] + shift, used_[i]};
  }

  // Items that still exist but were not built keep their views' state; only
  // the views holding state are visited, not every item.
  void retainUnbuilt(const std::vector<std::size_t>& builtNow) {
    StateStore& states = builder_.states();
    const std::vector<std::string> unseen = states.unseenBelow(scope_.path);
    if (unseen.empty()) return;
    const std::size_t skip = scope_.path.size() + 1;
    for (const std::string& path : unseen) {
      const std::string_view rest = std::string_view(path).substr(skip);
      const std::size_t one = rest.find('/');
      const std::size_t two = one == std::string_view::npos ? one : rest.find('/', one + 1);
      for (const std::size_t length : {one, two}) {
        const std::string_view element = rest.substr(0, length);
        const auto index = memory().indexOf(element);
        if (!index) {
          if (length == std::string_view::npos) break;
          continue;
        }
        if (std::find(builtNow.begin(), builtNow.end(), *index) == builtNow.end()) {
          states.retain(path.substr(0, skip + element.size()));
        }
        break;
      }
    }
  }

  // The item's nodes, built and measured now if they were not yet; remembers
  // the item's height.
  std::vector<NodePtr>& build(std::size_t i) {
    auto [slot, fresh] = built_.try_emplace(i);
    if (fresh) {
      const Item& item = items_[i];
      std::vector<NodePtr> nodes;
      const View view = item.items ? item.items->view(item.index) : View(sources_[memory().keys[i].child]);
      builder_.resolve(view, scope_.child(memory().keys[i].path()), nodes);
      ++builtCount_;
      double height = nodes.empty() ? -1 : 0;
      for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (k > 0) height += spacing_;
        height += nodes[k]->sizeThatFits(Proposal{memory().width, std::nullopt}).height;
      }
      double& known = memory().heights[i];
      if (known != height) learnt_ = true;  // also when unknown (NaN)
      known = height;
      slot->second = std::move(nodes);
    }
    return slot->second;
  }

  // The item's height as last measured, else an estimate: the mean of the
  // heights known, or the first item's own height.
  double heightOf(std::size_t i) {
    const std::vector<double>& heights = memory().heights;
    if (!std::isnan(heights[i])) return heights[i];
    if (!estimate_) {
      double sum = 0;
      int count = 0;
      for (const double h : heights) {
        if (std::isnan(h) || h < 0) continue;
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
  std::vector<std::shared_ptr<const ViewNode>> sources_;  // the stack's children
  std::vector<Item> items_;
  std::shared_ptr<detail::StateSlot> memory_;
  std::map<std::size_t, std::vector<NodePtr>> built_;  // few: the items in view
  std::optional<double> estimate_;
  int builtCount_ = 0;
  bool learnt_ = false;  // an item's height became known or changed while placing
  // The last placement: the heights used, the offsets they give, and the
  // items built, after each of which the items below moved by `after`.
  double top_ = 0;
  std::vector<double> used_;
  std::vector<double> offsets_;
  std::vector<Shift> shifts_;
};

class LazyVStackView final : public ViewNode {
 public:
  LazyVStackView(HorizontalAlignment alignment, double spacing, std::vector<View> children)
      : alignment_(alignment), spacing_(spacing), children_(std::move(children)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    std::vector<LazyVStackNode::Item> items;
    std::vector<ItemKey> keys;
    std::vector<std::shared_ptr<const ViewNode>> sources(children_.size());
    for (std::size_t c = 0; c < children_.size(); ++c) {
      const auto& source = children_[c].node();
      if (!source) continue;
      sources[c] = source;
      if (const auto* each = dynamic_cast<const detail::ForEachItems*>(source.get())) {
        std::vector<std::string> elements = each->elements();
        for (std::size_t i = 0; i < elements.size(); ++i) {
          items.push_back({source.get(), each, i, {}});
          keys.push_back({c, std::move(elements[i])});
        }
      } else {
        items.push_back({source.get(), nullptr, 0, detail::declaredId(children_[c])});
        keys.push_back({c, {}});
      }
    }
    auto slot = builder.states().slot(scope.path, "LazyVStack", "memory");
    if (!slot->value.has_value()) slot->value = LazyMemory{};
    std::any_cast<LazyMemory>(&slot->value)->follow(std::move(keys));
    const BuildScope inner = scope.inStack(Axis::vertical);
    out.push_back(builder.make<LazyVStackNode>(scope, builder, inner, spacing_, alignment_, std::move(sources),
                                               std::move(items), std::move(slot)));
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

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Base/Observed.hpp"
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

// The names of a stack's items, made once for a sequence of items and shared
// by every build over the same keys: a rebuild that changes no key (a title
// edited, a row hovered) compares keys in place and makes no string.
struct ItemNames {
  struct Child {
    bool each = false;  // a ForEach, spread into its items
    std::size_t first = 0;
    std::size_t count = 0;  // 0 for a child that is no view
  };
  std::vector<Child> children;
  // Per item: the ForEach key, or the `.id` of a child that is not a ForEach
  // (empty when it has none); and its path element below the stack: the
  // child's position, and for an item of a ForEach its key's element.
  std::vector<std::string> keys;
  std::vector<std::string> paths;

  std::optional<std::size_t> indexOf(std::string_view path) const {
    if (paths.empty()) return std::nullopt;
    if (byPath_.empty()) index();
    const std::size_t mask = byPath_.size() - 1;
    for (std::size_t at = std::hash<std::string_view>{}(path) & mask;; at = (at + 1) & mask) {
      const std::uint32_t slot = byPath_[at];
      if (slot == 0) return std::nullopt;
      if (paths[slot - 1] == path) return slot - 1;
    }
  }

 private:
  // One flat table, open addressing, made when first needed: a list of ten
  // thousand items makes it with one allocation rather than one per item.
  void index() const {
    std::size_t size = 16;
    while (size < paths.size() * 2) size *= 2;
    byPath_.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      std::size_t at = std::hash<std::string_view>{}(paths[i]) & mask;
      while (byPath_[at] != 0) at = (at + 1) & mask;
      byPath_[at] = static_cast<std::uint32_t>(i + 1);
    }
  }

  mutable std::vector<std::uint32_t> byPath_;  // an item's index + 1 by its path's hash; 0: none
};

using Revision = detail::ForEachItems::Revision;

// Whether `children` spread into the items `names` were made for. A ForEach
// whose revision is known and equal to the one `seen` for its place is not
// asked for its keys: its owner vouches that they did not change.
bool sameItems(const ItemNames& names, const std::vector<View>& children, std::span<const Revision> seen) {
  if (names.children.size() != children.size()) return false;
  for (std::size_t c = 0; c < children.size(); ++c) {
    const ItemNames::Child& was = names.children[c];
    const auto& source = children[c].node();
    const auto* each = dynamic_cast<const detail::ForEachItems*>(source.get());
    if (!source) {
      if (was.count != 0) return false;
      continue;
    }
    if (each) {
      if (!was.each || was.count != each->count()) return false;
      if (c < seen.size() && seen[c].known() && seen[c] == each->revision()) continue;
      if (!each->hasKeys(std::span<const std::string>(names.keys).subspan(was.first, was.count))) return false;
    } else if (was.each || was.count != 1 || names.keys[was.first] != detail::declaredId(children[c])) {
      return false;
    }
  }
  return true;
}

std::shared_ptr<const ItemNames> namesOf(const std::vector<View>& children) {
  auto names = std::make_shared<ItemNames>();
  for (std::size_t c = 0; c < children.size(); ++c) {
    const auto& source = children[c].node();
    ItemNames::Child child{false, names->keys.size(), 0};
    if (const auto* each = dynamic_cast<const detail::ForEachItems*>(source.get())) {
      child.each = true;
      child.count = each->count();
      const std::vector<std::string> elements = each->elements(&names->keys);
      const std::string prefix = std::to_string(c) + "/";
      names->paths.reserve(names->paths.size() + elements.size());
      for (const std::string& element : elements) {
        std::string& path = names->paths.emplace_back();
        path.reserve(prefix.size() + element.size());
        path += prefix;
        path += element;
      }
    } else if (source) {
      child.count = 1;
      names->keys.push_back(detail::declaredId(children[c]));
      names->paths.push_back(std::to_string(c));
    }
    names->children.push_back(child);
  }
  return names;
}

// The heights of a stack's items kept as a Fenwick tree, so that where an
// item stands, and which item stands at a given place, are found in a time
// that grows with the logarithm of the number of items, and one item's new
// height is recorded as fast: a frame walks only the items it builds.
// Each item counts as its height when known (nothing when it stands for
// nothing) or as unknown; where it stands then depends on the spacing and the
// estimate the asking stack uses for unknown items.
class HeightTree {
 public:
  struct Totals {
    double height = 0;      // of the items measured and present
    std::int64_t present = 0;  // measured and present
    std::int64_t unknown = 0;  // never measured
    Totals& operator+=(const Totals& o) {
      height += o.height;
      present += o.present;
      unknown += o.unknown;
      return *this;
    }
    Totals& operator-=(const Totals& o) {
      height -= o.height;
      present -= o.present;
      unknown -= o.unknown;
      return *this;
    }
    // The length of the items counted, each with the spacing after it.
    double length(double spacing, double estimate) const {
      return height + static_cast<double>(present) * spacing + static_cast<double>(unknown) * (estimate + spacing);
    }
  };

  static Totals of(double h) {
    if (std::isnan(h)) return Totals{0, 0, 1};
    if (h < 0) return Totals{};
    return Totals{h, 1, 0};
  }

  void reset(const std::vector<double>& heights) {
    nodes_.assign(heights.size() + 1, Totals{});
    for (std::size_t i = 1; i <= heights.size(); ++i) {
      nodes_[i] += of(heights[i - 1]);
      const std::size_t parent = i + (i & (~i + 1));
      if (parent < nodes_.size()) nodes_[parent] += nodes_[i];
    }
  }

  void change(std::size_t index, double from, double to) {
    Totals delta = of(to);
    delta -= of(from);
    for (std::size_t i = index + 1; i < nodes_.size(); i += i & (~i + 1)) nodes_[i] += delta;
  }

  // The items before `index`.
  Totals before(std::size_t index) const {
    Totals sum;
    for (std::size_t i = index; i > 0; i -= i & (~i + 1)) sum += nodes_[i];
    return sum;
  }
  Totals all() const { return before(nodes_.size() - 1); }

  // The first item whose end, with the spacing after it, reaches `length`
  // (the number of items when none does). Lengths only grow with the index
  // when the spacing and the estimate are not negative.
  std::size_t firstReaching(double length, double spacing, double estimate) const {
    const std::size_t n = nodes_.size() - 1;
    std::size_t position = 0;
    Totals sum;
    for (std::size_t step = n == 0 ? 0 : std::bit_floor(n); step > 0; step >>= 1) {
      if (position + step > n) continue;
      Totals next = sum;
      next += nodes_[position + step];
      if (next.length(spacing, estimate) < length) {
        position += step;
        sum = next;
      }
    }
    return position;
  }

 private:
  std::vector<Totals> nodes_ = std::vector<Totals>(1);  // 1-based
};

class LazyVStackNode;

// What an item built by a stack needs for its build to be kept by the next
// build: whether any observed field it read has changed since, the view
// state it read and the versions it had, and the tasks its views asked for
// (kept with it, so that the host does not take them for gone).
struct ItemWatch {
  std::shared_ptr<bool> stale = std::make_shared<bool>(false);
  base::Subscription reads;
  std::vector<std::pair<std::shared_ptr<detail::StateSlot>, std::uint64_t>> states;
  std::vector<TaskRequest> tasks;

  bool current() const {
    if (*stale) return false;
    for (const auto& [slot, version] : states) {
      if (!slot->live || slot->version != version) return false;
    }
    return true;
  }
};

// One item as a stack built it: its place below the stack, the view it was
// built from, its nodes (the stack's children), and, when its build may be
// kept, what tells whether it still holds.
struct BuiltItem {
  std::string path;
  std::shared_ptr<const ViewNode> source;
  std::vector<Node*> nodes;
  std::shared_ptr<ItemWatch> watch;  // null: built again each time
};

// Whether a built tree may stand in a later build as it is: none of its
// nodes builds more while placed or keeps the builder (lazy stacks, scroll
// views, size reports), nor is a text field (focus and caret come from the
// build).
bool keepable(const Node& node) {
  if (node.buildsWhilePlaced() || node.asTextField() || node.isGhost()) {
    return false;
  }
  for (const NodePtr& child : node.children()) {
    if (!keepable(*child)) return false;
  }
  return true;
}

// What a lazy stack remembers between builds: the names of its items, the
// heights they last had at the last width it was given, by position, so that
// a rebuild over the same items reuses them as they are and one over other
// items carries each height to where its item went.
struct LazyMemory {
  double width = -1;
  std::shared_ptr<const ItemNames> names = std::make_shared<ItemNames>();
  std::vector<double> heights;  // kUnknown: never measured; < 0: the item stands for nothing
  HeightTree tree;
  // The stack of the tree shown now, whose built items a new build may
  // take over; it clears this when it goes.
  LazyVStackNode* shown = nullptr;

  // Per child, the revision of its ForEach at the last build (none for
  // other children).
  std::vector<Revision> revisions;
  // The items the views held below the stack stood for when it last told
  // the store what to keep; none before it ever did.
  std::shared_ptr<const ItemNames> keptFor;

  void follow(const std::vector<View>& children) {
    const bool same = sameItems(*names, children, revisions);
    revisions.resize(children.size());
    for (std::size_t c = 0; c < children.size(); ++c) {
      const auto* each = dynamic_cast<const detail::ForEachItems*>(children[c].node().get());
      revisions[c] = each ? each->revision() : Revision{};
    }
    if (same) return;
    std::shared_ptr<const ItemNames> now = namesOf(children);
    std::vector<double> moved(now->paths.size(), kUnknown);
    std::unordered_map<std::string_view, double> byPath;
    byPath.reserve(heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i) {
      if (!std::isnan(heights[i])) byPath.emplace(names->paths[i], heights[i]);
    }
    for (std::size_t i = 0; i < moved.size(); ++i) {
      if (auto it = byPath.find(now->paths[i]); it != byPath.end()) moved[i] = it->second;
    }
    names = std::move(now);
    heights = std::move(moved);
    tree.reset(heights);
  }

  void setHeight(std::size_t i, double height) {
    const double was = heights[i];
    if (was == height) return;
    heights[i] = height;
    tree.change(i, was, height);
  }

  void forgetHeights() {
    std::fill(heights.begin(), heights.end(), kUnknown);
    tree.reset(heights);
  }
};

class LazyVStackNode final : public Node {
 public:
  LazyVStackNode(std::string path, Builder& builder, BuildScope scope, double spacing, HorizontalAlignment alignment,
                 std::vector<std::shared_ptr<const ViewNode>> sources, std::shared_ptr<const ItemNames> names,
                 std::shared_ptr<detail::StateSlot> memory)
      : Node(std::move(path)),
        builder_(builder),
        scope_(std::move(scope)),
        spacing_(spacing),
        alignment_(alignment),
        sources_(std::move(sources)),
        names_(std::move(names)),
        memory_(std::move(memory)) {}
  ~LazyVStackNode() override {
    if (memory().shown == this) memory().shown = nullptr;
  }

  std::string_view kind() const override { return "lazyvstack"; }
  bool drawsWithinFrame() const override { return true; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<Rect> ownInk() const override { return Rect{}; }
  bool buildsWhilePlaced() const override { return true; }
  void describe(std::ostream& out) const override {
    out << " items=" << count() << " built=" << builtCount_;
    if (spacing_ != kDefaultSpacing) out << " spacing=" << spacing_;
  }

 protected:
  Size measure(const Proposal& proposal) override {
    // Heights remembered at another width still serve as estimates here;
    // only placing the stack at a new width forgets them.
    const double width = proposal.width.value_or(0);
    if (memory().width < 0) memory().width = width;
    const HeightTree::Totals all = memory().tree.all();
    const double estimate = all.unknown > 0 ? unknownHeight() : 0;
    const HeightTree::Totals now = memory().tree.all();  // the first item may have been measured for the estimate
    const double length = now.length(spacing_, estimate);
    return Size{width, now.present + now.unknown > 0 ? length - spacing_ : 0};
  }

  // Items of a ForEach that were not built answer with the place they
  // stand in for.
  std::optional<Rect> frameOfId(std::string_view id) const override {
    if (auto built = Node::frameOfId(id)) return built;
    if (!arranged_) return std::nullopt;
    const std::size_t n = std::min(count(), memory().heights.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (names_->keys[i] != id) continue;
      const Place place = placeOf(i);
      if (place.height < 0) continue;
      return Rect{frame_.x(), place.top, frame_.width(), place.height};
    }
    return std::nullopt;
  }

  void arrange(const Rect& visible) override {
    const double width = frame_.width();
    forgetOtherWidths(width);
    keepEarlierItems();
    const std::size_t n = count();
    placed_.clear();
    top_ = frame_.y();
    arranged_ = true;
    const double estimate = unknownHeight();
    // Where an item stands: after the items before it, as measured or
    // estimated; items built here are measured as they are built, so the
    // items after them follow at once.
    const auto topOf = [&](std::size_t i) { return top_ + memory().tree.before(i).length(spacing_, estimate); };
    const auto shown = [&](std::size_t i, double top) {
      const double height = heightOf(i);
      if (height < 0) return false;
      return (top < visible.maxY() && top + height > visible.minY()) ||
             (height == 0 && top >= visible.minY() && top < visible.maxY());
    };
    const bool ordered = spacing_ >= 0 && estimate + spacing_ >= 0;  // then the visible items form a run
    std::vector<std::size_t> builtNow;
    std::size_t i = 0;
    while (i < n) {
      // The next item to place: one built already, or the first that may be
      // in view, found by halving over the heights.
      std::size_t next = n;
      if (auto b = built_.lower_bound(i); b != built_.end()) next = b->first;
      if (ordered) {
        const double reach = visible.minY() - top_ + spacing_;  // an item ending (with its spacing) past this may show
        std::size_t k = std::max(i, memory().tree.firstReaching(reach, spacing_, estimate));
        while (k < next && k < n) {
          const double top = topOf(k);
          if (top >= visible.maxY() || shown(k, top)) break;
          ++k;
        }
        if (k < next && k < n && shown(k, topOf(k))) next = k;
      } else {
        for (std::size_t k = i; k < next; ++k) {
          if (shown(k, topOf(k))) {
            next = k;
            break;
          }
        }
      }
      if (next >= n) break;
      i = next;
      if (heightOf(i) < 0) {  // built ahead but standing for nothing
        ++i;
        continue;
      }
      const double top = topOf(i);
      std::vector<NodePtr>& nodes = build(i);
      // A kept item's views were not asked for their state in this build:
      // like an item not built, its state is retained.
      const bool kept = keptNow_.contains(i);
      if (!kept) builtNow.push_back(i);
      double height = -1;
      if (!nodes.empty()) {
        double y = top;
        for (std::size_t k = 0; k < nodes.size(); ++k) {
          if (k > 0) y += spacing_;
          const Proposal offer{width, std::nullopt};
          const Size size = nodes[k]->sizeThatFits(offer);
          const double x = alignedOffset(Size{width, size.height}, size, Alignment{alignment_, VerticalAlignment::top}).x;
          const Rect frame{Point{frame_.x() + x, y}, size};
          // A kept item where it stood needs no placing again.
          if (!kept || nodes[k]->frame() != frame) nodes[k]->place(frame, offer, visible);
          y += size.height;
        }
        height = y - top;
      }
      // An item found empty gives back its place and the spacing after it.
      memory().setHeight(i, height);
      placed_.push_back(Placed{i, top, height});
      ++i;
    }
    retainUnbuilt(builtNow);
    if (learnt_) forgetSizes();  // measured again, the stack answers with what it learnt
    learnt_ = false;
    // Items built by an earlier placing and not this one go now.
    std::erase_if(items_, [&](const auto& entry) { return !built_.contains(entry.first); });
    children_.clear();
    childItems_.clear();
    for (auto& [index, nodes] : built_) {
      childItems_.emplace_back(index, nodes.size());
      for (NodePtr& node : nodes) children_.push_back(std::move(node));
    }
    built_.clear();
    earlier_.clear();
    std::erase_if(keptNow_, [&](std::size_t index) { return !items_.contains(index); });
    memory().shown = this;
  }

 private:
  struct Place {
    double top;
    double height;  // < 0: the item stands for nothing
  };
  struct Placed {
    std::size_t index;  // an item placed as built
    double top;
    double height;
  };

  std::size_t count() const { return names_->keys.size(); }

  // The remembered heights are a cache: changing them asks for no redraw.
  LazyMemory& memory() const { return *std::any_cast<LazyMemory>(&memory_->value); }

  void forgetOtherWidths(double width) {
    if (memory().width == width) return;
    memory().width = width;
    memory().forgetHeights();
  }

  // Where the item stood at the last placement.
  Place placeOf(std::size_t i) const {
    auto at = std::lower_bound(placed_.begin(), placed_.end(), i,
                               [](const Placed& p, std::size_t index) { return p.index < index; });
    if (at != placed_.end() && at->index == i) return Place{at->top, at->height};
    const double estimate = estimate_.value_or(0);
    const double h = memory().heights[i];
    return Place{top_ + memory().tree.before(i).length(spacing_, estimate), std::isnan(h) ? estimate : h};
  }

  // Items that still exist but were not built keep their views' state. The
  // store is told which items were built, not which were not: the views of
  // the others are kept as they stand, untouched. Those of items gone since
  // the stack last told it are forgotten; they are found from the items'
  // names when only a list's items changed, by a look at every view below
  // the stack when its children changed their kind (or at its first build).
  void retainUnbuilt(const std::vector<std::size_t>& builtNow) {
    StateStore& store = builder_.states();
    if (!store.inPass()) return;
    LazyMemory& memory = this->memory();
    if (memory.keptFor != names_) {
      if (memory.keptFor && sameKinds(*memory.keptFor, *names_)) {
        std::string gone = scope_.path;
        for (const std::string& path : memory.keptFor->paths) {
          if (names_->indexOf(path)) continue;
          gone.resize(scope_.path.size());
          gone += '/';
          gone += path;
          store.forget(gone, true);
        }
      } else {
        store.forgetUnseenBelow(scope_.path, [&](std::string_view rest) { return !itemHolding(rest); });
      }
      memory.keptFor = names_;
    }
    std::vector<std::string_view> built;
    built.reserve(builtNow.size());
    for (const std::size_t i : builtNow) built.emplace_back(names_->paths[i]);
    store.retainBelow(scope_.path, std::move(built));
  }

  // Whether two lists of items have children of the same kinds (ForEach or
  // not): then no item's path stands below another's, and the paths of the
  // items gone are those of the first list missing from the second.
  static bool sameKinds(const ItemNames& a, const ItemNames& b) {
    if (a.children.size() != b.children.size()) return false;
    for (std::size_t c = 0; c < a.children.size(); ++c) {
      if (a.children[c].each != b.children[c].each) return false;
    }
    return true;
  }

  // The item a view below the stack belongs to, given its path after the
  // stack's: a child's own path is one element, a ForEach item's two.
  std::optional<std::size_t> itemHolding(std::string_view rest) const {
    const std::size_t one = rest.find('/');
    const std::size_t two = one == std::string_view::npos ? one : rest.find('/', one + 1);
    for (const std::size_t length : {one, two}) {
      if (auto index = names_->indexOf(rest.substr(0, length))) return index;
      if (length == std::string_view::npos) break;
    }
    return std::nullopt;
  }

  // The view of item `i`, from the child that holds it (a stack has few children).
  View viewOf(std::size_t i) const {
    const auto& children = names_->children;
    for (std::size_t c = 0; c < children.size(); ++c) {
      const ItemNames::Child& holder = children[c];
      if (i < holder.first || i - holder.first >= holder.count) continue;
      if (holder.each) return static_cast<const detail::ForEachItems&>(*sources_[c]).view(i - holder.first);
      return View(sources_[c]);
    }
    return View();
  }

  // A scroll view places its content again while the lazy heights settle:
  // the items built for the last placement (they are the children now) are
  // placed again rather than built anew, so each is built once per build.
  void keepEarlierItems() {
    earlier_.clear();
    std::size_t total = 0;
    for (const auto& [index, n] : childItems_) total += n;
    if (total != children_.size()) return;  // changed since: build afresh
    std::size_t at = 0;
    for (const auto& [index, n] : childItems_) {
      std::vector<NodePtr>& nodes = earlier_[index];
      for (std::size_t k = 0; k < n; ++k) nodes.push_back(std::move(children_[at++]));
    }
    children_.clear();
    childItems_.clear();
  }

  // The item's nodes, built and measured now if they were not yet; remembers
  // the item's height.
  std::vector<NodePtr>& build(std::size_t i) {
    auto [slot, fresh] = built_.try_emplace(i);
    if (fresh) {
      std::vector<NodePtr> nodes;
      if (auto kept = earlier_.find(i); kept != earlier_.end()) {
        // Placed again in the same build: its nodes, and what it was (kept
        // or built, and what tells whether it still holds), stay as they are.
        nodes = std::move(kept->second);
        earlier_.erase(kept);
      } else {
        const View view = viewOf(i);
        BuiltItem item{names_->paths[i], view.node(), {}, nullptr};
        if (takeEarlier(item, nodes)) {
          keptNow_.insert(i);
        } else {
          buildAnew(view, item, nodes);
          ++builtCount_;
        }
        for (const NodePtr& node : nodes) item.nodes.push_back(node.get());
        items_[i] = std::move(item);
      }
      double height = nodes.empty() ? -1 : 0;
      for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (k > 0) height += spacing_;
        height += nodes[k]->sizeThatFits(Proposal{memory().width, std::nullopt}).height;
      }
      if (memory().heights[i] != height) learnt_ = true;  // also when unknown (NaN)
      memory().setHeight(i, height);
      slot->second = std::move(nodes);
    }
    return slot->second;
  }

  // Takes the nodes the stack shown before built for the same item, when
  // they still stand for what this build would make: the same view in the
  // same environment at the same width, with nothing it read changed since.
  bool takeEarlier(BuiltItem& item, std::vector<NodePtr>& nodes) {
    if (!builder_.keepsEarlier() || !item.source) return false;
    LazyVStackNode* earlier = memory().shown;
    // The stack itself, when placed again in the same build, keeps its own.
    if (!earlier || earlier->frame_.width() != memory().width) return false;
    if (!(earlier->scope_.env() == scope_.env()) || earlier->keyWindow_ != builder_.keyWindow()) return false;
    auto was = std::find_if(earlier->items_.begin(), earlier->items_.end(),
                            [&](const auto& entry) { return entry.second.path == item.path; });
    if (was == earlier->items_.end()) return false;
    BuiltItem& before = was->second;
    if (!before.watch || !before.watch->current() || !before.source || !before.source->sameAs(*item.source)) {
      return false;
    }
    // Its nodes are where it left them, unless an animation moved them.
    const auto there = [&](const Node* node) {
      return std::ranges::any_of(earlier->children_, [node](const NodePtr& child) { return child.get() == node; });
    };
    if (!std::ranges::all_of(before.nodes, there)) return false;
    for (Node* node : before.nodes) nodes.push_back(earlier->takeChild(node));
    for (const TaskRequest& task : before.watch->tasks) builder_.tasks().push_back(task);
    item.watch = std::move(before.watch);
    earlier->items_.erase(was);
    return true;
  }

  // Builds the item, watching what it reads so that a later build may keep
  // it.
  void buildAnew(const View& view, BuiltItem& item, std::vector<NodePtr>& nodes) {
    const std::size_t tasksBefore = builder_.tasks().size();
    const std::size_t callsBefore = builder_.afterBuildCalls().size();
    const std::size_t scopesBefore = builder_.animatedScopes().size();
    auto watch = std::make_shared<ItemWatch>();
    std::vector<std::shared_ptr<detail::StateSlot>> slots;
    {
      base::ObservationScope reads;
      {
        StateStore::Recording recording(builder_.states(), slots);
        builder_.resolve(view, scope_.child(item.path), nodes);
      }
      watch->reads = reads.subscribe([stale = watch->stale, onStale = builder_.onStale()] {
        *stale = true;
        if (onStale) onStale();
      });
    }
    // Calls after the build and animations belong to the build that saw
    // them: an item that makes them is built each time.
    if (builder_.afterBuildCalls().size() != callsBefore || builder_.animatedScopes().size() != scopesBefore) return;
    for (const NodePtr& node : nodes) {
      if (!keepable(*node)) return;
    }
    for (auto& slot : slots) {
      const std::uint64_t version = slot->version;
      watch->states.emplace_back(std::move(slot), version);
    }
    const auto& tasks = builder_.tasks();
    watch->tasks.assign(tasks.begin() + static_cast<std::ptrdiff_t>(tasksBefore), tasks.end());
    item.watch = std::move(watch);
  }

  // The item's height as last measured, else the estimate.
  double heightOf(std::size_t i) {
    const double h = memory().heights[i];
    return std::isnan(h) ? unknownHeight() : h;
  }

  // What an item never measured is taken to be: the mean of the heights
  // known, or the first item's own height. Fixed for the node, so that the
  // places it gives stay consistent while items are measured.
  double unknownHeight() {
    if (!estimate_) {
      HeightTree::Totals all = memory().tree.all();
      if (all.present == 0 && count() > 0 && std::isnan(memory().heights[0])) {
        build(0);
        all = memory().tree.all();
      }
      estimate_ = all.present > 0 ? all.height / static_cast<double>(all.present) : 0;
    }
    return *estimate_;
  }

  Builder& builder_;
  BuildScope scope_;
  double spacing_;
  HorizontalAlignment alignment_;
  std::vector<std::shared_ptr<const ViewNode>> sources_;  // the stack's children
  std::shared_ptr<const ItemNames> names_;
  std::shared_ptr<detail::StateSlot> memory_;
  std::map<std::size_t, std::vector<NodePtr>> built_;  // few: the items in view
  std::map<std::size_t, std::vector<NodePtr>> earlier_;  // built for the last placement, not yet placed again
  std::vector<std::pair<std::size_t, std::size_t>> childItems_;  // the children's items: index, number of nodes
  std::set<std::size_t> keptNow_;           // items placed now whose nodes the build before made
  std::map<std::size_t, BuiltItem> items_;  // the items placed, for the next build
  bool keyWindow_ = builder_.keyWindow();
  std::optional<double> estimate_;
  int builtCount_ = 0;
  bool learnt_ = false;  // an item's height became known or changed while placing
  // The last placement: where it began, and the items built.
  bool arranged_ = false;
  double top_ = 0;
  std::vector<Placed> placed_;
};

class LazyVStackView final : public ViewNode {
 public:
  LazyVStackView(HorizontalAlignment alignment, double spacing, std::vector<View> children)
      : alignment_(alignment), spacing_(spacing), children_(std::move(children)) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    std::vector<std::shared_ptr<const ViewNode>> sources(children_.size());
    for (std::size_t c = 0; c < children_.size(); ++c) sources[c] = children_[c].node();
    auto slot = builder.states().slot(scope.path, "LazyVStack", "memory");
    if (!slot->value.has_value()) slot->value = LazyMemory{};
    LazyMemory& memory = *std::any_cast<LazyMemory>(&slot->value);
    memory.follow(children_);
    const BuildScope inner = scope.inStack(Axis::vertical);
    out.push_back(builder.make<LazyVStackNode>(scope, builder, inner, spacing_, alignment_, std::move(sources),
                                               memory.names, std::move(slot)));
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

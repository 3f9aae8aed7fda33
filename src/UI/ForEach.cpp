#include "UI/ForEach.hpp"

#include <functional>
#include <string_view>

#include "UI/Build.hpp"

namespace ui {

namespace {

class GroupView final : public ViewNode {
 public:
  explicit GroupView(std::vector<View> children) : children_(std::move(children)) {}
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    builder.resolveChildren(children_, scope, out);
  }

 private:
  std::vector<View> children_;
};

class IfView final : public ViewNode {
 public:
  IfView(bool condition, View then, View otherwise)
      : condition_(condition), then_(std::move(then)), otherwise_(std::move(otherwise)) {}
  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    if (condition_) {
      builder.resolve(then_, scope.child("if"), out);
    } else {
      builder.resolve(otherwise_, scope.child("else"), out);
    }
  }

 private:
  bool condition_;
  View then_;
  View otherwise_;
};

}  // namespace

View EmptyView() { return View(); }

View Group(std::vector<View> children) { return View(std::make_shared<GroupView>(std::move(children))); }

View If(bool condition, View then, View otherwise) {
  return View(std::make_shared<IfView>(condition, std::move(then), std::move(otherwise)));
}

namespace detail {

namespace {

// The number of times each element has been seen, in one flat table with
// open addressing over the elements themselves: a list of ten thousand
// items costs no allocation per item, and mostly one probe each.
class ElementCounts {
 public:
  ElementCounts(const std::vector<std::string>& elements, std::size_t expected) : elements_(elements) {
    std::size_t size = 16;
    while (size < expected * 2) size *= 2;
    slots_.resize(size);
  }

  // One more time `element` (not yet in the list) was seen: how many times
  // now, and if it was the first, it is to go at `index` of the list.
  int add(std::string_view element, std::size_t index) {
    const std::size_t hash = std::hash<std::string_view>{}(element);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.count == 0) {
        slot = Slot{hash, index, 1};
        return 1;
      }
      if (slot.hash == hash && elements_[slot.index] == element) return ++slot.count;
    }
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    std::size_t index = 0;
    int count = 0;
  };
  const std::vector<std::string>& elements_;
  std::vector<Slot> slots_;
};

}  // namespace

std::vector<std::string> ForEachItems::elements(std::vector<std::string>* keys) const {
  const std::size_t n = count();
  std::vector<std::string> result;
  result.reserve(n);
  if (keys) keys->reserve(keys->size() + n);
  ElementCounts seen(result, n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string itemKey = key(i);
    std::string element = idElement(itemKey);
    if (keys) keys->push_back(std::move(itemKey));
    // The first of a key keeps its element as it is; later ones get a number.
    if (const int times = seen.add(element, result.size()); times > 1) element += "~" + std::to_string(times);
    result.push_back(std::move(element));
  }
  return result;
}

bool ForEachItems::hasKeys(std::span<const std::string> keys) const {
  if (keys.size() != count()) return false;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!hasKey(i, keys[i])) return false;
  }
  return true;
}

void ForEachItems::resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const {
  const std::vector<std::string> names = elements();
  for (std::size_t i = 0; i < names.size(); ++i) builder.resolve(view(i), scope.child(names[i]), out);
}

}  // namespace detail

}  // namespace ui

#include "UI/ForEach.hpp"

#include <unordered_map>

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

std::vector<std::string> ForEachItems::elements() const {
  const std::size_t n = count();
  std::vector<std::string> result;
  result.reserve(n);
  std::unordered_map<std::string, int> seen;
  seen.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string element = idElement(key(i));
    const int repeat = seen[element]++;
    if (repeat > 0) element += "~" + std::to_string(repeat + 1);
    result.push_back(std::move(element));
  }
  return result;
}

void ForEachItems::resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const {
  const std::vector<std::string> names = elements();
  for (std::size_t i = 0; i < names.size(); ++i) builder.resolve(view(i), scope.child(names[i]), out);
}

}  // namespace detail

}  // namespace ui

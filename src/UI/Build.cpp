/*
 * Turns views into nodes by recursion: a view appends none, one or several nodes to the caller's
 * list, and the scope handed down carries the path, environment and stack axis. Deriving a scope
 * copies it, leaving the parent's as it was for the next child. Component state and task keys are
 * built from these paths, so a changed path format changes them too.
 */
#include "UI/Build.hpp"

#include "UI/Internal.hpp"

namespace ui {

BuildScope BuildScope::child(std::string_view element) const {
  BuildScope scope{path, environment, stackAxis};
  scope.path.reserve(path.size() + 1 + element.size());
  scope.path += '/';
  scope.path += element;
  return scope;
}

BuildScope BuildScope::renamed(std::string_view element) const {
  BuildScope scope{path, environment, stackAxis};
  // The last slash is an element boundary because idElement escapes slashes within ids: "/0/2"
  // renamed "#a" gives "/0/#a". A path without a slash is replaced whole, by "/#a".
  const std::size_t slash = scope.path.rfind('/');
  scope.path.resize(slash == std::string::npos ? 0 : slash);
  scope.path += '/';
  scope.path += element;
  return scope;
}

BuildScope BuildScope::inStack(std::optional<Axis> axis) const { return BuildScope{path, environment, axis}; }

BuildScope BuildScope::with(Environment e) const {
  return BuildScope{path, std::make_shared<const Environment>(std::move(e)), stackAxis};
}

std::string idElement(std::string_view id) {
  std::string element = "#";
  element.reserve(id.size() + 1);
  for (char c : id) {
    if (c == '/') {
      element += "%2F";
    } else if (c == '%') {
      // Escaped so that the id "%2F" ("#%252F") stays apart from the id "/" ("#%2F").
      element += "%25";
    } else {
      element += c;
    }
  }
  return element;
}

Builder::Builder(StateStore& states, TextEngine& text) : states_(states), text_(text) {}

int Builder::ordinal(const std::string& path, std::string_view kind) {
  std::string key = path;
  key += '|';
  key += kind;
  return ordinals_[key]++;
}

void Builder::addTask(const std::string& path, std::string id, double delay, std::function<void()> action) {
  // The first task at "/0" gets the key "/0|task0", the next "/0|task1", in call order.
  std::string key = path + "|task" + std::to_string(ordinal(path, "task"));
  tasks_.push_back(TaskRequest{std::move(key), std::move(id), delay, std::move(action)});
}

void Builder::resolve(const View& view, const BuildScope& scope, std::vector<NodePtr>& out) {
  if (view.isEmpty()) return;
  view.node()->resolve(*this, scope, out);
}

void Builder::resolveChildren(const std::vector<View>& children, const BuildScope& scope,
                              std::vector<NodePtr>& out) {
  for (std::size_t i = 0; i < children.size(); ++i) resolve(children[i], scope.child(std::to_string(i)), out);
}

NodePtr Builder::resolveOne(const View& view, const BuildScope& scope) {
  std::vector<NodePtr> nodes;
  resolve(view, scope, nodes);
  if (nodes.empty()) return detail::makeEmptyNode(scope);
  if (nodes.size() == 1) return std::move(nodes.front());
  return detail::makeLayers(scope, std::move(nodes));
}

namespace detail {

void resolveComponent(Builder& builder, const BuildScope& scope, const std::type_info& type, const void* component,
                      View (*body)(const void* component, Ctx& ctx), std::vector<NodePtr>& out) {
  builder.countBody();
  Ctx ctx(builder.states(), scope.path, type.name(), scope.env());
  const View view = body(component, ctx);
  // The body's view stands one level down, at "/0/." for a component at "/0", so a component that
  // returns another doesn't share its path.
  builder.resolve(view, scope.child("."), out);
}

// The pointers are borrowed: the nodes must outlive this object.
Measurables::Measurables(const std::vector<NodePtr>& nodes) : count_(nodes.size()) {
  if (nodes.size() <= few_.size()) {
    for (std::size_t i = 0; i < nodes.size(); ++i) few_[i] = nodes[i].get();
    return;
  }
  more_.reserve(nodes.size());
  for (const NodePtr& node : nodes) more_.push_back(node.get());
}

// Frames are relative to the container's origin; frames and offers need an entry for each node, in
// node order.
void placeAll(const std::vector<NodePtr>& nodes, const LayoutResult& layout, const std::vector<Proposal>& offers,
              base::Point origin, const base::Rect& visible) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i]->place(layout.frames[i].offsetBy(origin.x, origin.y), offers[i], visible);
  }
}

}  // namespace detail

}  // namespace ui

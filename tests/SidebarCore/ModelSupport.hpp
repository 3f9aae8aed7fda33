#pragma once

// Small builders for model tests: a tab with a title, a folder of items, a
// split of tabs, a Space of a profile.

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Base/Json.hpp"
#include "Base/Observed.hpp"
#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/Node.hpp"
#include "SidebarCore/Space.hpp"

namespace sidebar::testing {

Node tab(std::string id, std::optional<std::string> url = std::nullopt, std::string title = "");
Node folder(std::string id, NodeList children = {}, std::string title = "");
Node split(std::string id, NodeList children);
Space space(std::string id, NodeList pinned = {}, NodeList today = {},
            std::string profile = "Default");

// The ids of the nodes, in order.
std::vector<std::string> ids(std::span<const Node> nodes);
inline std::vector<std::string> ids(const NodeList& nodes) { return ids(std::span<const Node>(nodes)); }
// The tree as compact text, for readable comparisons:
// "a, F[b, S[c, d]]" for tab a, then folder F holding b and split S of c and d.
std::string shape(std::span<const Node> nodes);
inline std::string shape(const NodeList& nodes) { return shape(std::span<const Node>(nodes)); }

// The text of tests/SidebarCore/fixtures/<name>.
std::string fixture(const std::string& name);

// Compact JSON text of a value, with sorted keys (through the tree form, since
// streamed text keeps the order the members are written in).
template <class T>
std::string compactJson(const T& value) {
  using base::writeJson;
  return base::dumpJson(writeJson(value)).value();
}

// Reads what `read` reads inside an observation scope, then records whether
// any of it is later reported changed, as a view would be.
class Watch {
 public:
  explicit Watch(const std::function<void()>& read);
  bool notified() const { return *notified_; }

 private:
  std::shared_ptr<bool> notified_ = std::make_shared<bool>(false);
  base::Subscription subscription_;
};

}  // namespace sidebar::testing

/*
 * Builds the trees, layouts and text that model tests compare, and watches for change reports. The
 * node builders take their parts by value and move them in, so nested calls can write a whole tree
 * as one expression.
 */
#include "ModelSupport.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sidebar::testing {

Node tab(std::string id, std::optional<std::string> url, std::string title) {
  return Node{.id = std::move(id), .kind = Node::Kind::tab, .title = std::move(title), .url = std::move(url)};
}

Node folder(std::string id, NodeList children, std::string title) {
  return Node{.id = std::move(id), .kind = Node::Kind::folder, .title = std::move(title),
              .children = std::move(children)};
}

Node split(std::string id, NodeList children) {
  return Node{.id = std::move(id), .kind = Node::Kind::split, .children = std::move(children)};
}

Space space(std::string id, NodeList pinned, NodeList today, std::string profile) {
  // The id is copied twice, not moved, because it also serves as the title.
  return Space{.id = id, .title = id, .profile = std::move(profile), .pinned = std::move(pinned),
               .today = std::move(today)};
}

std::vector<std::string> ids(std::span<const Node> nodes) {
  std::vector<std::string> result;
  for (const auto& node : nodes) result.push_back(node.id);
  return result;
}

std::string shape(std::span<const Node> nodes) {
  std::string text;
  for (const auto& node : nodes) {
    if (!text.empty()) text += ", ";
    text += node.id;
    // Brackets mark any node that is not a tab, so an empty folder F reads "F[]" and differs from
    // a tab F.
    if (!node.isTab()) text += "[" + shape(node.children) + "]";
  }
  return text;
}

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/tests/SidebarCore/fixtures/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Watch::Watch(const std::function<void()>& read) {
  base::ObservationScope scope;
  read();
  // Subscribing comes after read(), once the scope has seen what was read. The callback shares the
  // flag itself and holds no pointer to this Watch.
  subscription_ = scope.subscribe([flag = notified_] { *flag = true; });
}

}  // namespace sidebar::testing

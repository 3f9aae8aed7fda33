/*
 * Hashes nodes and moves them to and from JSON, either as a tree in memory or straight to a
 * stream. Both output forms share one list of members, and nodes and node lists call each other's
 * overloads, so a whole subtree is handled by recursion that ends at empty child lists.
 */
#include "SidebarCore/Node.hpp"

#include "Base/Json.hpp"
#include "SidebarCore/Hashing.hpp"
#include "SidebarCore/SavedFields.hpp"

namespace sidebar {

std::string_view rawValue(Node::Kind kind) {
  switch (kind) {
    case Node::Kind::tab: return "tab";
    case Node::Kind::folder: return "folder";
    case Node::Kind::split: return "split";
  }
  // Reached only by a value outside the enum.
  return "tab";
}

std::optional<Node::Kind> kindFromRawValue(std::string_view text) {
  for (auto kind : {Node::Kind::tab, Node::Kind::folder, Node::Kind::split}) {
    if (rawValue(kind) == text) return kind;
  }
  return std::nullopt;
}

}  // namespace sidebar

// Takes in the fields that the defaulted == compares. Adding the children calls this hash again
// for each child, so the cost grows with the subtree.
std::size_t std::hash<sidebar::Node>::operator()(const sidebar::Node& node) const {
  std::size_t seed = 0;
  sidebar::hashing::add(seed, node.id);
  sidebar::hashing::add(seed, node.kind);
  sidebar::hashing::add(seed, node.title);
  sidebar::hashing::add(seed, node.url);
  sidebar::hashing::add(seed, node.children);
  return seed;
}

namespace sidebar {

base::Status readJson(const base::JsonValue& json, Node::Kind& kind) {
  using enum Node::Kind;
  // These strings must match rawValue, which does the writing, or saved kinds would not read back.
  return json.readEnum(kind, {{"tab", tab}, {"folder", folder}, {"split", split}});
}

nlohmann::json writeJson(Node::Kind kind) { return base::writeJson(rawValue(kind)); }
void writeJson(base::JsonStream& out, Node::Kind kind) { out.value(rawValue(kind)); }

base::Status readJson(const base::JsonValue& json, Node& node) {
  return readNodeFields(json.fields(), node).status();
}

namespace {

// The members, once for both the tree and the stream form.
template <class Writer>
void writeNodeFields(Writer& writer, const Node& node) {
  writer
      .write("id", node.id)
      .write("kind", node.kind)
      .write("title", node.title)
      .write("url", node.url)
      .write("children", node.children)
      ;
}

}  // namespace

base::Status readJson(const base::JsonValue& json, NodeList& nodes) {
  // Reading replaces what the list held rather than appending to it.
  nodes.clear();
  if (json.isArray()) nodes.reserve(json.size());
  // Each node is added before it is read, so after a failure the list can hold a partly filled
  // node.
  return json.forEachElement(
      [&nodes](const base::JsonValue& element) { return readJson(element, nodes.emplace_back()); });
}

nlohmann::json writeJson(const NodeList& nodes) {
  nlohmann::json array = nlohmann::json::array();
  for (const Node& node : nodes) array.push_back(writeJson(node));
  return array;
}

void writeJson(base::JsonStream& out, const NodeList& nodes) {
  out.beginArray();
  for (const Node& node : nodes) writeJson(out, node);
  out.endArray();
}

nlohmann::json writeJson(const Node& node) {
  base::JsonFieldWriter writer;
  writeNodeFields(writer, node);
  return std::move(writer).json();
}

void writeJson(base::JsonStream& out, const Node& node) {
  base::JsonStreamFields writer(out);
  writeNodeFields(writer, node);
  // Must follow the last member, as it finishes the object begun on the shared stream.
  writer.end();
}

}  // namespace sidebar

/*
 * Hashes a routing rule and carries it to and from JSON. Reading uses the field list shared with
 * the text scan, while both writers go through one template here, so a new member must join the
 * reading list, the writing list and the hash.
 */
#include "SidebarCore/RoutingRule.hpp"

#include "Base/Json.hpp"
#include "SidebarCore/Hashing.hpp"
#include "SidebarCore/SavedFields.hpp"

// Covers the same four members as the defaulted ==, so that equal rules get equal hashes.
std::size_t std::hash<sidebar::RoutingRule>::operator()(const sidebar::RoutingRule& rule) const {
  std::size_t seed = 0;
  sidebar::hashing::add(seed, rule.hosts);
  sidebar::hashing::add(seed, rule.toSpace);
  sidebar::hashing::add(seed, rule.spaceID);
  sidebar::hashing::add(seed, rule.exact);
  return seed;
}

namespace sidebar {

base::Status readJson(const base::JsonValue& json, RoutingRule& rule) {
  return readRoutingRuleFields(json.fields(), rule).status();
}

namespace {

// The members, once for both the tree and the stream form.
template <class Writer>
void writeRoutingRuleFields(Writer& writer, const RoutingRule& rule) {
  writer
      .write("hosts", rule.hosts)
      .write("toSpace", rule.toSpace)
      .write("spaceID", rule.spaceID)
      .write("exact", rule.exact)
      ;
}

}  // namespace

nlohmann::json writeJson(const RoutingRule& rule) {
  base::JsonFieldWriter writer;
  writeRoutingRuleFields(writer, rule);
  return std::move(writer).json();
}

void writeJson(base::JsonStream& out, const RoutingRule& rule) {
  base::JsonStreamFields writer(out);
  writeRoutingRuleFields(writer, rule);
  writer.end();
}

}  // namespace sidebar

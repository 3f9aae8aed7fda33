#pragma once

// A link-routing rule: links whose address matches one of `hosts` open in a
// given Space.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Base/JsonFwd.hpp"
#include "Base/Result.hpp"

namespace sidebar {

struct RoutingRule {
  // Host patterns as the user typed them (trimmed and lower-cased only when
  // matched).
  std::vector<std::string> hosts;
  // The rule sends links into a Space.
  bool toSpace = false;
  // The target Space's id; absent when the rule names no particular Space.
  std::optional<std::string> spaceID;
  // true: a pattern must equal the link's normalised address; absent or
  // false: the address need only contain it.
  std::optional<bool> exact;

  bool operator==(const RoutingRule&) const = default;
};

// JSON: "hosts", "toSpace", "spaceID" (optional), "exact" (optional).
base::Status readJson(const base::JsonValue& json, RoutingRule& rule);
nlohmann::json writeJson(const RoutingRule& rule);
void writeJson(base::JsonStream& out, const RoutingRule& rule);

}  // namespace sidebar

template <>
struct std::hash<sidebar::RoutingRule> {
  std::size_t operator()(const sidebar::RoutingRule& rule) const;
};

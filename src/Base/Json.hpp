#pragma once

// JSON for records and messages: read with simdjson (Base/JsonReader.hpp),
// write with nlohmann::json (Base/JsonWriter.hpp), or, for compact text, straight
// into a base::JsonStream (Base/JsonStream.hpp) when the type has the stream
// form of writeJson. Nothing here throws; every fault comes back as a
// base::Result.
//
// A record is read and written by two free functions beside it, found by
// argument-dependent lookup, so records nest in each other and in vectors,
// maps, sets and optionals without more code:
//
//   struct Node {
//     enum class Kind { tab, folder, split };
//     std::string id;
//     Kind kind = Kind::tab;
//     std::optional<std::string> url;   // optional: may be missing or null
//     std::vector<Node> children;       // required, also when empty
//   };
//
//   base::Status readJson(const base::JsonValue& json, Node::Kind& kind) {
//     using enum Node::Kind;
//     return json.readEnum(kind, {{"tab", tab}, {"folder", folder}, {"split", split}});
//   }
//   nlohmann::json writeJson(Node::Kind kind) { ... the same names ... }
//
//   base::Status readJson(const base::JsonValue& json, Node& node) {
//     return json.fields()
//         .read("id", node.id)
//         .read("kind", node.kind)
//         .read("url", node.url)
//         .read("children", node.children)
//         .status();
//   }
//   nlohmann::json writeJson(const Node& node) {
//     return base::JsonFieldWriter()
//         .write("id", node.id)
//         .write("kind", node.kind)
//         .write("url", node.url)
//         .write("children", node.children)
//         .json();
//   }
//
//   base::Result<std::vector<Node>> nodes = base::decodeJson<std::vector<Node>>(text);
//   base::Result<std::string> out = base::encodeJson(nodes.value(), base::JsonStyle::pretty);
//
// Strict reading (records, files): the field's type says what is allowed. A
// std::optional field may be missing or null (both read as absent, and absent
// is left out on writing); any other field must be present with the right
// type. Members not read are ignored. The first fault fails the whole record
// and everything around it, with the member path in the message:
//   "spaces[2].pinned[0].kind: expected a string, got null"
//   "spaces[0].today[3].children: required member is missing"
//   "rules[1].count: expected a whole number, got 3.5"
// Integers accept a whole number in any notation (3, 3.0, 3e0) inside the
// range of their type. Dates (base::Date) are numbers of seconds since
// 2001-01-01 UTC. Sets are arrays in any order.
//
// Lenient reading (messages from browsers, files of other programs): parse
// with parseJsonObject, which fails only on text that is not JSON, breaks the
// limits, or has no object at the top; then take members one by one, each
// absent when missing or not readable as the asked type:
//
//   base::Result<base::JsonDocument> message = base::parseJsonObject(frame);
//   if (!message) return std::nullopt;
//   const base::JsonValue& json = message->root();
//   std::optional<std::string> type = json.get<std::string>("type");
//   bool loading = json.get<bool>("loading").value_or(false);
//   using Keys = std::vector<std::string>;
//   Keys keys = json.get<Keys>("keys").value_or(Keys{});  // one bad element: no keys
//   if (std::optional<base::JsonValue> bounds = json.member("bounds")) readRect(*bounds);
//
// Limits: parsing refuses texts over JsonLimits::maxBytes (64 MiB) and nesting
// deeper than JsonLimits::maxDepth (512); pass other limits where they matter.
//
// Writing: dumpJson gives compact or pretty text with object keys sorted, and
// refuses NaN and infinity with the path of the bad number instead of writing
// null.
//
// JsonValue is a view: keep what you read, not the values, and keep the
// JsonDocument alive while you read it. Nothing here holds shared state, so
// any thread may parse, read and write; a document is read-only once parsed.

#include "Base/JsonReader.hpp"
#include "Base/JsonWriter.hpp"

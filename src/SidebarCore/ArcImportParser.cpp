#include "SidebarCore/ArcImportParser.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "SidebarCore/ArcImport.hpp"

namespace sidebar::ArcImport {

namespace {

using base::JsonValue;
using Type = JsonValue::Type;
using Keys = std::initializer_list<std::string_view>;

// Calls fn with the value reached from `value` through the object members
// `keys`, keeping every step alive meanwhile (a value must not outlive the
// one it was reached from). Returns whether the whole path exists.
template <class Fn>
bool visit(const JsonValue& value, const std::string_view* key, const std::string_view* end,
           Fn& fn) {
  if (key == end) {
    fn(value);
    return true;
  }
  const std::optional<JsonValue> next = value.member(*key);
  return next && visit(*next, key + 1, end, fn);
}

template <class Fn>
bool visit(const JsonValue& value, Keys keys, Fn&& fn) {
  return visit(value, keys.begin(), keys.end(), fn);
}

// The type of the value at the end of the path; nothing when it is missing.
std::optional<Type> typeAt(const JsonValue& value, Keys keys) {
  std::optional<Type> type;
  visit(value, keys, [&](const JsonValue& found) { type = found.type(); });
  return type;
}

// Each reader below checks the type first, so reading never fails and never
// builds an error message: in Arc's files mismatches (null titles, missing
// parents) are the rule, not the exception.
std::optional<std::string> stringAt(const JsonValue& value, Keys keys) {
  std::optional<std::string> text;
  visit(value, keys, [&](const JsonValue& found) {
    if (found.type() == Type::string) text = found.as<std::string>();
  });
  return text;
}

// The string's view in the document, for ids and keys that need no copy.
std::optional<std::string_view> viewAt(const JsonValue& value, Keys keys) {
  std::optional<std::string_view> text;
  visit(value, keys, [&](const JsonValue& found) {
    if (found.type() == Type::string) text = found.as<std::string_view>();
  });
  return text;
}

std::optional<double> numberAt(const JsonValue& value, Keys keys) {
  std::optional<double> number;
  visit(value, keys, [&](const JsonValue& found) {
    if (found.type() == Type::number) number = found.as<double>();
  });
  return number;
}

bool isTrueAt(const JsonValue& value, Keys keys) {
  bool isTrue = false;
  visit(value, keys, [&](const JsonValue& found) {
    if (found.type() == Type::boolean) isTrue = found.as<bool>().value_or(false);
  });
  return isTrue;
}

bool isObjectAt(const JsonValue& value, Keys keys) { return typeAt(value, keys) == Type::object; }

// The elements of an array, each a string or nothing; nothing at all when the
// value is not an array.
std::optional<std::vector<std::optional<std::string_view>>> elements(const JsonValue& value) {
  if (!value.isArray()) return std::nullopt;
  std::vector<std::optional<std::string_view>> out;
  out.reserve(value.size());
  (void)value.forEachElement([&](const JsonValue& element) {
    out.push_back(element.type() == Type::string ? element.as<std::string_view>()
                                                 : std::nullopt);
    return base::success();
  });
  return out;
}

// An array of strings, or nothing when the value is not one.
std::optional<std::vector<std::string_view>> strings(const JsonValue& value) {
  if (!value.isArray()) return std::nullopt;
  std::vector<std::string_view> out;
  out.reserve(value.size());
  bool all = true;
  (void)value.forEachElement([&](const JsonValue& element) {
    std::optional<std::string_view> text = element.as<std::string_view>();
    if (!text) {
      all = false;
      return base::Status(element.fail("not a string"));  // stops the walk
    }
    out.push_back(*text);
    return base::success();
  });
  if (!all) return std::nullopt;
  return out;
}

// Whether the value is an array whose every element is an object.
bool isArrayOfObjects(const JsonValue& value) {
  if (!value.isArray()) return false;
  bool all = true;
  (void)value.forEachElement([&](const JsonValue& element) {
    all = all && element.isObject();
    return base::success();
  });
  return all;
}

// The Arc profile an Arc profile descriptor names.
std::string profileName(const JsonValue* descriptor) {
  if (descriptor == nullptr || !descriptor->isObject()) return "Default";
  if (isTrueAt(*descriptor, {"default"})) return "Default";
  if (auto folder = stringAt(*descriptor, {"custom", "_0", "directoryBasename"})) return *folder;
  return "Profile";
}

double component(const JsonValue& shaded, std::string_view key) {
  return std::clamp(numberAt(shaded, {key}).value_or(0.0), 0.0, 1.0);
}

// The id that follows the first `marker` string in a Space's "containerIDs".
std::optional<std::string_view> holderAfter(const std::vector<std::optional<std::string_view>>& ids,
                                       std::string_view marker) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == marker) {
      if (i + 1 < ids.size()) return ids[i + 1];
      return std::nullopt;
    }
  }
  return std::nullopt;
}

RoutingRule rule(const JsonValue& object) {
  RoutingRule rule;
  visit(object, {"sourceComponents"}, [&](const JsonValue& components) {
    if (!isArrayOfObjects(components)) return;
    (void)components.forEachElement([&](const JsonValue& source) {
      visit(source, {"componentType", "urlMatch"}, [&](const JsonValue& match) {
        if (!match.isObject()) return;
        // Any one string among the match's values is the host; take the first.
        bool found = false;
        (void)match.forEachMember([&](std::string_view, const JsonValue& value) {
          if (!found && value.type() == Type::string) {
            rule.hosts.push_back(*value.as<std::string>());
            found = true;
          }
          return base::success();
        });
        // "_0" is keyed by the kind of match; any kind but "contains" is exact.
        visit(match, {"_0"}, [&](const JsonValue& kinds) {
          if (!kinds.isObject()) return;
          (void)kinds.forEachMember([&](std::string_view kind, const JsonValue&) {
            if (kind != "contains") rule.exact = true;
            return base::success();
          });
        });
      });
      return base::success();
    });
  });
  rule.toSpace = isObjectAt(object, {"destination", "space"});
  if (rule.toSpace) rule.spaceID = stringAt(object, {"destination", "space", "_0", "space", "_0"});
  return rule;
}

}  // namespace

Parser::Parser(const JsonValue& root) : state_(&root) {
  // The first container (an object) with a "spaces" list holds the state.
  const JsonValue* sidebar = keepMember(root, "sidebar");
  const JsonValue* containers = sidebar ? keepMember(*sidebar, "containers") : nullptr;
  if (containers != nullptr && containers->isArray()) {
    (void)containers->forEachElement([&](const JsonValue& element) {
      if (container_ == nullptr && element.isObject() &&
          typeAt(element, {"spaces"}) == Type::array) {
        container_ = keep(element);
      }
      return base::success();
    });
  }
  if (container_ != nullptr) {
    state_ = container_;
  } else if (const JsonValue* sync = keepMember(root, "sidebarSyncState");
             sync != nullptr && sync->isObject()) {
    state_ = sync;
  }

  for (const JsonValue* record : records(*state_, "items")) {
    Item& item = items_.emplace_back(Item{record, *viewAt(*record, {"id"})});
    childrenByParent_[viewAt(*record, {"parentID"}).value_or(std::string_view())].push_back(
        &item);
    itemsByID_.insert_or_assign(item.id, &item);
  }
}

const JsonValue* Parser::keep(const JsonValue& value) { return &kept_.emplace_back(value); }

const JsonValue* Parser::keepMember(const JsonValue& object, std::string_view key) {
  std::optional<JsonValue> value = object.member(key);
  return value ? keep(*value) : nullptr;
}

std::vector<const JsonValue*> Parser::records(const JsonValue& object, std::string_view key) {
  std::vector<const JsonValue*> out;
  const JsonValue* list = keepMember(object, key);
  if (list == nullptr || !list->isArray()) return out;
  // Identifiers and objects alternate; only the objects count.
  (void)list->forEachElement([&](const JsonValue& element) {
    if (!element.isObject()) return base::success();
    const JsonValue* record = keep(element);
    if (isObjectAt(*record, {"value"})) record = keepMember(*record, "value");
    if (typeAt(*record, {"id"}) == Type::string) out.push_back(record);
    return base::success();
  });
  return out;
}

ArcLayout Parser::layout() {
  ArcLayout layout;
  for (auto& [profile, nodes] : favorites()) {
    layout.favoritesByProfile[profile] = std::move(nodes);
  }
  // "spaces" wins whenever it is present, even when it is no list.
  const std::string_view key = state_->member("spaces") ? "spaces" : "spaceModels";
  std::unordered_set<std::string_view> spaceIDs;
  for (const JsonValue* record : records(*state_, key)) {
    // A second record with a Space's id would make two Spaces with one id.
    if (!spaceIDs.insert(*viewAt(*record, {"id"})).second) continue;
    layout.spaces.push_back(space(*record));
  }
  return layout;
}

std::vector<std::pair<std::string, NodeList>> Parser::favorites() {
  const JsonValue* list = nullptr;
  if (container_ != nullptr && container_->member("topAppsContainerIDs")) {
    list = keepMember(*container_, "topAppsContainerIDs");
  } else if (const JsonValue* holder = keepMember(*state_, "container")) {
    if (const JsonValue* value = keepMember(*holder, "value")) {
      list = keepMember(*value, "topAppsContainerIDs");
    }
  }
  if (list == nullptr || !list->isArray()) return {};

  // Pairs laid end to end: a profile descriptor, then the id of the item
  // holding that profile's favorites. A trailing lone element is ignored.
  std::vector<const JsonValue*> entries;
  (void)list->forEachElement([&](const JsonValue& element) {
    entries.push_back(keep(element));
    return base::success();
  });
  std::vector<std::pair<std::string, std::string_view>> pairs;  // profile, holder
  for (std::size_t i = 0; i + 1 < entries.size(); i += 2) {
    if (entries[i]->type() == Type::string || entries[i + 1]->type() != Type::string) continue;
    pairs.emplace_back(profileName(entries[i]), *entries[i + 1]->as<std::string_view>());
  }
  // A later pair for a profile replaces an earlier one; only the pairs that
  // stand are read, so a replaced pair takes no items away from them.
  std::unordered_map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < pairs.size(); ++i) last[pairs[i].first] = i;
  std::vector<std::pair<std::string, NodeList>> out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (last[pairs[i].first] != i) continue;
    out.emplace_back(pairs[i].first, listOf(pairs[i].second));
  }
  return out;
}

Space Parser::space(const JsonValue& record) {
  Space space;
  space.id = *stringAt(record, {"id"});
  space.title = stringAt(record, {"title"}).value_or("Space");
  visit(record, {"customInfo", "iconType"}, [&](const JsonValue& iconType) {
    if (!iconType.isObject()) return;
    // A present "icon" decides, even when it is no string.
    if (iconType.member("icon")) {
      space.icon = stringAt(iconType, {"icon"});
    } else {
      space.icon = stringAt(iconType, {"emoji_v2"});
    }
  });
  visit(record, {"customInfo", "windowTheme", "primaryColorPalette", "shaded"},
        [&](const JsonValue& shaded) {
          if (!shaded.isObject()) return;
          space.color = RGB{component(shaded, "red"), component(shaded, "green"),
                            component(shaded, "blue")};
        });
  space.dark = stringAt(record, {"customInfo", "windowTheme", "background", "single", "_0",
                                 "contentOverBackgroundAppearance"}) == "dark";
  const std::optional<JsonValue> profile = record.member("profile");
  space.profile = profileName(profile ? &*profile : nullptr);

  std::vector<std::optional<std::string_view>> containerIDs;
  visit(record, {"containerIDs"}, [&](const JsonValue& ids) {
    containerIDs = elements(ids).value_or(std::vector<std::optional<std::string_view>>{});
  });
  if (auto holder = holderAfter(containerIDs, "pinned")) space.pinned = listOf(*holder);
  if (auto holder = holderAfter(containerIDs, "unpinned")) space.today = listOf(*holder);
  return space;
}

NodeList Parser::listOf(std::string_view holderID) {
  // A holder opened once (or already placed as a node) is not opened again.
  if (!taken_.insert(holderID).second) return {};
  const auto holder = itemsByID_.find(holderID);
  if (holder == itemsByID_.end()) return children(holderID, nullptr, 1);
  const std::optional<JsonValue> order = holder->second->json->member("childrenIds");
  return children(holderID, order ? &*order : nullptr, 1);
}

std::vector<const Parser::Item*> Parser::ordered(std::string_view parentID, const JsonValue* order) const {
  const auto group = childrenByParent_.find(parentID);
  if (group == childrenByParent_.end()) return {};

  std::vector<const Item*> candidates = group->second;
  std::optional<std::vector<std::string_view>> listed =
      order ? strings(*order) : std::nullopt;
  if (listed && !listed->empty()) {
    // Listed children first, in the list's order (the first place of an id
    // that is listed twice); unlisted ones after them, in file order.
    std::unordered_map<std::string_view, std::size_t> rank;
    for (std::size_t i = 0; i < listed->size(); ++i) rank.try_emplace((*listed)[i], i);
    auto rankOf = [&](const Item* item) {
      const auto found = rank.find(item->id);
      return found == rank.end() ? listed->size() : found->second;
    };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Item* a, const Item* b) { return rankOf(a) < rankOf(b); });
  }
  return candidates;
}

NodeList Parser::children(std::string_view parentID, const JsonValue* order,
                                   int level) {
  NodeList nodes;
  for (const Item* candidate : ordered(parentID, order)) {
    if (taken_.contains(candidate->id)) continue;
    if (level > maxNesting && kindOf(*candidate) == Kind::container) {
      // A folder or split here would be nested deeper than folders may be:
      // the tabs inside it stay here, in the deepest folder allowed.
      keepTabsOf(*candidate, nodes);
      continue;
    }
    if (std::optional<Node> node = this->node(*candidate, level)) nodes.push_back(std::move(*node));
  }
  return nodes;
}

Parser::Kind Parser::kindOf(const Item& item) {
  const std::optional<JsonValue> data = item.json->member("data");
  if (!data || !data->isObject()) return Kind::none;
  if (isObjectAt(*data, {"tab"})) return Kind::tab;
  if (data->member("splitView") || data->member("itemContainer") || data->member("list")) return Kind::container;
  return Kind::none;
}

void Parser::keepTabsOf(const Item& container, NodeList& nodes) {
  // Walked with a stack of its own, not by recursion: below the limit a file
  // may nest as deep as it likes.
  taken_.insert(container.id);
  std::vector<std::pair<std::vector<const Item*>, std::size_t>> stack;
  auto open = [&](const Item& item) {
    const std::optional<JsonValue> order = item.json->member("childrenIds");
    stack.emplace_back(ordered(item.id, order ? &*order : nullptr), 0);
  };
  open(container);
  while (!stack.empty()) {
    auto& [items, next] = stack.back();
    if (next == items.size()) {
      stack.pop_back();
      continue;
    }
    const Item* item = items[next++];
    if (taken_.contains(item->id)) continue;
    switch (kindOf(*item)) {
      case Kind::tab:
        if (std::optional<Node> tab = node(*item, maxNesting + 1)) {
          nodes.push_back(std::move(*tab));
          ++movedUp_;
        }
        break;
      case Kind::container:
        taken_.insert(item->id);
        open(*item);  // may move `items`: not used again in this turn
        break;
      case Kind::none:
        break;
    }
  }
}

std::optional<Node> Parser::node(const Item& item, int level) {
  const JsonValue& json = *item.json;
  const std::optional<JsonValue> data = json.member("data");
  if (!data || !data->isObject()) return std::nullopt;

  Node node;
  node.id = item.id;
  const std::optional<std::string_view> title = viewAt(json, {"title"});
  if (isObjectAt(*data, {"tab"})) {
    node.kind = Node::Kind::tab;
    node.url = stringAt(*data, {"tab", "savedURL"});
    if (title) {
      node.title = *title;
    } else if (std::optional<std::string_view> saved = viewAt(*data, {"tab", "savedTitle"})) {
      node.title = *saved;
    } else {
      node.title = node.url.value_or("");
    }
    taken_.insert(item.id);
    return node;
  }
  if (data->member("splitView")) {
    node.kind = Node::Kind::split;
    node.title = title.value_or(std::string_view());
  } else if (data->member("itemContainer") || data->member("list")) {
    node.kind = Node::Kind::folder;
    node.title = title.value_or(std::string_view("Folder"));
  } else {
    return std::nullopt;
  }
  // Taken before its children are read, so it never turns up inside itself.
  taken_.insert(item.id);
  const std::optional<JsonValue> order = json.member("childrenIds");
  node.children = children(item.id, order ? &*order : nullptr, level + 1);
  return node;
}

std::vector<RoutingRule> Parser::rules(const JsonValue& root) {
  std::vector<RoutingRule> out;
  visit(root, {"rules"}, [&](const JsonValue& list) {
    if (!isArrayOfObjects(list)) return;
    (void)list.forEachElement([&](const JsonValue& object) {
      out.push_back(rule(object));
      return base::success();
    });
  });
  return out;
}

}  // namespace sidebar::ArcImport

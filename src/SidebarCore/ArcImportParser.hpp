#pragma once

// The reader behind ArcImport::parse, over one parsed sidebar document (and,
// through the static `rules`, one routing document). Internal to the Arc
// import; other code calls ArcImport.
//
// Arc keeps its sidebar as flat lists of items that name their parent; the
// parser groups the items by parent id once and then builds each tree from
// the groups, so the work is linear in the number of items apart from sorting
// each parent's children by its "childrenIds".

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Base/JsonReader.hpp"
#include "SidebarCore/ArcLayout.hpp"

namespace sidebar::ArcImport {

class Parser {
 public:
  // Finds the state object (the first container with a "spaces" array, else
  // "sidebarSyncState", else the root) and indexes its items. `root` and its
  // document must outlive the parser.
  explicit Parser(const base::JsonValue& root);
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // The favorites and the Spaces, with no rules and no profiles. Call once:
  // items taken by one call are not taken again.
  ArcLayout layout();
  // The tabs that layout() put in a shallower folder than Arc had them in,
  // because Arc nested their folders deeper than folders may be.
  std::size_t movedUp() const { return movedUp_; }

  // The rules of a routing document's top-level object, in file order.
  static std::vector<RoutingRule> rules(const base::JsonValue& root);

 private:
  // Ids are views of the document's strings, which outlive the parser, so
  // grouping and looking up items copies no text.
  struct Item {
    const base::JsonValue* json;
    std::string_view id;
  };

  // Keeps a value at a fixed address for as long as the parser lives: values
  // reached from it point back at it.
  const base::JsonValue* keep(const base::JsonValue& value);
  const base::JsonValue* keepMember(const base::JsonValue& object, std::string_view key);
  // Arc's flat list under `key`: the objects (unwrapped from "value") whose
  // "id" is a string, in file order.
  std::vector<const base::JsonValue*> records(const base::JsonValue& object,
                                              std::string_view key);

  std::vector<std::pair<std::string, NodeList>> favorites();
  Space space(const base::JsonValue& record);
  // The nodes of the item that holds a Space's or profile's list.
  NodeList listOf(std::string_view holderID);
  enum class Kind { none, tab, container };
  static Kind kindOf(const Item& item);

  // The items whose parent is `parentID`, ordered by `order` (the parent's
  // "childrenIds"), unlisted ones after the listed in file order.
  std::vector<const Item*> ordered(std::string_view parentID, const base::JsonValue* order) const;
  // The children of a parent, as nodes at `level`. A folder or split that
  // would be deeper than maxNesting gives way to the tabs inside it.
  NodeList children(std::string_view parentID, const base::JsonValue* order,
                             int level);
  // Appends the tabs inside the folder or split, at any depth and in order,
  // to `nodes`, and takes the folders and splits on the way.
  void keepTabsOf(const Item& container, NodeList& nodes);
  // The item as a node, or nothing when it is none (or already taken).
  std::optional<Node> node(const Item& item, int level);

  std::deque<base::JsonValue> kept_;
  const base::JsonValue* state_ = nullptr;
  const base::JsonValue* container_ = nullptr;
  std::deque<Item> items_;
  std::unordered_map<std::string_view, std::vector<const Item*>> childrenByParent_;
  std::unordered_map<std::string_view, const Item*> itemsByID_;
  // Ids of the items already made into nodes or opened as a list.
  std::unordered_set<std::string_view> taken_;
  std::size_t movedUp_ = 0;
};

}  // namespace sidebar::ArcImport

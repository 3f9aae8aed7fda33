// Live tabs, opening and link routing: what browsers report of their pages,
// the one way a tab closes, opening addresses as tabs, and the rules that
// send links to a Space.

#include <algorithm>
#include <variant>

#include "Base/Ids.hpp"
#include "Base/Text.hpp"
#include "Base/Url.hpp"
#include "SidebarCore/NodeTree.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace sidebar {

namespace {

constexpr std::string_view newTabTitle = "New Tab";
constexpr std::string_view reportedTabTitle = "Tab";

Node tabNode(std::string id, std::string title, std::optional<std::string> url) {
  return Node{.id = std::move(id), .kind = Node::Kind::tab, .title = std::move(title), .url = std::move(url)};
}

// Whether closing the tab takes something out of the list: a tab with the id
// among the list's own nodes or inside its splits (folders are not entered).
bool closingFinds(const NodeList& list, std::string_view id) {
  return std::ranges::any_of(list, [&](const Node& node) {
    if (node.isTab()) return node.id == id;
    return node.isSplit() && closingFinds(node.children, id);
  });
}

// The ids of the node and of everything inside it.
void collectSubtreeIds(const Node& node, std::vector<std::string>& ids) {
  ids.push_back(node.id);
  for (const auto& child : node.children) collectSubtreeIds(child, ids);
}

// Takes the tab out of the list as closing does: every tab of the list's own
// nodes with the id goes; splits are entered until the tab is found, and a
// split left empty goes (one left with a single tab stays a split); folders
// are not entered.
std::optional<Node> takeClosing(NodeList& list, std::string_view id) {
  std::optional<Node> removed;
  auto kept = list.begin();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->isTab() && it->id == id) {
      removed = std::move(*it);
      continue;
    }
    if (it->isSplit() && !removed) {
      removed = takeClosing(it->children, id);
      if (it->children.empty()) continue;
    }
    if (kept != it) *kept = std::move(*it);
    ++kept;
  }
  list.erase(kept, list.end());
  return removed;
}

bool within(const NodeList& list, const Node* node) {
  return !list.empty() && node >= list.data() && node < list.data() + list.size();
}

// Where closing takes the tab from, found through the index: a tab of the
// list's own nodes, or a tab of a split among them. Absent when the index
// cannot say (ids in two places, a split inside a split) or closing finds
// nothing there; the caller then walks the list.
std::optional<NodeIndex::Place> closingPlace(const NodeIndex& index, const NodeList& list,
                                             std::string_view id) {
  if (!index.unique()) return std::nullopt;
  const Node* tab = index.find(id);
  if (!tab || !tab->isTab()) return std::nullopt;
  NodeIndex::Place place;
  if (within(list, tab)) {
    place.at = static_cast<std::size_t>(tab - list.data());
  } else if (const Node* split = index.splitHolding(id); split && within(list, split)) {
    place.at = static_cast<std::size_t>(split - list.data());
    if (split->children.size() == 1) place.gone.push_back(split->id);  // left empty, it goes
  } else {
    return std::nullopt;
  }
  collectSubtreeIds(*tab, place.gone);
  return place;
}

// Takes the tab out of the place closingPlace found, as takeClosing would.
std::optional<Node> takeClosingAt(NodeList& list, const NodeIndex::Place& place, std::string_view id) {
  auto at = list.begin() + static_cast<std::ptrdiff_t>(place.at);
  if (at->isTab()) {
    Node removed = std::move(*at);
    list.erase(at);
    return removed;
  }
  auto& panes = at->children;
  auto pane = std::ranges::find_if(panes, [&](const Node& node) { return node.isTab() && node.id == id; });
  Node removed = std::move(*pane);
  panes.erase(pane);
  if (panes.empty()) list.erase(at);
  return removed;
}

// Runs `change` on the Today node with the id, as `update` walks the Space's
// today list. With every id in one place that node is the one the index
// finds (`held`, when the caller has it already), and no walk is needed.
template <class Change>
void updateInToday(SidebarData& data, int holder, const std::string& id, Change&& change,
                   const Node* held = nullptr) {
  if (data.index().unique()) {
    if (held) {
      data.editFoundNodeFields(*held, change);
    } else {
      data.editNodeFields(id, change);
    }
    return;
  }
  data.editLayout([&](ArcLayout& layout) {
    SidebarState::update(id, layout.spaces[static_cast<std::size_t>(holder)].today, change);
  });
}

void insertAtTop(SidebarData& data, int space, Node node) {
  data.editSpaceListAt(space, NodeIndex::List::today, [&](NodeList& today) {
    today.insert(today.begin(), std::move(node));
    return NodeIndex::Place{.at = 0};
  });
}


// A host pattern of a rule as it is matched: trimmed and lower-cased.
std::string pattern(std::string_view host) { return base::lowercased(base::trimmedWhitespace(host)); }

bool matches(const std::string& target, const std::string& host, bool exact) {
  if (!exact) return target.find(host) != std::string::npos;
  if (target == host) return true;
  auto normalised = SidebarState::matchable(host);
  return normalised && *normalised == target;
}

}  // namespace

// --- Browser events ---

void SidebarState::apply(const BridgeEvent& event) {
  std::visit(
      [this](const auto& each) {
        if constexpr (requires { this->apply(each); }) this->apply(each);
      },
      event.event);
}

// The event's keys were checked where they came in (PageKey), so they may go
// into the layout, the live set and the saved state as they are.

void SidebarState::apply(const BridgeEvent::Live& event) {
  if (!live().contains(event.key.text())) {
    data_->editLive([&](std::set<std::string>& ids) { ids.insert(event.key.text()); });
  }
}

void SidebarState::apply(const BridgeEvent::Closed& event) {
  if (live().contains(event.key.text())) closeTab(event.key.text(), ClosedBy::browser);
}

void SidebarState::applyClosed(std::span<const BridgeEvent::Closed> events) {
  // What closeTab does for each, in the same order, with each field written
  // once: where each tab stands is looked up before anything moves (closing
  // one tab never moves another to another Space).
  std::vector<std::string> keys;
  std::set<std::string> closing;
  for (const BridgeEvent::Closed& event : events) {
    const std::string& key = event.key.text();
    if (live().contains(key) && closing.insert(key).second) keys.push_back(key);
  }
  if (keys.empty()) return;
  setLastSplit(std::nullopt);
  if (selectedTab() && closing.contains(*selectedTab())) setSelectedTab(std::nullopt);

  struct Archived {
    std::optional<Closed> entry;
    std::optional<int> holder;  // the Space whose today list holds it
  };
  const base::Date now = data_->clock().now();
  std::vector<Archived> archived(keys.size());
  std::map<int, std::vector<std::size_t>> bySpace;  // positions in `keys`, in order
  for (std::size_t i = 0; i < keys.size(); ++i) {
    archived[i].holder = todayHolder(keys[i]);
    if (archived[i].holder) {
      bySpace[*archived[i].holder].push_back(i);
    } else if (std::optional<Node> node = find(keys[i])) {
      // A live pinned tab or favorite stays where it is; its page is archived.
      const int index = spaceIndexContaining(keys[i]).value_or(spaceIndex());
      archived[i].entry = Closed{.tab = std::move(*node), .spaceIndex = index, .closedAt = now};
    }
  }

  data_->editLive([&](std::set<std::string>& ids) {
    for (const std::string& key : keys) ids.erase(key);
  });
  if (std::ranges::any_of(keys, [&](const std::string& key) { return liveInfo().contains(key); })) {
    data_->editLiveInfo([&](std::map<std::string, LiveInfo>& map) {
      for (const std::string& key : keys) map.erase(key);
    });
  }
  for (const auto& entry : bySpace) {
    // Plain names: the fuzzers' compiler (clang 14) cannot capture a structured binding.
    const auto& space = entry.first;
    const auto& positions = entry.second;
    data_->editSpaceList(space, NodeIndex::List::today, [&](NodeList& list) {
      // Most often each closing tab stands once at the top of the list and
      // nowhere else: all go in one pass, each entry saying where its tab
      // stood when its turn came (its place less the tabs before it that
      // went before it).
      std::vector<std::size_t> at;  // the place of keys[positions[j]]
      {
        std::map<std::string_view, std::size_t> topTabs;
        std::set<std::string_view> nested;
        // An empty split is one that closing in turn would take away too.
        bool simple = std::ranges::none_of(list, [](const Node& node) { return node.isSplit() && node.children.empty(); });
        for (std::size_t n = 0; simple && n < list.size(); ++n) {
          if (list[n].isTab()) {
            if (!topTabs.emplace(list[n].id, n).second) topTabs[list[n].id] = list.size();  // twice: not simple
          }
          tree::forEachTab(list[n].children, [&](const Node& tab) { nested.insert(tab.id); });
        }
        for (std::size_t i : positions) {
          if (!simple) break;
          auto found = topTabs.find(keys[i]);
          if (found == topTabs.end() || found->second == list.size() || nested.contains(keys[i])) {
            at.clear();
            break;
          }
          at.push_back(found->second);
        }
      }
      if (at.size() == positions.size()) {
        std::vector<std::size_t> gone(list.size() + 1, 0);  // a Fenwick tree of the places taken
        const auto goneBefore = [&](std::size_t place) {
          std::size_t count = 0;
          for (std::size_t k = place; k > 0; k -= k & (~k + 1)) count += gone[k];
          return count;
        };
        std::vector<bool> taken(list.size(), false);
        for (std::size_t j = 0; j < positions.size(); ++j) {
          const std::size_t place = at[j];
          const TodayBefore before{.position = place - goneBefore(place)};
          archived[positions[j]].entry =
              Closed{.tab = std::move(list[place]), .spaceIndex = space, .todayBefore = before, .closedAt = now};
          taken[place] = true;
          for (std::size_t k = place + 1; k < gone.size(); k += k & (~k + 1)) ++gone[k];
        }
        std::size_t kept = 0;
        for (std::size_t n = 0; n < list.size(); ++n) {
          if (taken[n]) continue;
          if (kept != n) list[kept] = std::move(list[n]);
          ++kept;
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
        return;
      }
      for (std::size_t i : positions) {
        if (!closingFinds(list, keys[i])) continue;  // only inside a folder: it stays
        const TodayBefore before = TodayBefore::of(list, keys[i]);
        std::optional<Node> removed = takeClosing(list, keys[i]);
        archived[i].entry =
            Closed{.tab = std::move(*removed), .spaceIndex = space, .todayBefore = before, .closedAt = now};
      }
    });
  }
  if (std::ranges::none_of(archived, [](const Archived& each) { return each.entry.has_value(); })) return;
  data_->editArchive([&](std::vector<Closed>& archive) {
    for (Archived& each : archived) {
      if (each.entry) archive.push_back(std::move(*each.entry));
    }
  });
}

void SidebarState::apply(const BridgeEvent::Updated& event) {
  const std::string& key = event.key.text();
  if (!live().contains(key)) return;

  // A live page the sidebar does not hold yet joins the current Space.
  // One look-up answers where the page is for the whole report.
  NodeIndex::Found held = data_->index().locate(key);
  if (!held.node && space()) {
    std::string title = event.title ? *event.title : event.url ? *event.url : std::string(reportedTabTitle);
    insertAtTop(*data_, spaceIndex(), tabNode(key, std::move(title), event.url));
    held = data_->index().locate(key);
  }

  // What the browser reports; an empty title keeps the one reported before.
  // Read in place: a browser repeats its reports many times a second.
  static const std::optional<std::string> none;
  auto entry = liveInfo().find(key);
  const LiveInfo* previous = entry == liveInfo().end() ? nullptr : &entry->second;
  const std::optional<std::string>& url = event.url ? event.url : previous ? previous->url : none;
  const std::optional<std::string>& title =
      event.title && !event.title->empty() ? event.title : previous ? previous->title : none;
  if (!previous || previous->url != url || previous->title != title) {
    LiveInfo info{.url = url, .title = title};
    // The entry found above is the hint, so the write costs no second search.
    data_->editLiveInfo(
        [&](std::map<std::string, LiveInfo>& map) { map.insert_or_assign(entry, key, std::move(info)); });
  }

  // A Today tab follows its page; pinned tabs and favorites keep what they
  // store.
  // An update that changes nothing writes nothing: it would only schedule
  // a save, and a browser repeats its reports many times a second.
  const Node* node = held.node;
  const bool differs = !node || (event.url && node->url != event.url) || (title && node->title != *title);
  if (held.today && differs) {
    updateInToday(
        *data_, *held.today, key,
        [&](Node& changed) {
          if (event.url) changed.url = event.url;
          if (title) changed.title = *title;
        },
        node);
  }
}

void SidebarState::apply(const BridgeEvent::Focused& event) {
  // A page the sidebar does not hold leaves no selection and no saved stamp
  // behind.
  const std::string& key = event.key.text();
  const NodeIndex::Found held = data_->index().locate(key);
  if (!held.node) return;
  setOurWindowFocused(true);
  data_->lastActive()[key] = data_->clock().now();
  if (held.space) setSpaceIndex(*held.space);
  setSelectedTab(key);
}

void SidebarState::apply(const BridgeEvent::Adopted& event) {
  const std::string& key = event.key.text();
  std::optional<int> target;
  if (event.openerKey) {
    target = spaceIndexContaining(event.openerKey->text());
  } else {
    target = route(event.url);
  }
  int index = target.value_or(spaceIndex());
  if (!spaceAt(index) || lookUp(key)) return;

  std::string title = event.title ? *event.title : event.url ? *event.url : std::string(newTabTitle);
  insertAtTop(*data_, index, tabNode(key, std::move(title), event.url));
  data_->editLive([&](std::set<std::string>& ids) { ids.insert(key); });
  data_->editLiveInfo([&](std::map<std::string, LiveInfo>& map) {
    map[key] = LiveInfo{.url = event.url, .title = event.title};
  });
  setSpaceIndex(index);
  setSelectedTab(key);
}

// --- Closing ---

void SidebarState::close(const std::string& tabId) { closeTab(tabId, ClosedBy::sidebar); }

void SidebarState::closeTab(const std::string& tabIdArgument, ClosedBy by) {
  const std::string tabId = tabIdArgument;  // the caller's string may live in the model
  setLastSplit(std::nullopt);
  if (selectedTab() == tabId) setSelectedTab(std::nullopt);

  bool wasLive = live().contains(tabId);
  if (wasLive) {
    data_->editLive([&](std::set<std::string>& ids) { ids.erase(tabId); });
    if (liveInfo().contains(tabId)) {
      data_->editLiveInfo([&](std::map<std::string, LiveInfo>& map) { map.erase(tabId); });
    }
    if (by == ClosedBy::sidebar) {
      if (auto hook = onCloseLive) hook(tabId);
    }
  }

  base::Date now = data_->clock().now();
  if (auto holder = todayHolder(tabId)) {
    const auto& today = layout().spaces[static_cast<std::size_t>(*holder)].today;
    std::optional<TodayBefore> before;
    std::optional<Node> removed;
    if (auto place = closingPlace(data_->index(), today, tabId)) {
      // With every id in one place the index says where the tab is, and no
      // walk of the list is needed.
      data_->editSpaceListAt(*holder, NodeIndex::List::today, [&](NodeList& list) {
        removed = takeClosingAt(list, *place, tabId);
        return *place;
      });
      before = TodayBefore{.position = place->at};
    } else {
      if (!closingFinds(today, tabId)) return;  // only inside a folder: it stays
      // An earlier folder may hold the id too: the place is the first node
      // that holds it.
      before = TodayBefore::of(today, tabId);
      data_->editSpaceList(*holder, NodeIndex::List::today,
                           [&](NodeList& list) { removed = takeClosing(list, tabId); });
    }
    data_->editArchive([&](std::vector<Closed>& archive) {
      archive.push_back(Closed{.tab = std::move(*removed), .spaceIndex = *holder,
                               .todayBefore = before, .closedAt = now});
    });
    return;
  }

  // A live pinned tab or favorite stays where it is; its page is archived.
  if (wasLive) {
    if (auto node = find(tabId)) {
      int index = spaceIndexContaining(tabId).value_or(spaceIndex());
      data_->editArchive([&](std::vector<Closed>& archive) {
        archive.push_back(Closed{.tab = std::move(*node), .spaceIndex = index, .closedAt = now});
      });
    }
  }
}

void SidebarState::unload(const std::string& tabIdArgument) {
  const std::string tabId = tabIdArgument;
  if (!live().contains(tabId)) return;
  data_->editLive([&](std::set<std::string>& ids) { ids.erase(tabId); });
  if (liveInfo().contains(tabId)) {
    data_->editLiveInfo([&](std::map<std::string, LiveInfo>& map) { map.erase(tabId); });
  }
  if (auto hook = onCloseLive) hook(tabId);
}

// --- Tree searches ---

bool SidebarState::contains(std::span<const Node> list, std::string_view id) { return tree::contains(list, id); }

std::optional<int> SidebarState::todayHolder(std::string_view id) const { return data_->index().todayHolder(id); }

std::vector<std::string> SidebarState::liveInOrder() const {
  std::vector<std::string> ids;
  const auto& liveIds = live();
  auto collect = [&](const NodeList& list) {
    tree::forEachTab(list, [&](const Node& tab) {
      if (liveIds.contains(tab.id)) ids.push_back(tab.id);
    });
  };
  // The map's order is the byte order of the keys, which for UTF-8 is the
  // code-point order.
  for (const auto& [profile, favorites] : layout().favoritesByProfile) collect(favorites);
  for (const auto& space : layout().spaces) {
    collect(space.pinned);
    collect(space.today);
  }
  return ids;
}

// --- Opening ---

std::optional<std::string> SidebarState::newTab(const std::string& url, const std::string& idArgument) {
  const std::string id = idArgument;
  if (!space() || lookUp(id)) return std::nullopt;
  insertAtTop(*data_, spaceIndex(), tabNode(id, std::string(newTabTitle), url));
  if (std::optional<std::string> anchor = splitAnchor()) {
    setSplitAnchor(std::nullopt);
    makeSplit(*anchor, id, JoinAt::end);
  }
  activate(id);
  return id;
}

void SidebarState::run(const CommandResult& result, OpenIn where) {
  if (result.kind.isUrl()) {
    go(result.url, where, Routing::on);
  } else if (result.kind.isSearch()) {
    go(result.url, where, Routing::off);  // a web search is never routed
  } else if (const auto* tab = result.kind.asTab()) {
    const std::string id = tab->nodeID;
    if (!lookUp(id)) return;
    if (auto index = spaceIndexContaining(id)) setSpaceIndex(*index);
    if (std::optional<std::string> anchor = splitAnchor()) {
      setSplitAnchor(std::nullopt);
      makeSplit(*anchor, id, JoinAt::end);
    }
    activate(id);
  }
}

void SidebarState::go(const std::string& urlArgument, OpenIn where, Routing routing) {
  const std::string url = urlArgument;
  auto openNew = [&] { newTab(url, base::newId()); };

  // While a split is being made, the new tab stays in this Space.
  if (routing == Routing::on && !splitAnchor()) {
    std::optional<int> routed = route(url);
    if (routed && *routed != spaceIndex()) {
      setSpaceIndex(*routed);
      openNew();
      return;
    }
  }

  std::optional<std::string> selected = selectedTab();
  if (where == OpenIn::currentTab && selected && lookUp(*selected)) {
    if (live().contains(*selected)) {
      if (auto hook = onGo) hook(*selected, url);
      return;
    }
    if (auto holder = todayHolder(*selected)) {
      updateInToday(*data_, *holder, *selected, [&](Node& node) {
        node.url = url;
        node.title = url;
      });
      activate(*selected);
      return;
    }
    // A pinned tab or favorite that is not live keeps its address.
  }
  openNew();
}

// --- Link routing ---

std::optional<std::string> SidebarState::matchable(std::string_view text) {
  std::string full = text.find("://") != std::string_view::npos ? std::string(text) : "https://" + std::string(text);
  auto url = base::Url::parse(full);
  if (!url) return std::nullopt;
  auto host = url->host();
  if (!host) return std::nullopt;
  std::string result = base::lowercased(*host);
  if (result.starts_with("www.")) result.erase(0, 4);
  std::string path = base::lowercased(url->path());
  while (!path.empty() && path.back() == '/') path.pop_back();
  return result + path;
}

std::optional<int> SidebarState::route(const std::optional<std::string>& url) const {
  if (!url) return std::nullopt;
  std::optional<std::string> target = matchable(*url);
  if (!target) return std::nullopt;
  std::string profile = currentProfile();
  const auto& spaces = layout().spaces;
  for (const auto& rule : layout().rules) {
    bool exact = rule.exact.value_or(false);
    bool matched = std::ranges::any_of(rule.hosts, [&](const std::string& host) {
      std::string wanted = pattern(host);
      return !wanted.empty() && matches(*target, wanted, exact);
    });
    if (!matched) continue;
    // The first matching rule without a Space keeps the link where it is.
    if (!rule.spaceID) return std::nullopt;
    auto space = std::ranges::find(spaces, *rule.spaceID, &Space::id);
    if (space != spaces.end() && space->profile == profile) return static_cast<int>(space - spaces.begin());
  }
  return std::nullopt;
}

}  // namespace sidebar

#pragma once

// One row of the command bar: a tab of the sidebar to switch to, an address
// to open, or a web search. `SidebarState::run` carries a chosen row out.

#include <optional>
#include <string>
#include <variant>

namespace sidebar {

struct CommandResult {
  struct Kind {
    // A tab or favorite of the sidebar. `space` is the title of the Space
    // that holds it when that is not the current Space; absent for favorites
    // and for tabs of the current Space.
    struct Tab {
      std::string nodeID;
      std::optional<std::string> space;
      bool operator==(const Tab&) const = default;
    };
    // Open the typed text as an address.
    struct Url {
      bool operator==(const Url&) const = default;
    };
    // Search the web for the typed text.
    struct Search {
      bool operator==(const Search&) const = default;
    };

    std::variant<Tab, Url, Search> value;

    static Kind tab(std::string nodeID, std::optional<std::string> space = std::nullopt) {
      return {Tab{std::move(nodeID), std::move(space)}};
    }
    static Kind url() { return {Url{}}; }
    static Kind search() { return {Search{}}; }

    // The tab case, or null.
    const Tab* asTab() const { return std::get_if<Tab>(&value); }
    bool isUrl() const { return std::holds_alternative<Url>(value); }
    bool isSearch() const { return std::holds_alternative<Search>(value); }

    bool operator==(const Kind&) const = default;
  };

  Kind kind;
  // The text shown for the row.
  std::string title;
  // The address the row opens: for a tab its node's URL (empty when it has
  // none), for a search the engine's address with the query.
  std::string url;

  // The row's identity in lists: "tab:" and the node id, "url:" or
  // "search:" and the address.
  std::string id() const;

  bool operator==(const CommandResult&) const = default;
};

}  // namespace sidebar

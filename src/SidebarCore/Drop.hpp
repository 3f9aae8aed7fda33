#pragma once

// Where a moved item goes (SidebarState::Drop). Compares by case and payload.

#include <optional>
#include <string>
#include <variant>

namespace sidebar {

struct Drop {
  // Just before the item with the id.
  struct Before {
    std::string id;
    bool operator==(const Before&) const = default;
  };
  // Just after the item with the id.
  struct After {
    std::string id;
    bool operator==(const After&) const = default;
  };
  // Into the folder with the id.
  struct Into {
    std::string folder;
    bool operator==(const Into&) const = default;
  };
  // The top of the today list of the Space at the index.
  struct TodayTop {
    int space = 0;
    bool operator==(const TodayTop&) const = default;
  };
  // The end of the pinned list of the Space at the index.
  struct PinnedEnd {
    int space = 0;
    bool operator==(const PinnedEnd&) const = default;
  };
  // The current profile's favorites, before the favorite with the id, or at
  // the end when absent.
  struct Favorite {
    std::optional<std::string> before;
    bool operator==(const Favorite&) const = default;
  };

  std::variant<Before, After, Into, TodayTop, PinnedEnd, Favorite> target;

  static Drop before(std::string id) { return {Before{std::move(id)}}; }
  static Drop after(std::string id) { return {After{std::move(id)}}; }
  static Drop into(std::string folder) { return {Into{std::move(folder)}}; }
  static Drop todayTop(int space) { return {TodayTop{space}}; }
  static Drop pinnedEnd(int space) { return {PinnedEnd{space}}; }
  static Drop favorite(std::optional<std::string> before = std::nullopt) {
    return {Favorite{std::move(before)}};
  }

  bool operator==(const Drop&) const = default;
};

}  // namespace sidebar

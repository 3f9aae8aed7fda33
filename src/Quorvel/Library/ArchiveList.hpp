#pragma once

// The Library's "Archived Tabs" section: every entry of the shared archive,
// newest first under day headers, a search over titles and addresses, a
// preview of the selected entry, and restoring an entry into the sidebar
// (from the preview's button or by a double click), which closes the
// Library. The selection is an index into the whole archive: the archive
// only grows at its end, so a tab archived meanwhile leaves it in place.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "SidebarCore/Closed.hpp"
#include "SidebarCore/Node.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/Views.hpp"

namespace app {

struct ArchiveList {
  sidebar::SidebarState* state = nullptr;
  std::function<void()> close;

  static constexpr std::string_view placeholder = "Search Archive…";
  static constexpr std::string_view emptyArchiveText = "Tabs you close show up here.";
  static constexpr std::string_view noMatchText = "No archived tab matches.";
  static constexpr std::string_view placeholderText = "Select a tab to see it here. Double-click to restore it.";
  static constexpr std::string_view restoreTitle = "Restore Tab";

  // The archive indices that pass the query, newest first: an entry passes
  // when the lower-cased query is empty or found in its stored title or its
  // address, both lower-cased (a literal substring; spaces count).
  static std::vector<std::size_t> filtered(const std::vector<sidebar::Closed>& archive, std::string_view query);
  // The row's first line: the title, else the address, else "Tab".
  static std::string rowTitle(const sidebar::Node& tab);
  // The row's second line: host (every "www." removed) and path as written;
  // empty without an address, a host, or an address that does not parse.
  static std::string rowDetail(const sidebar::Node& tab);

  ui::View body(ui::Ctx& ctx) const;
};

}  // namespace app

#pragma once

// The command bar's rows for its text: the command search over the sidebar
// state (at most eight rows; browser-internal pages count as addresses
// unless the current Space belongs to the Safari profile). The search runs
// again only when the text differs from the last call's or when something it
// read of the state (the layout, the favorites, the current Space) has
// changed since; moving the highlight, by key or by pointer, redraws the bar
// without searching again. Reading the rows counts as reading those fields,
// so a view that shows them is rebuilt when they change.
//
// The chosen search engine is read at every search. Main thread only.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Base/Signal.hpp"
#include "SidebarCore/CommandResult.hpp"
#include "SidebarCore/CommandSearch.hpp"
#include "SidebarCore/SidebarState.hpp"

namespace app {

class CommandRows {
 public:
  // The most rows the bar shows.
  static constexpr std::size_t limit = 8;

  const std::vector<sidebar::CommandResult>& rows(const std::string& text, const sidebar::SidebarState& state,
                                                  const sidebar::CommandSearch::Preferences& preferences);

  // How often the search ran.
  int searches() const { return searches_; }

 private:
  std::optional<std::string> text_;
  std::vector<sidebar::CommandResult> rows_;
  bool stale_ = true;
  base::Subscription watch_;
  int searches_ = 0;
};

}  // namespace app

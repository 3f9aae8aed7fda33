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
// While the bar is open (from `open` to `close`) the searches share a
// summary of the layout's titles and addresses (CommandSearch::Summary, 16
// bytes a tab), so that a keystroke passes over most tabs without reading
// their text. It is made again before the first search after any change of
// the layout or the favorites, so it never hides a match; it is freed when
// the bar closes and never kept while the bar is shut.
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

  // The bar opens: the summary of `state`'s tabs is made for the searches
  // until `close`.
  void open(const sidebar::SidebarState& state);
  // The bar closes: the summary is freed.
  void close();

  // How often the search ran.
  int searches() const { return searches_; }
  // How often a summary was made; the memory the current one holds (0 when
  // there is none).
  int summaries() const { return summaries_; }
  std::size_t summaryBytes() const { return summary_ ? summary_->bytes() : 0; }

 private:
  void makeSummary(const sidebar::SidebarState& state);

  std::optional<std::string> text_;
  std::vector<sidebar::CommandResult> rows_;
  bool stale_ = true;
  base::Subscription watch_;
  int searches_ = 0;
  std::optional<sidebar::CommandSearch::Summary> summary_;
  // Set by any change of what the summary was made of.
  bool summaryStale_ = false;
  base::Subscription summaryWatch_;
  int summaries_ = 0;
};

}  // namespace app

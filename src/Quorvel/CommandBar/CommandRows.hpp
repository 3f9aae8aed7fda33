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
// their text. A summary is used only while nothing it was made of (the
// layout, the favorites) has changed, so it never hides a match. It is made
// when the bar opens, so that the first keystroke finds it (the pairs of
// bytes that let a text no tab holds end early come a few frames later on
// the window's loop, so that the opening costs no more than one search
// without a summary). After a change of the layout the next search, or the
// loop a few frames later, mends it with what changed (a title or address,
// a Space's list: only those Spaces' tabs are summed up again); after any
// other change it is made again a few frames later on the window's loop (a
// search meanwhile reads every tab rather than wait for it), or, without a
// loop, by the next search. It is freed when the bar closes and never kept
// while the bar is shut.
//
// The chosen search engine is read at every search. Main thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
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

  // The bar opens: a summary of `state`'s tabs, made at once, serves the
  // searches until `close`; after a change it is made again on `loop` when
  // one is given, else by the next search.
  void open(const sidebar::SidebarState& state, base::RunLoop* loop = nullptr);
  // The bar closes: the summary is freed.
  void close();

  // How often the search ran.
  int searches() const { return searches_; }
  // How often a summary was made; the memory the current one holds (0 when
  // there is none).
  int summaries() const { return summaries_; }
  // How often a summary was mended after a change rather than made again.
  int mends() const { return mends_; }
  std::size_t summaryBytes() const { return summary_ ? summary_->bytes() : 0; }

 private:
  // How long after the opening the summary's pairs are made, and after a
  // change of the layout the summary is made again: past the frame that
  // shows it, and once for a burst of changes.
  static constexpr double summaryDelay = 0.05;

  void scheduleSummary();
  void makeSummary(const sidebar::SidebarState& state, sidebar::CommandSearch::Summary::Pairs pairs);
  // Mends the stale summary with the changes of the layout since it was
  // made or last mended, where they allow; it stays stale where not.
  void mendSummary(const sidebar::SidebarState& state);
  // Marks the summary stale at the first change of what `scope` saw read.
  void watchSummary(base::ObservationScope& scope);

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
  int mends_ = 0;
  // The layout's count of writes when the summary was made or last mended.
  std::uint64_t summaryWrites_ = 0;
  // The state the summary sums up while the bar is open; null while shut.
  const sidebar::SidebarState* state_ = nullptr;
  base::RunLoop* loop_ = nullptr;
  base::Timer summaryTimer_;
};

}  // namespace app

#include "Quorvel/CommandBar/CommandRows.hpp"

#include "Base/Observed.hpp"
#include "Base/Text.hpp"

namespace app {

namespace CommandSearch = sidebar::CommandSearch;

const std::vector<sidebar::CommandResult>& CommandRows::rows(const std::string& text,
                                                             const sidebar::SidebarState& state,
                                                             const CommandSearch::Preferences& preferences) {
  // Read in every case, so that a view showing the rows hears of a change
  // even when they come from the last search.
  base::ObservationScope scope;
  const sidebar::ArcLayout& layout = state.layout();
  const sidebar::NodeList& favorites = state.favorites();
  const int spaceIndex = state.spaceIndex();
  const auto pages = state.currentProfile() == sidebar::SidebarState::safariProfile ? CommandSearch::BrowserPages::off
                                                                                    : CommandSearch::BrowserPages::on;
  if (!stale_ && text_ == text) return rows_;

  // Only a search that reads text uses the summary: empty text lists Today.
  // One found out of date (the layout changed since) is mended with what
  // changed, which costs about what the changed Spaces' tabs cost to sum
  // up; one that cannot be (a change of anything but titles, addresses and
  // Space lists, or too many changes) is not waited for: making it costs
  // more than one search without it, and it is made again on the loop.
  // Without a loop it is made first.
  const bool reads = state_ && !base::trimmedWhitespaceAndNewlines(text).empty();
  if (reads && summary_ && summaryStale_) mendSummary(state);
  if (reads && !loop_ && (!summary_ || summaryStale_)) makeSummary(state, CommandSearch::Summary::Pairs::now);
  rows_ = CommandSearch::results(text, layout, favorites, spaceIndex, limit, pages, preferences,
                                 summary_ && !summaryStale_ ? &*summary_ : nullptr);
  text_ = text;
  stale_ = false;
  ++searches_;
  watch_ = scope.subscribe([this] { stale_ = true; });
  return rows_;
}

void CommandRows::open(const sidebar::SidebarState& state, base::RunLoop* loop) {
  state_ = &state;
  loop_ = loop;
  // On a loop the blocks' pairs come a few frames later, so that the
  // opening costs no more than one search without a summary.
  makeSummary(state, loop_ ? CommandSearch::Summary::Pairs::later : CommandSearch::Summary::Pairs::now);
  scheduleSummary();
}

void CommandRows::close() {
  state_ = nullptr;
  loop_ = nullptr;
  summaryTimer_ = {};
  summaryWatch_ = {};
  summary_.reset();
  summaryStale_ = false;
}

void CommandRows::scheduleSummary() {
  if (!loop_ || summaryTimer_.active()) return;
  summaryTimer_ = loop_->schedule(summaryDelay, [this] {
    if (!state_) return;
    if (summary_ && summaryStale_) mendSummary(*state_);
    if (!summary_ || summaryStale_) {
      makeSummary(*state_, CommandSearch::Summary::Pairs::now);
    } else {
      summary_->addPairs();
    }
  });
}

void CommandRows::makeSummary(const sidebar::SidebarState& state, CommandSearch::Summary::Pairs pairs) {
  // Its own scope: only what the summary was made of makes it stale.
  base::ObservationScope scope;
  summary_.reset();  // before the new one is made: never two at once
  summary_.emplace(state.layout(), state.favorites(), pairs);
  summaryWrites_ = state.data().layoutWrites();
  summaryStale_ = false;
  ++summaries_;
  watchSummary(scope);
}

void CommandRows::mendSummary(const sidebar::SidebarState& state) {
  base::ObservationScope scope;
  const std::optional<std::vector<sidebar::SidebarData::LayoutChange>> changes =
      state.data().layoutChangesSince(summaryWrites_);
  if (!changes || !summary_->mend(state.layout(), state.favorites(), *changes)) return;
  summaryWrites_ = state.data().layoutWrites();
  summaryStale_ = false;
  ++mends_;
  watchSummary(scope);
}

void CommandRows::watchSummary(base::ObservationScope& scope) {
  summaryWatch_ = scope.subscribe([this] {
    summaryStale_ = true;
    scheduleSummary();
  });
}

}  // namespace app

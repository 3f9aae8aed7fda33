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

  // Made again only for a search that reads it: empty text lists Today.
  if (summary_ && summaryStale_ && !base::trimmedWhitespaceAndNewlines(text).empty()) makeSummary(state);
  rows_ = CommandSearch::results(text, layout, favorites, spaceIndex, limit, pages, preferences,
                                 summary_ && !summaryStale_ ? &*summary_ : nullptr);
  text_ = text;
  stale_ = false;
  ++searches_;
  watch_ = scope.subscribe([this] { stale_ = true; });
  return rows_;
}

void CommandRows::open(const sidebar::SidebarState& state) { makeSummary(state); }

void CommandRows::close() {
  summaryWatch_ = {};
  summary_.reset();
  summaryStale_ = false;
}

void CommandRows::makeSummary(const sidebar::SidebarState& state) {
  // Its own scope: only what the summary was made of makes it stale.
  base::ObservationScope scope;
  summary_.reset();  // before the new one is made: never two at once
  summary_.emplace(state.layout(), state.favorites());
  summaryStale_ = false;
  ++summaries_;
  summaryWatch_ = scope.subscribe([this] { summaryStale_ = true; });
}

}  // namespace app

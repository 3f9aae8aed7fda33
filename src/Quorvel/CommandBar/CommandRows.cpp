#include "Quorvel/CommandBar/CommandRows.hpp"

#include "Base/Observed.hpp"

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

  rows_ = CommandSearch::results(text, layout, favorites, spaceIndex, limit, pages, preferences);
  text_ = text;
  stale_ = false;
  ++searches_;
  watch_ = scope.subscribe([this] { stale_ = true; });
  return rows_;
}

}  // namespace app

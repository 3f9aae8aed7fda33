#pragma once

// The command search's matching and ranking: every favorite and tab scored
// against the query (Matcher), the best kept in rank order (Ranking), over
// a walk that passes over what can no longer count. Internal to the command
// search.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/CommandSearch.hpp"
#include "SidebarCore/Node.hpp"

namespace sidebar::CommandSearch::detail {

struct Candidate {
  const Node* node;
  // The index of the Space it came from; -1 for a favorite.
  int space;
  bool current;
  int score;

  // Lower ranks first: by score, then the current Space before the others.
  std::size_t rank() const { return static_cast<std::size_t>(score * 2 + (current ? 0 : 1)); }
  // Two matches with one key are one row: the node's address, or its id when
  // it has none.
  std::string_view key() const { return node->url ? std::string_view(*node->url) : std::string_view(node->id); }
};

// The best matches of `q` (trimmed, lower-cased, not empty) among the
// favorites and the tabs of every Space, in rank order, the first of each
// key, at most `limit` of them. `summary`, when it was made of these very
// lists, lets the walk pass over what cannot count.
std::vector<Candidate> bestMatches(std::string q, const ArcLayout& layout, std::span<const Node> favorites,
                                   int spaceIndex, std::size_t limit, const Summary* summary);

}  // namespace sidebar::CommandSearch::detail

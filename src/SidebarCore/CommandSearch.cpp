/*
 * Turns typed text into the rows of the command bar. results() lists the Space's today tabs when
 * the trimmed text is empty; otherwise it has detail::bestMatches() choose tabs and places them
 * around a web search row, after an address row when url() accepts the text. No state is kept
 * between calls, and preferences are read through a function that may be empty.
 */
#include "SidebarCore/CommandSearch.hpp"

#include <algorithm>
#include <utility>

#include "Base/Check.hpp"
#include "Base/Defaults.hpp"
#include "Base/Text.hpp"
#include "Base/Url.hpp"
#include "SidebarCore/CommandSearchFolding.hpp"
#include "SidebarCore/CommandSearchRanking.hpp"
#include "SidebarCore/NodeTree.hpp"

namespace sidebar::CommandSearch {
namespace {

CommandResult tabRow(const Node& node, std::optional<std::string> space) {
  return {CommandResult::Kind::tab(node.id, std::move(space)), node.title, node.url.value_or("")};
}

std::vector<CommandResult> todayRows(const ArcLayout& layout, int spaceIndex, std::size_t limit) {
  std::vector<CommandResult> rows;
  if (spaceIndex < 0 || static_cast<std::size_t>(spaceIndex) >= layout.spaces.size()) return rows;
  tree::forEachTab(layout.spaces[static_cast<std::size_t>(spaceIndex)].today, [&](const Node& tab) {
    // The walk is not cut short at the limit; tabs beyond it are still visited but add no row.
    if (rows.size() < limit) rows.push_back(tabRow(tab, std::nullopt));
  });
  return rows;
}

std::string searchURL(std::string_view text, const Engine& engine) {
  const auto address = base::Url::parse(engine.url);
  QV_CHECK(address.has_value());  // the table's addresses are fixed and valid
  return address->withQueryItems({{"q", base::trimmedWhitespaceAndNewlines(text)}}).string();
}

// s without any "https://".
std::string withoutHttps(std::string s) {
  constexpr std::string_view https = "https://";
  for (std::size_t at = s.find(https); at != std::string::npos; at = s.find(https, at)) s.erase(at, https.size());
  return s;
}

// The first non-empty piece of s cut at `separator`; s itself when it has
// none.
std::string_view firstPiece(std::string_view s, char separator) {
  for (std::size_t begin = 0; begin < s.size();) {
    // After the last separator find() returns npos, which min() turns into the end of the text;
    // `begin` then passes the end and the loop stops.
    const std::size_t end = std::min(s.find(separator, begin), s.size());
    if (end > begin) return s.substr(begin, end - begin);
    begin = end + 1;
  }
  return s;
}

// The pieces are views into `s` and last only as long as its text does.
std::vector<std::string_view> nonEmptyPieces(std::string_view s, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t begin = 0; begin < s.size();) {
    const std::size_t end = std::min(s.find(separator, begin), s.size());
    if (end > begin) pieces.push_back(s.substr(begin, end - begin));
    begin = end + 1;
  }
  return pieces;
}

// A host name as people type one: two labels or more, the last two letters
// or more ("example.com", "bücher.de"), or "localhost".
bool isBareHost(std::string_view s) {
  const std::string_view host = firstPiece(firstPiece(s, '/'), ':');
  if (host == "localhost") return true;
  const auto labels = nonEmptyPieces(host, '.');
  return labels.size() >= 2 && base::characterCount(labels.back()) >= 2 && base::isAllLetters(labels.back());
}

bool isBrowserPageScheme(std::string_view scheme) {
  return std::find(browserPageSchemes.begin(), browserPageSchemes.end(), scheme) != browserPageSchemes.end();
}

}  // namespace

Preferences preferencesOf(const base::Defaults& defaults) {
  // The returned function holds a reference, so `defaults` must outlive it.
  return [&defaults](std::string_view key) { return defaults.stringValue(key); };
}

std::vector<Node> flat(std::span<const Node> nodes) {
  std::vector<Node> tabs;
  tree::forEachTab(nodes, [&](const Node& tab) { tabs.push_back(tab); });
  return tabs;
}

Engine engine(const Preferences& preferences) {
  // An empty function counts as no choice, and a stored name that matches no entry of the table
  // also ends at the first engine.
  const std::optional<std::string> chosen = preferences ? preferences(engineKey) : std::nullopt;
  if (chosen) {
    for (const Engine& candidate : engines) {
      if (candidate.name == *chosen) return candidate;
    }
  }
  return engines.front();
}

std::string searchURL(std::string_view text, const Preferences& preferences) {
  return searchURL(text, engine(preferences));
}

std::optional<std::string> url(std::string_view text, BrowserPages browserPages) {
  const std::string s = base::trimmedWhitespaceAndNewlines(text);
  // A space left inside after trimming marks the text as words to search for, not an address.
  if (s.empty() || s.find(' ') != std::string::npos) return std::nullopt;

  const std::size_t colon = s.find(':');
  if (browserPages == BrowserPages::on && colon != std::string::npos) {
    const std::string scheme = base::lowercased(std::string_view(s).substr(0, colon));
    const std::string_view rest = std::string_view(s).substr(colon);
    // The Chromium-based browsers' own page schemes name the same pages.
    if ((scheme == "edge" || scheme == "brave") && rest.starts_with("://")) return "chrome" + std::string(rest);
    // `rest` counts the colon itself, so a scheme with nothing after it, such as "chrome:", is not
    // taken as a page.
    if (isBrowserPageScheme(scheme) && base::characterCount(rest) > 1 && base::Url::parse(s)) return s;
  }

  if (const auto parsed = base::Url::parse(s)) {
    const std::string scheme = base::lowercased(parsed->scheme());
    if ((scheme == "http" || scheme == "https") && parsed->host()) return s;
  }

  if (isBareHost(s)) return "https://" + s;
  return std::nullopt;
}

bool lowercasedContains(std::string_view text, std::string_view loweredQuery) {
  if (loweredQuery.empty()) return true;
  if (base::isAscii(loweredQuery)) {
    // Lower-casing maps ASCII to ASCII and, but for İ and the Kelvin sign,
    // everything else to text outside ASCII: an ASCII query meets the lower
    // case of a text where it meets the text with its ASCII letters lowered.
    bool found = false;
    const detail::Bytes seen =
        detail::scanFolded(text, detail::Needle(loweredQuery), [&](std::size_t) { return found = true; });
    if (found) return true;
    // The miss stands unless the text holds a character that lowers into ASCII. The Kelvin sign
    // lowers to "k", for example, so a query of "k" must still find it, and only the full
    // lower-casing below can tell.
    if (!seen.nonAscii || !seen.special || !detail::lowersIntoAscii(text)) return false;
  }
  return base::lowercased(text).find(loweredQuery) != std::string::npos;
}

std::vector<CommandResult> results(std::string_view text, const ArcLayout& layout, std::span<const Node> favorites,
                                   int spaceIndex, std::size_t limit, BrowserPages browserPages,
                                   const Preferences& preferences, const Summary* summary) {
  std::string q = base::lowercased(base::trimmedWhitespaceAndNewlines(text));
  if (q.empty()) return todayRows(layout, spaceIndex, limit);
  if (limit == 0) return {};
  const std::vector<detail::Candidate> kept =
      detail::bestMatches(std::move(q), layout, favorites, spaceIndex, limit, summary);

  const auto row = [&](const detail::Candidate& match) {
    std::optional<std::string> label;
    // The test for a negative index comes first because it guards the lookup in `layout.spaces`. A
    // match in the current Space gets no label.
    if (match.space >= 0 && !match.current) label = layout.spaces[static_cast<std::size_t>(match.space)].title;
    return tabRow(*match.node, std::move(label));
  };

  std::vector<CommandResult> rows;
  if (const auto address = url(text, browserPages)) {
    rows.push_back({CommandResult::Kind::url(), withoutHttps(*address), *address});
  }
  const Engine chosen = engine(preferences);
  CommandResult search{CommandResult::Kind::search(),
                       "Search " + std::string(chosen.name) + " for \u201C" + base::trimmedWhitespace(text) + "\u201D",
                       searchURL(text, chosen)};
  std::size_t next = 0;
  // Only the front candidate can go above the search row, and only with a score of 0. With an
  // address and two matches, the first scoring 0, the order is address, first match, search,
  // second match.
  if (!kept.empty() && kept.front().score == 0) rows.push_back(row(kept[next++]));
  rows.push_back(std::move(search));
  for (; next < kept.size(); ++next) rows.push_back(row(kept[next]));

  // The limit is applied to the finished list, so the search row can be cut too: in that same case
  // a limit of 2 leaves the address and the first match.
  if (rows.size() > limit) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(limit), rows.end());
  return rows;
}

}  // namespace sidebar::CommandSearch

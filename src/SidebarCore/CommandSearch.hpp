#pragma once

// The command bar's search: the rows for the text typed into it. Tabs and
// favorites that match, a row that opens the text as an address when it looks
// like one, and a row that searches the web with the engine the user chose.
//
//   auto rows = CommandSearch::results(text, state.layout(), state.favorites(), state.spaceIndex(), 8,
//                                      CommandSearch::BrowserPages::on, CommandSearch::preferencesOf(defaults));
//
// Pure functions over their arguments: the rows are computed anew from the
// whole layout for every keystroke. A caller that searches the same layout
// for keystroke after keystroke (the open command bar) may keep a `Summary`
// of it and hand it in: the rows are the same, but most titles are passed
// over without being read once only their beginnings could still count.
// The only outside state is the chosen engine, read through `Preferences` at
// every use, so a new choice takes effect at the next keystroke.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SidebarCore/ArcLayout.hpp"
#include "SidebarCore/SidebarData.hpp"
#include "SidebarCore/CommandResult.hpp"
#include "SidebarCore/Node.hpp"
#include "SidebarCore/PreferenceKeys.hpp"

namespace base {
class Defaults;
}  // namespace base

namespace sidebar::CommandSearch {

// A web search engine: its name as shown and stored, and its search address
// (an https address on the engine's own host, without a query).
struct Engine {
  std::string_view name;
  std::string_view url;
  bool operator==(const Engine&) const = default;
};

// The engines the user can choose from, in the order the pickers list them.
inline constexpr std::array<Engine, 6> engines = {{
    {"Google", "https://www.google.com/search"},
    {"Bing", "https://www.bing.com/search"},
    {"DuckDuckGo", "https://duckduckgo.com/"},
    {"Ecosia", "https://www.ecosia.org/search"},
    {"Brave", "https://search.brave.com/search"},
    {"Perplexity", "https://www.perplexity.ai/search"},
}};

// The user default that holds the chosen engine's name.
inline constexpr std::string_view engineKey = preference::searchEngine;

// Schemes of browser-internal pages that count as addresses in Spaces shown
// by Chrome.
inline constexpr std::array<std::string_view, 5> browserPageSchemes = {"chrome", "chrome-extension", "about",
                                                                       "view-source", "file"};

// Whether browser-internal pages ("chrome://settings", "about:blank") count
// as addresses: on unless the current Space belongs to the Safari profile.
enum class BrowserPages { off, on };

// Reads the string stored under a user-defaults key; absent when the key is
// unset or holds no string. An empty function reads every key as absent.
using Preferences = std::function<std::optional<std::string>(std::string_view key)>;

// Reads from `defaults`, which must outlive the returned function.
Preferences preferencesOf(const base::Defaults& defaults);

// The tab nodes inside `nodes`, whole, in pre-order: a tab is taken itself
// (its own children are not looked at); a folder or split contributes the
// tabs of its children.
std::vector<Node> flat(std::span<const Node> nodes);

// The chosen engine: the one whose name equals, exactly, the stored
// "searchEngine"; the first ("Google") when none is stored or it names none.
Engine engine(const Preferences& preferences);

// The chosen engine's address with the single query item "q": `text` trimmed
// of white space and newlines, percent-encoded except A-Z a-z 0-9 - . _ ~.
std::string searchURL(std::string_view text, const Preferences& preferences);

// The address to open when `text` is one, else nothing: an http or https URL
// as typed; a bare host with at least two labels whose last is two or more
// letters (or "localhost"), with "https://" put in front; with browser pages
// on, a page of `browserPageSchemes` as typed, and an "edge://" or "brave://"
// page as the same "chrome://" page. Text containing a space is never one.
std::optional<std::string> url(std::string_view text, BrowserPages browserPages);

// Whether `text`, lower-cased with Unicode's full mapping, holds `loweredQuery`
// (already lower-cased) as a literal substring, with no other folding. An
// empty query is in every text. Found in place, without a lowered copy,
// unless the query is outside ASCII or the text holds one of the two
// characters whose lower case holds ASCII (İ and the Kelvin sign).
bool lowercasedContains(std::string_view text, std::string_view loweredQuery);

// How well `node` matches `text` (trimmed and lower-cased here), lower is
// better: 0 its title begins with the text, 1 a word of its title does (words
// are runs of letters and numbers), 2 its URL's host does, also after "www.",
// 3 its title or host contains the text; nothing when none of these holds.
// Empty text scores 0.
std::optional<int> score(const Node& node, std::string_view text);

namespace detail {
struct SummaryReader;
namespace pairs {
class Marks;
}  // namespace pairs
}  // namespace detail

// What the search needs to know of every candidate (each favorite, then
// each Space's pinned and Today tabs, in the order `results` takes them)
// to pass over one without reading its text: the ASCII letters and digits
// that may begin a word of its title, its title's first byte, the first
// letter of its URL's host (also after "www."), and whether its text holds
// characters that make these bytes unreliable; and, for each block of 256
// candidates, which pairs of adjacent bytes their titles and hosts hold, so
// that a text none of them can hold (a typo) passes over the whole block.
// 18 bytes a candidate.
//
// It points into the layout and the favorites it was made from, and holds
// for them only while they are unchanged: after a change a caller mends it
// with what the change was (`mend`), or makes a new one (a stale one could
// hide a match, or point at a node that is gone).
class Summary {
 public:
  // Whether the blocks' pairs are made with the rest, or left for addPairs:
  // they cost about as much again as the rest, and a walk without them only
  // reads more.
  enum class Pairs { now, later };

  Summary() = default;
  Summary(const ArcLayout& layout, std::span<const Node> favorites, Pairs pairs = Pairs::now);

  // Makes the blocks' pairs of a summary made with Pairs::later (nothing
  // when it has them); the lists it was made of must be unchanged.
  void addPairs();
  bool hasPairs() const { return hasPairs_; }

  // Brings the summary up to date with `layout` and `favorites` (the lists
  // it was made of, as they are now) after `changes`, all the changes of the
  // layout since it was made or last mended, oldest first: the candidates
  // and blocks of a Space whose list changed are summed up again, a
  // retitled node's bits made again (its block keeps the pairs it had, with
  // the new text's added: never fewer than its text holds). Costs about
  // what the changed Spaces' candidates cost to sum up, and one pass over
  // the candidates' nodes for retitled ones. False, with the summary left
  // as it was, when the changes are not of that kind or the lists are
  // others: the caller makes a new one.
  bool mend(const ArcLayout& layout, std::span<const Node> favorites,
            std::span<const SidebarData::LayoutChange> changes);

  // The candidates summed up.
  std::size_t size() const { return nodes_.size(); }
  // The memory it holds, in bytes.
  std::size_t bytes() const;

  // What the summary says of the candidate at `index`, for the tests:
  // whether a title or host that meets a query beginning with `first` (an
  // ASCII letter or digit) could begin with it (`title`: the title itself;
  // `word`: the title or one of its words; `host`: the URL's host, also
  // after "www."). False only where the text certainly does not.
  struct Can {
    bool title;
    bool word;
    bool host;
    bool operator==(const Can&) const = default;
  };
  Can can(std::size_t index, char first) const;

 private:
  friend struct detail::SummaryReader;

  // The pairs of one segment's candidates (`nodes`, with their `bits`), in
  // blocks from its first on.
  static void addBlocks(detail::pairs::Marks& marks, std::span<const Node* const> nodes,
                        std::span<const std::uint64_t> bits, std::vector<std::array<std::uint64_t, 64>>& out);

  // Candidates a block of pairs speaks for.
  static constexpr std::size_t blockSize = 256;

  // Per candidate, in the walk's order: its bits (CommandSearchSummary.hpp)
  // and its node, apart, so that passing over candidates reads the bits
  // alone.
  std::vector<std::uint64_t> bits_;
  std::vector<const Node*> nodes_;
  // Per block of `blockSize` candidates in that order, the blocks of the
  // favorites first, then each Space's (a Space's first candidate begins a
  // block): the pairs of adjacent bytes their titles and hosts hold, so that
  // a walk passes over a block where the query cannot be.
  std::vector<std::array<std::uint64_t, 64>> pairs_;
  // Where the favorites' blocks begin, then each Space's, then their end;
  // empty without pairs.
  std::vector<std::size_t> blockStarts_;
  bool hasPairs_ = false;
  // Where the favorites end, then where each Space's candidates end.
  std::vector<std::size_t> ends_;
  // What it was made from, to refuse a summary of another layout.
  const ArcLayout* layout_ = nullptr;
  const Node* favorites_ = nullptr;
  std::size_t favoriteCount_ = 0;
};

// The rows for `text`, at most `limit`.
//
// Empty text (after trimming) gives the current Space's Today tabs in order,
// nothing else; none when `spaceIndex` is outside the Spaces.
//
// Otherwise every favorite (not opened up) and every tab of every Space
// (pinned, then Today, folders and splits opened up) is scored (`score`).
// The matches are ordered by score, the current Space's first among equals,
// and those with an address (or, without one, an id) already listed are
// dropped. The rows are: the address row when the text is an address; then a
// score-0 tab, if the best match is one; the web-search row; the other tabs.
//
// `layout` supplies the Spaces only; `favorites` are the current profile's.
// `summary`, when given, must have been made of `layout` and `favorites` as
// they are now (one made of other lists is not used).
std::vector<CommandResult> results(std::string_view text, const ArcLayout& layout, std::span<const Node> favorites,
                                   int spaceIndex, std::size_t limit, BrowserPages browserPages,
                                   const Preferences& preferences, const Summary* summary = nullptr);

}  // namespace sidebar::CommandSearch

#include "SidebarCore/CommandSearch.hpp"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <utility>

#include "Base/Check.hpp"
#include "Base/Defaults.hpp"
#include "Base/Text.hpp"
#include "Base/Url.hpp"
#include "SidebarCore/NodeTree.hpp"

namespace sidebar::CommandSearch {
namespace {

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// s with its ASCII letters in lower case, into `out` (reused between calls);
// other bytes stay. Returns whether s is all ASCII, for which this is exactly
// Unicode's lower-casing.
bool lowerAsciiInto(std::string_view s, std::string& out) {
  out.resize(s.size());
  // Through plain pointers, so that the compiler turns the loop into vector
  // instructions.
  const auto* in = reinterpret_cast<const unsigned char*>(s.data());
  auto* lowered = reinterpret_cast<unsigned char*>(out.data());
  unsigned char all = 0;
  for (std::size_t i = 0, n = s.size(); i < n; ++i) {
    const unsigned char c = in[i];
    all |= c;
    lowered[i] = static_cast<unsigned char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 'a' - 'A' : 0));
  }
  return all < 0x80;
}

// The only characters outside ASCII whose lower case holds ASCII letters:
// "İ" (U+0130, to "i" and a combining dot) and the Kelvin sign (U+212A, to
// "k").
bool lowersIntoAscii(std::string_view s) {
  return s.find("\xC4\xB0") != std::string_view::npos || s.find("\xE2\x84\xAA") != std::string_view::npos;
}

// Whether every code point of s is ASCII, or one of the two characters whose
// composed form is ASCII: the Greek question mark (U+037E, to ";") and the
// Greek varia (U+1FEF, to "`"). Anything else keeps a character outside ASCII
// in the composed form, which no URL's host can contain.
bool composesToAscii(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
    } else if (s.substr(i).starts_with("\xCD\xBE")) {
      i += 2;
    } else if (s.substr(i).starts_with("\xE1\xBF\xAF")) {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// The host of `url` found by its delimiters alone, as Url::parse reads it:
// after "scheme://" and any "user@", up to a port, path, query or fragment;
// an IP literal without its brackets. For a URL that parses this is its host;
// for one that does not it means nothing, so a match in it must be confirmed
// by parsing.
std::string_view hostByDelimiters(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || url.substr(colon + 1, 2) != "//") return {};
  std::string_view authority = url.substr(colon + 3);
  const auto end =
      std::find_if(authority.begin(), authority.end(), [](char c) { return c == '/' || c == '?' || c == '#'; });
  authority = authority.substr(0, static_cast<std::size_t>(end - authority.begin()));
  if (const std::size_t at = authority.find('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    return close == std::string_view::npos ? std::string_view() : authority.substr(1, close - 1);
  }
  return authority.substr(0, authority.find(':'));
}

// Whether the code point is a letter or a number, as Base/Text reads a
// character by its first code point.
bool isLetterOrNumber(UChar32 c) {
  return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Whether s is plain text: well-formed UTF-8 in which every code point is a
// character of its own and stays as it is under composition: no combining
// marks, joiners, Hangul jamo, regional indicators, prepended marks or other
// code points that join a cluster (ASCII, accented letters written as one
// code point, dashes and quotes, most of every script, most emoji). For plain
// text the comparisons of Base/Text come down to bytes: its composed form is
// itself, and a character boundary falls at every code point but inside
// "\r\n". Lower-casing plain text maps every code point outside ASCII to one
// such code point outside ASCII, again plain and of the same kind (letter,
// number, other), apart from İ and the Kelvin sign, which are left out here
// (checked over every code point against the Unicode data in use; the tests
// hold every shortcut to the plain rule).
bool isPlain(std::string_view s) {
  if (s.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto length = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < length;) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || c == 0x130 || c == 0x212A) return false;
    if (u_getCombiningClass(c) != 0 || u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) != UNORM_YES) return false;
    const auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
    if (kind != U_GCB_OTHER && kind != U_GCB_CONTROL) return false;
  }
  return true;
}

// Whether the code point that ends right before `offset` in plain text s is
// a letter or a number.
bool isLetterOrNumberBefore(std::string_view s, std::size_t offset) {
  const auto last = static_cast<unsigned char>(s[offset - 1]);
  if (last < 0x80) return isAsciiLetterOrDigit(static_cast<char>(last));
  auto i = static_cast<int32_t>(offset);  // isPlain checked the length
  UChar32 c = 0;
  U8_PREV(reinterpret_cast<const std::uint8_t*>(s.data()), 0, i, c);
  return c >= 0 && isLetterOrNumber(c);
}

// Whether every code point of s is a letter or a number.
bool isAllLettersOrNumbers(std::string_view s) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto length = static_cast<int32_t>(std::min<std::size_t>(s.size(), std::numeric_limits<int32_t>::max()));
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || !isLetterOrNumber(c)) return false;
  }
  return length > 0;
}

// The longest run of ASCII in s without ";" or "`".
std::string longestAsciiRun(std::string_view s) {
  std::string_view longest;
  for (std::size_t begin = 0; begin < s.size();) {
    std::size_t end = begin;
    while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80 && s[end] != ';' && s[end] != '`') ++end;
    if (end - begin > longest.size()) longest = s.substr(begin, end - begin);
    begin = end + 1;
  }
  return std::string(longest);
}

// How a lower-cased title or host meets the query.
enum class Match { none, prefix, word, inside };

// Scores nodes against one query. Text is compared as a user reads it
// (Base/Text: canonically equivalent spellings match, matches fall between
// characters), but the Unicode machinery runs only where plain bytes could
// give another answer:
//
// - A title that lacks a run of ASCII of the query (ASCII letters compared
//   without case) cannot match: lower-casing and composing make ASCII only
//   from ASCII, except for İ and the Kelvin sign (looked for) and two Greek
//   characters that compose to ";" and "`" (left out of the run), and a run
//   of ASCII in composed text is one in the text. With an ASCII query a
//   plain title needs no lower-casing either: the query meets its lower case
//   where it meets the copy with ASCII letters lowered.
// - A plain query in plain text is found by bytes; a word begins with it
//   where the code point before it is no letter or number.
// - A host is read by its delimiters first, and the URL is parsed only when
//   that host would change the score.
class Matcher {
 public:
  // `q`: the trimmed, lower-cased text, not empty.
  explicit Matcher(std::string q)
      : q_(std::move(q)),
        wwwQ_("www." + q_),
        folded_(isAscii(q_) && q_.find_first_of(";`") == std::string::npos),
        plain_(isPlain(q_)),
        asciiPart_(folded_ ? q_ : plain_ ? longestAsciiRun(q_) : std::string()),
        wordLike_(isAllLettersOrNumbers(q_)),
        hostPossible_(composesToAscii(q_)) {}

  // 0 to 3, lower is better; nothing when the node does not match.
  std::optional<int> score(const Node& node) {
    const Match title = titleMatch(node.title);
    if (title == Match::prefix) return 0;
    if (title == Match::word) return 1;
    const Match host = hostMatch(node.url, title == Match::inside);
    if (host == Match::prefix) return 2;
    if (title == Match::inside || host == Match::inside) return 3;
    return std::nullopt;
  }

 private:
  Match titleMatch(std::string_view title) {
    const bool ascii = lowerAsciiInto(title, title_);
    if (folded_ && ascii) return plainMatch(title_);
    if (!asciiPart_.empty() && title_.find(asciiPart_) == std::string::npos && !lowersIntoAscii(title)) {
      return Match::none;
    }
    if (folded_ && isPlain(title)) return plainMatch(title_);
    if (!ascii) title_ = base::lowercased(title);
    if (plain_ && isPlain(title_)) return plainMatch(title_);
    return unicodeTitleMatch(title_);
  }

  // q and t plain, t lower-cased (or, for an ASCII q, with its ASCII letters
  // lowered).
  Match plainMatch(std::string_view t) const {
    std::size_t at = t.find(q_);
    if (at == std::string_view::npos) return Match::none;
    if (at == 0) return Match::prefix;
    for (; wordLike_ && at != std::string_view::npos; at = t.find(q_, at + 1)) {
      if (!isLetterOrNumberBefore(t, at)) return Match::word;
    }
    return Match::inside;
  }

  Match unicodeTitleMatch(std::string_view t) const {
    // A title that begins with q, or has a word that does, contains q: words
    // are split between characters, and composition never joins across a
    // character boundary. So the cheap test comes first.
    if (!base::contains(t, q_)) return Match::none;
    if (base::hasPrefix(t, q_)) return Match::prefix;
    for (const auto& word : base::words(t)) {
      if (base::hasPrefix(word, q_)) return Match::word;
    }
    return Match::inside;
  }

  // prefix: the URL's host begins with q, or with "www." and q; inside: it
  // contains q; none otherwise, and when the node has no URL or the URL has
  // no host. When the title already contains q, "inside" would change
  // nothing and may be answered as none.
  Match hostMatch(const std::optional<std::string>& url, bool titleInside) {
    if (!url || !hostPossible_) return Match::none;
    lowerAsciiInto(hostByDelimiters(*url), host_);
    const Match guess = hostMatchIn(host_);
    if (guess == Match::none || (guess == Match::inside && titleInside)) return Match::none;
    const std::optional<std::string> host = base::Url::hostOf(*url);
    if (!host) return Match::none;
    lowerAsciiInto(*host, host_);  // a URL that parses is ASCII
    return hostMatchIn(host_);
  }

  Match hostMatchIn(std::string_view h) const {
    if (folded_) {
      if (h.starts_with(q_) || h.starts_with(wwwQ_)) return Match::prefix;
      return h.find(q_) != std::string_view::npos ? Match::inside : Match::none;
    }
    if (base::hasPrefix(h, q_) || base::hasPrefix(h, wwwQ_)) return Match::prefix;
    return base::contains(h, q_) ? Match::inside : Match::none;
  }

  std::string q_;
  std::string wwwQ_;
  // q is ASCII without ";" or "`".
  bool folded_;
  bool plain_;
  // A part of q that every matching title holds, ASCII letters compared
  // without case: q itself when folded, else, when q is plain (so composed),
  // its longest run of ASCII; empty when there is none.
  std::string asciiPart_;
  // Every code point of q is a letter or number, so a word can begin with q.
  bool wordLike_;
  // Some host could contain q.
  bool hostPossible_;
  // Scratch space, reused for every node of one query.
  std::string title_;
  std::string host_;
};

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

// The matches in rank order (a stable sort: candidates of one rank keep the
// order they came in), the first of each key kept, the first `limit` of them.
//
// Kept as it goes, in little memory: each rank holds only its first `limit`
// matches of distinct keys. That loses nothing: a match that comes after
// `limit` others of distinct keys in its own rank follows at least `limit`
// distinct keys in the whole order, so it would be cut anyway.
class Ranking {
 public:
  explicit Ranking(std::size_t limit) : limit_(limit) {}

  void add(const Candidate& match) {
    auto& rank = ranks_[match.rank()];
    if (rank.size() >= limit_) return;
    const std::string_view key = match.key();
    if (std::any_of(rank.begin(), rank.end(), [&](const Candidate& other) { return other.key() == key; })) return;
    rank.push_back(match);
  }

  std::vector<Candidate> best() const {
    std::vector<Candidate> kept;
    std::unordered_set<std::string_view> seen;
    for (const auto& rank : ranks_) {
      for (const Candidate& match : rank) {
        if (kept.size() >= limit_) return kept;
        if (seen.insert(match.key()).second) kept.push_back(match);
      }
    }
    return kept;
  }

 private:
  std::size_t limit_;
  std::array<std::vector<Candidate>, 8> ranks_;  // scores 0 to 3, current Space or not
};

CommandResult tabRow(const Node& node, std::optional<std::string> space) {
  return {CommandResult::Kind::tab(node.id, std::move(space)), node.title, node.url.value_or("")};
}

std::vector<CommandResult> todayRows(const ArcLayout& layout, int spaceIndex, std::size_t limit) {
  std::vector<CommandResult> rows;
  if (spaceIndex < 0 || static_cast<std::size_t>(spaceIndex) >= layout.spaces.size()) return rows;
  tree::forEachTab(layout.spaces[static_cast<std::size_t>(spaceIndex)].today, [&](const Node& tab) {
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
    const std::size_t end = std::min(s.find(separator, begin), s.size());
    if (end > begin) return s.substr(begin, end - begin);
    begin = end + 1;
  }
  return s;
}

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
  return [&defaults](std::string_view key) { return defaults.stringValue(key); };
}

std::vector<Node> flat(std::span<const Node> nodes) {
  std::vector<Node> tabs;
  tree::forEachTab(nodes, [&](const Node& tab) { tabs.push_back(tab); });
  return tabs;
}

Engine engine(const Preferences& preferences) {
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
  if (s.empty() || s.find(' ') != std::string::npos) return std::nullopt;

  const std::size_t colon = s.find(':');
  if (browserPages == BrowserPages::on && colon != std::string::npos) {
    const std::string scheme = base::lowercased(std::string_view(s).substr(0, colon));
    const std::string_view rest = std::string_view(s).substr(colon);
    // The Chromium-based browsers' own page schemes name the same pages.
    if ((scheme == "edge" || scheme == "brave") && rest.starts_with("://")) return "chrome" + std::string(rest);
    if (isBrowserPageScheme(scheme) && base::characterCount(rest) > 1 && base::Url::parse(s)) return s;
  }

  if (const auto parsed = base::Url::parse(s)) {
    const std::string scheme = base::lowercased(parsed->scheme());
    if ((scheme == "http" || scheme == "https") && parsed->host()) return s;
  }

  if (isBareHost(s)) return "https://" + s;
  return std::nullopt;
}

std::optional<int> score(const Node& node, std::string_view text) {
  std::string q = base::lowercased(base::trimmedWhitespaceAndNewlines(text));
  if (q.empty()) return 0;
  return Matcher(std::move(q)).score(node);
}

std::vector<CommandResult> results(std::string_view text, const ArcLayout& layout, std::span<const Node> favorites,
                                   int spaceIndex, std::size_t limit, BrowserPages browserPages,
                                   const Preferences& preferences) {
  std::string q = base::lowercased(base::trimmedWhitespaceAndNewlines(text));
  if (q.empty()) return todayRows(layout, spaceIndex, limit);
  if (limit == 0) return {};

  // One pass over every candidate: favorites as they are, then each Space's
  // pinned and Today tabs.
  Matcher matcher(std::move(q));
  Ranking ranking(limit);
  const auto consider = [&](const Node& node, int space) {
    if (const auto score = matcher.score(node)) ranking.add({&node, space, space >= 0 && space == spaceIndex, *score});
  };
  for (const Node& favorite : favorites) consider(favorite, -1);
  for (std::size_t i = 0; i < layout.spaces.size(); ++i) {
    const Space& space = layout.spaces[i];
    const int index = static_cast<int>(i);
    tree::forEachTab(space.pinned, [&](const Node& tab) { consider(tab, index); });
    tree::forEachTab(space.today, [&](const Node& tab) { consider(tab, index); });
  }
  const std::vector<Candidate> kept = ranking.best();

  const auto row = [&](const Candidate& match) {
    std::optional<std::string> label;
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
  if (!kept.empty() && kept.front().score == 0) rows.push_back(row(kept[next++]));
  rows.push_back(std::move(search));
  for (; next < kept.size(); ++next) rows.push_back(row(kept[next]));

  if (rows.size() > limit) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(limit), rows.end());
  return rows;
}

}  // namespace sidebar::CommandSearch

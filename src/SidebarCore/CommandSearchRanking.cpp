#include "SidebarCore/CommandSearchRanking.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>

#include "Base/Text.hpp"
#include "Base/Url.hpp"
#include "SidebarCore/CommandSearchFolding.hpp"
#include "SidebarCore/CommandSearchHosts.hpp"
#include "SidebarCore/CommandSearchSummary.hpp"
#include "SidebarCore/CommandSearchUnicode.hpp"

namespace sidebar::CommandSearch::detail {

namespace {

// What one pass over a text found of a needle at the places that can give
// the best scores: its first place and the places where a word begins, read
// as in plain text, and whether that reading holds for the text as it is.
struct Starts {
  // The needle at the first place.
  bool prefix = false;
  // The needle at a later place whose code point before is no letter or
  // number.
  bool word = false;
  // Whether the answer may differ from the whole rule's: a place of the
  // needle's first bytes has a byte outside ASCII among the two before it,
  // or the place found has one right after the needle, or the text holds İ
  // or the Kelvin sign. Never set for ASCII text.
  bool unsure = false;
};

// The needle's beginnings in s, ASCII letters compared without case, found
// in place, in one pass over s. s must be at least as long as the needle.
//
// Where `unsure` is not set the answer is the whole rule's, even for text
// that is not plain: bytes outside ASCII can change what a character or a
// word is only next to them. An ASCII letter or digit with an ASCII byte
// before it is a character of its own (no mark joins ASCII to ASCII; only a
// prepended mark, outside ASCII, joins what follows it), so a place after
// one begins no word; a place after an ASCII byte that is none begins one
// when the byte before that is ASCII too; and the needle ends between
// characters when an ASCII byte follows it. Lower-casing and composing make
// ASCII only from ASCII but for İ and the Kelvin sign (and ";" and "`",
// which a folded needle does not hold).
[[gnu::always_inline]] inline Starts scanStarts(std::string_view s, const Needle& needle) {
  Starts out;
  const std::size_t n = s.size();
  const std::string_view q = needle.q_;
  const std::string_view rest = q.substr(1);
  const std::size_t last = n - q.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  // Whether the needle is at `at`, where its first byte is, and begins a
  // word or the text there. Nothing better than the first such place can
  // follow it.
  const auto begins = [&](std::size_t at) {
    if (at > last || !equalFoldedAt(s, at + 1, rest)) return false;
    const bool found = at == 0 ? (out.prefix = true)
                               : (out.word = bytes[at - 1] < 0x80 || !isLetterOrNumberBefore(s, at));
    if (found && at < last && bytes[at + q.size()] >= 0x80) out.unsure = true;
    return found;
  };
#if defined(__SSE2__)
  const bool two = q.size() > 1;
  unsigned special = 0;
  bool done = false;
  // One block of sixteen places, the first at `start`; `valid` marks the
  // places not looked at before.
  const auto block = [&](const unsigned char* data, std::size_t start, unsigned valid) __attribute__((always_inline)) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    const auto outside = static_cast<unsigned>(_mm_movemask_epi8(a));
    if ((outside & valid) != 0) special |= specialPairs(a) & valid;
    if (done) return;
    auto bits = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(a, needle.firstFold_), needle.firstWanted_))) &
                valid;
    if (two && bits != 0) {
      bits &= (static_cast<unsigned>(_mm_movemask_epi8(
                   _mm_cmpeq_epi8(_mm_or_si128(a, needle.secondFold_), needle.secondWanted_))) >>
               1) |
              0x8000U;
    }
    if (bits == 0) return;
    // The places with a byte outside ASCII one or two before them.
    unsigned carried = 0;
    if (start >= 1 && bytes[start - 1] >= 0x80) carried |= 3U;
    if (start >= 2 && bytes[start - 2] >= 0x80) carried |= 1U;
    if ((outside | carried) != 0 && (bits & ((outside << 1) | (outside << 2) | carried)) != 0) out.unsure = true;
    // A word begins only after no ASCII letter or digit: with a one-letter
    // needle inside words most places are passed over here. (A byte
    // outside ASCII before is let through and its code point asked.)
    bits &= ~asciiLetterOrDigitBefore(a, start > 0 ? bytes[start - 1] : 0);
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t at = start + static_cast<std::size_t>(__builtin_ctz(bits));
      if (at > last || begins(at)) {
        done = true;
        return;
      }
    }
  };
  if (n < 16) {
    // Through a padded copy, so that no load reads past s.
    alignas(16) unsigned char padded[16] = {};
    std::memcpy(padded, bytes, n);
    block(padded, 0, (1U << n) - 1);
  } else {
    std::size_t i = 0;
    for (; i + 16 < n; i += 16) block(bytes + i, i, 0xFFFFU);
    // The last block ends at the text's end, overlapping the one before.
    block(bytes + n - 16, n - 16, (0xFFFFU << (i - (n - 16))) & 0xFFFFU);
  }
  if (special != 0) out.unsure = true;
#else
  bool done = false;
  for (std::size_t i = 0; i < n; ++i) {
    if ((bytes[i] == 0xC4 || bytes[i] == 0xE2) && i + 1 < n && (bytes[i + 1] == 0xB0 || bytes[i + 1] == 0x84)) {
      out.unsure = true;
    }
    if (done || (bytes[i] | needle.mask_) != needle.first_) continue;
    if ((i >= 1 && bytes[i - 1] >= 0x80) || (i >= 2 && bytes[i - 2] >= 0x80)) out.unsure = true;
    if (i > 0 && isAsciiLetterOrDigit(s[i - 1])) continue;
    done = i > last || begins(i);
  }
#endif
  return out;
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
        folded_(base::isAscii(q_) && q_.find_first_of(";`") == std::string::npos),
        plain_(isPlain(q_)),
        asciiPart_(folded_ ? q_ : plain_ ? longestAsciiRun(q_) : std::string()),
        part_(asciiPart_.empty() ? std::nullopt : std::optional<Needle>(std::in_place, asciiPart_)),
        wordLike_(isAllLettersOrNumbers(q_)),
        // A host ends before the first "/", "?" or "#" of its address.
        hostPossible_(composesToAscii(q_) && q_.find_first_of("/?#") == std::string::npos) {}

  // 0 to 3, lower is better; nothing when the node does not match. With
  // `wantWord` false a score of 1, with `wantHost` false one of 2, with
  // `wantInside` false one of 3, would be dropped anyway: such a score may
  // come back as nothing, so that the host is read (and the URL parsed), and
  // a title looked through, only where it could still count.
  std::optional<int> score(const Node& node, bool wantWord = true, bool wantHost = true, bool wantInside = true) {
    if (!wantWord && !wantHost && !wantInside && folded_) {
      // Only a title that begins with q can still count: most titles are
      // answered by their first place alone.
      const Begins begins = titleBegins(node.title);
      if (begins != Begins::unsure) return begins == Begins::yes ? std::optional<int>(0) : std::nullopt;
    }
    const Match title = titleMatch(node.title);
    if (title == Match::prefix) return 0;
    if (title == Match::word) return 1;
    if (!wantHost && !wantInside) return std::nullopt;
    const Match host = hostMatch(node.url, title == Match::inside || !wantInside);
    if (host == Match::prefix) return 2;
    if (title == Match::inside || host == Match::inside) return 3;
    return std::nullopt;
  }

  // Whether q is ASCII without ";" or "`", so that startScore can answer.
  bool folded() const { return folded_; }
  const std::string& query() const { return q_; }

  // score without wantInside, with wantWord, for a folded q: 0 to 2 where
  // only a beginning counts (of the title, of a word, with `wantHost` of the
  // host), nothing otherwise. This is what the walk asks of nearly every
  // node once the matches inside titles have filled their ranks, so it is
  // kept lean: a title is answered from one pass over its bytes where that
  // pass is the whole rule, a host from the bytes after the scheme. Out of
  // line, so that the walk around it stays small for every other query.
  [[gnu::noinline]] std::optional<int> startScore(const Node& node, bool wantHost) {
    const std::string_view title = node.title;
    // Where the bytes do not settle it, score decides (a score of 3 it may
    // give counts as none here).
    if (title.size() < q_.size()) return score(node, true, wantHost, false);
    const Starts starts = scanStarts(title, *part_);
    // Plain text is read right from its bytes, wherever they lie.
    if (starts.unsure && !isPlain(title)) return score(node, true, wantHost, false);
    if (starts.prefix) return 0;
    // A q that holds a character other than a letter or number begins no
    // word (words are made of those alone): found after one, it is only
    // inside the title, which counts as nothing here.
    if (starts.word && wordLike_) return 1;
    if (wantHost && hostMayBegin(node.url)) return score(node, true, wantHost, false);
    return std::nullopt;
  }

 private:
  enum class Begins { no, yes, unsure };

  // Whether the title begins with q, for a folded q, from its bytes alone:
  // with q not at its first place nor İ or the Kelvin sign in it, no
  // lower-casing or composing makes it begin with q (see titleMatch);
  // unsure where the whole rule has to decide.
  Begins titleBegins(std::string_view title) const {
    bool first = false;
    const Bytes seen = scanFolded(title, *part_, [&](std::size_t place) {
      first = place == 0;
      return true;
    });
    if (seen.special) return Begins::unsure;
    if (!first) return Begins::no;
    return seen.nonAscii ? Begins::unsure : Begins::yes;
  }

  // Most titles are answered in place: a title without the ASCII part of q
  // is passed over in one pass, and a plain one is matched against an ASCII
  // q in place. Only the rest are lower-cased into scratch.
  Match titleMatch(std::string_view title) {
    if (part_) {
      // One pass finds the first place of the ASCII part and, for a folded q
      // that can begin a word, the first place where it does.
      std::size_t at = std::string_view::npos;
      Match folded = Match::none;
      const Bytes seen = scanFolded(title, *part_, [&](std::size_t place) {
        if (at == std::string_view::npos) {
          at = place;
          folded = place == 0 ? Match::prefix : Match::inside;
          if (place == 0 || !folded_ || !wordLike_) return true;
        }
        if (isLetterOrNumberBefore(title, place)) return false;
        folded = Match::word;
        return true;
      }, After::wordStarts);
      if (at == std::string_view::npos && (!seen.nonAscii || !seen.special || !lowersIntoAscii(title))) {
        return Match::none;
      }
      // Only meant for plain text, which an ASCII title is.
      if (folded_ && at != std::string_view::npos && (!seen.nonAscii || isPlain(title))) return folded;
    }
    if (!lowerAsciiInto(title, title_)) title_ = base::lowercased(title);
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

  // Whether the URL's host may begin with q, or with "www." and q, for a
  // folded q: false only where it does not, most often known from the
  // address's first bytes.
  [[gnu::always_inline]] bool hostMayBegin(const std::optional<std::string>& url) {
    if (!url || !hostPossible_) return false;
    const std::optional<std::string_view> rest = afterSchemeSlashesInline(*url);
    if (!rest) return false;
    // Only q's first byte is compared here.
    const auto beginsLikeQ = [&](std::string_view s) {
      return !s.empty() && (static_cast<unsigned char>(s[0]) | part_->mask_) == part_->first_;
    };
    return rest->starts_with('[') || beginsLikeQ(*rest) || (startsWithWww(*rest) && beginsLikeQ(rest->substr(4))) ||
           !shortAuthorityWithoutUserInline(*rest);
  }

  // prefix: the URL's host begins with q, or with "www." and q; inside: it
  // contains q; none otherwise, and when the node has no URL or the URL has
  // no host. When the title already contains q, "inside" would change
  // nothing and may be answered as none.
  Match hostMatch(const std::optional<std::string>& url, bool titleInside) {
    if (!url || !hostPossible_) return Match::none;
    // A host is a part of its address: where q could count anywhere in the
    // host, one pass over the whole address without finding q answers, at
    // less cost than finding the host first.
    // (A one-letter q is in nearly every address.)
    if (folded_ && !titleInside && q_.size() > 1 && findFolded(*url, *part_) == std::string_view::npos) {
      return Match::none;
    }
    // Where only a host that begins with q counts (q ASCII): the host begins
    // right after "scheme://" unless a user's name comes first
    // ("user@host") or it is an address in brackets ("[::1]"), and what
    // begins with the host begins with q when the host does. Most addresses
    // are answered from their first bytes, without finding where the host
    // ends.
    if (folded_ && titleInside) {
      const std::optional<std::string_view> rest = afterSchemeSlashes(*url);
      if (!rest) return Match::none;
      if (!rest->starts_with('[') && !startsWithFolded(*rest, q_) &&
          !(startsWithWww(*rest) && startsWithFolded(rest->substr(4), q_)) && shortAuthorityWithoutUser(*rest)) {
        return Match::none;
      }
    }
    const Match guess = hostMatchIn(hostByDelimiters(*url), !titleInside);
    if (guess == Match::none) return Match::none;
    const std::optional<std::string> host = base::Url::hostOf(*url);
    if (!host) return Match::none;
    return hostMatchIn(*host, !titleInside);  // a URL that parses is ASCII
  }

  // `h` as it stands in the URL; its ASCII letters count in lower case.
  // Without `wantInside`, a host that only contains q is answered as none.
  Match hostMatchIn(std::string_view h, bool wantInside) {
    if (folded_) {
      if (startsWithFolded(h, q_) || (startsWithWww(h) && startsWithFolded(h.substr(4), q_))) return Match::prefix;
      if (!wantInside) return Match::none;
      return findFolded(h, *part_) != std::string_view::npos ? Match::inside : Match::none;  // q is the ASCII part
    }
    lowerAsciiInto(h, host_);
    if (base::hasPrefix(host_, q_) || base::hasPrefix(host_, wwwQ_)) return Match::prefix;
    return wantInside && base::contains(host_, q_) ? Match::inside : Match::none;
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
  std::optional<Needle> part_;
  // Every code point of q is a letter or number, so a word can begin with q.
  bool wordLike_;
  // Some host could contain q: q composes to ASCII and holds no "/", "?" or "#".
  bool hostPossible_;
  // Scratch space, reused for every node of one query.
  std::string title_;
  std::string host_;
};


// The matches in rank order (a stable sort: candidates of one rank keep the
// order they came in), the first of each key kept, the first `limit` of them.
//
// Kept as it goes, in little memory: each rank holds only its first `limit`
// matches of distinct keys. That loses nothing: a match that comes after
// `limit` others of distinct keys in its own rank, or in any rank before its
// own, follows at least `limit` distinct keys in the whole order, so it would
// be cut anyway.
class Ranking {
 public:
  explicit Ranking(std::size_t limit) : limit_(limit) {}

  // The worst score a match of the current Space, or of another, could
  // still be kept with: below the first rank that holds `limit`. -1 when
  // none could.
  int worstKept(bool current) const { return worst_[current ? 0 : 1]; }
  // Whether no later match could be kept at all.
  bool done() const { return (full_ & 1U) != 0; }

  void add(const Candidate& match) {
    auto& rank = ranks_[match.rank()];
    if (rank.size() >= limit_) return;
    const std::string_view key = match.key();
    if (std::any_of(rank.begin(), rank.end(), [&](const Candidate& other) { return other.key() == key; })) return;
    rank.push_back(match);
    if (rank.size() >= limit_) filled(match.rank());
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
  // Notes that `rank` holds `limit` matches. worstKept is asked for every
  // node, so it is worked out here, when it changes.
  [[gnu::noinline]] void filled(std::size_t rank) {
    full_ |= 1U << rank;
    const int firstFull = __builtin_ctz(full_);
    for (const int other : {0, 1}) worst_[other] = firstFull <= other ? -1 : std::min(3, (firstFull - 1 - other) / 2);
  }

  std::size_t limit_;
  std::array<std::vector<Candidate>, 8> ranks_;  // scores 0 to 3, current Space or not
  unsigned full_ = 0;                            // bit r: rank r holds `limit`
  std::array<int, 2> worst_ = {3, 3};            // worstKept for the current Space and the others
};

}  // namespace

std::vector<Candidate> bestMatches(std::string q, const ArcLayout& layout, std::span<const Node> favorites,
                                   int spaceIndex, std::size_t limit, const Summary* summary) {
  const auto first = static_cast<unsigned char>(q[0]);

  // One pass over every candidate: favorites as they are, then each Space's
  // pinned and Today tabs.
  Matcher matcher(std::move(q));
  Ranking ranking(limit);
  const bool folded = matcher.folded();
  // Answers whether the walk goes on.
  const auto consider = [&](const Node& node, int space, bool current) {
    // Once a rank holds `limit` matches, the matches of it and of every
    // later rank are dropped: the parts of a node that could only give such
    // a score are not looked at, and once the first rank is full the walk
    // ends.
    const int worst = ranking.worstKept(current);
    if ((worst == 1 || worst == 2) && folded) {
      if (const auto score = matcher.startScore(node, worst == 2)) ranking.add({&node, space, current, *score});
    } else if (worst >= 0) {
      if (const auto score = matcher.score(node, worst >= 1, worst >= 2, worst >= 3)) {
        ranking.add({&node, space, current, *score});
      }
    }
    return !ranking.done();
  };
  // A summary of these very lists lets the walk pass over a block of
  // candidates that cannot hold the query, and a candidate whose bits say it
  // cannot score what could still be kept, without reading their text. It
  // speaks of a folded query (an ASCII query found in place); the bits, of
  // its first byte where that is an ASCII letter or digit.
  const bool skim = summary != nullptr && folded && SummaryReader::madeOf(*summary, layout, favorites);
  bool more = true;
  if (skim) {
    const pairs::Needs needs(matcher.query());
    const bool byBits = isAsciiLetterOrDigit(static_cast<char>(first));
    const Skim skimmer(first);
    const std::uint64_t* bits = SummaryReader::bits(*summary).data();
    const Node* const* nodes = SummaryReader::nodes(*summary).data();
    const std::size_t count = SummaryReader::nodes(*summary).size();
    const std::vector<std::size_t>& ends = SummaryReader::ends(*summary);
    std::size_t begin = 0;
    for (std::size_t segment = 0; segment < ends.size() && more; ++segment) {
      const std::size_t end = ends[segment];
      const int index = static_cast<int>(segment) - 1;  // the favorites first, as -1
      const bool current = index >= 0 && index == spaceIndex;
      const std::size_t firstBlock = SummaryReader::blockStart(*summary, segment);
      for (std::size_t i = begin; i < end && more;) {
        // A segment's first candidate begins a block.
        const std::size_t inSegment = (i - begin) / SummaryReader::blockSize;
        const std::size_t block = firstBlock + inSegment;
        const std::size_t blockEnd = std::min(end, begin + (inSegment + 1) * SummaryReader::blockSize);
        if (!SummaryReader::mayHold(*summary, block, needs)) {
          i = blockEnd;
          continue;
        }
        // The worst score still kept changes only when a match is added.
        const auto next = [&](std::size_t from) {
          const int worst = ranking.worstKept(current);
          if (byBits) return skimmer.next(bits, from, blockEnd, worst);
          return worst >= 0 ? from : blockEnd;
        };
        for (i = next(i); i < blockEnd; i = next(i + 1)) {
          // The text of the candidates a little ahead is fetched early:
          // their nodes first, their text once those have come.
          if (i + 2 * prefetchAhead < count) __builtin_prefetch(nodes[i + 2 * prefetchAhead]);
          if (i + prefetchAhead < count) {
            const Node& ahead = *nodes[i + prefetchAhead];
            fetchEarly(ahead.title);
            if (ahead.url) fetchEarly(*ahead.url);
          }
          if (!consider(*nodes[i], index, current)) {
            more = false;
            break;
          }
        }
        i = blockEnd;
      }
      begin = end;
      more = more && !ranking.done();
    }
  } else {
    for (std::size_t f = 0; f < favorites.size() && more; ++f) more = consider(favorites[f], -1, false);
    for (std::size_t i = 0; i < layout.spaces.size() && more; ++i) {
      const Space& space = layout.spaces[i];
      const int index = static_cast<int>(i);
      const bool current = index == spaceIndex;
      const auto tab = [&consider, index, current](const Node& node) { return consider(node, index, current); };
      more = forEachTabFetchingAhead(space.pinned, tab) && forEachTabFetchingAhead(space.today, tab);
    }
  }
  return ranking.best();
}

}  // namespace sidebar::CommandSearch::detail

namespace sidebar::CommandSearch {

std::optional<int> score(const Node& node, std::string_view text) {
  std::string q = base::lowercased(base::trimmedWhitespaceAndNewlines(text));
  if (q.empty()) return 0;
  return detail::Matcher(std::move(q)).score(node);
}


}  // namespace sidebar::CommandSearch

#pragma once

// What the command search's summary holds of each candidate and of each
// block of candidates, and how a walk reads it (see Summary in
// CommandSearch.hpp); the walk over a layout's candidates in their order,
// fetching their text a little ahead. Internal to the command search.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SidebarCore/CommandSearch.hpp"
#include "SidebarCore/CommandSearchFolding.hpp"
#include "SidebarCore/Node.hpp"

namespace sidebar::CommandSearch::detail {

// How many nodes ahead of the one being scored the walk asks for a node's
// title and address. A layout of thousands of tabs does not stay in the
// nearer caches, and scoring one node is a long chain of dependent steps:
// without the hint each title and address would be waited for in turn.
constexpr std::size_t prefetchAhead = 8;

// Asks for a title's or an address's first bytes: the cache line of its
// first byte and the next one, which a text that starts late in its line
// runs into. Only a hint: a line past the text's end is never read.
inline void fetchEarly(const std::string& text) {
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  __builtin_prefetch(reinterpret_cast<const void*>(begin));
  __builtin_prefetch(reinterpret_cast<const void*>(begin + 63));
}

// The tabs of `nodes` handed to `fn` in the order of tree::forEachTab, with
// the text of nodes a little ahead fetched early, until `fn` answers false;
// answers whether it never did.
template <class Fn>
bool forEachTabFetchingAhead(std::span<const Node> nodes, Fn&& fn) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i + prefetchAhead < nodes.size()) {
      const Node& ahead = nodes[i + prefetchAhead];
      fetchEarly(ahead.title);
      if (ahead.url) fetchEarly(*ahead.url);
      // A folder's or split's tabs live apart: their nodes first, their
      // text once those have come (half the distance on).
      if (!ahead.children.empty()) __builtin_prefetch(ahead.children.data());
    }
    if (i + prefetchAhead / 2 < nodes.size()) {
      const Node& ahead = nodes[i + prefetchAhead / 2];
      if (!ahead.children.empty()) {
        const Node& first = ahead.children.front();
        __builtin_prefetch(first.title.data());
        if (first.url) __builtin_prefetch(first.url->data());
      }
    }
    const Node& node = nodes[i];
    if (!(node.isTab() ? fn(node) : forEachTabFetchingAhead(node.children, fn))) return false;
  }
  return true;
}

// A summary's bits for one candidate (see Summary): which ASCII letters and
// digits may begin a word of its title, its title's first byte, the bytes
// its host may begin with, and where those cannot be trusted.
namespace bits {
// Bits 0 to 35: a word of the title may begin with that letter (a to z) or
// digit (0 to 9), its case folded.
constexpr unsigned titleFirstShift = 36;  // 7 bits: the title's first byte, folded; 0 when none or not ASCII
constexpr unsigned hostFirstShift = 43;   // 7 bits: the host's first byte, folded; 0 when none
constexpr unsigned hostAfterWwwShift = 50;  // 7 bits: the byte after a host's "www.", folded; 0 when none
// The title holds İ or the Kelvin sign, whose lower case is ASCII: only
// reading it tells.
constexpr std::uint64_t titleUnsure = std::uint64_t{1} << 62;
// The host is not known from the address's first bytes.
constexpr std::uint64_t hostUnsure = std::uint64_t{1} << 63;

// The bit of an ASCII letter or digit among the word starts; none for any
// other byte.
constexpr std::uint64_t wordStart(unsigned char c) {
  if (c >= 'a' && c <= 'z') return std::uint64_t{1} << (c - 'a');
  if (c >= 'A' && c <= 'Z') return std::uint64_t{1} << (c - 'A');
  if (c >= '0' && c <= '9') return std::uint64_t{1} << (26 + c - '0');
  return 0;
}

// wordStart of every byte, looked up rather than worked out for each of
// the many word starts of a layout's titles.
inline constexpr std::array<std::uint64_t, 256> wordStarts = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = wordStart(static_cast<unsigned char>(c));
  return table;
}();

inline std::uint64_t byteAt(unsigned shift, unsigned char c) {
  return c < 0x80 ? std::uint64_t{foldAscii(c)} << shift : 0;
}

constexpr unsigned char byteOf(std::uint64_t b, unsigned shift) { return static_cast<unsigned char>((b >> shift) & 0x7F); }
}  // namespace bits

// What a walk with a summary asks of every candidate: whether it may score
// `worst` or better for a folded query whose first byte is `first`, an ASCII
// letter or digit (lower case).
class Skim {
 public:
  explicit Skim(unsigned char first)
      : first_(first),
        word_(bits::wordStart(first) | bits::titleUnsure),
        host_(word_ | bits::hostUnsure) {}

  // The first index from `i` on, before `end`, whose bits may score
  // `worst` or better; `end` when none does.
  std::size_t next(const std::uint64_t* bits, std::size_t i, std::size_t end, int worst) const {
    switch (worst) {
      case 0:
        while (i < end && !may(bits[i], 0)) ++i;
        return i;
      case 1:
        while (i < end && (bits[i] & word_) == 0) ++i;
        return i;
      case 2:
        while (i < end && !may(bits[i], 2)) ++i;
        return i;
      default:
        return worst > 2 ? i : end;
    }
  }

  bool may(std::uint64_t b, int worst) const {
    switch (worst) {
      case 0:
        return (b & bits::titleUnsure) != 0 || bits::byteOf(b, bits::titleFirstShift) == first_;
      case 1:
        return (b & word_) != 0;
      case 2:
        return (b & host_) != 0 || bits::byteOf(b, bits::hostFirstShift) == first_ ||
               bits::byteOf(b, bits::hostAfterWwwShift) == first_;
      default:
        return worst > 2;
    }
  }

 private:
  unsigned char first_;
  std::uint64_t word_;
  std::uint64_t host_;
};

// The pairs of adjacent bytes a block of candidates holds in its titles and
// hosts, so that a walk passes over a block where the text cannot be (a
// query of rare letters, a typo: most blocks hold none of its pairs). A byte
// is taken by its class: an ASCII letter (either case) or digit its own, the
// other ASCII bytes in 16 classes, every byte outside ASCII, and the text's
// end, in one. Bit b of row a: some text holds a byte of class a followed by
// one of class b.
//
// A folded query (ASCII without ";" or "`") found in a lower-cased, composed
// title or in a host is found in its bytes with their ASCII letters lowered,
// so every pair of the query's bytes is among the text's: lower-casing and
// composing make ASCII only from ASCII but for İ and the Kelvin sign (whose
// titles give their lower case's pairs as well) and ";" and "`" (which a
// folded query does not hold), and never set two ASCII bytes side by side
// that were apart. A host is part of its address's authority, whose pairs
// are taken.
namespace pairs {
constexpr unsigned outside = 63;  // a byte outside ASCII, or the text's end

// A byte's class: an ASCII letter's place in the alphabet, 26 to 35 for a
// digit, 36 to 51 for the other ASCII bytes (by their low four bits), and
// `outside`.
constexpr std::uint8_t classOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A');
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(26 + c - '0');
  if (c < 0x80) return static_cast<std::uint8_t>(36 + (c & 15));
  return outside;
}

inline constexpr std::array<std::uint8_t, 256> classes = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = classOf(static_cast<unsigned char>(c));
  return table;
}();

using Set = std::array<std::uint64_t, 64>;

// What a folded query needs of a block: each of its pairs, or for a single
// byte, any pair that begins with it.
class Needs {
 public:
  explicit Needs(std::string_view q) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(q.data());
    if (q.size() == 1) {
      single_ = classes[bytes[0]];
      return;
    }
    for (std::size_t i = 0; i + 1 < q.size(); ++i) {
      const unsigned row = classes[bytes[i]];
      if (rows_[row] == 0) used_.push_back(static_cast<std::uint8_t>(row));
      rows_[row] |= std::uint64_t{1} << classes[bytes[i + 1]];
    }
  }

  bool mayBeIn(const Set& set) const {
    if (used_.empty()) return set[single_] != 0;
    return std::all_of(used_.begin(), used_.end(), [&](std::uint8_t row) { return (set[row] & rows_[row]) == rows_[row]; });
  }

 private:
  Set rows_{};
  std::vector<std::uint8_t> used_;
  unsigned single_ = 0;
};
}  // namespace pairs

// What a walk reads of a summary.
struct SummaryReader {
  static constexpr std::size_t blockSize = Summary::blockSize;

  // Whether `summary` was made of these very lists (one made of others is
  // not used).
  static bool madeOf(const Summary& summary, const ArcLayout& layout, std::span<const Node> favorites) {
    return summary.layout_ == &layout && summary.favorites_ == favorites.data() &&
           summary.favoriteCount_ == favorites.size() && summary.ends_.size() == layout.spaces.size() + 1;
  }
  static const std::vector<std::uint64_t>& bits(const Summary& summary) { return summary.bits_; }
  static const std::vector<const Node*>& nodes(const Summary& summary) { return summary.nodes_; }
  // Where the favorites end, then where each Space's candidates end.
  static const std::vector<std::size_t>& ends(const Summary& summary) { return summary.ends_; }
  // Where the blocks of a segment (0: the favorites, then each Space)
  // begin; 0 while the summary has no pairs.
  static std::size_t blockStart(const Summary& summary, std::size_t segment) {
    return summary.hasPairs_ ? summary.blockStarts_[segment] : 0;
  }
  // The pairs of a block; none (every pair) while the summary has none.
  static bool mayHold(const Summary& summary, std::size_t block, const pairs::Needs& needs) {
    return !summary.hasPairs_ || needs.mayBeIn(summary.pairs_[block]);
  }
};

}  // namespace sidebar::CommandSearch::detail

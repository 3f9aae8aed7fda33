#include "SidebarCore/CommandSearchSummary.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>

#include "Base/Text.hpp"
#include "SidebarCore/CommandSearchHosts.hpp"
#include "SidebarCore/CommandSearchUnicode.hpp"

namespace sidebar::CommandSearch::detail {

// The title's part of its bits. An ASCII letter or digit is taken for a
// word's start unless a letter or number of its own certainly ends right
// before it (letterOfItsOwnBefore): a query of ASCII found there in the
// title's lower-cased, composed form is the same ASCII in the title (but for
// İ and the Kelvin sign, which mark the title unsure), with the same
// character before it.
std::uint64_t titleBits(std::string_view title) {
  std::uint64_t out = 0;
  const std::size_t n = title.size();
  if (n == 0) return out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
  out |= bits::byteAt(bits::titleFirstShift, bytes[0]);
#if defined(__SSE2__)
  unsigned special = 0;
  // Up to 64 bytes at a time: first the places of their ASCII letters and
  // digits and of their bytes outside ASCII, a block of 16 at a time, then
  // one pass over the word starts among them (one loop, not one a block,
  // whose ends a processor cannot foresee).
  for (std::size_t chunk = 0; chunk < n; chunk += 64) {
    const std::size_t length = std::min<std::size_t>(64, n - chunk);
    std::uint64_t alnum = 0;
    std::uint64_t outside = 0;
    // The 16 bytes at `data` hold the chunk's from `at` on, of which bits
    // `skip` and up are new.
    const auto block = [&](const unsigned char* data, std::size_t at, unsigned skip) __attribute__((always_inline)) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(a));
      if (high != 0) special |= specialPairs(a);
      const auto atMost = [](__m128i x, char top) { return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(top)), x); };
      const __m128i letter = atMost(_mm_sub_epi8(_mm_or_si128(a, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), 25);
      const __m128i digit = atMost(_mm_sub_epi8(a, _mm_set1_epi8('0')), 9);
      const auto letters = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, digit)));
      alnum |= std::uint64_t{(letters >> skip) << skip} << at;
      outside |= std::uint64_t{(high >> skip) << skip} << at;
    };
    if (length < 16) {
      // Through a padded copy, so that no load reads past the text.
      alignas(16) unsigned char padded[16] = {};
      std::memcpy(padded, bytes + chunk, length);
      block(padded, 0, 0);
    } else {
      std::size_t at = 0;
      for (; at + 16 <= length; at += 16) block(bytes + chunk + at, at, 0);
      // The rest in a block that ends at the chunk's end, overlapping.
      if (at < length) block(bytes + chunk + length - 16, length - 16, static_cast<unsigned>(at - (length - 16)));
    }
    // The bytes before the chunk.
    const unsigned char before = chunk >= 1 ? bytes[chunk - 1] : 0;
    const unsigned char twoBefore = chunk >= 2 ? bytes[chunk - 2] : 0;
    std::uint64_t starts = alnum & ~((alnum << 1) | (isAsciiLetterOrDigit(static_cast<char>(before)) ? 1U : 0U));
    // Where a byte outside ASCII is one or two before a place, the
    // characters there are asked (the places after an ASCII letter or
    // digit as well, which a prepended mark before may join).
    std::uint64_t near = (outside << 1) | (outside << 2) | (before >= 0x80 ? 3U : 0U) | (twoBefore >= 0x80 ? 1U : 0U);
    for (std::uint64_t asked = alnum & near; asked != 0; asked &= asked - 1) {
      const auto place = static_cast<unsigned>(__builtin_ctzll(asked));
      const std::uint64_t bit = std::uint64_t{1} << place;
      starts = letterOfItsOwnBefore(bytes, chunk + place) ? starts & ~bit : starts | bit;
    }
    for (; starts != 0; starts &= starts - 1) out |= bits::wordStarts[bytes[chunk + __builtin_ctzll(starts)]];
  }
  if (special != 0) out |= bits::titleUnsure;
#else
  for (std::size_t i = 0; i < n; ++i) {
    if ((bytes[i] == 0xC4 || bytes[i] == 0xE2) && i + 1 < n && (bytes[i + 1] == 0xB0 || bytes[i + 1] == 0x84)) {
      out |= bits::titleUnsure;
    }
    if (i == 0 || !letterOfItsOwnBefore(bytes, i)) out |= bits::wordStart(bytes[i]);
  }
#endif
  return out;
}

// The host's part of its bits: the bytes that Matcher::hostMayBegin looks
// at, read once.
std::uint64_t hostBits(const std::optional<std::string>& url) {
  if (!url) return 0;
  const std::optional<std::string_view> rest = afterSchemeSlashesInline(*url);
  if (!rest) return 0;
  if (rest->starts_with('[') || !shortAuthorityWithoutUserInline(*rest)) return bits::hostUnsure;
  std::uint64_t out = bits::byteAt(bits::hostFirstShift, static_cast<unsigned char>((*rest)[0]));
  if (startsWithWww(*rest) && rest->size() > 4) {
    out |= bits::byteAt(bits::hostAfterWwwShift, static_cast<unsigned char>((*rest)[4]));
  }
  return out;
}

namespace pairs {
#if defined(__SSE2__)
// classOf for sixteen bytes at once.
inline __m128i classesOf(__m128i a) {
  const auto atMost = [](__m128i x, char top) { return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(top)), x); };
  const auto choose = [](__m128i where, __m128i x, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(where, x), _mm_andnot_si128(where, otherwise));
  };
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(a, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i digit = _mm_sub_epi8(a, _mm_set1_epi8('0'));
  const __m128i ascii = _mm_cmpgt_epi8(a, _mm_set1_epi8(-1));
  __m128i c = choose(ascii, _mm_add_epi8(_mm_and_si128(a, _mm_set1_epi8(15)), _mm_set1_epi8(36)),
                     _mm_set1_epi8(static_cast<char>(outside)));
  c = choose(atMost(digit, 9), _mm_add_epi8(digit, _mm_set1_epi8(26)), c);
  return choose(atMost(letter, 25), letter, c);
}
#endif

// The pairs of a block while it is made: a byte a pair, so that marking one
// is a plain store (setting bits would read each word before writing it, a
// chain that costs more than the rest of the summary); packed into a Set
// once the block is whole.
class Marks {
 public:
  // Marks the pairs of s, its last byte followed by the end. Marking a pair
  // twice changes nothing, so blocks may overlap.
  void add(std::string_view s) {
    const std::size_t n = s.size();
    if (n == 0) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
#if defined(__SSE2__)
    // Fifteen pairs from a block of sixteen bytes.
    const auto block = [&](const unsigned char* data) {
      const __m128i c = classesOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)));
      const __m128i next = _mm_srli_si128(c, 1);
      const __m128i zero = _mm_setzero_si128();
      alignas(16) std::uint16_t places[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(places),
                      _mm_or_si128(_mm_slli_epi16(_mm_unpacklo_epi8(c, zero), 6), _mm_unpacklo_epi8(next, zero)));
      _mm_store_si128(reinterpret_cast<__m128i*>(places + 8),
                      _mm_or_si128(_mm_slli_epi16(_mm_unpackhi_epi8(c, zero), 6), _mm_unpackhi_epi8(next, zero)));
      for (int i = 0; i < 15; ++i) marks_[places[i]] = 1;
    };
    if (n < 16) {
      // Through a copy padded with a byte outside ASCII: the pair after
      // the last byte is its end.
      alignas(16) unsigned char padded[16];
      std::memset(padded, 0x80, sizeof padded);
      std::memcpy(padded, bytes, n);
      block(padded);
      return;
    }
    for (std::size_t at = 0; at + 16 <= n; at += 15) block(bytes + at);
    block(bytes + n - 16);
#else
    for (std::size_t i = 0; i + 1 < n; ++i) marks_[classes[bytes[i]] << 6 | classes[bytes[i + 1]]] = 1;
#endif
    marks_[classes[bytes[n - 1]] << 6 | outside] = 1;
  }

  // The pairs marked since the last call, as bits; the marks are cleared.
  Set take() {
    Set set{};
    for (std::size_t row = 0; row < 64; ++row) {
      std::uint64_t bits = 0;
#if defined(__SSE2__)
      // Sixteen marks at a time: each is 0 or 1, its bit moved to the top.
      for (std::size_t column = 0; column < 64; column += 16) {
        const __m128i marks = _mm_load_si128(reinterpret_cast<const __m128i*>(marks_.data() + (row << 6 | column)));
        bits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(marks, 7)))} << column;
      }
#else
      for (std::size_t column = 0; column < 64; ++column) {
        bits |= std::uint64_t{marks_[row << 6 | column]} << column;
      }
#endif
      set[row] = bits;
    }
    marks_.fill(0);
    return set;
  }

 private:
  alignas(16) std::array<std::uint8_t, 64 * 64> marks_{};
};

}  // namespace pairs

}  // namespace sidebar::CommandSearch::detail

namespace sidebar::CommandSearch {

using namespace detail;

namespace {

// Marks the pairs of a candidate's title and host.
void markPairs(pairs::Marks& marks, const Node& node, std::uint64_t bits) {
  marks.add(node.title);
  // İ and the Kelvin sign lower-case into ASCII letters.
  if ((bits & bits::titleUnsure) != 0 && lowersIntoAscii(node.title)) marks.add(base::lowercased(node.title));
  if (node.url) marks.add(authorityOf(*node.url));
}

std::uint64_t bitsOf(const Node& node) { return titleBits(node.title) | hostBits(node.url); }

}  // namespace

Summary::Summary(const ArcLayout& layout, std::span<const Node> favorites, Pairs pairs)
    : layout_(&layout), favorites_(favorites.data()), favoriteCount_(favorites.size()) {
  const auto add = [&](const Node& node) {
    bits_.push_back(bitsOf(node));
    nodes_.push_back(&node);
    return true;
  };
  // Room for every node at the top of the lists: the tabs, but for folders
  // and splits of more than one, which are rarer.
  std::size_t top = favorites.size();
  for (const Space& space : layout.spaces) top += space.pinned.size() + space.today.size();
  bits_.reserve(top);
  nodes_.reserve(top);
  ends_.reserve(layout.spaces.size() + 1);
  for (const Node& favorite : favorites) add(favorite);
  ends_.push_back(nodes_.size());
  for (const Space& space : layout.spaces) {
    forEachTabFetchingAhead(space.pinned, add);
    forEachTabFetchingAhead(space.today, add);
    ends_.push_back(nodes_.size());
  }
  // Grown past that: what it holds is given back (a copy, rarely made).
  if (bits_.capacity() > bits_.size() + bits_.size() / 4) {
    bits_.shrink_to_fit();
    nodes_.shrink_to_fit();
  }
  if (pairs == Pairs::now) addPairs();
}

void Summary::addPairs() {
  if (hasPairs()) return;
  pairs_.reserve((nodes_.size() + blockSize - 1) / blockSize + ends_.size());
  blockStarts_.clear();
  blockStarts_.reserve(ends_.size() + 1);
  // The pairs of the block being made; the favorites' blocks, then each
  // Space's, so that a change of one Space's list changes its blocks alone.
  auto marks = std::make_unique<pairs::Marks>();
  std::size_t begin = 0;
  for (const std::size_t end : ends_) {
    blockStarts_.push_back(pairs_.size());
    addBlocks(*marks, std::span(nodes_).subspan(begin, end - begin), std::span(bits_).subspan(begin, end - begin),
              pairs_);
    begin = end;
  }
  blockStarts_.push_back(pairs_.size());
  hasPairs_ = true;
}

void Summary::addBlocks(pairs::Marks& marks, std::span<const Node* const> nodes, std::span<const std::uint64_t> bits,
                        std::vector<std::array<std::uint64_t, 64>>& out) {
  const std::size_t count = nodes.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + prefetchAhead < count) {
      const Node& ahead = *nodes[i + prefetchAhead];
      fetchEarly(ahead.title);
      if (ahead.url) fetchEarly(*ahead.url);
    }
    markPairs(marks, *nodes[i], bits[i]);
    if ((i + 1) % blockSize == 0 || i + 1 == count) out.push_back(marks.take());
  }
}

bool Summary::mend(const ArcLayout& layout, std::span<const Node> favorites,
                   std::span<const SidebarData::LayoutChange> changes) {
  using Change = SidebarData::LayoutChange;
  if (layout_ != &layout || favorites_ != favorites.data() || favoriteCount_ != favorites.size() ||
      ends_.size() != layout.spaces.size() + 1) {
    return false;
  }
  std::vector<bool> relisted(layout.spaces.size(), false);
  bool anyRelisted = false;
  std::vector<const Node*> edited;
  for (const Change& change : changes) {
    switch (change.kind) {
      case Change::Kind::whole:
        return false;
      case Change::Kind::list:
        if (change.space < 0 || static_cast<std::size_t>(change.space) >= layout.spaces.size() ||
            change.which == NodeIndex::List::favorites) {
          return false;
        }
        relisted[static_cast<std::size_t>(change.space)] = true;
        anyRelisted = true;
        break;
      case Change::Kind::node:
        edited.push_back(change.node);
        break;
    }
  }

  auto marks = std::make_unique<pairs::Marks>();
  // The nodes of a Space whose list changed may have moved or gone: its
  // candidates and its blocks are made again, the others' kept as they are.
  if (anyRelisted) {
    std::vector<std::uint64_t> bits;
    std::vector<const Node*> nodes;
    std::vector<std::array<std::uint64_t, 64>> blocks;
    std::vector<std::size_t> ends;
    std::vector<std::size_t> blockStarts;
    bits.reserve(bits_.size());
    nodes.reserve(nodes_.size());
    ends.reserve(ends_.size());
    const auto add = [&](const Node& node) {
      bits.push_back(bitsOf(node));
      nodes.push_back(&node);
      return true;
    };
    if (hasPairs_) {
      blocks.reserve(pairs_.size() + 1);
      blockStarts.reserve(blockStarts_.size());
    }
    std::size_t from = 0;
    for (std::size_t segment = 0; segment < ends_.size(); ++segment) {
      const std::size_t to = ends_[segment];
      const std::size_t start = nodes.size();
      if (hasPairs_) blockStarts.push_back(blocks.size());
      if (segment == 0 || !relisted[segment - 1]) {
        bits.insert(bits.end(), bits_.begin() + static_cast<std::ptrdiff_t>(from),
                    bits_.begin() + static_cast<std::ptrdiff_t>(to));
        nodes.insert(nodes.end(), nodes_.begin() + static_cast<std::ptrdiff_t>(from),
                     nodes_.begin() + static_cast<std::ptrdiff_t>(to));
        if (hasPairs_) {
          blocks.insert(blocks.end(), pairs_.begin() + static_cast<std::ptrdiff_t>(blockStarts_[segment]),
                        pairs_.begin() + static_cast<std::ptrdiff_t>(blockStarts_[segment + 1]));
        }
      } else {
        const Space& space = layout.spaces[segment - 1];
        forEachTabFetchingAhead(space.pinned, add);
        forEachTabFetchingAhead(space.today, add);
        if (hasPairs_) addBlocks(*marks, std::span(nodes).subspan(start), std::span(bits).subspan(start), blocks);
      }
      ends.push_back(nodes.size());
      from = to;
    }
    if (hasPairs_) blockStarts.push_back(blocks.size());
    bits_ = std::move(bits);
    nodes_ = std::move(nodes);
    ends_ = std::move(ends);
    pairs_ = std::move(blocks);
    blockStarts_ = std::move(blockStarts);
  }

  // A retitled or readdressed node, where it is a candidate (a folder's
  // title is none), in one pass over the candidates however many there
  // are; only nodes the summary now holds are read, so one that has gone
  // since is never looked at. Its block keeps the pairs it had, with the
  // new text's added.
  if (!edited.empty()) {
    // The classic algorithms: the ranges form of unique gives a subrange that
    // clang's C++20 library support cannot take apart.
    std::sort(edited.begin(), edited.end());
    edited.erase(std::unique(edited.begin(), edited.end()), edited.end());
    const auto bucket = [](const Node* node) {
      const auto address = reinterpret_cast<std::uintptr_t>(node);
      return ((address >> 4) ^ (address >> 14)) & 1023U;
    };
    std::array<std::uint64_t, 16> filter{};
    for (const Node* node : edited) filter[bucket(node) >> 6] |= std::uint64_t{1} << (bucket(node) & 63);
    std::size_t segment = 0;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      const Node* node = nodes_[i];
      const auto b = bucket(node);
      if ((filter[b >> 6] >> (b & 63) & 1) == 0 || !std::ranges::binary_search(edited, node)) continue;
      bits_[i] = bitsOf(*node);
      if (!hasPairs_) continue;
      while (ends_[segment] <= i) ++segment;
      const std::size_t begin = segment == 0 ? 0 : ends_[segment - 1];
      markPairs(*marks, *node, bits_[i]);
      const pairs::Set added = marks->take();
      pairs::Set& block = pairs_[blockStarts_[segment] + (i - begin) / blockSize];
      for (std::size_t row = 0; row < block.size(); ++row) block[row] |= added[row];
    }
  }
  return true;
}

std::size_t Summary::bytes() const {
  return bits_.capacity() * sizeof(std::uint64_t) + nodes_.capacity() * sizeof(const Node*) +
         ends_.capacity() * sizeof(std::size_t) + blockStarts_.capacity() * sizeof(std::size_t) +
         pairs_.capacity() * sizeof(pairs_[0]);
}

Summary::Can Summary::can(std::size_t index, char first) const {
  const std::uint64_t b = bits_.at(index);
  const unsigned char lowered = foldAscii(static_cast<unsigned char>(first));
  const Skim skim(lowered);
  return {.title = skim.may(b, 0),
          .word = skim.may(b, 1),
          .host = (b & bits::hostUnsure) != 0 || bits::byteOf(b, bits::hostFirstShift) == lowered ||
                  bits::byteOf(b, bits::hostAfterWwwShift) == lowered};
}

}  // namespace sidebar::CommandSearch

/*
 * Trims, maps, compares and splits UTF-8 text, reading it either by code point or by whole
 * character. Trimming and validation step through code points with nextCodePoint(), while words,
 * counts and match boundaries go through Characters, which finds the edges of grapheme clusters.
 * Comparisons first bring both sides to composed form, search the bytes, then accept a match only
 * where Characters reports a boundary. ASCII text mostly takes a shortcut past ICU. Otherwise each
 * thread shares one ICU break iterator between its Characters objects, so two of them must not use
 * it in turns.
 */
#include "Base/Text.hpp"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "Base/Check.hpp"

namespace base {

// The loop variable is unsigned on purpose: where char is signed, a byte such as 0xC3 would be
// negative and pass as below 0x80. Empty text counts as ASCII.
bool isAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

namespace {

// The code point that starts at i, moving i past it; negative for an
// ill-formed sequence (i then moves past its longest ill-formed part).
UChar32 nextCodePoint(std::string_view s, std::size_t& i) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
  const std::size_t length = s.size();
  UChar32 c = 0;
  // U8_NEXT reads the byte at i before it compares i with the length, so callers must have i <
  // s.size(). It moves i by at least one byte even on ill-formed input, which is what ends the
  // loops built on it.
  U8_NEXT(bytes, i, length, c);
  return c;
}

UChar32 firstCodePoint(std::string_view s) {
  std::size_t i = 0;
  return s.empty() ? -1 : nextCodePoint(s, i);
}


// ICU takes lengths as 32-bit numbers. Every text we handle is far shorter
// (frames, files and fields are capped long before), so a longer one is a
// programmer error.
icu::StringPiece piece(std::string_view s) {
  QV_CHECK(s.size() <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max()));
  return icu::StringPiece(s.data(), static_cast<int32_t>(s.size()));
}

bool isSpaceSeparator(UChar32 c) { return u_charType(c) == U_SPACE_SEPARATOR; }

bool isWhitespace(UChar32 c) { return c == '\t' || isSpaceSeparator(c); }

bool isWhitespaceOrNewline(UChar32 c) {
  // U+0009 to U+000D and U+0085 are control characters by category, so the category test below
  // would miss them.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  const auto type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Finds the range to keep in one forward pass: begin is fixed at the first code point that stays,
// and end moves past each later one. For a tab, a space, "a b" and a space, begin becomes 2 and
// end stops at 5, which leaves "a b" with its inner space.
template <class IsTrimmed>
std::string trimmed(std::string_view s, IsTrimmed isTrimmed) {
  std::size_t begin = std::string_view::npos;
  std::size_t end = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    const UChar32 c = nextCodePoint(s, i);
    // The sign is tested first, so an ill-formed sequence (negative) never reaches isTrimmed and
    // is kept like a visible character.
    if (c >= 0 && isTrimmed(c)) continue;
    if (begin == std::string_view::npos) begin = start;
    end = i;
  }
  if (begin == std::string_view::npos) return {};
  return std::string(s.substr(begin, end - begin));
}

// s in Unicode's composed form (NFC); `storage` holds it when s itself is not.
std::string_view composed(std::string_view s, std::string& storage) {
  if (isAscii(s)) return s;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  QV_CHECK(U_SUCCESS(status) && nfc != nullptr);
  if (nfc->isNormalizedUTF8(piece(s), status) && U_SUCCESS(status)) return s;
  // ICU functions return at once when handed a failing status, so a failure of the check above
  // must be cleared before normalizing. The sink appends, hence the clear() as well.
  status = U_ZERO_ERROR;
  storage.clear();
  icu::StringByteSink<std::string> sink(&storage);
  nfc->normalizeUTF8(0, piece(s), sink, nullptr, status);
  QV_CHECK(U_SUCCESS(status));
  return storage;
}

// One grapheme-cluster iterator per thread, made on first use (making one
// loads rules; pointing it at a new text is cheap).
icu::BreakIterator& characterIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    QV_CHECK(U_SUCCESS(status) && made != nullptr);
    return made;
  }();
  return *iterator;
}

// The character boundaries of one text. ASCII text is answered without ICU:
// between two ASCII code points the only non-boundary is inside "\r\n".
class Characters {
 public:
  explicit Characters(std::string_view s) : s_(s) {}
  Characters(const Characters&) = delete;
  Characters& operator=(const Characters&) = delete;

  // Offsets count bytes. Both ends of the text are boundaries, and answering them first also keeps
  // the two reads below within the text. Only a pair with a non-ASCII byte goes to ICU: in "x"
  // followed by U+0301, offset 1 is no boundary because the accent belongs to the "x".
  bool isBoundary(std::size_t offset) {
    if (offset == 0 || offset >= s_.size()) return true;
    const auto before = static_cast<unsigned char>(s_[offset - 1]);
    const auto after = static_cast<unsigned char>(s_[offset]);
    if (before < 0x80 && after < 0x80) return !(before == '\r' && after == '\n');
    return iterator().isBoundary(static_cast<int32_t>(offset));
  }

  // Calls each(begin, end) for every character, in order.
  template <class Each>
  void forEach(Each each) {
    if (isAscii(s_)) {
      for (std::size_t i = 0; i < s_.size();) {
        // "\r\n" is one character: "a\r\nb" gives (0, 1), (1, 3) and (3, 4).
        const std::size_t end = (s_[i] == '\r' && i + 1 < s_.size() && s_[i + 1] == '\n') ? i + 2 : i + 1;
        each(i, end);
        i = end;
      }
      return;
    }
    // The walk keeps its position in the thread's shared iterator, so `each` must not use another
    // Characters that needs ICU: that would point the iterator at a different text halfway. Empty
    // text never gets here, as it counts as ASCII.
    icu::BreakIterator& characters = iterator();
    int32_t begin = characters.first();
    for (int32_t end = characters.next(); end != icu::BreakIterator::DONE; end = characters.next()) {
      each(static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
      begin = end;
    }
  }

 private:
  // Points the thread's iterator at s_ on first need. The flag belongs to this object, so a new
  // Characters attaches its own text and does not go on with what an earlier one left behind. The
  // clone still reads the caller's bytes, so these must outlive this object. Opening the text as
  // UTF-8 makes the iterator's positions byte offsets, which fit s_ directly.
  icu::BreakIterator& iterator() {
    icu::BreakIterator& characters = characterIterator();
    if (!attached_) {
      piece(s_);  // checks the length
      UText text = UTEXT_INITIALIZER;
      UErrorCode status = U_ZERO_ERROR;
      utext_openUTF8(&text, s_.data(), static_cast<int64_t>(s_.size()), &status);
      characters.setText(&text, status);  // keeps its own clone of `text`
      utext_close(&text);
      QV_CHECK(U_SUCCESS(status));
      attached_ = true;
    }
    return characters;
  }

  std::string_view s_;
  bool attached_ = false;
};

bool isLetterCharacter(std::string_view character) {
  const UChar32 c = firstCodePoint(character);
  return c >= 0 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}

bool isNumberCharacter(std::string_view character) {
  const UChar32 c = firstCodePoint(character);
  return c >= 0 && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

std::string trimmedWhitespaceAndNewlines(std::string_view s) { return trimmed(s, isWhitespaceOrNewline); }

std::string trimmedWhitespace(std::string_view s) { return trimmed(s, isWhitespace); }

// Bytes of non-ASCII characters are all 0x80 or above, so none can be taken for "A" to "Z" and
// multi-byte sequences come through intact.
std::string asciiLowercased(std::string_view s) {
  std::string result(s);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string lowercased(std::string_view s) {
  // Unicode's mapping of ASCII is ASCII's own.
  if (isAscii(s)) return asciiLowercased(s);
  std::string result;
  // Only a first guess: full mapping can change the length in bytes, and the sink lets the string
  // grow.
  result.reserve(s.size());
  icu::StringByteSink<std::string> sink(&result);
  UErrorCode status = U_ZERO_ERROR;
  // "" is the root locale: the same mapping whatever the user's locale.
  icu::CaseMap::utf8ToLower("", 0, piece(s), sink, nullptr, status);
  QV_CHECK(U_SUCCESS(status));
  return result;
}

std::string uppercased(std::string_view s) {
  std::string result;
  result.reserve(s.size());
  icu::StringByteSink<std::string> sink(&result);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToUpper("", 0, piece(s), sink, nullptr, status);
  QV_CHECK(U_SUCCESS(status));
  return result;
}

// Composing makes equivalent spellings equal byte for byte. That alone is not enough, since some
// accented letters have no composed form: "x" is a byte prefix of "x" with U+0301, and only the
// boundary test turns it down.
bool hasPrefix(std::string_view s, std::string_view prefix) {
  if (prefix.empty()) return true;
  std::string sStorage;
  std::string prefixStorage;
  const std::string_view whole = composed(s, sStorage);
  const std::string_view start = composed(prefix, prefixStorage);
  if (!whole.starts_with(start)) return false;
  return Characters(whole).isBoundary(start.size());
}

bool contains(std::string_view s, std::string_view part) {
  if (part.empty()) return true;
  std::string sStorage;
  std::string partStorage;
  const std::string_view whole = composed(s, sStorage);
  const std::string_view sought = composed(part, partStorage);
  Characters characters(whole);
  // The search resumes one byte after a rejected match, not after its end, so that overlapping
  // candidates are tried too. Offsets refer to the composed text, not to s.
  for (std::size_t at = whole.find(sought); at != std::string_view::npos; at = whole.find(sought, at + 1)) {
    if (characters.isBoundary(at) && characters.isBoundary(at + sought.size())) return true;
  }
  return false;
}

// wordBegin is npos between words. In "ab, c" the comma closes the range 0 to 2, the space finds
// no open word, and "c" opens one at 4.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> result;
  std::size_t wordBegin = std::string_view::npos;
  Characters(s).forEach([&](std::size_t begin, std::size_t end) {
    const std::string_view character = s.substr(begin, end - begin);
    if (isLetterCharacter(character) || isNumberCharacter(character)) {
      if (wordBegin == std::string_view::npos) wordBegin = begin;
    } else if (wordBegin != std::string_view::npos) {
      result.emplace_back(s.substr(wordBegin, begin - wordBegin));
      wordBegin = std::string_view::npos;
    }
  });
  // A word that runs to the end of the text has no separator to close it.
  if (wordBegin != std::string_view::npos) result.emplace_back(s.substr(wordBegin));
  return result;
}

bool isAllLetters(std::string_view s) {
  if (s.empty()) return false;
  bool all = true;
  Characters(s).forEach([&](std::size_t begin, std::size_t end) {
    // forEach() cannot stop early, but once one character fails, `all` short-circuits the
    // remaining property lookups.
    all = all && isLetterCharacter(s.substr(begin, end - begin));
  });
  return all;
}

std::size_t characterCount(std::string_view s) {
  std::size_t count = 0;
  Characters(s).forEach([&](std::size_t, std::size_t) { ++count; });
  return count;
}

std::string firstCharacter(std::string_view s) {
  std::size_t length = 0;
  bool first = true;
  // Every character is visited, and the flag lets only the first set the length. Empty text makes
  // no call, so the length stays 0.
  Characters(s).forEach([&](std::size_t begin, std::size_t end) {
    if (first) length = end - begin;
    first = false;
  });
  return std::string(s.substr(0, length));
}

bool isValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (nextCodePoint(s, i) < 0) return false;
  }
  return true;
}

// Only exactly 1 takes the singular, whatever `plural` holds; 0 and negative counts take the
// plural.
std::string counted(long long n, std::string_view singular, std::string_view plural) {
  std::string text = std::to_string(n) + " ";
  if (n == 1) return text.append(singular);
  if (plural.empty()) return text.append(singular).append("s");
  return text.append(plural);
}

}  // namespace base

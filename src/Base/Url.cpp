/*
 * Splits absolute URLs into parts, rebuilds them with a new query, and percent-encodes and decodes
 * single components. Url::parse() lets uriparser judge the whole text and locate the scheme, host
 * and port, then finds path, query and fragment by searching for their delimiters. A Url keeps its
 * own copy of the text and stores the parts as offsets into it, so copies of a Url stay valid and
 * the getters merely cut out substrings. withQueryItems() edits the text and parses it again,
 * which gives every part fresh offsets.
 */
#include "Base/Url.hpp"

#include <uriparser/Uri.h>

#include <algorithm>

#include "Base/Check.hpp"
#include "Base/Text.hpp"

namespace base {
namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Frees what uriparser allocated for a parsed URI, whichever way we leave.
class ParsedUri {
 public:
  ParsedUri() = default;
  ParsedUri(const ParsedUri&) = delete;
  ParsedUri& operator=(const ParsedUri&) = delete;
  ~ParsedUri() {
    if (parsed_) uriFreeUriMembersA(&uri_);
  }

  bool parse(std::string_view text) {
    const char* errorAt = nullptr;
    parsed_ = uriParseSingleUriExA(&uri_, text.data(), text.data() + text.size(), &errorAt) == URI_SUCCESS;
    return parsed_;
  }
  const UriUriA& uri() const { return uri_; }

 private:
  UriUriA uri_{};
  bool parsed_ = false;
};

// A component can be missing (null) or present with no characters; both count as empty here.
bool isEmpty(const UriTextRangeA& range) { return range.first == nullptr || range.first == range.afterLast; }

// The port's digits as a number; absent above 65535.
std::optional<std::uint16_t> portNumber(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked after each digit, so the value is at most 65535 before the next multiplication and
    // cannot overflow, however many digits follow. Leading zeros do no harm: "0080" gives 80.
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::string percentEncode(std::string_view s, const AsciiSet& allowed) {
  std::string result;
  result.reserve(s.size());
  for (char c : s) {
    // The byte must be unsigned for the shift to give an index from 0 to 15: 0xC3 splits into 12
    // and 3, written "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (allowed.contains(byte)) {
      result += c;
    } else {
      result += '%';
      result += hexDigits[byte >> 4];
      result += hexDigits[byte & 0x0F];
    }
  }
  return result;
}

// Works in a single pass, so decoded output is not decoded again: "%2541" gives "%41", not "A".
std::optional<std::string> percentDecoded(std::string_view s) {
  std::string result;
  result.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      result += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return std::nullopt;
    const int high = hexValue(s[i + 1]);
    const int low = hexValue(s[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    result += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Tested on the whole result, because one character may be spread over several escapes, as in
  // "%C3%A9".
  if (!isValidUtf8(result)) return std::nullopt;
  return result;
}

std::optional<Url> Url::parse(std::string_view text) {
  ParsedUri parsed;
  if (text.empty() || !parsed.parse(text)) return std::nullopt;
  const UriUriA& uri = parsed.uri();
  if (isEmpty(uri.scheme)) return std::nullopt;  // a relative reference

  // uriparser's ranges point into `text` itself, so subtracting its start gives offsets that hold
  // equally for the copy in text_.
  const auto offset = [&](const char* p) { return static_cast<std::size_t>(p - text.data()); };
  Url url;
  url.text_ = std::string(text);
  url.scheme_ = {0, offset(uri.scheme.afterLast)};

  // The rest splits lexically (RFC 3986, appendix B) now that the text is
  // known to be valid: the authority follows "//" up to the first "/", "?"
  // or "#"; the path runs to the first "?" or "#"; the query to the "#".
  std::size_t at = url.scheme_.end + 1;  // past the ":"
  if (text.substr(at).starts_with("//")) {
    // find_first_of() gives npos, the largest value, when nothing is found; std::min turns that
    // into the end of the text. The searches below do the same.
    at = std::min(text.find_first_of("/?#", at + 2), text.size());
    // uriparser gives an IP literal's host without its brackets.
    if (!isEmpty(uri.hostText)) url.host_ = Range{offset(uri.hostText.first), offset(uri.hostText.afterLast)};
    if (!isEmpty(uri.portText)) {
      url.port_ = portNumber(text.substr(offset(uri.portText.first), uri.portText.afterLast - uri.portText.first));
      if (!url.port_) return std::nullopt;
    }
  }
  const std::size_t pathEnd = std::min(text.find_first_of("?#", at), text.size());
  url.path_ = {at, pathEnd};
  const std::size_t hash = std::min(text.find('#', pathEnd), text.size());
  // pathEnd may have stopped at a "#" instead, and a "?" after that belongs to the fragment:
  // "a:b#c?d" has no query.
  if (pathEnd < text.size() && text[pathEnd] == '?') url.query_ = Range{pathEnd + 1, hash};
  if (hash < text.size()) url.fragment_ = Range{hash + 1, text.size()};
  return url;
}

std::optional<std::string> Url::hostOf(std::string_view text) {
  const auto url = parse(text);
  if (!url) return std::nullopt;
  return url->host();
}

std::string Url::scheme() const { return part(scheme_); }

std::optional<std::string> Url::host() const {
  if (!host_) return std::nullopt;
  return part(*host_);
}

std::optional<std::uint16_t> Url::port() const { return port_; }

std::string Url::path() const { return part(path_); }

std::optional<std::string> Url::query() const {
  if (!query_) return std::nullopt;
  return part(*query_);
}

std::optional<std::string> Url::fragment() const {
  if (!fragment_) return std::nullopt;
  return part(*fragment_);
}

std::vector<QueryItem> Url::queryItems() const {
  std::vector<QueryItem> items;
  if (!query_ || query_->begin == query_->end) return items;
  UriQueryListA* list = nullptr;
  int count = 0;
  const char* first = text_.data() + query_->begin;
  const char* afterLast = text_.data() + query_->end;
  // URI_BR_DONT_TOUCH leaves decoded line breaks as they are. If the query cannot be split, the
  // result is an empty list, the same as for no query.
  if (uriDissectQueryMallocExA(&list, &count, first, afterLast, URI_FALSE, URI_BR_DONT_TOUCH) != URI_SUCCESS) {
    return items;
  }
  for (const UriQueryListA* item = list; item != nullptr; item = item->next) {
    QueryItem decoded{item->key != nullptr ? item->key : "", std::nullopt};
    if (item->value != nullptr) decoded.value = item->value;
    items.push_back(std::move(decoded));
  }
  uriFreeQueryListA(list);
  return items;
}

Url Url::withQueryItems(const std::vector<QueryItem>& items) const {
  std::string text = text_.substr(0, path_.end);
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += i == 0 ? '?' : '&';
    text += percentEncode(items[i].name);
    // An absent value writes the name alone and an empty one writes "name=", so queryItems() can
    // tell them apart again.
    if (items[i].value) {
      text += '=';
      text += percentEncode(*items[i].value);
    }
  }
  if (fragment_) {
    text += '#';
    text += part(*fragment_);
  }
  auto url = parse(text);
  QV_CHECK(url.has_value());  // only unreserved characters and escapes were added
  return *std::move(url);
}

}  // namespace base

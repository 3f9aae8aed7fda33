#pragma once

// Url: an absolute URL (RFC 3986), read with uriparser, that hands out its
// parts in the form written in the text: nothing is decoded, lower-cased or
// otherwise normalised, so callers apply exactly the rule they need.
//
// Also percent-encoding and -decoding of single components.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// A set of ASCII characters, for percent-encoding: bytes in the set are kept,
// every other byte (all bytes of non-ASCII characters included) is encoded.
class AsciiSet {
 public:
  constexpr AsciiSet() = default;
  // The characters of `members`; bytes outside ASCII are ignored.
  constexpr explicit AsciiSet(std::string_view members) {
    for (char c : members) add(static_cast<unsigned char>(c));
  }

  // RFC 3986 unreserved characters: A-Z a-z 0-9 - . _ ~
  static constexpr AsciiSet unreserved() {
    return AsciiSet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
  }

  constexpr bool contains(unsigned char c) const { return c < 128 && ((bits_[c / 64] >> (c % 64)) & 1U) != 0; }
  constexpr AsciiSet with(std::string_view more) const {
    AsciiSet result = *this;
    for (char c : more) result.add(static_cast<unsigned char>(c));
    return result;
  }

 private:
  constexpr void add(unsigned char c) {
    if (c < 128) bits_[c / 64] |= std::uint64_t{1} << (c % 64);
  }
  std::array<std::uint64_t, 2> bits_{};
};

// Every byte of s outside `allowed` as "%" and two upper-case hexadecimal
// digits ("é" gives "%C3%A9", a space "%20").
std::string percentEncode(std::string_view s, const AsciiSet& allowed = AsciiSet::unreserved());

// s with every "%" and two hexadecimal digits replaced by that byte; absent
// when a "%" is not followed by two hexadecimal digits or the result is not
// well-formed UTF-8.
std::optional<std::string> percentDecoded(std::string_view s);

// One name-value pair of a query; the value is absent when the pair has no
// "=" ("a&b=" gives "a" without a value and "b" with an empty one).
struct QueryItem {
  std::string name;
  std::optional<std::string> value;
  bool operator==(const QueryItem&) const = default;
};

class Url {
 public:
  // The URL in `text`, which must be an absolute URL as RFC 3986 writes it: a
  // scheme, ":" and the rest, nothing outside ASCII, no spaces, every "%"
  // followed by two hexadecimal digits, and a port (when given) of at most
  // 65535. Absent otherwise; "example.com" (no scheme) is not a URL.
  static std::optional<Url> parse(std::string_view text);

  // The host of `text` read as a URL: absent when it does not parse or has no
  // host. The common question of the model and the views.
  static std::optional<std::string> hostOf(std::string_view text);

  // The text as given.
  const std::string& string() const { return text_; }

  // As written ("HTTPS" stays upper case).
  std::string scheme() const;
  // The host as written: letters keep their case and percent escapes stay
  // ("Ex%41mple.COM"); an IP literal without its brackets ("::1"). Absent
  // when the URL has no authority ("about:blank", "mailto:a@b.c") or the
  // authority's host is empty ("file:///tmp").
  std::optional<std::string> host() const;
  std::optional<std::uint16_t> port() const;
  // As written, percent escapes kept; empty when the URL has none
  // ("https://example.com" has the path "", "https://example.com/" has "/").
  std::string path() const;
  // As written, without the "?"; absent without a "?", empty after a bare "?".
  std::optional<std::string> query() const;
  // The query's "&"-separated pairs, percent escapes decoded ("+" stays a
  // plus sign); empty pairs are skipped.
  std::vector<QueryItem> queryItems() const;
  // As written, without the "#"; absent without a "#".
  std::optional<std::string> fragment() const;

  // This URL with its query replaced by the given items, each name and value
  // percent-encoded with only unreserved characters kept; no items removes
  // the query. The fragment stays.
  Url withQueryItems(const std::vector<QueryItem>& items) const;

  bool operator==(const Url&) const = default;

 private:
  struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const Range&) const = default;
  };

  Url() = default;
  std::string part(Range r) const { return text_.substr(r.begin, r.end - r.begin); }

  std::string text_;
  Range scheme_;
  std::optional<Range> host_;
  std::optional<std::uint16_t> port_;
  Range path_;
  std::optional<Range> query_;
  std::optional<Range> fragment_;
};

}  // namespace base

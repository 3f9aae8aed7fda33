#include "Base/Url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using base::AsciiSet;
using base::percentDecoded;
using base::percentEncode;
using base::QueryItem;
using base::Url;

TEST(Url, PartsAreGivenAsWritten) {
  struct Case {
    std::string text;
    std::string scheme;
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
  };
  const auto none = std::nullopt;
  const Case cases[] = {
      {"https://example.com", "https", "example.com", none, "", none, none},
      {"https://example.com/", "https", "example.com", none, "/", none, none},
      {"HTTPS://WWW.Example.COM:8443/A/b//?q=1#top", "HTTPS", "WWW.Example.COM", 8443, "/A/b//", "q=1", "top"},
      {"http://user:pa%20ss@host.example:80/x", "http", "host.example", 80, "/x", none, none},
      {"http://user@host.example", "http", "host.example", none, "", none, none},
      {"http://[::1]:8080/path", "http", "::1", 8080, "/path", none, none},
      {"http://[2001:db8::7]/", "http", "2001:db8::7", none, "/", none, none},
      {"http://192.168.0.1:3000", "http", "192.168.0.1", 3000, "", none, none},
      {"http://Ex%41mple.com/caf%C3%A9?x=%20#a%20b", "http", "Ex%41mple.com", none, "/caf%C3%A9", "x=%20", "a%20b"},
      {"http://example.com:/x", "http", "example.com", none, "/x", none, none},  // empty port
      {"https://example.com?", "https", "example.com", none, "", "", none},
      {"https://example.com#", "https", "example.com", none, "", none, ""},
      {"https://example.com/a?b?c/d#e?f/g", "https", "example.com", none, "/a", "b?c/d", "e?f/g"},
      {"about:blank", "about", none, none, "blank", none, none},
      {"chrome://settings", "chrome", "settings", none, "", none, none},
      {"chrome://settings/privacy", "chrome", "settings", none, "/privacy", none, none},
      {"view-source:https://example.com/", "view-source", none, none, "https://example.com/", none, none},
      {"mailto:", "mailto", none, none, "", none, none},
      {"mailto:someone@example.com?subject=Hi", "mailto", none, none, "someone@example.com", "subject=Hi", none},
      {"file:///tmp/a%20b", "file", none, none, "/tmp/a%20b", none, none},  // empty host
      {"http://:80/", "http", none, 80, "/", none, none},
  };
  for (const auto& c : cases) {
    const auto url = Url::parse(c.text);
    ASSERT_TRUE(url.has_value()) << c.text;
    EXPECT_EQ(url->string(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme) << c.text;
    EXPECT_EQ(url->host(), c.host) << c.text;
    EXPECT_EQ(url->port(), c.port) << c.text;
    EXPECT_EQ(url->path(), c.path) << c.text;
    EXPECT_EQ(url->query(), c.query) << c.text;
    EXPECT_EQ(url->fragment(), c.fragment) << c.text;
  }
}

TEST(Url, TextThatIsNoAbsoluteUrlDoesNotParse) {
  const std::string texts[] = {
      "",
      "example.com",  // no scheme: a relative reference, not a URL
      "example.com/path",
      "/relative/path",
      "//example.com/x",
      "a b",
      "https://exa mple.com",
      " https://example.com",
      "https://example.com/\n",
      "https://bücher.de",  // not ASCII
      "https://%zz.com",
      "https://example.com/100%",
      "http://[::1",
      "https://example.com/#a#b",
      "http://example.com:65536",
      "http://example.com:99999999999999999999",
      "http://example.com:8o",
      "1http://example.com",
      std::string("http://a\0b", 10),
  };
  for (const auto& text : texts) EXPECT_FALSE(Url::parse(text).has_value()) << text;
}

TEST(Url, HostOfTextIsAbsentWithoutSchemeAndAuthority) {
  struct Case {
    std::string text;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"https://Ex%41mple.COM/x", "Ex%41mple.COM"},
      {"https://www.garden.org/", "www.garden.org"},
      {"chrome://settings", "settings"},
      {"about:blank", std::nullopt},
      {"example.com", std::nullopt},
      {"not a url", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Url::hostOf(c.text), c.host) << c.text;
}

TEST(Url, QueryItemsAreSplitAndDecoded) {
  const auto url = Url::parse("https://x.example/?q=a%20b&empty=&flag&plus=a+b&eq=a=b&&utf=%C3%A9");
  ASSERT_TRUE(url.has_value());
  const std::vector<QueryItem> expected = {
      {"q", "a b"},      {"empty", ""},   {"flag", std::nullopt}, {"plus", "a+b"},
      {"eq", "a=b"},     {"utf", "é"},
  };
  EXPECT_EQ(url->queryItems(), expected);
  EXPECT_TRUE(Url::parse("https://x.example/")->queryItems().empty());
  EXPECT_TRUE(Url::parse("https://x.example/?")->queryItems().empty());
}

TEST(Url, SettingQueryItemsEncodesAllButUnreservedCharacters) {
  struct Case {
    std::string base;
    std::vector<QueryItem> items;
    std::string expected;
  };
  const Case cases[] = {
      {"https://www.search.example/search", {{"q", "two  words"}}, "https://www.search.example/search?q=two%20%20words"},
      {"https://search.example/?t=h#frag", {{"q", "x"}}, "https://search.example/?q=x#frag"},
      {"https://search.example/search", {{"q", "a&b=c?d/é+%#"}}, "https://search.example/search?q=a%26b%3Dc%3Fd%2F%C3%A9%2B%25%23"},
      {"https://search.example/search", {{"q", "a"}, {"flag", std::nullopt}}, "https://search.example/search?q=a&flag"},
      {"https://search.example/search?old=1", {}, "https://search.example/search"},
  };
  for (const auto& c : cases) {
    const Url url = Url::parse(c.base)->withQueryItems(c.items);
    EXPECT_EQ(url.string(), c.expected);
    EXPECT_EQ(url.queryItems(), c.items) << c.expected;  // reads back unchanged
  }
}

TEST(Url, PercentEncodingKeepsOnlyTheAllowedAsciiCharacters) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"AZaz09-._~", "AZaz09-._~"},
      {":/?#[]@!$&'()*+,;=", "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
      {" %\"<>\\^`{|}", "%20%25%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"\n\t", "%0A%09"},
      {"é", "%C3%A9"},
      {"日", "%E6%97%A5"},
      {"😀", "%F0%9F%98%80"},
      {"\xFF", "%FF"},
      {std::string("a\0b", 3), "a%00b"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(percentEncode(c.input), c.expected) << c.input;

  EXPECT_EQ(percentEncode("a/b c", AsciiSet::unreserved().with("/")), "a/b%20c");
  EXPECT_EQ(percentEncode("aé", AsciiSet("a\xC3\xA9")), "a%C3%A9");  // non-ASCII is never allowed
}

TEST(Url, PercentDecodingRejectsBrokenEscapesAndNonUtf8) {
  struct Case {
    std::string input;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"a%20b", "a b"},
      {"caf%C3%a9", "café"},
      {"a+b", "a+b"},
      {"plain", "plain"},
      {"", ""},
      {"%", std::nullopt},
      {"%2", std::nullopt},
      {"%zz", std::nullopt},
      {"%FF", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(percentDecoded(c.input), c.expected) << c.input;
}

/*
 * Checks the sidebar's address pill by its text node, its pixels and the lines it hands to the
 * text engine. A fixture builds a one-tab state and hosts the pill over it; tests then change the
 * state or render and look again. Layout alone gives the text and frame, but the recorded lines
 * exist only after a render, so the test of cut text renders before it reads them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Check.hpp"
#include "Quorvel/Sidebar/AddressPill.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/TestHost.hpp"

using app::AddressPill;
using app::Theme;
using ui::Color;

namespace {

// A std::string copy, so that it can fill the tables' string fields and be compared with a node's
// text.
const std::string kPlaceholder(AddressPill::placeholder);

// Keeps each line the pill asks the text engine to draw.
struct RecordingText final : ui::TextEngine {
  ui::FixedTextEngine fixed;
  std::vector<std::u32string> drawn;
  // Measuring is passed on without a record, so `drawn` counts drawing alone.
  ui::TextMetrics measure(const ui::TextRequest& request) override { return fixed.measure(request); }
  void draw(cairo_t* cr, const ui::TextRequest& request, base::Point origin) override {
    // Stores the lines as the fixed engine breaks and cuts them, not the text as requested, so an
    // added ellipsis can be seen.
    for (const std::u32string& line : fixed.lines(request)) drawn.push_back(line);
    fixed.draw(cr, request, origin);
  }
};

// A sidebar 257 points wide showing the pill, over one Space whose tab "t"
// has `url` and is selected when `selected` holds.
struct Fixture {
  // An absent `url` is a tab without an address, which differs from `selected` being false, where
  // no tab is chosen at all.
  explicit Fixture(std::optional<std::string> url, bool selected = true) {
    sidebar::Space home = viewsupport::space("S", "Home");
    home.today.push_back(sidebar::Node{.id = "t", .title = "Page", .url = std::move(url)});
    sidebar::ArcLayout layout;
    layout.spaces = {home};
    // Starts on Space 0, the only one. The tab exists in both cases; only the selection differs.
    state = std::make_unique<sidebar::SidebarState>(std::make_shared<sidebar::SidebarData>(std::move(layout)), 0,
                                                    selected ? std::optional<std::string>("t") : std::nullopt);
    host = std::make_unique<ui::TestHost>(ui::View(AddressPill{state.get(), theme}), base::Size{257, 35},
                                          ui::TestHost::Options{.text = &text});
  }

  // The order of these members matters: the host uses the text engine and the state, so it comes
  // last, to be built after them and destroyed before them.
  Theme theme = Theme::light();
  RecordingText text;
  std::unique_ptr<sidebar::SidebarState> state;
  std::unique_ptr<ui::TestHost> host;

  // The one text node of the pill.
  const ui::Node& shown() {
    auto texts = host->findAll([](const ui::Node& n) { return n.kind() == "text"; });
    // Stops the test if the pill has no text or several, as the callers take the one node to be
    // the whole content.
    QV_CHECK(texts.size() == 1);
    return *texts.front();
  }
  // The colour of the first character (the fixed engine draws a solid box).
  Color firstGlyphColour() {
    // Three points in from the left at mid height, which falls inside the first character's box.
    const base::Rect r = shown().frame();
    return host->render(theme.top).pixel(static_cast<int>(r.minX()) + 3, static_cast<int>(r.midY()));
  }
};

}  // namespace

TEST(AddressPill, IsAFullWidthRoundedFieldInsetFromTheSidebarsSides) {
  Fixture f("https://example.com/a");
  const ui::Node& text = f.shown();
  // The pill's margin of 8 plus its inner inset of 12 puts the text at 20.
  EXPECT_EQ(text.frame().minX(), 8 + 12);
  EXPECT_NEAR(text.frame().midY(), 35.0 / 2, 1);
  // The fill spans the sidebar less the margins.
  const ui::Bitmap image = f.host->render(f.theme.top);
  // With a margin of 8 the pill spans x = 8 to 249 of 257. So 4 and 252 lie outside it, 14 and 242
  // inside. The pixel at (9, 1) is within that span but shows the background, because the corner
  // is cut off.
  EXPECT_COLOR_NEAR(image.pixel(4, 17), f.theme.top, "margin at the left");
  EXPECT_COLOR_NEAR(image.pixel(14, 17), f.theme.fill, "pill near its left end");
  EXPECT_COLOR_NEAR(image.pixel(242, 17), f.theme.fill, "pill near its right end");
  EXPECT_COLOR_NEAR(image.pixel(252, 17), f.theme.top, "margin at the right");
  EXPECT_COLOR_NEAR(image.pixel(9, 1), f.theme.top, "rounded corner");
}

TEST(AddressPill, ShowsTheSelectedHostInTheTextColourAndElseThePlaceholderMuted) {
  struct Case {
    const char* name;
    std::optional<std::string> url;
    bool selected;
    std::string shown;
  };
  // The first case also shows that port, path, query and fragment are dropped. In the others a
  // missing selection, address or host leads to the same placeholder.
  const Case cases[] = {
      {"a selected page", "https://news.example.org:8443/a?b#c", true, "news.example.org"},
      {"no selection", "https://news.example.org/", false, kPlaceholder},
      {"a tab without an address", std::nullopt, true, kPlaceholder},
      {"an address without a host", "about:blank", true, kPlaceholder},
      {"a file address", "file:///home/ada/notes.txt", true, kPlaceholder},
      {"text that is no address", "not an address", true, kPlaceholder},
  };
  for (const Case& c : cases) {
    Fixture f(c.url, c.selected);
    EXPECT_EQ(f.shown().text(), c.shown) << c.name;
    // The colour tells a host from the placeholder, so it is derived from the expected text.
    const Color expected = c.shown == kPlaceholder ? f.theme.muted : f.theme.text;
    EXPECT_COLOR_NEAR(f.firstGlyphColour(), expected, c.name);
  }
}

TEST(AddressPill, FollowsTheSelection) {
  Fixture f("https://example.com/", false);
  EXPECT_EQ(f.shown().text(), kPlaceholder);
  // The view is not told of the change; it must pick it up from the state it reads.
  f.state->setSelectedTab("t");
  EXPECT_EQ(f.shown().text(), "example.com");
}

TEST(AddressPill, DrawsOddHostsAsOnePlainLineCutAtTheTail) {
  // A page's host is outside input: what looks like markup or escapes is
  // drawn as it stands, and a host of any length stays on one line.
  const std::string longHost = std::string(10000, 'a') + ".example";
  struct Case {
    const char* name;
    std::string url;
    std::string shown;
  };
  // In the last case the literal is split after \x01 because a following "b" would be read as one
  // more hex digit.
  const Case cases[] = {
      {"entities", "https://a&lt;b&gt;c&amp;.example/", "a&lt;b&gt;c&amp;.example"},
      {"escaped markup", "https://%3Cb%3Ex%3C%2Fb%3E.example/", "%3Cb%3Ex%3C%2Fb%3E.example"},
      {"an escaped line break", "https://a%0Ab.example/", "a%0Ab.example"},
      {"10,000 characters", "https://" + longHost + "/", longHost},
      // A control character makes the text no address: there is no host.
      {"a raw line break", "https://a\nb.example/", kPlaceholder},
      {"a raw control character", "https://a\x01" "b.example/", kPlaceholder},
  };
  for (const Case& c : cases) {
    Fixture f(c.url);
    EXPECT_EQ(f.shown().text(), c.shown) << c.name;
    f.host->render(f.theme.top);
    // One render must give exactly one line; a host that wrapped, or an escape turned into a
    // break, would give more.
    ASSERT_EQ(f.text.drawn.size(), 1u) << c.name;
    // 257 − 2 × 8 − 2 × 12 = 217 points for the text.
    const double room = 257 - 2 * AddressPill::margin - 2 * AddressPill::inset;
    EXPECT_LE(f.shown().frame().width(), room) << c.name;
    EXPECT_EQ(f.shown().frame().height(), ui::FixedTextEngine::lineHeight(ui::Font::system(14))) << c.name;
    // Only text whose full width exceeds the room has to be cut, and then the ellipsis must be its
    // last character.
    if (c.shown.size() * ui::FixedTextEngine::advance(ui::Font::system(14)) > room) {
      EXPECT_EQ(f.text.drawn.front().back(), U'\u2026') << c.name;
    }
  }
}

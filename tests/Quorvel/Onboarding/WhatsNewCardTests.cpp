/*
 * Checks how card text is split into bold and plain runs at pairs of double asterisks, first on
 * sample strings, then on the card's own items, which must open in bold.
 */
#include "Quorvel/Onboarding/WhatsNewCard.hpp"

#include <gtest/gtest.h>

namespace app {
namespace {

using TextRun = WhatsNewCard::Run;

TEST(WhatsNewCard, WordsBetweenDoubleAsterisksAreBold) {
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  };
  // An unpaired mark stays literal text, and four asterisks give no run rather than an empty bold
  // one.
  const std::vector<Case> cases{
      {"**Pause** with keys", {{"Pause", true}, {" with keys", false}}},
      {"plain", {{"plain", false}}},
      {"a **b** c **d**", {{"a ", false}, {"b", true}, {" c ", false}, {"d", true}}},
      {"an **unpaired mark", {{"an **unpaired mark", false}}},
      {"****", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WhatsNewCard::runs(c.text), c.runs) << c.text;
  for (const WhatsNewCard::Item& item : WhatsNewCard::items("Chromium")) {
    EXPECT_TRUE(WhatsNewCard::runs(item.text).front().bold) << item.text;
  }
}

}  // namespace
}  // namespace app

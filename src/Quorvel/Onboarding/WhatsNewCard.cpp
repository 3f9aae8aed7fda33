/*
 * Parses item text marked with double asterisks into runs of one weight and lays them out as a
 * card with two answers. The item texts are built around the browser's name, split into runs, and
 * each run becomes its own text view, so the parser's merging decides how many views stand in a
 * row. Both buttons report through one callback taken from the environment; the card itself keeps
 * no state and does not close anything.
 */
#include "Quorvel/Onboarding/WhatsNewCard.hpp"

#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/Windows/ViewActions.hpp"

namespace app {

using ui::Font;
using ui::View;

// Walks the text pair by pair, cutting off what it has handled. "**Pause** with" gives a bold
// "Pause" and then a regular " with"; the space stays with the regular run. Empty text gives no
// runs.
std::vector<WhatsNewCard::Run> WhatsNewCard::runs(std::string_view text) {
  std::vector<Run> result;
  // Neighbouring runs always differ in weight: an empty part is dropped and a part of the same
  // weight joins the run before it. So "**a****b**" is one bold "ab", and "a****b" is one regular
  // "ab".
  auto add = [&](std::string_view part, bool bold) {
    if (part.empty()) return;
    if (!result.empty() && result.back().bold == bold) {
      result.back().text += part;
    } else {
      result.push_back({std::string(part), bold});
    }
  };
  while (!text.empty()) {
    const std::size_t open = text.find("**");
    // Without an opening mark this is npos too, so the one test below covers both a missing
    // opening and a missing closing mark.
    const std::size_t close = open == std::string_view::npos ? open : text.find("**", open + 2);
    if (close == std::string_view::npos) {
      add(text, false);
      break;
    }
    add(text.substr(0, open), false);
    add(text.substr(open + 2, close - open - 2), true);
    // The next search starts behind the closing mark, so that mark cannot be taken as the opening
    // of another pair.
    text.remove_prefix(close + 2);
  }
  return result;
}

std::vector<WhatsNewCard::Item> WhatsNewCard::items(const std::optional<std::string>& browser) {
  // The word goes in the middle of sentences: "a normal Chromium window" with a name, "a normal
  // browser window" without.
  const std::string adjunct = browser.value_or("browser");
  return {
      {"pause.circle.fill", "**Pause** with " + base::describe(shortcuts::pause) + ": your tabs go back to a normal " +
                                adjunct + " window, and return when you resume."},
      {"sparkles", "**Welcome & Tour**: set up your " + adjunct +
                       " profiles, import more from Arc, and see the shortcuts. Any time from Help."},
  };
}

namespace {

// One item: its symbol beside its text, the bold runs set in bold. The runs
// stand side by side; the last one wraps in the room left.
View itemView(const WhatsNewCard::Item& item) {
  std::vector<View> texts;
  for (const WhatsNewCard::Run& run : WhatsNewCard::runs(item.text)) {
    texts.push_back(ui::Text(run.text).font(Font::system(13, run.bold ? Font::Weight::bold : Font::Weight::regular)));
  }
  return ui::HStack(ui::VerticalAlignment::top, 8,
                    {
                        ui::Symbol(item.symbol).foreground(Welcome::sun),
                        ui::HStack(ui::VerticalAlignment::top, 0, std::move(texts)),
                    });
}

}  // namespace

View WhatsNewCard::body(ui::Ctx& ctx) const {
  // A copy, so the buttons' handlers can run after this call without holding on to the context.
  const std::function<void(WhatsNewChoice)> choose = ctx.environment<WelcomeActionsKey>().whatsNew;
  std::vector<View> list;
  for (const Item& item : items(browser)) list.push_back(itemView(item));
  View content = ui::VStack(ui::HorizontalAlignment::center, 14,
                           {
                               ApplicationIcon(84).padding(ui::Edges::top, 34),
                               ui::Text("What's new in Quorvel").font(Font::system(22, Font::Weight::bold)),
                               ui::VStack(ui::HorizontalAlignment::leading, 12, std::move(list))
                                   .font(Font::system(13))
                                   .foreground(ui::Color::gray(1, 0.85))
                                   .frame({.width = 380}),
                               ui::Spacer(),
                               PrimaryButton("Take the tour", [choose] { choose(WhatsNewChoice::tour); }),
                               ui::Button(ui::Text("Got it").font(Font::system(12.5, Font::Weight::medium)),
                                          [choose] { choose(WhatsNewChoice::dismiss); })
                                   .foreground(ui::Color::gray(1, 0.55))
                                   .padding(ui::Edges::bottom, 18),
                           });
  return ui::ZStack({WelcomeBackground(), content.frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})})
      .foreground(ui::Color::white())
      .colorScheme(ui::ColorScheme::dark);
}

}  // namespace app

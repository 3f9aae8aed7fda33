/*
 * Draws a plain page for a step of the onboarding flow: a title, a primary button, and a row with
 * Back and a secondary action. The page comes from the model's flow each time body runs, and the
 * buttons act on the model. Titles are chosen here by page, except the primary button's, which the
 * model supplies.
 */
#include "Quorvel/Onboarding/WelcomePlaceholder.hpp"

namespace app {

using sidebar::OnboardingPage;
using ui::Font;
using ui::View;

std::string WelcomePlaceholder::title(OnboardingPage page) {
  switch (page) {
    case OnboardingPage::welcome: return "Welcome to Quorvel";
    case OnboardingPage::browsers: return "Your browsers";
    case OnboardingPage::chrome: return "Your Chrome profiles";
    case OnboardingPage::arc: return "Bring your Arc Spaces";
    case OnboardingPage::safari: return "Safari, too";
    case OnboardingPage::tourSidebar: return "Show and hide with ⌘S";
    case OnboardingPage::tourCommandBar: return "⌘T for everything";
    case OnboardingPage::tourPins: return "Pin it, keep it";
    case OnboardingPage::tourLibrary: return "Library and Air Traffic Control";
    case OnboardingPage::tourPause: return "Pause any time";
    case OnboardingPage::preferences: return "A few choices";
    case OnboardingPage::done: return "You're all set";
  }
  // Reached only for a value outside the listed pages.
  return "";
}

// An empty result means the page has no secondary button, and body then leaves it out. Tour pages
// are recognised by isTour, so they need no case here.
std::string WelcomePlaceholder::secondaryTitle(OnboardingPage page) {
  switch (page) {
    case OnboardingPage::welcome: return "Skip setup";
    case OnboardingPage::chrome:
    case OnboardingPage::arc: return "Skip this step";
    case OnboardingPage::done: return "Open Settings";
    default: return sidebar::isTour(page) ? "Skip tour" : "";
  }
}

View WelcomePlaceholder::body(ui::Ctx&) const {
  // The button actions capture this shared pointer by value, so the model stays alive as long as
  // they do.
  const std::shared_ptr<OnboardingModel> m = model;
  const OnboardingPage page = m->flow().page;
  std::vector<View> row;
  if (page != OnboardingPage::welcome) {
    row.push_back(ui::Button("Back", [m] {
      // The index has to be read before setFlow replaces the flow, as it is compared with the new
      // one below.
      const std::size_t before = m->flow().index();
      // Steps back on a copy and hands it over whole through setFlow.
      sidebar::Onboarding moved = m->flow();
      moved.back();
      m->setFlow(moved);
      // Going from index 4 to 3 sets forward to false; an unchanged index counts as forward.
      m->setForward(m->flow().index() >= before);
      const OnboardingPage now = m->flow().page;
      m->pageChanged(now);
    }));
  }
  if (std::string secondary = secondaryTitle(page); !secondary.empty()) {
    row.push_back(ui::Button(secondary, [m] { m->secondary(); }));
  }
  return ui::VStack(ui::HorizontalAlignment::center, 0,
                    {
                        ui::Text(title(page)).font(Font::system(26, Font::Weight::bold)).padding(ui::Edges::top, 120),
                        ui::Spacer(12),
                        ui::Button(ui::Text(m->primaryTitle())
                                       .font(Font::system(14, Font::Weight::semibold))
                                       .padding(12)
                                       .background(ui::RoundedRectangle(10).fill(ui::Color::rgb(1, 0.72, 0.3))),
                                   [m] { m->primary(); }),
                        ui::HStack(ui::VerticalAlignment::center, 20, std::move(row))
                            .font(Font::system(12.5, Font::Weight::medium))
                            .foreground(ui::Color::gray(1, 0.55))
                            .frame({.height = 36})
                            .padding(ui::Edges::bottom, 12),
                    })
      .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
      .foreground(ui::Color::white());
}

}  // namespace app

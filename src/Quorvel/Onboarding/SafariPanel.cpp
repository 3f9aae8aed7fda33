/*
 * Turns the model's Safari permission into one of four small groups of views and stacks them under
 * a large symbol. Only the state before asking has a button; it hands the model to the
 * application's allowSafari, and the later states are seen when the view is built again from the
 * changed model.
 */
#include "Quorvel/Onboarding/SafariPanel.hpp"

#include "Quorvel/Onboarding/OnboardingLook.hpp"

namespace app {

using Permission = OnboardingModel::SafariPermission;
using ui::Color;
using ui::Font;
using ui::View;

namespace {

// A symbol beside its text, in one font and colour.
View label(const char* symbol, const char* text, Color color) {
  return ui::HStack(ui::VerticalAlignment::center, 6, {ui::Symbol(symbol), ui::Text(text)})
      .font(Font::system(15, Font::Weight::semibold))
      .foreground(color);
}

// Opacity is applied to white, so notes suit a dark background only.
View note(const char* text, double size, double opacity) {
  return ui::Text(text).font(Font::system(size)).foreground(Color::gray(1, opacity));
}

// Returns a list, not one view, so that body can put the pieces straight into its column, where
// they get the same 16 points between them as the symbol.
std::vector<View> stateViews(const std::shared_ptr<OnboardingModel>& model, const WelcomeActions& actions) {
  switch (model->safari()) {
    case Permission::notAsked: {
      // The button must not keep the model alive: a click after the flow has let go of it does
      // nothing.
      std::weak_ptr<OnboardingModel> weak = model;
      return {
          SmallButton("Allow Safari\u2026", Welcome::sun,
                      [weak, actions] {
                        if (std::shared_ptr<OnboardingModel> owner = weak.lock()) actions.allowSafari(*owner);
                      }),
          note("The system will ask once. You can say no and still use your other browsers.", 12, 0.5),
      };
    }
    case Permission::asking:
      return {
          ui::ProgressSpinner().foreground(Color::gray(1, 0.6)),
          note("Look for the system's question and click Allow.", 12.5, 0.6),
      };
    case Permission::allowed:
      return {label("checkmark.circle.fill", "Safari is allowed", Welcome::good)};
    case Permission::denied:
      // There are no system settings to send the user to: no hint, no button.
      return {label("hand.raised.fill", "Not allowed. That's fine.", Color::gray(1, 0.75))};
  }
  return {};
}

}  // namespace

View SafariPanel::body(ui::Ctx& ctx) const {
  std::vector<View> items{
      ui::Symbol("safari")
          .font(Font::system(60, Font::Weight::light))
          .foreground(ui::LinearGradient::evenly({Color::rgb(0.35, 0.7, 1.0), Welcome::denim})),
  };
  // The views are moved into the column after the symbol, so their order in stateViews is their
  // order from top to bottom.
  for (View& view : stateViews(model, ctx.environment<WelcomeActionsKey>())) items.push_back(std::move(view));
  return ui::VStack(ui::HorizontalAlignment::center, 16, std::move(items))
      .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
      .foreground(Color::white());
}

}  // namespace app
